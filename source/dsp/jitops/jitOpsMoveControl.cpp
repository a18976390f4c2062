#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/dsp.h"
#include "dsp/jit/jitRuntimeData.h"

// Moves of control registers (MOVEC), of program memory (MOVE(M)) and of peripheral registers
// (MOVEP). A store into program memory that changes the word is reported to the JIT through
// JitRuntimeData; the block ends there and its entry wrapper drops the code covering the word.

namespace dsp56k
{
	namespace x86 = asmjit::x86;
	using Origin = DspValue::Origin;

	namespace
	{
		constexpr TWord ImmediateMode = 0x34; // MMMRRR of immediate data
	}

	template <Instruction I> void JitOpEmitter::writeProgramWord(TWord _op, DspValue& _value)
	{
		auto& b = emitter();
		auto& rd = m_builder.runtimeData();
		const TWord mmm = field<I, Field_MMM>(_op);
		const TWord rrr = field<I, Field_RRR>(_op);
		const TWord pSize = m_builder.dsp().getPSize();

		// The word stored is Rn's value from before its update.
		if (_value.isSlot(jitSlot(JitSlot_R0, rrr)))
			_value.toTemp();

		DspValue ea(m_builder);
		calcEffectiveAddress(ea, mmm, rrr);
		addSpecialWrites(JitSpecialWrite_P);

		const auto skip = b.newLabel();
		const auto compare = [&](DspValue& _old)
		{
			if (_value.isConstant())
				b.cmp(_old.get().r32(), asmjit::imm(static_cast<uint32_t>(_value.getImmediate())));
			else
				b.cmp(_old.get().r32(), _value.get().r32());
			b.jz(skip);
		};

		if (ea.isConstant())
		{
			const TWord address = static_cast<TWord>(ea.getImmediate());
			if (address >= pSize)
			{
				// External memory, or nothing: no translated code lives there.
				mem().writeDspMemAbs(MemArea_P, address, _value);
				return;
			}
			{
				DspValue old(m_builder, DspValue::TempKind::CacheSlot);
				mem().readDspMemAbs(old, MemArea_P, address);
				compare(old);
			}
			mem().writeDspMemAbs(MemArea_P, address, _value);
			mem().storeImmediate(&rd.pendingProgramWrite, address);
			mem().storeToHost(&rd.pendingProgramWriteValue, _value);
			b.bind(skip);
			return;
		}

		// A register address at or above the P size stores nothing and reports nothing.
		b.cmp(ea.get().r32(), asmjit::imm(pSize));
		b.jae(skip);
		{
			DspValue old(m_builder, DspValue::TempKind::CacheSlot);
			JitDspTempSlot pBase(m_builder);
			mem().readDspMem(old, MemArea_P, ea, pBase);
			compare(old);
		}
		{
			JitDspTempSlot pBase(m_builder);
			mem().writeDspMem(MemArea_P, ea, _value, pBase);
		}
		mem().storeToHost(&rd.pendingProgramWrite, ea.get(), 4);
		mem().storeToHost(&rd.pendingProgramWriteValue, _value);
		b.bind(skip);
	}

	void JitOpEmitter::op_Movem_ea(TWord _op)
	{
		const TWord code = field<Movem_ea, Field_dddddd>(_op);
		const TWord mmm = field<Movem_ea, Field_MMM>(_op);
		const TWord rrr = field<Movem_ea, Field_RRR>(_op);

		if (!field<Movem_ea, Field_W>(_op))
		{
			DspValue v(m_builder, DspValue::TempKind::CacheSlot);
			getRegByField(v, code);
			writeProgramWord<Movem_ea>(_op, v);
			return;
		}

		DspValue v(m_builder, DspValue::TempKind::CacheSlot);
		if (field<Movem_ea, Field_MMM, Field_RRR>(_op) == ImmediateMode)
		{
			v.setImmediate(consumeOpWordB(), Origin::Immediate24);
		}
		else
		{
			DspValue ea(m_builder);
			calcEffectiveAddress(ea, mmm, rrr);
			mem().readDspMemEa(v, MemArea_P, ea);
		}
		setRegByField(code, v);
	}
} // namespace dsp56k
