#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/registers.h"
#include "dsp/jit/jitDspRegs.h"
#include "dsp/jit/jitEmitHelpers.h"

#include <optional>

// Multiply and accumulate: MPY, MAC, MPYR, MACR (S1,S2 and S,#n), the su/uu forms, MPYI and DMAC.
// Operands are 24-bit integers in 64-bit registers; the product of two fractions is the integer
// product doubled, which lands in the accumulator layout (bits 0-47, sign above). 24 x 24 bits
// doubled stay within 49 bits, so a 64-bit imul needs no widening. V, Z, N, U and E stay pending
// with the uncut result, so V reports a sum that overflowed 56 bits (and, with the saturation
// mode, one that leaves 48 bits).

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	namespace
	{
		constexpr uint32_t LazyZNUE = JitOpEmitter::CcrZ | JitOpEmitter::CcrN | JitOpEmitter::CcrU | JitOpEmitter::CcrE;

		enum Operand : uint8_t
		{
			X0,
			X1,
			Y0,
			Y1
		};

		// QQQ / QQQQ: the operand pairs of the multiplies.
		constexpr Operand g_pairs[16][2] = {{X0, X0}, {Y0, Y0}, {X1, X0}, {Y1, Y0}, {X0, Y1}, {Y0, X0}, {X1, Y0}, {Y1, X1},
											{X1, X1}, {Y1, Y1}, {X0, X1}, {Y0, Y1}, {Y1, X0}, {X0, Y0}, {Y0, X1}, {X1, Y1}};

		// One operand as a 24-bit integer in a writable 64-bit temporary, sign- or zero-extended.
		DspValue readOperand(JitOpEmitter& _e, Operand _o, bool _signed)
		{
			DspValue v(_e.builder());
			const uint32_t xy = (_o == Y0 || _o == Y1) ? 1 : 0;
			if (_o == X0 || _o == Y0)
				_e.getXY0(v, xy, _signed);
			else
				_e.getXY1(v, xy, _signed);
			return v;
		}

		struct MulForm
		{
			TWord d = 0;
			bool negate = false;
			bool accumulate = false;
			bool round = false;
		};

		// Inside a REP the middle copies of an accumulating multiply hand the accumulator on to the
		// next copy: it is left sign-extended instead of cut to 56 bits, and a copy that gets it so
		// adds to it at once. Before any overflow the value is the exact sum; after one, L is set
		// and only the low 56 bits count, which the last copy extends and cuts as usual. Only when
		// nothing else of the instruction sees D (no parallel copy of the accumulators).
		struct HandOn
		{
			bool in = false;	   // D comes sign-extended from the copy before
			bool out = false;	   // D goes on sign-extended to the next copy
			bool extended = false; // D cut to 56 bits and sign-extended (a DO body's working form)
		};

		HandOn handOn(JitOpEmitter& _e, const MulForm& _f)
		{
			HandOn h;
			// A DO body's accumulator in its working form comes and goes sign-extended (cut to 56
			// bits each pass, so that each pass's V is the chip's).
			if (_f.accumulate && !_f.round && _e.builder().loopAccumulator() == static_cast<int>(_f.d) &&
				!_e.builder().cache().isParallel())
			{
				h.in = true;
				h.extended = true;
				return h;
			}
			if (!_f.accumulate || _f.round || _e.repetitionPhase() != JitRepeatCopy::Middle || _e.builder().cache().isParallel())
				return h;
			h.out = true;
			h.in = _e.accumulatorHandedOn();
			_e.setHandedOnAccumulator(static_cast<int>(_f.d));
			return h;
		}

		// D = ±first·second·2 (+ D), then rounded or left with its pending bits and cut to 56.
		void finishProduct(JitOpEmitter& _e, const MulForm& _f, const x86::Gp& _d, bool _cut = true, bool _extend = false)
		{
			if (_extend)
			{
				_e.ccrDirty(_d, LazyZNUE | JitOpEmitter::CcrV);
				// In passes that cannot overflow (a test before them says so) the sum is its own
				// sign extension.
				const auto* overflow = _e.builder().loopOverflow();
				if (!overflow || !overflow->impossible)
					_e.signExtend56(_d, _d);
				return;
			}
			if (_f.round)
			{
				_e.aluRound(_d, !_f.accumulate);
				return;
			}
			if (!_cut)
			{
				// A middle copy's flags are replaced by the next copy's before anything reads them:
				// only its overflow must reach L. (The pending bits stay those of the copy before,
				// on every pass alike.)
				if (_e.collectOverflow(_d))
					return;
			}
			_e.ccrDirty(_d, LazyZNUE | JitOpEmitter::CcrV);
			if (_cut)
				_e.regs().mask56(_d);
		}

		// _first: the register of the first operand, which the product overwrites and _firstOwner
		// (if any) gives back at the end; _second: the register of the second operand, which
		// _secondOwner (if any) gives back right after the product.
		void multiply(JitOpEmitter& _e, const MulForm& _f, const x86::Gp& _first, DspValue* _firstOwner, const x86::Gp& _second,
					  DspValue* _secondOwner)
		{
			auto& b = _e.emitter();
			const auto p = _first.r64();
			b.imul(p, _second.r64());
			if (_secondOwner)
				_secondOwner->release();
			const auto h = handOn(_e, _f);
			JitAccumulatorRef d(_e.builder(), _f.d, _f.accumulate ? JitAccess::ReadWrite : JitAccess::Write);
			if (!_f.accumulate)
			{
				if (_f.negate)
				{
					b.add(p, p);
					b.neg(p);
					b.mov(d.get(), p);
				}
				else
				{
					b.lea(d.get(), x86::ptr(p, p));
				}
			}
			else
			{
				if (!h.in)
					_e.signExtend56(d.get(), d.get());
				if (_f.negate)
				{
					b.add(p, p);
					b.sub(d.get(), p);
				}
				else
				{
					b.lea(d.get(), x86::ptr(d.get(), p, 1));
				}
			}
			if (_firstOwner)
				_firstOwner->release();
			finishProduct(_e, _f, d.get(), !h.out, h.extended);
		}

		// The second operand a constant m known while translating.
		void multiplyImmediate(JitOpEmitter& _e, const MulForm& _f, DspValue& _first, int64_t _m)
		{
			auto& b = _e.emitter();
			const auto p = _first.get().r64();
			const int64_t t = _f.negate ? -2 * _m : 2 * _m;
			if (t > 0 && (t & (t - 1)) == 0)
				b.shl(p, asmjit::imm(__builtin_ctzll(static_cast<uint64_t>(t))));
			else
				b.imul(p, p, asmjit::imm(t));
			const auto h = handOn(_e, _f);
			JitAccumulatorRef d(_e.builder(), _f.d, _f.accumulate ? JitAccess::ReadWrite : JitAccess::Write);
			if (_f.accumulate)
			{
				if (!h.in)
					_e.signExtend56(d.get(), d.get());
				b.add(d.get(), p);
			}
			else
			{
				b.mov(d.get(), p);
			}
			_first.release();
			finishProduct(_e, _f, d.get(), !h.out, h.extended);
		}

		// Whether the instruction's parallel move loads X0 (_xy 0) or Y0 (1) after its multiply.
		bool movesInto(const JitOpEmitter& _e, uint32_t _xy)
		{
			Instruction alu, move;
			_e.opcodes().getInstructionTypes(_e.opcode(), alu, move);
			return move == Move_XY && Opcodes::getFieldValue(Move_XY, _xy ? Field_w : Field_W, _e.opcode()) &&
				   Opcodes::getFieldValue(Move_XY, _xy ? Field_ff : Field_ee, _e.opcode()) == 0;
		}

		// MPY, MAC, MPYR, MACR with a QQQ pair, both signed.
		template <Instruction I> void mulS1S2(JitOpEmitter& _e, TWord _op, bool _accumulate, bool _round)
		{
			const auto& pair = g_pairs[field<I, Field_QQQ>(_op)];
			const auto shadowOf = [&](Operand _o) -> const DspValue*
			{
				if (_o != X0 && _o != Y0)
					return nullptr;
				const uint32_t xy = _o == Y0 ? 1 : 0;
				if (const DspValue* shadow = _e.repeatShadow(xy))
					return shadow;
				return _e.builder().loopShadow(xy);
			};
			// A REP shadow of the first operand may take the product: this copy's move loads the
			// shadow again before anything reads it (the last copy's move loads the register, and
			// nothing reads the shadow after it). A loop shadow only where this instruction's move
			// loads it.
			const DspValue* firstShadow = shadowOf(pair[0]);
			if (firstShadow && firstShadow == _e.builder().loopShadow(pair[0] == Y0 ? 1 : 0) && !movesInto(_e, pair[0] == Y0 ? 1 : 0))
				firstShadow = nullptr;
			std::optional<DspValue> first;
			if (!firstShadow)
				first.emplace(readOperand(_e, pair[0], true));
			const x86::Gp firstReg = firstShadow ? firstShadow->getOperand() : first->get();
			DspValue* firstOwner = first ? &*first : nullptr;
			MulForm f;
			f.d = field<I, Field_d>(_op);
			f.negate = field<I, Field_k>(_op) != 0;
			f.accumulate = _accumulate;
			f.round = _round;
			// The second operand is only read: a REP shadow of it serves as it is.
			if (const DspValue* shadow = shadowOf(pair[1]))
			{
				multiply(_e, f, firstReg, firstOwner, shadow->getOperand(), nullptr);
				return;
			}
			auto second = readOperand(_e, pair[1], true);
			multiply(_e, f, firstReg, firstOwner, second.get(), &second);
		}

		// QQ of the S,#n forms: 0 Y1, 1 X0, 2 Y0, 3 X1.
		constexpr Operand g_qqSn[4] = {Y1, X0, Y0, X1};

		// MPY, MAC, MPYR, MACR S,#n: S times 2^-n, the constant 0x800000 >> n taken positive.
		template <Instruction I> void mulSn(JitOpEmitter& _e, TWord _op, bool _accumulate, bool _round)
		{
			auto first = readOperand(_e, g_qqSn[field<I, Field_QQ>(_op)], true);
			MulForm f;
			f.d = field<I, Field_d>(_op);
			f.negate = field<I, Field_k>(_op) != 0;
			f.accumulate = _accumulate;
			f.round = _round;
			multiplyImmediate(_e, f, first, static_cast<int64_t>(0x800000u >> field<I, Field_sssss>(_op)));
		}

		// MPY su/uu, MAC su/uu: S1 signed unless uu, S2 unsigned.
		template <Instruction I> void mulSu(JitOpEmitter& _e, TWord _op, bool _accumulate)
		{
			const bool uu = field<I, Field_s>(_op) != 0;
			const auto& pair = g_pairs[field<I, Field_QQQQ>(_op)];
			auto first = readOperand(_e, pair[0], !uu);
			auto second = readOperand(_e, pair[1], false);
			MulForm f;
			f.d = field<I, Field_d>(_op);
			f.negate = field<I, Field_k>(_op) != 0;
			f.accumulate = _accumulate;
			multiply(_e, f, first.get(), &first, second.get(), &second);
		}
	} // namespace

	void JitOpEmitter::op_Mpy_S1S2(TWord _op)
	{
		mulS1S2<Mpy_S1S2>(*this, _op, false, false);
	}

	void JitOpEmitter::op_Mac_S1S2(TWord _op)
	{
		mulS1S2<Mac_S1S2>(*this, _op, true, false);
	}

	void JitOpEmitter::op_Mpyr_S1S2(TWord _op)
	{
		mulS1S2<Mpyr_S1S2>(*this, _op, false, true);
	}

	void JitOpEmitter::op_Macr_S1S2(TWord _op)
	{
		mulS1S2<Macr_S1S2>(*this, _op, true, true);
	}

	void JitOpEmitter::op_Mpy_Sn(TWord _op)
	{
		mulSn<Mpy_Sn>(*this, _op, false, false);
	}

	void JitOpEmitter::op_Mac_Sn(TWord _op)
	{
		mulSn<Mac_Sn>(*this, _op, true, false);
	}

	void JitOpEmitter::op_Mpyr_Sn(TWord _op)
	{
		mulSn<Mpyr_Sn>(*this, _op, false, true);
	}

	void JitOpEmitter::op_Macr_Sn(TWord _op)
	{
		mulSn<Macr_Sn>(*this, _op, true, true);
	}

	void JitOpEmitter::op_Mpysu(TWord _op)
	{
		mulSu<Mpysu>(*this, _op, false);
	}

	void JitOpEmitter::op_Macsu(TWord _op)
	{
		mulSu<Macsu>(*this, _op, true);
	}

	void JitOpEmitter::op_Mpyi(TWord _op)
	{
		// qq: 0 X0, 1 Y0, 2 X1, 3 Y1.
		static constexpr Operand qq[4] = {X0, Y0, X1, Y1};
		auto first = readOperand(*this, qq[field<Mpyi, Field_qq>(_op)], true);
		MulForm f;
		f.d = field<Mpyi, Field_d>(_op);
		f.negate = field<Mpyi, Field_k>(_op) != 0;
		multiplyImmediate(*this, f, first, signextend24(consumeOpWordB()));
	}

	void JitOpEmitter::op_Dmac(TWord _op)
	{
		auto& b = emitter();
		// Sign mode: bit 6 set both unsigned, else bit 8 set S2 unsigned.
		const bool bothUnsigned = field<Dmac, Field_S>(_op) != 0;
		const bool s2Unsigned = bothUnsigned || field<Dmac, Field_s>(_op) != 0;
		const auto& pair = g_pairs[field<Dmac, Field_QQQQ>(_op)];
		auto p = readOperand(*this, pair[0], !bothUnsigned);
		{
			auto q = readOperand(*this, pair[1], !s2Unsigned);
			b.imul(p.get().r64(), q.get().r64());
		}
		b.sal(p.get().r64(), asmjit::imm(1));
		if (field<Dmac, Field_k>(_op))
			b.neg(p.get().r64());
		JitAccumulatorRef d(m_builder, field<Dmac, Field_d>(_op), JitAccess::ReadWrite);
		signExtend56(d.get(), d.get());
		b.sar(d.get(), asmjit::imm(24));
		b.add(d.get(), p.get().r64());
		p.release();
		// V pending with the exact sum, as for the other multiplies.
		ccrDirty(d.get(), LazyZNUE | CcrV);
		regs().mask56(d.get());
	}
} // namespace dsp56k
