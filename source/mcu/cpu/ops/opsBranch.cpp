// Bcc, BRA, BSR and DBcc.
//
// The displacement is relative to the address of the first extension word (prevPc + 2), which
// is pc when the handler starts. Displacement byte 0x00 selects a word displacement, 0xFF a long
// one from the 68020 on; before the 68020, 0xFF is the byte displacement -1.

#include "mcu/cpu/memoryAccess.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/idleLoop.h"
#include "mcu/cpu/ops/opcodeFamilies.h"
#include "mcu/cpu/statusRegister.h"

namespace cpu68k
{
	// Bcc.B, BRA.B: cc 0 (BRA) applies the idle-loop rule.
	template <uint32_t Cc> void op_BccB(CpuState& _cpu)
	{
		if (testCondition<Cc>(_cpu))
		{
			// The displacement is the opcode's own low byte. For 0x60FE at 0x1000, pc is 0x1002
			// and the target 0x1000, a branch to itself.
			_cpu.pc += signExtend(Size::Byte, _cpu.ir);
			if constexpr (Cc == 0)
				applyIdleLoopRule(_cpu);
		}
		else
			_cpu.remainingCycles -= _cpu.bccByteNotTakenCycles;
	}

	template <uint32_t Cc> void op_BccW(CpuState& _cpu)
	{
		if (testCondition<Cc>(_cpu))
		{
			// Saved before readImm16 moves pc past the word: with the opcode at 0x1000 and
			// displacement 0x10 the target is 0x1012, not 0x1014.
			const uint32_t ext = _cpu.pc;
			_cpu.pc = ext + signExtend(Size::Word, readImm16(_cpu));
			if constexpr (Cc == 0)
				applyIdleLoopRule(_cpu);
		}
		else
		{
			// The displacement was not fetched on this path, so pc has to step over it.
			_cpu.pc += 2;
			_cpu.remainingCycles -= _cpu.bccWordNotTakenCycles;
		}
	}

	template <uint32_t Cc> void op_BccL(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Up))
		{
			// The byte form takes 0xFF as -1 and leaves the following words unread, whether or not
			// it branches.
			op_BccB<Cc>(_cpu);
			return;
		}
		if (testCondition<Cc>(_cpu))
		{
			const uint32_t ext = _cpu.pc;
			_cpu.pc = ext + readImm32(_cpu);
			if constexpr (Cc == 0)
				applyIdleLoopRule(_cpu);
		}
		else
			_cpu.pc += 4;
	}

	void op_BsrB(CpuState& _cpu)
	{
		// There are no extension words, so pc is already the return address.
		push32(_cpu, _cpu.pc);
		_cpu.pc += signExtend(Size::Byte, _cpu.ir);
	}

	void op_BsrW(CpuState& _cpu)
	{
		const uint32_t ext = _cpu.pc;
		// Fetched before the push so that the return address lies behind the displacement: 0x1004
		// for an opcode at 0x1000, while the target still counts from 0x1002.
		const uint32_t disp = signExtend(Size::Word, readImm16(_cpu));
		push32(_cpu, _cpu.pc);
		_cpu.pc = ext + disp;
	}

	void op_BsrL(CpuState& _cpu)
	{
		if (!(_cpu.cpuType & models020Up))
		{
			op_BsrB(_cpu);
			return;
		}
		const uint32_t ext = _cpu.pc;
		const uint32_t disp = readImm32(_cpu);
		push32(_cpu, _cpu.pc);
		_cpu.pc = ext + disp;
	}

	template <uint32_t Cc> void op_Dbcc(CpuState& _cpu)
	{
		// A true condition ends the loop with the counter untouched.
		if (testCondition<Cc>(_cpu))
		{
			_cpu.pc += 2;
			return;
		}
		uint32_t& dn = _cpu.regs[_cpu.ir & 7];
		// Only the low word counts, and the mask drops the borrow: 0x00050000 becomes 0x0005FFFF
		// and the loop ends. A starting count of 2 therefore branches back twice.
		const uint32_t counter = (dn - 1) & 0xFFFF;
		dn = (dn & 0xFFFF0000) | counter;
		if (counter == 0xFFFF)
		{
			_cpu.pc += 2;
			_cpu.remainingCycles -= _cpu.dbccExpiredCycles;
		}
		else
		{
			const uint32_t ext = _cpu.pc;
			_cpu.pc = ext + signExtend(Size::Word, readImm16(_cpu));
			_cpu.remainingCycles -= _cpu.dbccBranchCycles;
		}
	}

	RowSpan rowsBranch()
	{
		// Conditions start at 2 because 0 encodes BRA and 1 BSR. The 0xFF00 byte patterns also
		// cover displacement bytes 0x00 and 0xFF, so the exact word and long rows must win there.
		static constexpr auto rows =
			joinRows(conditionRows<2, 15>([](auto _cc) { return &op_BccB<decltype(_cc)::value>; }, 0xFF00, 0x6000, {10, 10, 6, 6}),
					 conditionRows<2, 15>([](auto _cc) { return &op_BccW<decltype(_cc)::value>; }, 0xFFFF, 0x6000, {10, 10, 6, 6}),
					 conditionRows<2, 15>([](auto _cc) { return &op_BccL<decltype(_cc)::value>; }, 0xFFFF, 0x60FF, {10, 10, 6, 6}),
					 std::array<OpcodeHandlerEntry, 6>{{
						 row(&op_BccB<0>, 0xFF00, 0x6000, {10, 10, 10, 10}),
						 row(&op_BccW<0>, 0xFFFF, 0x6000, {10, 10, 10, 10}),
						 row(&op_BccL<0>, 0xFFFF, 0x60FF, {10, 10, 10, 10}),
						 row(&op_BsrB, 0xFF00, 0x6100, {18, 18, 7, 7}),
						 row(&op_BsrW, 0xFFFF, 0x6100, {18, 18, 7, 7}),
						 row(&op_BsrL, 0xFFFF, 0x61FF, {18, 18, 7, 7}),
					 }});
		return spanOf(rows);
	}

	RowSpan rowsDbcc()
	{
		// All 16 conditions are valid here: 0 (true) falls straight through, and 1 (false) loops
		// on the counter alone.
		static constexpr auto rows =
			conditionRows<0, 15>([](auto _cc) { return &op_Dbcc<decltype(_cc)::value>; }, 0xFFF8, 0x50C8, {12, 12, 6, 6});
		return spanOf(rows);
	}
} // namespace cpu68k
