// The general instruction group of the floating-point unit: command-word decoding, the
// arithmetic opmodes with their cycles, the constant ROM, the condition codes and predicates,
// FScc, FBcc and the moves of the control registers.

#include "mcu/cpu/effectiveAddress.h"
#include "mcu/cpu/fpu.h"
#include "mcu/cpu/softfloat/fpOperations.h"

#include "dsp/core/logging.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace cpu68k
{
	// Output longer than 255 characters is cut off by vsnprintf, which still terminates the
	// buffer.
	void fpuLog(const char* _format, ...)
	{
		char line[256];
		va_list args;
		va_start(args, _format);
		std::vsnprintf(line, sizeof(line), _format, args);
		va_end(args);
		const size_t n = std::strlen(line);
		// The length test keeps an empty message from indexing in front of the buffer.
		if (n > 0 && line[n - 1] == '\n')
			line[n - 1] = 0;
		LOG(line);
	}

	// FPCR and the rounding mode in fpState have to change together, which is why register loads
	// and resetFpu both come through here. A value of 0x30 selects rounding mode 3.
	void setFpcr(CpuState& _cpu, uint32_t _value)
	{
		_cpu.fpcr = _value;
		_cpu.fpState.fpRoundingMode = static_cast<uint8_t>((_value >> 4) & 3);
	}

	// Classifies by bit pattern alone, so no arithmetic runs and no exception flags are raised. N
	// follows the sign bit even for zeros and NaNs: -0.0 sets both N and Z.
	void setFpConditionCodes(CpuState& _cpu, Extended80 _value)
	{
		uint32_t cc = 0;
		const uint32_t exponent = _value.signExp & 0x7FFFu;
		// Bit 63 is the explicit integer bit of the extended format and is masked out. Infinity
		// with mantissa 0x8000000000000000 therefore has fraction 0 and sets I, while the all-ones
		// mantissa left by resetFpu sets NaN.
		const uint64_t fraction = _value.mantissa & 0x7FFFFFFFFFFFFFFFull;
		if (_value.signExp & 0x8000u)
			cc |= fpsrN;
		if (exponent == 0 && fraction == 0)
			cc |= fpsrZ;
		else if (exponent == 0x7FFF && fraction == 0)
			cc |= fpsrI;
		if (exponent == 0x7FFF && fraction != 0)
			cc |= fpsrNan;
		_cpu.fpsr = (_cpu.fpsr & ~(fpsrN | fpsrZ | fpsrI | fpsrNan)) | cc;
	}

	// Works on whatever codes the last arithmetic result or FPSR load left behind. After comparing
	// 1 with 2 the difference -1 has set N, so predicate 0x04 (less than) is true and 0x02
	// (greater than) is false.
	uint32_t testFpCondition(CpuState& _cpu, uint32_t _predicate)
	{
		const bool n = (_cpu.fpsr & fpsrN) != 0;
		const bool z = (_cpu.fpsr & fpsrZ) != 0;
		const bool nan = (_cpu.fpsr & fpsrNan) != 0;
		if (_predicate >= 0x20)
		{
			fpuLog("M68kFPU: test_condition: unhandled condition %02X\n", _predicate);
			return 0;
		}
		bool r = false;
		// Bit 4 is dropped, so 0x10-0x1F give the same answers as 0x00-0x0F: 0x14 is evaluated as
		// 0x04.
		switch (_predicate & 0x0F)
		{
		case 0x00:
			r = false;
			break;
		case 0x01:
			r = z;
			break;
		case 0x02:
			r = !(nan || z || n);
			break;
		case 0x03:
			r = z || !(nan || n);
			break;
		case 0x04:
			r = n && !(nan || z);
			break;
		case 0x05:
			r = z || (n && !nan);
			break;
		case 0x06:
			r = !(nan || z);
			break;
		case 0x07:
			r = !nan;
			break;
		// From here on each predicate is the opposite of the one at 0x0F minus its number, as long
		// as NaN and Z are not both set. 0x0B negates 0x04, for example, so it is true for NaN.
		case 0x08:
			r = nan;
			break;
		case 0x09:
			r = nan || z;
			break;
		case 0x0A:
			r = nan || !(n || z);
			break;
		case 0x0B:
			r = nan || z || !n;
			break;
		case 0x0C:
			r = nan || (n && !z);
			break;
		case 0x0D:
			r = nan || z || n;
			break;
		case 0x0E:
			r = !z;
			break;
		default:
			r = true;
			break;
		}
		return r ? 1 : 0;
	}

	// Offset 0x0F holds a genuine 0.0, so the value alone cannot show that an offset is undefined;
	// a caller that cares passes _defined, others may leave it null.
	Extended80 fpConstantRom(uint32_t _offset, bool* _defined)
	{
		struct Constant
		{
			uint32_t offset;
			Extended80 value;
		};
		// Each value is sign and biased exponent, then the mantissa with its integer bit. For 10.0
		// the exponent is 0x4002 - 0x3FFF = 3 and the mantissa is 1.25, giving 1.25 * 8.
		static constexpr Constant rom[] = {
			{0x00, {0x4000, 0xC90FDAA22168C235ull}}, // pi
			{0x0B, {0x3FFD, 0x9A209A84FBCFF798ull}}, // log10(2)
			{0x0C, {0x4000, 0xADF85458A2BB4A9Bull}}, // e
			{0x0D, {0x3FFF, 0xB8AA3B295C17F0BCull}}, // log2(e)
			{0x0E, {0x3FFD, 0xDE5BD8A937287195ull}}, // log10(e)
			{0x0F, {0x0000, 0x0000000000000000ull}}, // 0.0
			{0x30, {0x3FFE, 0xB17217F7D1CF79ACull}}, // ln(2)
			{0x31, {0x4000, 0x935D8DDDAAA8AC17ull}}, // ln(10)
			{0x32, {0x3FFF, 0x8000000000000000ull}}, // 1.0
			{0x33, {0x4002, 0xA000000000000000ull}}, // 10.0
			{0x34, {0x4005, 0xC800000000000000ull}}, // 100.0
		};
		for (const auto& c : rom)
		{
			if (c.offset == _offset)
			{
				if (_defined)
					*_defined = true;
				return c.value;
			}
		}
		if (_defined)
			*_defined = false;
		// The reserved offsets read as +0.0.
		return Extended80{};
	}

	namespace
	{
		// Touching only the sign bit keeps the operation exact for every input, NaNs and
		// infinities included, with no rounding and no flags.
		Extended80 absolute(Extended80 _v)
		{
			_v.signExp &= 0x7FFF;
			return _v;
		}

		Extended80 negated(Extended80 _v)
		{
			_v.signExp ^= 0x8000;
			return _v;
		}

		void fmovecr(CpuState& _cpu, uint32_t _dst, uint32_t _offset)
		{
			bool defined = false;
			const Extended80 v = fpConstantRom(_offset, &defined);
			// pc is already behind the opcode and command words, so pc - 4 is the instruction's
			// address. An undefined offset still loads +0.0 and sets Z.
			if (!defined)
				fpuLog("fmove_rm_reg: unknown constant ROM offset %x at %08x\n", _offset, _cpu.pc - 4);
			_cpu.fpRegs[_dst] = v;
			setFpConditionCodes(_cpu, v);
			_cpu.remainingCycles -= 4;
		}

		// The source operand of the memory forms, by source specifier.
		Extended80 readSource(CpuState& _cpu, uint32_t _specifier)
		{
			FpState& st = _cpu.fpState;
			// Specifier 7 is taken out as FMOVECR by fpgen_rm_reg before this call, which leaves
			// only 6, the byte format, for the default branch.
			switch (_specifier)
			{
			case 0:
				return int32ToExtended80(st, static_cast<int32_t>(fpReadEa32(_cpu)));
			case 1:
				return single32ToExtended80(st, fpReadEa32(_cpu));
			case 2:
			{
				uint32_t address = 0;
				// The extended routine expects a finished address for (d16,An), so the
				// displacement word is fetched here. For other modes nothing may be consumed from
				// the instruction stream, and the 0 is ignored.
				if (((_cpu.ir >> 3) & 7) == 5)
				{
					const uint32_t base = _cpu.regs[8 + (_cpu.ir & 7)];
					address = base + signExtend(Size::Word, readImm16(_cpu));
				}
				return fpReadEaExtended(_cpu, address);
			}
			case 3:
				return fpReadEaPacked(_cpu);
			case 4:
				// The operand routine returns the word zero-extended; without the sign extension
				// 0xFFFF would convert to 65535 instead of -1.
				return int32ToExtended80(st, static_cast<int32_t>(signExtend(Size::Word, fpReadEa16(_cpu))));
			case 5:
				return double64ToExtended80(st, fpReadEa64(_cpu));
			default:
				return int32ToExtended80(st, static_cast<int32_t>(signExtend(Size::Byte, fpReadEa8(_cpu))));
			}
		}
	} // namespace

	// Command 0x5C32 shows the fields: bit 14 is set, the source field is 7, the destination is
	// FP0 and the low seven bits are 0x32, so FMOVECR loads 1.0 into FP0.
	void fpgen_rm_reg(CpuState& _cpu, uint32_t _command)
	{
		const bool fromEa = (_command & 0x4000) != 0;
		const uint32_t src = (_command >> 10) & 7;
		const uint32_t dst = (_command >> 7) & 7;
		const uint32_t opmode = _command & 0x7F;
		FpState& st = _cpu.fpState;

		if (fromEa && src == 7)
		{
			fmovecr(_cpu, dst, opmode);
			return;
		}

		// The operand is fetched before the opmode is examined, so extension words and
		// postincrements take effect even when the opmode turns out to be unimplemented.
		const Extended80 source = fromEa ? readSource(_cpu, src) : _cpu.fpRegs[src];
		const Extended80 d = _cpu.fpRegs[dst];
		Extended80 result;
		int32_t cycles;
		bool store = true;

		switch (opmode)
		{
		case 0x00: // FMOVE
			result = source;
			cycles = 4;
			break;
		case 0x01: // FINT
			result = int32ToExtended80(st, extended80ToInt32(st, source));
			// Charging 0 is allowed: the execution loop takes one cycle itself when neither the
			// handler nor the cycle table charged anything.
			cycles = 0;
			break;
		case 0x03: // FINTRZ
			result = int32ToExtended80(st, extended80ToInt32TowardZero(st, source));
			cycles = 0;
			break;
		case 0x04: // FSQRT
			result = extended80Sqrt(st, source);
			cycles = 109;
			break;
		case 0x18: // FABS
			result = absolute(source);
			cycles = 3;
			break;
		case 0x1A: // FNEG
			result = negated(source);
			cycles = 3;
			break;
		case 0x1E: // FGETEXP
			// Removes the exponent bias of 16383: 10.0 has the exponent field 0x4002, which gives
			// 3.
			result = int32ToExtended80(st, static_cast<int32_t>(source.signExp & 0x7FFF) - 16383);
			cycles = 6;
			break;
		case 0x20: // FDIV
		case 0x60: // FSDIV
			// The destination register is the left operand, here and in the other two-operand
			// cases: FPn / source, FPn - source.
			result = extended80Div(st, d, source);
			cycles = 43;
			break;
		case 0x22: // FADD
			result = extended80Add(st, d, source);
			cycles = 9;
			break;
		case 0x23: // FMUL
		case 0x63: // FSMUL
			result = extended80Mul(st, d, source);
			cycles = 11;
			break;
		case 0x25: // FREM
			result = extended80Rem(st, d, source);
			cycles = 43;
			break;
		case 0x28: // FSUB
			result = extended80Sub(st, d, source);
			cycles = 9;
			break;
		case 0x38: // FCMP
			// The difference serves only to set the condition codes. Equal finite operands give
			// zero and thus Z; the destination register must stay unchanged.
			result = extended80Sub(st, d, source);
			cycles = 7;
			store = false;
			break;
		case 0x3A: // FTST
			result = source;
			cycles = 7;
			store = false;
			break;
		default:
			fpuLog("fpgen_rm_reg: unimplemented opmode %02X at %08X\n", opmode, _cpu.pc - 4);
			// Leaves before the common tail, so the destination, the condition codes and the cycle
			// count are untouched.
			return;
		}

		if (store)
			_cpu.fpRegs[dst] = result;
		setFpConditionCodes(_cpu, result);
		_cpu.remainingCycles -= cycles;
	}

	namespace
	{
		// FMOVE(M) of FPCR, FPSR and FPIAR (command bits 12, 11, 10), each through the long
		// operand routine with its own evaluation of the effective address.
		void fmoveControl(CpuState& _cpu, uint32_t _command)
		{
			const bool toEa = (_command & 0x2000) != 0;
			// Selected registers are transferred in the order FPCR, FPSR, FPIAR. Command 0x9C00
			// with (An)+ loads all three from consecutive longs, because each read advances An by
			// 4.
			if (_command & 0x1000)
			{
				if (toEa)
					fpWriteEa32(_cpu, _cpu.fpcr);
				else
					setFpcr(_cpu, fpReadEa32(_cpu));
			}
			if (_command & 0x0800)
			{
				if (toEa)
					fpWriteEa32(_cpu, _cpu.fpsr);
				else
					_cpu.fpsr = fpReadEa32(_cpu);
			}
			if (_command & 0x0400)
			{
				if (toEa)
					fpWriteEa32(_cpu, _cpu.fpiar);
				else
					_cpu.fpiar = fpReadEa32(_cpu);
			}
			_cpu.remainingCycles -= 10;
		}

		void fscc(CpuState& _cpu)
		{
			// The command word precedes a possible displacement word in the instruction stream, so
			// it has to be read first.
			const uint32_t command = readImm16(_cpu);
			const uint32_t value = testFpCondition(_cpu, command & 0x3F) ? 0xFF : 0x00;
			const uint32_t mode = (_cpu.ir >> 3) & 7;
			const uint32_t reg = _cpu.ir & 7;
			if (mode == 0)
				writeDataRegister<Size::Byte>(_cpu, reg, value);
			else if (mode == 5)
			{
				const uint32_t base = _cpu.regs[8 + reg];
				write8(_cpu, base + signExtend(Size::Word, readImm16(_cpu)), value);
			}
			else
				fpuLog("040fpu0: fscc: mode %u not implemented at %08X\n", mode, _cpu.pc - 4);
			_cpu.remainingCycles -= 7;
		}

		void fbcc(CpuState& _cpu, bool _long)
		{
			// Must be captured before the displacement is read, because that read advances pc. The
			// branch base is the displacement's own address: with the opcode at 0x1000 and
			// displacement 0xFFFE the target is 0x1002 - 2 = 0x1000.
			const uint32_t displacementAddress = _cpu.pc;
			const uint32_t displacement = _long ? readImm32(_cpu) : signExtend(Size::Word, readImm16(_cpu));
			if (testFpCondition(_cpu, _cpu.ir & 0x3F))
				_cpu.pc = displacementAddress + displacement;
			_cpu.remainingCycles -= 7;
		}
	} // namespace

	void fpuOp0(CpuState& _cpu)
	{
		// Cleared ahead of decoding, so any instruction of this group makes a later FSAVE write
		// the 28-byte idle frame instead of the 4-byte null frame.
		_cpu.fpuNullState = 0;

		switch ((_cpu.ir >> 6) & 3)
		{
		case 1:
			fscc(_cpu);
			return;
		case 2:
			fbcc(_cpu, false);
			return;
		case 3:
			fbcc(_cpu, true);
			return;
		default:
			break;
		}

		// Read only now because FScc and FBcc fetch their own extension words; an earlier read
		// would consume theirs.
		const uint32_t command = readImm16(_cpu);
		switch ((command >> 13) & 7)
		{
		case 0:
		case 2:
			fpgen_rm_reg(_cpu, command);
			return;
		case 1:
			fpuLog("M68kFPU: unimplemented subop %d at %08X\n", 1, _cpu.pc - 4);
			return;
		case 3:
			fmoveRegToEa(_cpu, command);
			return;
		case 4:
		case 5:
			fmoveControl(_cpu, command);
			return;
		// Leaves 6 and 7, whose difference, command bit 13, gives fmovemData the transfer
		// direction.
		default:
			fmovemData(_cpu, command);
			return;
		}
	}
} // namespace cpu68k
