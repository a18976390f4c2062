// ADD, ADDA, ADDI, ADDQ, ADDX and SUB, SUBA, SUBI, SUBQ, SUBX: one set of templates over the
// operation (AddOp, SubOp), one handler per form, size and addressing mode.

#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/arithmeticFlags.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	// ADD ea,Dn: the destination register is read after the source.
	template <typename Op, Size S, EaMode M> void op_AddSubToDn(CpuState& _cpu)
	{
		// The source goes first because reading it can move an address register or consume
		// extension words. Source and destination may be the same register: ADD.W D1,D1 reads D1
		// twice and then doubles its low word.
		const uint32_t s = Ea<M, S>::read(_cpu);
		// Bits 11-9 name the data register: 0xD441 (ADD.W D1,D2) gives 2 here, while its low six
		// bits select D1 as the source.
		const uint32_t n = (_cpu.ir >> 9) & 7;
		writeDataRegister<S>(_cpu, n, arithmetic<Op, S>(_cpu, _cpu.regs[n] & sizeMask(S), s));
	}

	// ADD Dn,ea: read-modify-write at one address.
	template <typename Op, Size S, EaMode M> void op_AddSubToEa(CpuState& _cpu)
	{
		// The address is computed once and used for both the read and the write; a second
		// computation would move the register of a post-increment or pre-decrement mode twice.
		const uint32_t addr = Ea<M, S>::address(_cpu);
		const uint32_t d = readMemory<S>(_cpu, addr);
		const uint32_t s = _cpu.regs[(_cpu.ir >> 9) & 7] & sizeMask(S);
		// The memory operand is passed first because SUB is not symmetric: the result is memory
		// minus register.
		writeMemory<S>(_cpu, addr, arithmetic<Op, S>(_cpu, d, s));
	}

	// ADDA, SUBA: a word source is sign-extended; no flags.
	template <typename Op, Size S, EaMode M> void op_AddSubA(CpuState& _cpu)
	{
		// A word of 0x8000 becomes 0xFFFF8000, so ADDA.W lowers the register by 32768 instead of
		// raising it.
		const uint32_t s = signExtend(S, Ea<M, S>::read(_cpu));
		// Address registers follow the data registers in regs, hence the 8. The register is used
		// after the source has been read, so with (A0)+ as source and A0 as destination the sum
		// starts from the incremented A0.
		uint32_t& an = _cpu.regs[8 + ((_cpu.ir >> 9) & 7)];
		// Op::apply gets no CPU state and so cannot touch the flags, unlike arithmetic, which the
		// data forms use.
		an = Op::apply(an, s, 0);
	}

	// ADDI, SUBI: the immediate comes before the destination's extension words.
	template <typename Op, Size S, EaMode M> void op_AddSubI(CpuState& _cpu)
	{
		// The immediate and the address extension words come from the same instruction stream. For
		// ADDI.W #5,8(A0) the words are 0x0005, 0x0008; reading the address first would take 5 as
		// its displacement.
		const uint32_t s = readImmediate<S>(_cpu);
		if constexpr (M == EaMode::Dn)
		{
			// The destination is in bits 2-0 here, since bits 11-9 belong to the opcode of the
			// immediate form.
			const uint32_t m = _cpu.ir & 7;
			writeDataRegister<S>(_cpu, m, arithmetic<Op, S>(_cpu, _cpu.regs[m] & sizeMask(S), s));
		}
		else
		{
			const uint32_t addr = Ea<M, S>::address(_cpu);
			const uint32_t d = readMemory<S>(_cpu, addr);
			writeMemory<S>(_cpu, addr, arithmetic<Op, S>(_cpu, d, s));
		}
	}

	// ADDQ, SUBQ: data 1-8 in bits 11-9 (0 meaning 8). To An: all 32 bits, no flags, whatever the
	// size.
	template <typename Op, Size S, EaMode M> void op_AddSubQ(CpuState& _cpu)
	{
		// Subtracting before masking maps field 0 to 7 and then to 8, while field 3 gives 2 and
		// then 3. The opcode bits above the field drop out with the mask.
		const uint32_t q = (((_cpu.ir >> 9) - 1) & 7) + 1;
		if constexpr (M == EaMode::An)
		{
			uint32_t& an = _cpu.regs[8 + (_cpu.ir & 7)];
			// The carry runs through the whole register even at word size: 0x0000FFFF plus 1 gives
			// 0x00010000.
			an = Op::apply(an, q, 0);
		}
		else if constexpr (M == EaMode::Dn)
		{
			const uint32_t m = _cpu.ir & 7;
			writeDataRegister<S>(_cpu, m, arithmetic<Op, S>(_cpu, _cpu.regs[m] & sizeMask(S), q));
		}
		else
		{
			// Memory operands follow the same single-address read and write as op_AddSubToEa.
			const uint32_t addr = Ea<M, S>::address(_cpu);
			const uint32_t d = readMemory<S>(_cpu, addr);
			writeMemory<S>(_cpu, addr, arithmetic<Op, S>(_cpu, d, q));
		}
	}

	// ADDX Dy,Dx: the source is in bits 2-0, the destination in bits 11-9. It goes through
	// arithmeticExtended because the X flag takes part in the sum, which lets a chain of these add
	// numbers wider than a register.
	template <typename Op, Size S> void op_AddSubXReg(CpuState& _cpu)
	{
		const uint32_t s = _cpu.regs[_cpu.ir & 7] & sizeMask(S);
		const uint32_t n = (_cpu.ir >> 9) & 7;
		writeDataRegister<S>(_cpu, n, arithmeticExtended<Op, S>(_cpu, _cpu.regs[n] & sizeMask(S), s));
	}

	// ADDX -(Ay),-(Ax). AyIs7/AxIs7 mark the byte rows in which A7 moves by 2. With Ax = Ay the
	// register is lowered twice.
	template <typename Op, Size S, bool AyIs7, bool AxIs7> void op_AddSubXMem(CpuState& _cpu)
	{
		// The register number is known only at run time but the step is a template choice, so the
		// table row decides which mode applies. Byte accesses move A7 by 2 to keep the stack
		// pointer even.
		constexpr EaMode srcMode = AyIs7 ? EaMode::A7PreDec : EaMode::AnPreDec;
		constexpr EaMode dstMode = AxIs7 ? EaMode::A7PreDec : EaMode::AnPreDec;
		// The register number is passed explicitly because the instruction names two address
		// registers. The source must be lowered and read before the destination: with both A0 =
		// 0x1010 at word size, the source is at 0x100E and the destination, which also takes the
		// result, at 0x100C.
		const uint32_t s = readMemory<S>(_cpu, Ea<srcMode, S>::address(_cpu, _cpu.ir & 7));
		const uint32_t addr = Ea<dstMode, S>::address(_cpu, (_cpu.ir >> 9) & 7);
		const uint32_t d = readMemory<S>(_cpu, addr);
		writeMemory<S>(_cpu, addr, arithmeticExtended<Op, S>(_cpu, d, s));
	}

	namespace
	{
		// The size field in opcode bits 7-6. Its fourth value, 0xC0, is not a size here: the ADDA
		// and SUBA rows use it.
		constexpr uint32_t sizeBits(Size _s)
		{
			return _s == Size::Byte ? 0x00 : _s == Size::Word ? 0x40 : 0x80;
		}

		using ModesRegImm = EaModes<EaMode::Dn, EaMode::An, EaMode::Imm>;
		using ModesMemSource = EaModes<EaMode::AnInd, EaMode::AnPostInc, EaMode::AnPreDec, EaMode::AnDisp, EaMode::AnIndex, EaMode::AbsW,
									   EaMode::AbsL, EaMode::PcDisp, EaMode::PcIndex>;
		using ModesMemSourceByte = EaModes<EaMode::AnInd, EaMode::AnPostInc, EaMode::A7PostInc, EaMode::AnPreDec, EaMode::A7PreDec,
										   EaMode::AnDisp, EaMode::AnIndex, EaMode::AbsW, EaMode::AbsL, EaMode::PcDisp, EaMode::PcIndex>;
		using ModesMemDestByte = EaModes<EaMode::AnInd, EaMode::AnPostInc, EaMode::A7PostInc, EaMode::AnPreDec, EaMode::A7PreDec,
										 EaMode::AnDisp, EaMode::AnIndex, EaMode::AbsW, EaMode::AbsL>;

		// The rows of one operation. Base is the opcode of the first row of the ADD form
		// (0xD000 or 0x9000); ImmBase that of the immediate form (0x0600 or 0x0400); QuickBase
		// that of the quick form (0x5000 or 0x5100).
		template <typename Op, uint32_t Base, uint32_t ImmBase, uint32_t QuickBase> constexpr auto addSubRows()
		{
			// Cycle counts start with the 68000 and 68010. Long forms cost more on the 68000 when
			// the source is a register or an immediate (8 against 6), which is why those modes are
			// listed apart from the memory sources.
			constexpr Cycles toDnMem{4, 4, 2, 2}, toDnMemL{6, 6, 2, 2}, toDnRegL{8, 6, 2, 2};
			constexpr Cycles toEa{8, 8, 4, 4}, toEaL{12, 12, 4, 4};
			constexpr Cycles aW{8, 8, 2, 2}, aMemL{6, 6, 2, 2}, aRegL{8, 6, 2, 2};
			constexpr Cycles iDn{8, 8, 2, 2}, iDnL{16, 14, 2, 2}, iMem{12, 12, 4, 4}, iMemL{20, 20, 4, 4};
			constexpr Cycles qDn{4, 4, 2, 2}, qDnL{8, 8, 2, 2}, qAnW{8, 4, 2, 2}, qAnL{8, 8, 2, 2}, qMem{8, 8, 4, 4}, qMemL{12, 12, 4, 4};
			constexpr Cycles xReg{4, 4, 2, 2}, xRegL{8, 6, 2, 2}, xMem{18, 18, 12, 12}, xMemL{30, 30, 12, 12};

			// toDn leaves bits 11-9 open for a register number or quick data; fixed compares them
			// as part of the opcode. Both leave the low six bits to the addressing mode.
			constexpr uint32_t toDn = 0xF1C0, fixed = 0xFFC0;
			constexpr Size B = Size::Byte, W = Size::Word, L = Size::Long;

			// Byte rows leave out An, which has no byte operand, and list the A7 step modes
			// separately. Each lambda uses just the type of its argument, so the mode reaches the
			// handler as a compile-time constant.
			const auto toDnRows =
				joinRows(eaRows(
							 EaModes<EaMode::Dn, EaMode::Imm>{}, [](auto _m) { return &op_AddSubToDn<Op, B, decltype(_m)::value>; }, B,
							 toDn, Base | sizeBits(B), toDnMem),
						 eaRows(
							 ModesMemSourceByte{}, [](auto _m) { return &op_AddSubToDn<Op, B, decltype(_m)::value>; }, B, toDn,
							 Base | sizeBits(B), toDnMem),
						 eaRows(
							 ModesRegImm{}, [](auto _m) { return &op_AddSubToDn<Op, W, decltype(_m)::value>; }, W, toDn, Base | sizeBits(W),
							 toDnMem),
						 eaRows(
							 ModesMemSource{}, [](auto _m) { return &op_AddSubToDn<Op, W, decltype(_m)::value>; }, W, toDn,
							 Base | sizeBits(W), toDnMem),
						 eaRows(
							 ModesRegImm{}, [](auto _m) { return &op_AddSubToDn<Op, L, decltype(_m)::value>; }, L, toDn, Base | sizeBits(L),
							 toDnRegL),
						 eaRows(
							 ModesMemSource{}, [](auto _m) { return &op_AddSubToDn<Op, L, decltype(_m)::value>; }, L, toDn,
							 Base | sizeBits(L), toDnMemL));

			// Bit 8 turns the direction round to Dn,ea. Register destinations are absent because
			// their encodings are the ADDX and SUBX rows below: 0xD100 is ADDX.B D0,D0.
			const auto toEaRows = joinRows(eaRows(
											   ModesMemDestByte{}, [](auto _m) { return &op_AddSubToEa<Op, B, decltype(_m)::value>; }, B,
											   toDn, Base | 0x100 | sizeBits(B), toEa),
										   eaRows(
											   ModesMemoryAlterable{}, [](auto _m) { return &op_AddSubToEa<Op, W, decltype(_m)::value>; },
											   W, toDn, Base | 0x100 | sizeBits(W), toEa),
										   eaRows(
											   ModesMemoryAlterable{}, [](auto _m) { return &op_AddSubToEa<Op, L, decltype(_m)::value>; },
											   L, toDn, Base | 0x100 | sizeBits(L), toEaL));

			// With bits 7-6 both set, bit 8 gives the size: 0xD0C0 is ADDA.W and 0xD1C0 is ADDA.L.
			const auto addressRows = joinRows(
				eaRows(
					ModesAll{}, [](auto _m) { return &op_AddSubA<Op, W, decltype(_m)::value>; }, W, toDn, Base | 0x0C0, aW),
				eaRows(
					ModesRegImm{}, [](auto _m) { return &op_AddSubA<Op, L, decltype(_m)::value>; }, L, toDn, Base | 0x1C0, aRegL),
				eaRows(
					ModesMemSource{}, [](auto _m) { return &op_AddSubA<Op, L, decltype(_m)::value>; }, L, toDn, Base | 0x1C0, aMemL));

			// These rows need the fixed mask: 0x0600 and 0x0400 differ only in bits 11-9, so under
			// toDn ADDI and SUBI would look the same.
			const auto immRows = joinRows(
				eaRows(
					EaModes<EaMode::Dn>{}, [](auto _m) { return &op_AddSubI<Op, B, decltype(_m)::value>; }, B, fixed, ImmBase, iDn),
				eaRows(
					ModesMemDestByte{}, [](auto _m) { return &op_AddSubI<Op, B, decltype(_m)::value>; }, B, fixed, ImmBase, iMem),
				eaRows(
					EaModes<EaMode::Dn>{}, [](auto _m) { return &op_AddSubI<Op, W, decltype(_m)::value>; }, W, fixed, ImmBase | 0x40, iDn),
				eaRows(
					ModesMemoryAlterable{}, [](auto _m) { return &op_AddSubI<Op, W, decltype(_m)::value>; }, W, fixed, ImmBase | 0x40,
					iMem),
				eaRows(
					EaModes<EaMode::Dn>{}, [](auto _m) { return &op_AddSubI<Op, L, decltype(_m)::value>; }, L, fixed, ImmBase | 0x80, iDnL),
				eaRows(
					ModesMemoryAlterable{}, [](auto _m) { return &op_AddSubI<Op, L, decltype(_m)::value>; }, L, fixed, ImmBase | 0x80,
					iMemL));

			// An appears at word and long size only. Size bits 11 stay out of this family, as
			// 0x50C8 is DBcc.
			const auto quickRows = joinRows(
				eaRows(
					EaModes<EaMode::Dn>{}, [](auto _m) { return &op_AddSubQ<Op, B, decltype(_m)::value>; }, B, toDn, QuickBase, qDn),
				eaRows(
					ModesMemDestByte{}, [](auto _m) { return &op_AddSubQ<Op, B, decltype(_m)::value>; }, B, toDn, QuickBase, qMem),
				eaRows(
					EaModes<EaMode::Dn>{}, [](auto _m) { return &op_AddSubQ<Op, W, decltype(_m)::value>; }, W, toDn, QuickBase | 0x40, qDn),
				eaRows(
					EaModes<EaMode::An>{}, [](auto _m) { return &op_AddSubQ<Op, W, decltype(_m)::value>; }, W, toDn, QuickBase | 0x40,
					qAnW),
				eaRows(
					ModesMemoryAlterable{}, [](auto _m) { return &op_AddSubQ<Op, W, decltype(_m)::value>; }, W, toDn, QuickBase | 0x40,
					qMem),
				eaRows(
					EaModes<EaMode::Dn>{}, [](auto _m) { return &op_AddSubQ<Op, L, decltype(_m)::value>; }, L, toDn, QuickBase | 0x80,
					qDnL),
				eaRows(
					EaModes<EaMode::An>{}, [](auto _m) { return &op_AddSubQ<Op, L, decltype(_m)::value>; }, L, toDn, QuickBase | 0x80,
					qAnL),
				eaRows(
					ModesMemoryAlterable{}, [](auto _m) { return &op_AddSubQ<Op, L, decltype(_m)::value>; }, L, toDn, QuickBase | 0x80,
					qMemL));

			constexpr uint32_t x = Base | 0x100;
			// The general byte row's pattern also covers the A7 opcodes, so the three narrower
			// rows must win where they overlap. 0x0E00 puts 7 in the Ax field and a low digit of F
			// puts 7 in Ay. Word and long need no such rows, since A7 then steps like the other
			// registers.
			const auto extendRows = std::array<OpcodeHandlerEntry, 9>{{
				row(&op_AddSubXReg<Op, B>, 0xF1F8, x, xReg),
				row(&op_AddSubXReg<Op, W>, 0xF1F8, x | 0x40, xReg),
				row(&op_AddSubXReg<Op, L>, 0xF1F8, x | 0x80, xRegL),
				row(&op_AddSubXMem<Op, B, false, false>, 0xF1F8, x | 0x08, xMem),
				row(&op_AddSubXMem<Op, B, false, true>, 0xFFF8, x | 0x0E08, xMem),
				row(&op_AddSubXMem<Op, B, true, false>, 0xF1FF, x | 0x0F, xMem),
				row(&op_AddSubXMem<Op, B, true, true>, 0xFFFF, x | 0x0E0F, xMem),
				row(&op_AddSubXMem<Op, W, false, false>, 0xF1F8, x | 0x48, xMem),
				row(&op_AddSubXMem<Op, L, false, false>, 0xF1F8, x | 0x88, xMemL),
			}};

			return joinRows(toDnRows, toEaRows, addressRows, immRows, quickRows, extendRows);
		}
	} // namespace

	RowSpan rowsAdd()
	{
		// Static storage keeps the rows alive for the span that is returned.
		static constexpr auto rows = addSubRows<AddOp, 0xD000, 0x0600, 0x5000>();
		return spanOf(rows);
	}

	RowSpan rowsSub()
	{
		// SUB shares every handler template and mask with ADD; only the operation and the three
		// base opcodes change.
		static constexpr auto rows = addSubRows<SubOp, 0x9000, 0x0400, 0x5100>();
		return spanOf(rows);
	}
} // namespace cpu68k
