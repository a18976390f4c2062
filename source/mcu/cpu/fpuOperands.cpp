// Operand access of the floating-point unit. Each operand size serves its own set of addressing
// modes; the rest are reported and skipped. Extension words come from the instruction stream,
// operands through the owner's data accesses.

#include "mcu/cpu/effectiveAddress.h"
#include "mcu/cpu/fpu.h"

namespace cpu68k
{
	namespace
	{
		// The operand routines unpack this with structured bindings, which go by position, so mode
		// has to stay in front of reg.
		struct EaField
		{
			uint32_t mode;
			uint32_t reg;
		};

		// Low opcode bits 0x2D (binary 101 101), for example, give mode 5 and register 5, which is
		// (d16,A5).
		EaField eaField(const CpuState& _cpu)
		{
			return EaField{(_cpu.ir >> 3) & 7, _cpu.ir & 7};
		}

		// A0-A7 occupy regs[8] to regs[15]. Returning a reference lets the postincrement and
		// predecrement cases update the register in place.
		uint32_t& addressRegister(CpuState& _cpu, uint32_t _reg)
		{
			return _cpu.regs[8 + _reg];
		}

		// Consumes one extension word on every call, so it may be called only once per operand.
		// The displacement is signed: 0xFFFC addresses An - 4, through unsigned wraparound.
		uint32_t anDisplacement(CpuState& _cpu, uint32_t _reg)
		{
			const uint32_t base = addressRegister(_cpu, _reg);
			return base + signExtend(Size::Word, readImm16(_cpu));
		}

		// Sign extension places words from 0x8000 up at the top of the address space: 0x8000
		// becomes 0xFFFF8000.
		uint32_t absWord(CpuState& _cpu)
		{
			return signExtend(Size::Word, readImm16(_cpu));
		}

		// The modes the 8- and 16-bit reads share: Dn, (An), (d16,An), (d8,An,Xn), abs.W, abs.L
		// and an immediate in one extension word.
		template <Size S> uint32_t readSmall(CpuState& _cpu, const char* _name)
		{
			const auto [mode, reg] = eaField(_cpu);
			switch (mode)
			{
			case 0:
				// The result is the bare bit pattern, zero-extended; readSource applies the sign
				// afterwards.
				return _cpu.regs[reg] & sizeMask(S);
			case 2:
				return readMemory<S>(_cpu, addressRegister(_cpu, reg));
			case 5:
				return readMemory<S>(_cpu, anDisplacement(_cpu, reg));
			case 6:
				return readMemory<S>(_cpu, getEaIndexed(_cpu, addressRegister(_cpu, reg)));
			case 7:
				switch (reg)
				{
				case 0:
					return readMemory<S>(_cpu, absWord(_cpu));
				case 1:
					return readMemory<S>(_cpu, readImm32(_cpu));
				case 4:
					// Even a byte immediate occupies a full extension word. The whole word is
					// consumed and the mask keeps its low byte, so 0x12FF yields 0xFF.
					return readImm16(_cpu) & sizeMask(S);
				default:
					break;
				}
				break;
			default:
				break;
			}
			// Every unsupported combination ends up here, in mode 7 as well as in the outer
			// switch, and reads as 0.
			fpuLog("M68kFPU: %s: unhandled mode %u, reg %u at %08X\n", _name, mode, reg, _cpu.pc);
			return 0;
		}

		// The modes the 8- and 16-bit writes share: Dn (low bits only), (An), (An)+, -(An),
		// (d16,An), (d8,An,Xn), abs.L and (d16,PC).
		template <Size S> void writeSmall(CpuState& _cpu, uint32_t _value, const char* _name)
		{
			const auto [mode, reg] = eaField(_cpu);
			// A byte step of A7 keeps the stack word aligned.
			constexpr uint32_t step = sizeBytes(S);
			// A byte written through (A7)+ therefore moves A7 by 2, and through (A0)+ moves A0 by
			// 1; words move either register by 2.
			const uint32_t anStep = (S == Size::Byte && reg == 7) ? 2 : step;
			switch (mode)
			{
			case 0:
				writeDataRegister<S>(_cpu, reg, _value);
				return;
			case 1:
				fpuLog("M68kFPU: %s: unhandled mode %u, reg %u, data %08X at %08X\n", _name, mode, reg, _value, _cpu.pc);
				return;
			case 2:
				writeMemory<S>(_cpu, addressRegister(_cpu, reg), _value);
				return;
			case 3:
			{
				// The old address is kept because An is advanced before the write takes place.
				const uint32_t a = addressRegister(_cpu, reg);
				addressRegister(_cpu, reg) += anStep;
				writeMemory<S>(_cpu, a, _value);
				return;
			}
			case 4:
				addressRegister(_cpu, reg) -= anStep;
				writeMemory<S>(_cpu, addressRegister(_cpu, reg), _value);
				return;
			case 5:
				writeMemory<S>(_cpu, anDisplacement(_cpu, reg), _value);
				return;
			case 6:
				writeMemory<S>(_cpu, getEaIndexed(_cpu, addressRegister(_cpu, reg)), _value);
				return;
			// The mode field has three bits and 0-6 are handled above, so this is mode 7, where
			// reg selects the addressing form.
			default:
				if (reg == 1)
				{
					writeMemory<S>(_cpu, readImm32(_cpu), _value);
					return;
				}
				if (reg == 2)
				{
					writeMemory<S>(_cpu, getEaPcDisp(_cpu), _value);
					return;
				}
				fpuLog("M68kFPU: %s: unhandled mode %u, reg %u at %08X\n", _name, mode, reg, _cpu.pc);
				return;
			}
		}
	} // namespace

	uint32_t fpReadEa8(CpuState& _cpu)
	{
		return readSmall<Size::Byte>(_cpu, "READ_EA_8");
	}

	uint32_t fpReadEa16(CpuState& _cpu)
	{
		return readSmall<Size::Word>(_cpu, "READ_EA_16");
	}

	// Returns raw bits because long integers, single-precision values and the control registers
	// all come through here; the caller does the conversion.
	uint32_t fpReadEa32(CpuState& _cpu)
	{
		const auto [mode, reg] = eaField(_cpu);
		switch (mode)
		{
		case 0:
			return _cpu.regs[reg];
		case 2:
			return read32(_cpu, addressRegister(_cpu, reg));
		case 3:
		{
			// fmoveControl relies on this step: it calls once per selected register, and each call
			// then finds the next long.
			const uint32_t a = addressRegister(_cpu, reg);
			addressRegister(_cpu, reg) += 4;
			return read32(_cpu, a);
		}
		case 5:
			return read32(_cpu, anDisplacement(_cpu, reg));
		case 6:
			return read32(_cpu, getEaIndexed(_cpu, addressRegister(_cpu, reg)));
		case 7:
			switch (reg)
			{
			case 0:
				return read32(_cpu, absWord(_cpu));
			case 1:
				return read32(_cpu, readImm32(_cpu));
			case 2:
				return read32(_cpu, getEaPcDisp(_cpu));
			case 4:
				// A long immediate takes two extension words, and readImm32 consumes both.
				return readImm32(_cpu);
			default:
				break;
			}
			break;
		default:
			break;
		}
		fpuLog("M68kFPU: READ_EA_32: unhandled mode %u, reg %u at %08X\n", mode, reg, _cpu.pc);
		return 0;
	}

	uint64_t fpReadEa64(CpuState& _cpu)
	{
		const auto [mode, reg] = eaField(_cpu);
		// The high long is at the lower address. It is widened to 64 bits before the shift, since
		// shifting a 32-bit value by 32 is undefined.
		auto readAt = [&](uint32_t _a) { return (uint64_t{read32(_cpu, _a)} << 32) | read32(_cpu, _a + 4); };
		switch (mode)
		{
		case 2:
			return readAt(addressRegister(_cpu, reg));
		case 3:
		{
			const uint32_t a = addressRegister(_cpu, reg);
			addressRegister(_cpu, reg) += 8;
			return readAt(a);
		}
		case 5:
			return readAt(anDisplacement(_cpu, reg));
		case 7:
			if (reg == 2)
				return readAt(getEaPcDisp(_cpu));
			if (reg == 4)
			{
				// The high long needs a statement of its own: with both reads in one expression
				// C++ would not fix which runs first, and the halves could be swapped.
				const uint64_t hi = readImm32(_cpu);
				return (hi << 32) | readImm32(_cpu);
			}
			break;
		default:
			break;
		}
		fpuLog("M68kFPU: READ_EA_64: unhandled mode %u, reg %u at %08X\n", mode, reg, _cpu.pc);
		return 0;
	}

	// _di_address counts only for mode 5. The displacement is not fetched again here, as that
	// would consume a second extension word. fmovemData passes 0 because it handles mode 5 itself.
	Extended80 fpReadEaExtended(CpuState& _cpu, uint32_t _di_address)
	{
		const auto [mode, reg] = eaField(_cpu);
		switch (mode)
		{
		case 2:
			return readExtended(_cpu, addressRegister(_cpu, reg));
		case 3:
		{
			const uint32_t a = addressRegister(_cpu, reg);
			// An extended operand fills 12 bytes: sign and exponent word, padding word and 8 bytes
			// of mantissa. Repeated calls from fmovemData thus walk through adjacent slots.
			addressRegister(_cpu, reg) += 12;
			return readExtended(_cpu, a);
		}
		case 5:
			return readExtended(_cpu, _di_address);
		case 7:
			if (reg == 2)
				return readExtended(_cpu, getEaPcDisp(_cpu));
			if (reg == 3)
				return readExtended(_cpu, getEaPcIndexed(_cpu));
			if (reg == 4)
			{
				// The immediate is read with data reads from the instruction stream.
				const Extended80 v = readExtended(_cpu, _cpu.pc);
				// Data reads do not move pc, so the 12 operand bytes have to be skipped by hand,
				// or they would be executed as the next instructions.
				_cpu.pc += 12;
				return v;
			}
			break;
		default:
			break;
		}
		fpuLog("M68kFPU: READ_EA_FPE: unhandled mode %u, reg %u, at %08X\n", mode, reg, _cpu.pc);
		return Extended80{};
	}

	// Packed operands are also 12 bytes long, as three longs, hence the same postincrement as for
	// extended ones.
	Extended80 fpReadEaPacked(CpuState& _cpu)
	{
		const auto [mode, reg] = eaField(_cpu);
		if (mode == 2)
			return readPackedDecimal(_cpu, addressRegister(_cpu, reg));
		if (mode == 3)
		{
			const uint32_t a = addressRegister(_cpu, reg);
			addressRegister(_cpu, reg) += 12;
			return readPackedDecimal(_cpu, a);
		}
		if (mode == 7 && reg == 3)
			return readPackedDecimal(_cpu, getEaPcIndexed(_cpu));
		fpuLog("M68kFPU: READ_EA_PACK: unhandled mode %u, reg %u, at %08X\n", mode, reg, _cpu.pc);
		return Extended80{};
	}

	void fpWriteEa8(CpuState& _cpu, uint32_t _value)
	{
		// Only the low byte of _value is stored; a data register keeps its upper 24 bits.
		writeSmall<Size::Byte>(_cpu, _value, "WRITE_EA_8");
	}

	void fpWriteEa16(CpuState& _cpu, uint32_t _value)
	{
		writeSmall<Size::Word>(_cpu, _value, "WRITE_EA_16");
	}

	void fpWriteEa32(CpuState& _cpu, uint32_t _value)
	{
		const auto [mode, reg] = eaField(_cpu);
		switch (mode)
		{
		case 0:
			// A long replaces the whole register, so no merging with the old contents is needed as
			// in the smaller sizes.
			_cpu.regs[reg] = _value;
			return;
		case 1:
			// Unlike the smaller sizes, a long may go straight into an address register.
			addressRegister(_cpu, reg) = _value;
			return;
		case 2:
			write32(_cpu, addressRegister(_cpu, reg), _value);
			return;
		case 3:
		{
			const uint32_t a = addressRegister(_cpu, reg);
			addressRegister(_cpu, reg) += 4;
			write32(_cpu, a, _value);
			return;
		}
		case 4:
			// An is lowered first and the new value is the operand's address, the mirror image of
			// the postincrement case.
			addressRegister(_cpu, reg) -= 4;
			write32(_cpu, addressRegister(_cpu, reg), _value);
			return;
		case 5:
			write32(_cpu, anDisplacement(_cpu, reg), _value);
			return;
		case 6:
			write32(_cpu, getEaIndexed(_cpu, addressRegister(_cpu, reg)), _value);
			return;
		default:
			if (reg == 1)
			{
				write32(_cpu, readImm32(_cpu), _value);
				return;
			}
			if (reg == 2)
			{
				write32(_cpu, getEaPcDisp(_cpu), _value);
				return;
			}
			fpuLog("M68kFPU: WRITE_EA_32: unhandled mode %u, reg %u at %08X\n", mode, reg, _cpu.pc);
			return;
		}
	}

	void fpWriteEa64(CpuState& _cpu, uint64_t _value)
	{
		const auto [mode, reg] = eaField(_cpu);
		const auto hi = static_cast<uint32_t>(_value >> 32);
		const auto lo = static_cast<uint32_t>(_value);
		// Stores the high long first, at the lower address, matching fpReadEa64. The double 1.0
		// (0x3FF0000000000000) at 0x100 puts 0x3FF00000 there and 0 at 0x104.
		auto writeAt = [&](uint32_t _a)
		{
			write32(_cpu, _a, hi);
			write32(_cpu, _a + 4, lo);
		};
		switch (mode)
		{
		case 2:
			writeAt(addressRegister(_cpu, reg));
			return;
		case 4:
			addressRegister(_cpu, reg) -= 8;
			writeAt(addressRegister(_cpu, reg));
			return;
		case 5:
			writeAt(anDisplacement(_cpu, reg));
			return;
		default:
			// The value is not stored anywhere in this case; the log line carries both halves of
			// it.
			fpuLog("M68kFPU: WRITE_EA_64: unhandled mode %u, reg %u, data %08X%08X at %08X\n", mode, reg, hi, lo, _cpu.pc);
			return;
		}
	}

	void fpWriteEaExtended(CpuState& _cpu, uint32_t _di_address, Extended80 _value)
	{
		const auto [mode, reg] = eaField(_cpu);
		switch (mode)
		{
		case 2:
			writeExtended(_cpu, addressRegister(_cpu, reg), _value);
			return;
		case 3:
		{
			const uint32_t a = addressRegister(_cpu, reg);
			addressRegister(_cpu, reg) += 12;
			writeExtended(_cpu, a, _value);
			return;
		}
		case 4:
			// fmovemData stores FP7 first in this mode. With A0 = 0x1018 and a list of FP0 and
			// FP1, FP1 goes to 0x100C and FP0 to 0x1000, where A0 ends.
			addressRegister(_cpu, reg) -= 12;
			writeExtended(_cpu, addressRegister(_cpu, reg), _value);
			return;
		case 5:
			writeExtended(_cpu, _di_address, _value);
			return;
		default:
			fpuLog("M68kFPU: WRITE_EA_FPE: unhandled mode %u, reg %u, at %08X\n", mode, reg, _cpu.pc);
			return;
		}
	}

	// _k is only handed on to the decimal conversion; it has no influence on the operand's size or
	// address.
	void fpWriteEaPacked(CpuState& _cpu, int32_t _k, Extended80 _value)
	{
		const auto [mode, reg] = eaField(_cpu);
		switch (mode)
		{
		case 2:
			writePackedDecimal(_cpu, addressRegister(_cpu, reg), _k, _value);
			return;
		case 3:
		{
			const uint32_t a = addressRegister(_cpu, reg);
			addressRegister(_cpu, reg) += 12;
			writePackedDecimal(_cpu, a, _k, _value);
			return;
		}
		case 4:
			addressRegister(_cpu, reg) -= 12;
			writePackedDecimal(_cpu, addressRegister(_cpu, reg), _k, _value);
			return;
		default:
			fpuLog("M68kFPU: WRITE_EA_PACK: unhandled mode %u, reg %u, at %08X\n", mode, reg, _cpu.pc);
			return;
		}
	}

	// Copies the bits without normalising or rounding, so NaN patterns survive a save and restore.
	// The padding word at offset 2 is never read.
	Extended80 readExtended(CpuState& _cpu, uint32_t _addr)
	{
		Extended80 v;
		v.signExp = static_cast<uint16_t>(read16(_cpu, _addr));
		const uint64_t hi = read32(_cpu, _addr + 4);
		v.mantissa = (hi << 32) | read32(_cpu, _addr + 8);
		return v;
	}

	void writeExtended(CpuState& _cpu, uint32_t _addr, Extended80 _value)
	{
		write16(_cpu, _addr, _value.signExp);
		// Writing the padding as zero gives all 12 bytes a defined content. 1.0 is stored as 3FFF
		// 0000 80000000 00000000.
		write16(_cpu, _addr + 2, 0);
		write32(_cpu, _addr + 4, static_cast<uint32_t>(_value.mantissa >> 32));
		write32(_cpu, _addr + 8, static_cast<uint32_t>(_value.mantissa));
	}
} // namespace cpu68k
