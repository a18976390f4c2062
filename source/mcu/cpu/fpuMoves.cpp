// Data movement of the floating-point unit: FMOVE to memory in the eight formats, FMOVEM of
// the data registers, FSAVE and FRESTORE with their null and idle frames, and the FPU reset.

#include "mcu/cpu/effectiveAddress.h"
#include "mcu/cpu/fpu.h"
#include "mcu/cpu/softfloat/fpOperations.h"

namespace cpu68k
{
	namespace
	{
		// The address of a (d16,An) operand, for the extended routines that take it from the caller.
		uint32_t displacementAddress(CpuState& _cpu)
		{
			if (((_cpu.ir >> 3) & 7) != 5)
				return 0;
			const uint32_t base = _cpu.regs[8 + (_cpu.ir & 7)];
			return base + signExtend(Size::Word, readImm16(_cpu));
		}

		int32_t signExtend7(uint32_t _v)
		{
			return static_cast<int32_t>((_v & 0x7F) ^ 0x40) - 0x40;
		}
	} // namespace

	void fmoveRegToEa(CpuState& _cpu, uint32_t _command)
	{
		const Extended80 v = _cpu.fpRegs[(_command >> 7) & 7];
		FpState& st = _cpu.fpState;
		switch ((_command >> 10) & 7)
		{
		case 0:
			fpWriteEa32(_cpu, static_cast<uint32_t>(extended80ToInt32(st, v)));
			break;
		case 1:
			fpWriteEa32(_cpu, extended80ToSingle32(st, v));
			break;
		case 2:
		{
			const uint32_t address = displacementAddress(_cpu);
			fpWriteEaExtended(_cpu, address, v);
			break;
		}
		case 3:
			fpWriteEaPacked(_cpu, signExtend7(_command), v);
			break;
		case 4:
			// The low bits of the saturated 32-bit value, not a 16-bit saturation.
			fpWriteEa16(_cpu, static_cast<uint32_t>(extended80ToInt32(st, v)) & 0xFFFF);
			break;
		case 5:
			fpWriteEa64(_cpu, extended80ToDouble64(st, v));
			break;
		case 6:
			fpWriteEa8(_cpu, static_cast<uint32_t>(extended80ToInt32(st, v)) & 0xFF);
			break;
		default:
			fpWriteEaPacked(_cpu, static_cast<int32_t>(_cpu.regs[(_command >> 4) & 7]), v);
			break;
		}
		_cpu.remainingCycles -= 12;
	}

	void fmovemData(CpuState& _cpu, uint32_t _command)
	{
		const bool toMemory = (_command & 0x2000) != 0;
		const uint32_t mode = (_command >> 11) & 3;
		const uint32_t list = _command & 0xFF;

		// The registers in transfer order. Mode 0 (the predecrement list, bit i = FPi) goes from
		// FP7 down to FP0, so that FP0 ends at the lowest address as in every other mode and a
		// save through -(An) is restored in place by mode 2 through (An)+. Mode 2 (bit i =
		// FP(7 - i)) goes from FP0 up.
		uint32_t order[8];
		uint32_t count = 0;
		if (toMemory && mode == 0)
		{
			for (int r = 7; r >= 0; --r)
				if (list & (1u << r))
					order[count++] = static_cast<uint32_t>(r);
		}
		else if (mode == 2)
		{
			for (uint32_t i = 0; i < 8; ++i)
				if (list & (0x80u >> i))
					order[count++] = i;
		}
		else
		{
			fpuLog("040fpu0: FMOVEM: mode %u unimplemented at %08X\n", mode, _cpu.pc - 4);
			return;
		}

		// (An) and (d16,An) take consecutive 12-byte slots from their first address on, An
		// unchanged; a list through (An) must not put every register into the same slot.
		const uint32_t eaMode = (_cpu.ir >> 3) & 7;
		const bool consecutive = eaMode == 2 || eaMode == 5;
		uint32_t address = eaMode == 2 ? _cpu.regs[8 + (_cpu.ir & 7)] : displacementAddress(_cpu);
		for (uint32_t i = 0; i < count; ++i)
		{
			Extended80& reg = _cpu.fpRegs[order[i]];
			if (consecutive)
			{
				if (toMemory)
					writeExtended(_cpu, address, reg);
				else
					reg = readExtended(_cpu, address);
				address += 12;
			}
			else if (toMemory)
				fpWriteEaExtended(_cpu, 0, reg);
			else
				reg = fpReadEaExtended(_cpu, 0);
		}
		_cpu.remainingCycles -= static_cast<int32_t>(2 * count);
	}

	namespace
	{
		void fsave(CpuState& _cpu)
		{
			const uint32_t mode = (_cpu.ir >> 3) & 7;
			const uint32_t reg = _cpu.ir & 7;
			uint32_t& an = _cpu.regs[8 + reg];
			static constexpr uint32_t idleFrame[7] = {0x1F180000, 0, 0, 0, 0, 0, 0x70000000};
			if (mode == 3)
			{
				if (_cpu.fpuNullState)
				{
					write32(_cpu, an, 0);
					an += 4;
				}
				else
				{
					for (const uint32_t l : idleFrame)
					{
						write32(_cpu, an, l);
						an += 4;
					}
				}
			}
			else if (mode == 4)
			{
				if (_cpu.fpuNullState)
				{
					an -= 4;
					write32(_cpu, an, 0);
				}
				else
				{
					an -= 28;
					for (uint32_t i = 0; i < 7; ++i)
						write32(_cpu, an + 4 * i, idleFrame[i]);
				}
			}
			else
				fpuLog("M68kFPU: FSAVE unhandled mode %u reg %u at %x\n", mode, reg, _cpu.pc);
		}

		void frestore(CpuState& _cpu)
		{
			const uint32_t mode = (_cpu.ir >> 3) & 7;
			const uint32_t reg = _cpu.ir & 7;
			uint32_t& an = _cpu.regs[8 + reg];
			if (mode != 2 && mode != 3)
			{
				fpuLog("M68kFPU: FRESTORE unhandled mode %u reg %u at %x\n", mode, reg, _cpu.pc);
				return;
			}
			const uint32_t header = read32(_cpu, an);
			if (mode == 3)
				an += 4;
			if ((header >> 24) == 0)
			{
				resetFpu(_cpu);
				return;
			}
			_cpu.fpuNullState = 0;
			if (mode == 3)
			{
				// The frame's contents are never used: skip them by the size byte.
				switch ((header >> 16) & 0xFF)
				{
				case 0x18:
					an += 0x18;
					break;
				case 0x38:
					an += 0x38;
					break;
				case 0xB4:
					an += 0xB4;
					break;
				default:
					break;
				}
			}
		}
	} // namespace

	void m68040_fpu_op1(CpuState& _cpu)
	{
		switch ((_cpu.ir >> 6) & 3)
		{
		case 0:
			fsave(_cpu);
			return;
		case 1:
			frestore(_cpu);
			return;
		default:
			fpuLog("m68040_fpu_op1: unimplemented op %u at %08X\n", (_cpu.ir >> 6) & 3, _cpu.pc - 2);
			return;
		}
	}

	void resetFpu(CpuState& _cpu)
	{
		setFpcr(_cpu, 0);
		_cpu.fpsr = 0;
		_cpu.fpiar = 0;
		for (auto& r : _cpu.fpRegs)
			r = Extended80{0x7FFF, 0xFFFFFFFFFFFFFFFFull};
		_cpu.fpuNullState = 1;
	}
} // namespace cpu68k
