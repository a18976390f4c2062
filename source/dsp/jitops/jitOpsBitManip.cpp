#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/registers.h"
#include "dsp/jit/jitMemAccess.h"

// Single-bit operations: BCHG, BCLR, BSET and BTST on a word of X or Y memory (ea, aa), a
// peripheral register (pp, qq) or a register (D). C becomes the bit's value before the change; no
// other CCR bit changes and nothing becomes pending. One x86 bit instruction changes the bit and
// yields the old one. The word is read and written at one address, formed once (an address
// register is updated once); constant addresses decide between memory, with its range rule (no
// word there: reads 0, writes nothing), and peripherals while translating.

namespace dsp56k
{
	namespace x86 = asmjit::x86;
	using Origin = DspValue::Origin;

	namespace
	{
		enum class BitOp
		{
			Change,
			Clear,
			Set,
			Test,
		};

		constexpr TWord ImmediateMode = 0x34; // MMMRRR of immediate data (BTST only)
		constexpr TWord AbsoluteMmm = 6;

	} // namespace

	template <Instruction I, uint32_t Op> void JitOpEmitter::bitOp(TWord _op)
	{
		constexpr auto op = static_cast<BitOp>(Op);
		const TWord bit = field<I, Field_bbbbb>(_op);

		const auto apply = [&](DspValue& _v)
		{
			auto& b = emitter();
			const auto r = _v.get().r32();
			if constexpr (op == BitOp::Test)
			{
				ccrBitFromBit(r.r64(), bit, SRB_C);
				return;
			}
			else
			{
				if constexpr (op == BitOp::Change)
					b.btc(r, asmjit::imm(bit));
				else if constexpr (op == BitOp::Clear)
					b.btr(r, asmjit::imm(bit));
				else
					b.bts(r, asmjit::imm(bit));
				ccrBitFromFlags(SRB_C, static_cast<uint32_t>(x86::CondCode::kB));
				// Bits 24-31 lie outside the word: the word written back stays a 24-bit word.
				if (bit >= 24)
					b.and_(r, asmjit::imm(0xffffff));
			}
		};

		if constexpr (JitOpEmitter::hasField<I, Field_DDDDDD>())
		{
			// A code that names no register reads 0.
			DspValue v(m_builder, 0, Origin::Immediate24);
			getRegByField(v, field<I, Field_DDDDDD>(_op));
			if constexpr (op == BitOp::Test)
			{
				apply(v);
			}
			else
			{
				v.toTemp();
				apply(v);
				setRegByField(field<I, Field_DDDDDD>(_op), v);
			}
			return;
		}
		else
		{
			const EMemArea area = field<I, Field_S>(_op) ? MemArea_Y : MemArea_X;
			DspValue address(m_builder);
			if constexpr (JitOpEmitter::hasField<I, Field_MMM>())
			{
				const TWord mmm = field<I, Field_MMM>(_op);
				if (op == BitOp::Test && ((mmm << 3) | field<I, Field_RRR>(_op)) == ImmediateMode)
				{
					// The extension word is the tested value.
					DspValue v(m_builder, consumeOpWordB(), Origin::Immediate24);
					apply(v);
					return;
				}
				if (mmm == AbsoluteMmm)
					address.setImmediate(consumeOpWordB(), Origin::Immediate24);
				else
					calcEffectiveAddress(address, mmm, field<I, Field_RRR>(_op));
			}
			else if constexpr (JitOpEmitter::hasField<I, Field_aaaaaa>())
				address.setImmediate(field<I, Field_aaaaaa>(_op), Origin::Immediate24);
			else if constexpr (JitOpEmitter::hasField<I, Field_pppppp>())
				address.setImmediate(0xffffc0 + field<I, Field_pppppp>(_op), Origin::Immediate24);
			else
				address.setImmediate(0xffff80 + field<I, Field_qqqqqq>(_op), Origin::Immediate24);

			// The id lets a peripheral tell a test from a read that consumes (BTST from the rest).
			DspValue v(m_builder);
			readMemoryAt(v, area, address, I);
			apply(v);
			if constexpr (op != BitOp::Test)
				writeMemoryAt(area, address, v);
		}
	}

	// clang-format off
#define DSP56K_JIT_BIT_OP(name, op) \
	void JitOpEmitter::op_##name##_ea(TWord _op) { bitOp<name##_ea, static_cast<uint32_t>(op)>(_op); } \
	void JitOpEmitter::op_##name##_aa(TWord _op) { bitOp<name##_aa, static_cast<uint32_t>(op)>(_op); } \
	void JitOpEmitter::op_##name##_pp(TWord _op) { bitOp<name##_pp, static_cast<uint32_t>(op)>(_op); } \
	void JitOpEmitter::op_##name##_qq(TWord _op) { bitOp<name##_qq, static_cast<uint32_t>(op)>(_op); } \
	void JitOpEmitter::op_##name##_D(TWord _op) { bitOp<name##_D, static_cast<uint32_t>(op)>(_op); }

	DSP56K_JIT_BIT_OP(Bchg, BitOp::Change)
	DSP56K_JIT_BIT_OP(Bclr, BitOp::Clear)
	DSP56K_JIT_BIT_OP(Bset, BitOp::Set)
	DSP56K_JIT_BIT_OP(Btst, BitOp::Test)
#undef DSP56K_JIT_BIT_OP
	// clang-format on
} // namespace dsp56k
