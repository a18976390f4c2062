// NEG, NEGX, CLR and NOT: one operand, read (except by CLR) and written back at the same place.

#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/arithmeticFlags.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	namespace
	{
		// The operations, on the zero-extended destination; each stores its flags and returns the
		// value to write.
		struct NegOp
		{
			// Negation is 0 - d, so the flags are those of a subtraction: byte 0x01 gives 0xFF
			// with a borrow, and 0x80 gives 0x80 with overflow.
			template <Size S> static uint32_t apply(CpuState& _cpu, uint32_t _d) { return arithmetic<SubOp, S>(_cpu, 0, _d); }
		};

		struct NegxOp
		{
			// Also subtracts X, so a long number can be negated piece by piece, starting from its
			// lowest part.
			template <Size S> static uint32_t apply(CpuState& _cpu, uint32_t _d) { return arithmeticExtended<SubOp, S>(_cpu, 0, _d); }
		};

		struct NotOp
		{
			template <Size S> static uint32_t apply(CpuState& _cpu, uint32_t _d)
			{
				// Inverting a zero-extended operand also sets the bits above it: ~0x0F is
				// 0xFFFFFFF0, and the mask brings it back to the byte 0xF0.
				const uint32_t r = ~_d & sizeMask(S);
				setValueFlags<S>(_cpu, r);
				return r;
			}
		};
	} // namespace

	template <typename Op, Size S, EaMode M> void op_Unary(CpuState& _cpu)
	{
		if constexpr (M == EaMode::Dn)
		{
			const uint32_t m = _cpu.ir & 7;
			// The register is cut to size first because apply expects a zero-extended operand; the
			// bits above the size stay as they were.
			writeDataRegister<S>(_cpu, m, Op::template apply<S>(_cpu, _cpu.regs[m] & sizeMask(S)));
		}
		else
		{
			// The address is computed once and used for both read and write. A second computation
			// would step (An)+ or -(An) twice.
			const uint32_t addr = Ea<M, S>::address(_cpu);
			const uint32_t d = readMemory<S>(_cpu, addr);
			writeMemory<S>(_cpu, addr, Op::template apply<S>(_cpu, d));
		}
	}

	// CLR writes without reading.
	template <Size S, EaMode M> void op_Clr(CpuState& _cpu)
	{
		// The write goes through the mode's own access, which also steps (An)+ and -(An). The
		// flags of a zero value follow: Z set, N clear.
		Ea<M, S>::write(_cpu, 0);
		setValueFlags<S>(_cpu, 0);
	}

	namespace
	{
		using ModesByteDest = EaModes<EaMode::Dn, EaMode::AnInd, EaMode::AnPostInc, EaMode::A7PostInc, EaMode::AnPreDec, EaMode::A7PreDec,
									  EaMode::AnDisp, EaMode::AnIndex, EaMode::AbsW, EaMode::AbsL>;

		constexpr Size B = Size::Byte, W = Size::Word, L = Size::Long;

		// The Dn row carries its total; the memory rows follow the addend rule.
		template <typename Pick, typename Modes>
		constexpr auto unaryRows(Pick _pick, Modes _modes, Size _s, uint32_t _match, Cycles _dn, Cycles _mem)
		{
			auto rows = eaRows(_modes, _pick, _s, 0xFFC0, _match, _mem);
			// Replaces the first row, which eaRows charged at the memory base. This relies on Dn
			// being the first mode of the list passed in; with another order it would overwrite a
			// memory row.
			rows[0] = eaRow(_pick(EaModeTag<EaMode::Dn>{}), EaMode::Dn, _s, 0xFFC0, _match, _dn);
			return rows;
		}

		template <typename Op> constexpr auto readModifyWriteRows(uint32_t _match)
		{
			// The size goes in bits 7-6 of the match, so NEG, 0x4400, becomes 0x4440 for words and
			// 0x4480 for longs. Only the byte list names the A7 step modes separately.
			return joinRows(unaryRows([](auto _m) { return &op_Unary<Op, B, decltype(_m)::value>; }, ModesByteDest{}, B, _match,
									  {4, 4, 2, 2}, {8, 8, 4, 4}),
							unaryRows([](auto _m) { return &op_Unary<Op, W, decltype(_m)::value>; }, ModesDataAlterable{}, W, _match | 0x40,
									  {4, 4, 2, 2}, {8, 8, 4, 4}),
							unaryRows([](auto _m) { return &op_Unary<Op, L, decltype(_m)::value>; }, ModesDataAlterable{}, L, _match | 0x80,
									  {6, 6, 2, 2}, {12, 12, 4, 4}));
		}

		constexpr auto clrRows()
		{
			// The three arrays stay modifiable until they are joined, so that single cycle counts
			// can be replaced below.
			auto byteRows =
				unaryRows([](auto _m) { return &op_Clr<B, decltype(_m)::value>; }, ModesByteDest{}, B, 0x4200, {4, 4, 2, 2}, {8, 4, 4, 4});
			auto wordRows = unaryRows([](auto _m) { return &op_Clr<W, decltype(_m)::value>; }, ModesDataAlterable{}, W, 0x4240,
									  {4, 4, 2, 2}, {8, 4, 4, 4});
			auto longRows = unaryRows([](auto _m) { return &op_Clr<L, decltype(_m)::value>; }, ModesDataAlterable{}, L, 0x4280,
									  {6, 6, 2, 2}, {12, 4, 4, 4});
			// The 68010 departs from the rule in three rows.
			for (auto& r : byteRows)
				if (r.match == 0x4239)
					r.cycles[column68010] = 14;
			// Rows are found by match value, not by position, so the order of the modes doesn't
			// matter. 0x4279 is CLR.W abs.L, as 0x4239 is for bytes; if no row has the value,
			// nothing changes.
			for (auto& r : wordRows)
				if (r.match == 0x4279)
					r.cycles[column68010] = 14;
			// 0x42B0 is CLR.L (d8,An,Xn) with the register bits at 0, the form in which the row
			// keeps its match.
			for (auto& r : longRows)
				if (r.match == 0x42B0)
					r.cycles[column68010] = 20;
			return joinRows(byteRows, wordRows, longRows);
		}
	} // namespace

	RowSpan rowsNegateClear()
	{
		// CLR has its own builder because its handler takes no operation type and its memory
		// cycles differ from those of the read-modify-write group.
		static constexpr auto rows = joinRows(readModifyWriteRows<NegOp>(0x4400), readModifyWriteRows<NegxOp>(0x4000), clrRows(),
											  readModifyWriteRows<NotOp>(0x4600));
		return spanOf(rows);
	}
} // namespace cpu68k
