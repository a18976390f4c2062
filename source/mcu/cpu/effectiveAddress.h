#pragma once

// Effective addresses and operand access per addressing mode.
//
// Handlers are generated per (size, mode) from the Ea template below, so that the addressing
// mode is a compile-time constant of each handler. Source operands are read in the order:
// extension words of the mode, then the memory operand. The register of a mode is opcode
// bits 2-0 (the mode field of bits 5-0); instructions whose operand sits elsewhere (the
// destination of MOVE) pass the register number themselves.

#include "mcu/cpu/memoryAccess.h"

namespace cpu68k
{
	enum class Size : uint32_t
	{
		Byte = 1,
		Word = 2,
		Long = 4,
	};

	enum class EaMode : uint32_t
	{
		Dn,		   // 000 rrr
		An,		   // 001 rrr
		AnInd,	   // 010 rrr
		AnPostInc, // 011 rrr (rrr 0-6 in byte size)
		A7PostInc, // 011 111, byte size: A7 moves by 2
		AnPreDec,  // 100 rrr (rrr 0-6 in byte size)
		A7PreDec,  // 100 111, byte size: A7 moves by 2
		AnDisp,	   // 101 rrr
		AnIndex,   // 110 rrr
		AbsW,	   // 111 000
		AbsL,	   // 111 001
		PcDisp,	   // 111 010
		PcIndex,   // 111 011
		Imm,	   // 111 100
	};

	// 64 entries by full-format extension word bits 5-0: run-time cycles of the 68020 forms.
	extern const uint8_t eaFullCycleTable[64];

	// The indexed modes: brief format on every model, the 68020 scale and full format (base and
	// index suppress, base and outer displacements, memory indirection) from the 68EC020 on.
	uint32_t getEaIndexed(CpuState& _cpu, uint32_t _base);
	// (d16,PC): address of the extension word plus the sign-extended word.
	uint32_t getEaPcDisp(CpuState& _cpu);
	// (d8,PC,Xn) and the 68020 forms with the extension word's address as the base.
	uint32_t getEaPcIndexed(CpuState& _cpu);

	constexpr uint32_t sizeMask(Size _s)
	{
		return _s == Size::Byte ? 0xFFu : _s == Size::Word ? 0xFFFFu : 0xFFFFFFFFu;
	}

	constexpr uint32_t sizeBytes(Size _s)
	{
		return static_cast<uint32_t>(_s);
	}

	// Sign-extends a value of the size to 32 bits.
	constexpr uint32_t signExtend(Size _s, uint32_t _v)
	{
		return _s == Size::Byte	  ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(_v)))
			   : _s == Size::Word ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(_v)))
								  : _v;
	}

	template <Size S> inline uint32_t readMemory(CpuState& _cpu, uint32_t _addr)
	{
		if constexpr (S == Size::Byte)
			return read8(_cpu, _addr);
		else if constexpr (S == Size::Word)
			return read16(_cpu, _addr);
		else
			return read32(_cpu, _addr);
	}

	template <Size S> inline void writeMemory(CpuState& _cpu, uint32_t _addr, uint32_t _value)
	{
		if constexpr (S == Size::Byte)
			write8(_cpu, _addr, _value);
		else if constexpr (S == Size::Word)
			write16(_cpu, _addr, _value);
		else
			write32(_cpu, _addr, _value);
	}

	template <Size S> inline uint32_t readImmediate(CpuState& _cpu)
	{
		if constexpr (S == Size::Byte)
			return readImm8(_cpu);
		else if constexpr (S == Size::Word)
			return readImm16(_cpu);
		else
			return readImm32(_cpu);
	}

	// Stores the low bits of the size into a data register, keeping its upper bits.
	template <Size S> inline void writeDataRegister(CpuState& _cpu, uint32_t _reg, uint32_t _value)
	{
		constexpr uint32_t m = sizeMask(S);
		_cpu.regs[_reg] = (_cpu.regs[_reg] & ~m) | (_value & m);
	}

	constexpr bool isRegisterMode(EaMode _m)
	{
		return _m == EaMode::Dn || _m == EaMode::An;
	}

	constexpr bool isMemoryMode(EaMode _m)
	{
		return !isRegisterMode(_m) && _m != EaMode::Imm;
	}

	// The modes whose opcode field carries a register number (the rest have a fixed field).
	constexpr bool hasRegisterField(EaMode _m)
	{
		return _m <= EaMode::AnIndex && _m != EaMode::A7PostInc && _m != EaMode::A7PreDec;
	}

	// Bits 5-0 of the mode field; the register bits are 0 where the mode has a register field.
	constexpr uint32_t modeField(EaMode _m)
	{
		switch (_m)
		{
		case EaMode::Dn:
			return 0x00;
		case EaMode::An:
			return 0x08;
		case EaMode::AnInd:
			return 0x10;
		case EaMode::AnPostInc:
			return 0x18;
		case EaMode::A7PostInc:
			return 0x1F;
		case EaMode::AnPreDec:
			return 0x20;
		case EaMode::A7PreDec:
			return 0x27;
		case EaMode::AnDisp:
			return 0x28;
		case EaMode::AnIndex:
			return 0x30;
		case EaMode::AbsW:
			return 0x38;
		case EaMode::AbsL:
			return 0x39;
		case EaMode::PcDisp:
			return 0x3A;
		case EaMode::PcIndex:
			return 0x3B;
		default:
			return 0x3C;
		}
	}

	// Operand access for one (mode, size). Reg is the register number in the mode (opcode bits
	// 2-0 by default).
	template <EaMode M, Size S> struct Ea
	{
		// Address of a memory operand, with the register step and the extension words.
		static uint32_t address(CpuState& _cpu, uint32_t _reg)
		{
			static_assert(isMemoryMode(M), "only memory modes have an address");
			uint32_t& an = _cpu.regs[8 + _reg];
			if constexpr (M == EaMode::AnInd)
				return an;
			else if constexpr (M == EaMode::AnPostInc || M == EaMode::A7PostInc)
			{
				constexpr uint32_t step = (M == EaMode::A7PostInc) ? 2 : sizeBytes(S);
				const uint32_t a = an;
				an += step;
				return a;
			}
			else if constexpr (M == EaMode::AnPreDec || M == EaMode::A7PreDec)
			{
				constexpr uint32_t step = (M == EaMode::A7PreDec) ? 2 : sizeBytes(S);
				an -= step;
				return an;
			}
			else if constexpr (M == EaMode::AnDisp)
			{
				const uint32_t base = an;
				return base + signExtend(Size::Word, readImm16(_cpu));
			}
			else if constexpr (M == EaMode::AnIndex)
				return getEaIndexed(_cpu, an);
			else if constexpr (M == EaMode::AbsW)
				return signExtend(Size::Word, readImm16(_cpu));
			else if constexpr (M == EaMode::AbsL)
				return readImm32(_cpu);
			else if constexpr (M == EaMode::PcDisp)
				return getEaPcDisp(_cpu);
			else
				return getEaPcIndexed(_cpu);
		}

		static uint32_t address(CpuState& _cpu) { return address(_cpu, _cpu.ir & 7); }

		// Source operand, zero-extended from the size.
		static uint32_t read(CpuState& _cpu, uint32_t _reg)
		{
			if constexpr (M == EaMode::Dn)
				return _cpu.regs[_reg] & sizeMask(S);
			else if constexpr (M == EaMode::An)
				return _cpu.regs[8 + _reg] & sizeMask(S);
			else if constexpr (M == EaMode::Imm)
				return readImmediate<S>(_cpu);
			else
				return readMemory<S>(_cpu, address(_cpu, _reg));
		}

		static uint32_t read(CpuState& _cpu) { return read(_cpu, _cpu.ir & 7); }

		// Destination-only write: Dn keeps its upper bits, An is written whole, memory gets
		// the size's low bits.
		static void write(CpuState& _cpu, uint32_t _reg, uint32_t _value)
		{
			static_assert(M != EaMode::Imm, "an immediate is no destination");
			if constexpr (M == EaMode::Dn)
				writeDataRegister<S>(_cpu, _reg, _value);
			else if constexpr (M == EaMode::An)
				_cpu.regs[8 + _reg] = _value;
			else
				writeMemory<S>(_cpu, address(_cpu, _reg), _value);
		}

		static void write(CpuState& _cpu, uint32_t _value) { write(_cpu, _cpu.ir & 7, _value); }
	};
} // namespace cpu68k
