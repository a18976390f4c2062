// CMP, CMPA, CMPI, CMPM and TST: the condition codes of an operand, nothing stored. X is never
// changed. The forms the 68000 and 68010 lack (CMPI to a PC-relative operand; TST of An, of a
// PC-relative operand or of an immediate) test the model before fetching anything.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/arithmeticFlags.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	namespace
	{
		// Evaluated at compile time so the answer can serve as a template argument. It covers just
		// the PC-relative modes; op_Tst adds An and immediate itself, since CMP and CMPA accept
		// those on every model.
		constexpr bool is020Form(EaMode _m)
		{
			return _m == EaMode::PcDisp || _m == EaMode::PcIndex;
		}

		// True when the model lacks the form; the illegal-instruction exception is then taken.
		template <bool Only020> inline bool lacksForm(CpuState& _cpu)
		{
			// For a form every model has, the test is compiled out and the call reduces to
			// returning false.
			if constexpr (Only020)
			{
				if (!(_cpu.cpuType & models020Up))
				{
					exceptionIllegal(_cpu);
					// The exception has already been taken, so the caller must return without
					// reading an operand or touching the flags.
					return true;
				}
			}
			return false;
		}
	} // namespace

	template <Size S, EaMode M> void op_Cmp(CpuState& _cpu)
	{
		const uint32_t s = Ea<M, S>::read(_cpu);
		// The destination goes first and the source second: the flags are those of Dn minus
		// operand. The mask keeps the unused upper bits out, so CMP.W with Dn = 0x12340005
		// compares 0x0005.
		compare<S>(_cpu, _cpu.regs[(_cpu.ir >> 9) & 7] & sizeMask(S), s);
	}

	template <Size S, EaMode M> void op_Cmpa(CpuState& _cpu)
	{
		// A word source is widened with its sign and then compared with all 32 bits of An: 0x8000
		// becomes 0xFFFF8000. The operand is read before An, so CMPA.L (A0)+,A0 compares against
		// the already incremented A0.
		const uint32_t s = signExtend(S, Ea<M, S>::read(_cpu));
		compare<Size::Long>(_cpu, _cpu.regs[8 + ((_cpu.ir >> 9) & 7)], s);
	}

	template <Size S, EaMode M> void op_Cmpi(CpuState& _cpu)
	{
		if (lacksForm<is020Form(M)>(_cpu))
			return;
		// The immediate sits directly behind the opcode word, ahead of the operand's own extension
		// words. Reading the operand first would take the immediate for a displacement or an
		// address.
		const uint32_t s = readImmediate<S>(_cpu);
		const uint32_t d = Ea<M, S>::read(_cpu);
		compare<S>(_cpu, d, s);
	}

	template <Size S, bool AyIs7, bool AxIs7> void op_Cmpm(CpuState& _cpu)
	{
		constexpr EaMode srcMode = AyIs7 ? EaMode::A7PostInc : EaMode::AnPostInc;
		constexpr EaMode dstMode = AxIs7 ? EaMode::A7PostInc : EaMode::AnPostInc;
		// The source must be read, and its register stepped, before the destination. With the same
		// register twice, CMPM.B (A0)+,(A0)+ at A0 = 0x1000 takes the source from 0x1000 and the
		// destination from 0x1001, and leaves A0 at 0x1002. The register numbers are passed
		// explicitly because the two operands use different opcode fields.
		const uint32_t s = Ea<srcMode, S>::read(_cpu, _cpu.ir & 7);
		const uint32_t d = Ea<dstMode, S>::read(_cpu, (_cpu.ir >> 9) & 7);
		compare<S>(_cpu, d, s);
	}

	template <Size S, EaMode M> void op_Tst(CpuState& _cpu)
	{
		// The angle brackets enclose one template argument, the whole OR expression; they are not
		// comparisons.
		if (lacksForm < is020Form(M) || M == EaMode::An || M == EaMode::Imm > (_cpu))
			return;
		setValueFlags<S>(_cpu, Ea<M, S>::read(_cpu));
	}

	namespace
	{
		using ModesByteSource =
			EaModes<EaMode::Dn, EaMode::AnInd, EaMode::AnPostInc, EaMode::A7PostInc, EaMode::AnPreDec, EaMode::A7PreDec, EaMode::AnDisp,
					EaMode::AnIndex, EaMode::AbsW, EaMode::AbsL, EaMode::PcDisp, EaMode::PcIndex, EaMode::Imm>;
		using ModesByteData = EaModes<EaMode::Dn, EaMode::AnInd, EaMode::AnPostInc, EaMode::A7PostInc, EaMode::AnPreDec, EaMode::A7PreDec,
									  EaMode::AnDisp, EaMode::AnIndex, EaMode::AbsW, EaMode::AbsL>;
		using ModesByteMemory = EaModes<EaMode::AnInd, EaMode::AnPostInc, EaMode::A7PostInc, EaMode::AnPreDec, EaMode::A7PreDec,
										EaMode::AnDisp, EaMode::AnIndex, EaMode::AbsW, EaMode::AbsL>;
		using ModesPc = EaModes<EaMode::PcDisp, EaMode::PcIndex>;

		constexpr Size B = Size::Byte, W = Size::Word, L = Size::Long;

		template <Size S> constexpr auto cmpiRows(uint32_t _match)
		{
			constexpr Cycles dn = S == L ? Cycles{14, 12, 2, 2} : Cycles{8, 8, 2, 2};
			constexpr Cycles mem = S == L ? Cycles{12, 12, 2, 2} : Cycles{8, 8, 2, 2};
			// The zeros stand for the 68000 and 68010, where op_Cmpi takes the illegal-instruction
			// exception instead.
			constexpr Cycles pc{0, 0, 2, 2};
			auto pick = [](auto _m) { return &op_Cmpi<S, decltype(_m)::value>; };
			// Bytes need separate A7 modes because A7 steps by 2 for a byte where the other
			// address registers step by 1. Word and long steps are the same for every register.
			if constexpr (S == B)
				return joinRows(eaRows(EaModes<EaMode::Dn>{}, pick, S, 0xFFC0, _match, dn),
								eaRows(ModesByteMemory{}, pick, S, 0xFFC0, _match, mem), eaRows(ModesPc{}, pick, S, 0xFFC0, _match, pc));
			else
				return joinRows(eaRows(EaModes<EaMode::Dn>{}, pick, S, 0xFFC0, _match, dn),
								eaRows(ModesMemoryAlterable{}, pick, S, 0xFFC0, _match, mem),
								eaRows(ModesPc{}, pick, S, 0xFFC0, _match, pc));
		}

		template <Size S> constexpr auto tstRows(uint32_t _match)
		{
			constexpr Cycles base{4, 4, 2, 2}, only020{0, 0, 2, 2};
			auto pick = [](auto _m) { return &op_Tst<S, decltype(_m)::value>; };
			// #imm carries its total: 6 whatever the size.
			const std::array<OpcodeHandlerEntry, 1> imm = {{row(&op_Tst<S, EaMode::Imm>, 0xFFFF, _match | 0x3C, {0, 0, 6, 6})}};
			// TST.B gets no row for An, as address registers have no byte form; the word and long
			// branch adds one with the 68020 cycles.
			if constexpr (S == B)
				return joinRows(eaRows(ModesByteData{}, pick, S, 0xFFC0, _match, base), eaRows(ModesPc{}, pick, S, 0xFFC0, _match, only020),
								imm);
			else
				return joinRows(eaRows(ModesDataAlterable{}, pick, S, 0xFFC0, _match, base),
								eaRows(EaModes<EaMode::An>{}, pick, S, 0xFFC0, _match, only020),
								eaRows(ModesPc{}, pick, S, 0xFFC0, _match, only020), imm);
		}
	} // namespace

	RowSpan rowsCompare()
	{
		// CMPM.B rows overlap: 0xBF0F matches all four, and the row with the full mask 0xFFFF has
		// to win for both registers to step as A7. CMPM.W and CMPM.L need one row each, A7
		// included.
		static constexpr auto rows =
			joinRows(eaRows(ModesByteSource{}, [](auto _m) { return &op_Cmp<B, decltype(_m)::value>; }, B, 0xF1C0, 0xB000, {4, 4, 2, 2}),
					 eaRows(ModesAll{}, [](auto _m) { return &op_Cmp<W, decltype(_m)::value>; }, W, 0xF1C0, 0xB040, {4, 4, 2, 2}),
					 eaRows(ModesAll{}, [](auto _m) { return &op_Cmp<L, decltype(_m)::value>; }, L, 0xF1C0, 0xB080, {6, 6, 2, 2}),
					 eaRows(ModesAll{}, [](auto _m) { return &op_Cmpa<W, decltype(_m)::value>; }, W, 0xF1C0, 0xB0C0, {6, 6, 4, 4}),
					 eaRows(ModesAll{}, [](auto _m) { return &op_Cmpa<L, decltype(_m)::value>; }, L, 0xF1C0, 0xB1C0, {6, 6, 4, 4}),
					 cmpiRows<B>(0x0C00), cmpiRows<W>(0x0C40), cmpiRows<L>(0x0C80),
					 std::array<OpcodeHandlerEntry, 6>{{
						 row(&op_Cmpm<B, false, false>, 0xF1F8, 0xB108, {12, 12, 9, 9}),
						 row(&op_Cmpm<B, false, true>, 0xFFF8, 0xBF08, {12, 12, 9, 9}),
						 row(&op_Cmpm<B, true, false>, 0xF1FF, 0xB10F, {12, 12, 9, 9}),
						 row(&op_Cmpm<B, true, true>, 0xFFFF, 0xBF0F, {12, 12, 9, 9}),
						 row(&op_Cmpm<W, false, false>, 0xF1F8, 0xB148, {12, 12, 9, 9}),
						 row(&op_Cmpm<L, false, false>, 0xF1F8, 0xB188, {20, 20, 9, 9}),
					 }});
		return spanOf(rows);
	}

	RowSpan rowsTst()
	{
		static constexpr auto rows = joinRows(tstRows<B>(0x4A00), tstRows<W>(0x4A40), tstRows<L>(0x4A80));
		return spanOf(rows);
	}
} // namespace cpu68k
