/*
 * Carries the processor from an exception or interrupt into its handler. The common path saves SR
 * and enters supervisor state, pushes a stack frame, loads pc from the vector table at vbr and
 * charges the cycles. Supervisor state has to come before the pushes, since it selects the stack
 * that receives the frame. Interrupts follow the same path with their own vector choice, mask
 * update and cycle charge.
 */
#include "mcu/cpu/exceptions.h"

#include "mcu/cpu/memoryAccess.h"
#include "mcu/cpu/statusRegister.h"

#include <array>

namespace cpu68k
{
	namespace
	{
		struct ExceptionCycleColumn
		{
			// The columns below are initialised by position, so this order must match their
			// numbers.
			uint8_t reset, busError, illegal, zeroDivide, chk, trapv, privilege, trace, lineA, lineF, uninitialised, interrupt, trap;
		};

		constexpr std::array<uint8_t, 256> makeExceptionCycles(const ExceptionCycleColumn& _c)
		{
			std::array<uint8_t, 256> t{};
			// Vectors not assigned below keep 4 cycles, for example the format error, vector 14.
			for (auto& v : t)
				v = 4;
			t[0] = _c.reset;
			t[2] = t[3] = _c.busError;
			t[4] = _c.illegal;
			t[5] = _c.zeroDivide;
			t[6] = _c.chk;
			t[7] = _c.trapv;
			t[8] = _c.privilege;
			t[9] = _c.trace;
			t[10] = _c.lineA;
			t[11] = _c.lineF;
			t[15] = _c.uninitialised;
			for (uint32_t v = 24; v <= 31; ++v)
				t[v] = _c.interrupt;
			for (uint32_t v = 32; v <= 47; ++v)
				t[v] = _c.trap;
			return t;
		}

		constexpr ExceptionCycleColumn column68000{40, 50, 34, 38, 40, 34, 34, 34, 34, 34, 44, 44, 34};
		constexpr ExceptionCycleColumn column68010{40, 126, 38, 44, 44, 34, 38, 38, 4, 4, 44, 46, 38};
		constexpr ExceptionCycleColumn column68020{4, 50, 20, 38, 40, 20, 34, 25, 20, 20, 30, 30, 20};

		void jumpThroughVector(CpuState& _cpu, uint32_t _vector)
		{
			// Vectors are 4 bytes each: with vbr 0, vector 4 is read from address 0x10.
			_cpu.pc = read32(_cpu, _cpu.vbr + 4 * _vector);
		}

		// The instruction's table cycles come back, the exception's are charged: the loop's
		// subtraction then leaves exactly the exception's cost.
		void chargeException(CpuState& _cpu, uint32_t _vector)
		{
			// For an opcode of 4 cycles and an exception of 34 this adds -30; the loop then takes
			// 4 more, 34 in total.
			_cpu.remainingCycles += _cpu.instrCycles[_cpu.ir & 0xFFFF] - _cpu.exceptionCycles[_vector];
		}

		// The caller's _framePc decides where a return from the handler resumes: prevPc repeats
		// the instruction, pc continues after it.
		void enterWithFormat0(CpuState& _cpu, uint32_t _framePc, uint32_t _vector)
		{
			const uint16_t sr = initException(_cpu);
			pushFrameFormat0(_cpu, _framePc, sr, _vector);
			jumpThroughVector(_cpu, _vector);
			chargeException(_cpu, _vector);
		}
	} // namespace

	// The order must follow the ExceptionCycleTable enum.
	const std::array<std::array<uint8_t, 256>, 5> exceptionCycleTables = {
		makeExceptionCycles(column68000), makeExceptionCycles(column68010), makeExceptionCycles(column68020),
		makeExceptionCycles(column68020), makeExceptionCycles(column68020),
	};

	uint16_t initException(CpuState& _cpu)
	{
		// Read before the flags change, so the frame holds the interrupted program's trace and
		// supervisor bits.
		const uint16_t sr = getSr(_cpu);
		_cpu.t1Flag = 0;
		_cpu.t0Flag = 0;
		setSFlag(_cpu);
		return sr;
	}

	void pushFrameFormat0(CpuState& _cpu, uint32_t _pc, uint32_t _sr, uint32_t _vector)
	{
		// The stack grows downwards, so the last push, SR, ends up at the lowest address. The
		// 68000 has no format word; for the others it is the vector offset with 0 in the top four
		// bits, 0x0080 for vector 32.
		if (_cpu.cpuType != cpuType68000)
			push16(_cpu, _vector << 2);
		push32(_cpu, _pc);
		push16(_cpu, _sr);
	}

	void pushFrameFormat1(CpuState& _cpu, uint32_t _pc, uint32_t _sr, uint32_t _vector)
	{
		push16(_cpu, 0x1000 | (_vector << 2));
		push32(_cpu, _pc);
		// The stacked SR has the supervisor bit forced on, whatever state was interrupted.
		push16(_cpu, _sr | 0x2000);
	}

	void pushFrameFormat2(CpuState& _cpu, uint32_t _pc, uint32_t _sr, uint32_t _vector)
	{
		// Pushed first, so it lies above the format word; vector 5 gives the format word 0x2014.
		push32(_cpu, _cpu.prevPc);
		push16(_cpu, 0x2000 | (_vector << 2));
		push32(_cpu, _pc);
		push16(_cpu, _sr);
	}

	void exceptionIllegal(CpuState& _cpu)
	{
		// A nonzero answer means the callback dealt with the opcode: no frame is built and no
		// exception cycles are charged.
		if (_cpu.illegalInstrCallback(_cpu, _cpu.ir) != 0)
			return;
		enterWithFormat0(_cpu, _cpu.prevPc, vectorIllegal);
	}

	void exception1010(CpuState& _cpu)
	{
		enterWithFormat0(_cpu, _cpu.prevPc, vectorLineA);
	}

	void exception1111(CpuState& _cpu)
	{
		enterWithFormat0(_cpu, _cpu.prevPc, vectorLineF);
	}

	void exceptionPrivilege(CpuState& _cpu)
	{
		enterWithFormat0(_cpu, _cpu.prevPc, vectorPrivilege);
	}

	void exceptionFormatError(CpuState& _cpu)
	{
		enterWithFormat0(_cpu, _cpu.pc, vectorFormatError);
	}

	void exceptionTrap(CpuState& _cpu, uint32_t _vector)
	{
		enterWithFormat0(_cpu, _cpu.pc, _vector);
	}

	void exceptionInstructionTrap(CpuState& _cpu, uint32_t _vector)
	{
		const uint16_t sr = initException(_cpu);
		if (_cpu.cpuType & modelsPre020)
			pushFrameFormat0(_cpu, _cpu.pc, sr, _vector);
		else
			pushFrameFormat2(_cpu, _cpu.pc, sr, _vector);
		jumpThroughVector(_cpu, _vector);
		chargeException(_cpu, _vector);
	}

	void takeInterrupt(CpuState& _cpu, uint32_t _level)
	{
		// Bit 0 is STOP, which an interrupt ends. The halt bit set by pulseHalt() survives and
		// makes the next test return.
		_cpu.stopped &= ~1u;
		if (_cpu.stopped)
			return;

		// Level 3 with an autovector answer gives vector 27. An answer above 255 that is neither
		// special value drops the interrupt before any state is saved.
		const uint32_t ack = _cpu.intAckCallback(_cpu, _level);
		uint32_t vector;
		if (ack == intAckAutovector)
			vector = vectorAutovectorBase + _level;
		else if (ack == intAckSpurious)
			vector = vectorSpurious;
		else if (ack <= 255)
			vector = ack;
		else
			return;

		// SR must be taken before the mask is raised, so that returning from the handler restores
		// the old mask.
		const uint16_t sr = initException(_cpu);
		_cpu.intMask = (_level & 7) << 8;

		// An empty vector falls back to the handler of vector 15, but the frame and the cycle
		// charge keep the original vector.
		uint32_t handler = read32(_cpu, _cpu.vbr + 4 * vector);
		if (handler == 0)
			handler = read32(_cpu, _cpu.vbr + 4 * vectorUninitialisedInterrupt);

		pushFrameFormat0(_cpu, _cpu.pc, sr, vector);

		if (_cpu.mFlag && (_cpu.cpuType & models020Up))
		{
			// The frame above went to the master stack; the interrupt stack gets a throwaway
			// frame and becomes the active one.
			setSupervisorAndMaster(_cpu, 4);
			pushFrameFormat1(_cpu, _cpu.pc, sr, vector);
		}

		_cpu.pc = handler;
		// Unlike in chargeException(), no opcode cycles are given back here.
		_cpu.remainingCycles -= _cpu.exceptionCycles[vector];
	}

	void checkInterrupts(CpuState& _cpu)
	{
		if (_cpu.nmiPending)
		{
			// Cleared before the entry, so one edge is taken once. This path skips the mask
			// comparison, which lets level 7 through even at mask 7.
			_cpu.nmiPending = 0;
			takeInterrupt(_cpu, 7);
		}
		else if (_cpu.intLevel > _cpu.intMask)
		{
			// Level and mask are both stored shifted left by 8, as in SR: level 5 is 0x500 and
			// passes a mask of 0x300.
			takeInterrupt(_cpu, _cpu.intLevel >> 8);
		}
	}
} // namespace cpu68k
