/*
 * Runs single floating-point instructions on the host processor and returns each result with the
 * exception flags it raised. Extended operands go through the x87, single and double ones through
 * SSE, except for remainders, which SSE lacks. The small functions that macros generate each hold
 * one asm block that clears the flags, sets the rounding mode, executes the instruction, reads the
 * status and restores the default control state. The public functions choose among them and
 * convert between Extended80 and the x87 memory form with toX87 and fromX87. Control state and
 * sticky flags belong to the thread, so the order within a block matters.
 */
#include "hostFpu.h"
#include "hostFpuDetail.h"

#include <cstring>

namespace hostFpu
{
	using namespace detail;

	namespace
	{
// Everything sits in one asm statement so that the compiler cannot place other floating-point code
// between clearing the flags and reading them. b is loaded first and a second, which leaves a in
// st(0) and b in st(1). The instruction replaces st(0), fstpt stores and pops it, and the extra
// fstp drops b, because a register left behind would eventually overflow the eight-entry stack.
// The ax and cc clobbers are there for the remainder loop.
#define X87_BINARY(name, insn)                                                                                                             \
	Result<Extended80> name(uint8_t _mode, Extended80 _a, Extended80 _b)                                                                   \
	{                                                                                                                                      \
		const X87Value a = toX87(_a), b = toX87(_b);                                                                                       \
		X87Value r{};                                                                                                                      \
		uint16_t sw = 0;                                                                                                                   \
		const uint16_t cw = controlWord(_mode), def = defaultControlWord;                                                                  \
		asm volatile("fnclex\n\tfldcw %[cw]\n\tfldt %[b]\n\tfldt %[a]\n\t" insn                                                            \
					 "\n\tfstpt %[r]\n\tfstp %%st(0)\n\tfnstsw %[sw]\n\tfldcw %[def]"                                                      \
					 : [r] "=m"(r), [sw] "=m"(sw)                                                                                          \
					 : [cw] "m"(cw), [a] "m"(a), [b] "m"(b), [def] "m"(def)                                                                \
					 : "ax", "cc", "memory");                                                                                              \
		return {fromX87(r), flagsOf(sw)};                                                                                                  \
	}

		// In this operand order the last register is the destination, so fsub computes a - b and
		// fdiv a / b. fprem1 reduces the exponent difference by a limited amount per pass and sets
		// C2, bit 0x400 of the status word, while the reduction is incomplete, hence the loop. It
		// rounds the quotient to nearest: for 5 and 3 the quotient is 2 and the remainder -1,
		// where fprem would give 2.
		X87_BINARY(x87Add, "fadd %%st(1), %%st")
		X87_BINARY(x87Sub, "fsub %%st(1), %%st")
		X87_BINARY(x87Mul, "fmul %%st(1), %%st")
		X87_BINARY(x87Div, "fdiv %%st(1), %%st")
		X87_BINARY(x87Rem, "1:\n\tfprem1\n\tfnstsw %%ax\n\ttestw $0x400, %%ax\n\tjnz 1b")
#undef X87_BINARY

#define X87_UNARY(name, insn)                                                                                                              \
	Result<Extended80> name(uint8_t _mode, Extended80 _a)                                                                                  \
	{                                                                                                                                      \
		const X87Value a = toX87(_a);                                                                                                      \
		X87Value r{};                                                                                                                      \
		uint16_t sw = 0;                                                                                                                   \
		const uint16_t cw = controlWord(_mode), def = defaultControlWord;                                                                  \
		asm volatile("fnclex\n\tfldcw %[cw]\n\tfldt %[a]\n\t" insn "\n\tfstpt %[r]\n\tfnstsw %[sw]\n\tfldcw %[def]"                        \
					 : [r] "=m"(r), [sw] "=m"(sw)                                                                                          \
					 : [cw] "m"(cw), [a] "m"(a), [def] "m"(def)                                                                            \
					 : "memory");                                                                                                          \
		return {fromX87(r), flagsOf(sw)};                                                                                                  \
	}

		X87_UNARY(x87Sqrt, "fsqrt")
		X87_UNARY(x87RoundToIntegral, "frndint")
#undef X87_UNARY

#define X87_CONVERT(name, In, Out, load, store)                                                                                            \
	Result<Out> name(uint8_t _mode, const In& _in)                                                                                         \
	{                                                                                                                                      \
		Out r{};                                                                                                                           \
		uint16_t sw = 0;                                                                                                                   \
		const uint16_t cw = controlWord(_mode), def = defaultControlWord;                                                                  \
		asm volatile("fnclex\n\tfldcw %[cw]\n\t" load " %[a]\n\t" store " %[r]\n\tfnstsw %[sw]\n\tfldcw %[def]"                            \
					 : [r] "=m"(r), [sw] "=m"(sw)                                                                                          \
					 : [cw] "m"(cw), [a] "m"(_in), [def] "m"(def)                                                                          \
					 : "memory");                                                                                                          \
		return {r, flagsOf(sw)};                                                                                                           \
	}

		X87_CONVERT(x87ExtToSingle, X87Value, uint32_t, "fldt", "fstps")
		X87_CONVERT(x87ExtToDouble, X87Value, uint64_t, "fldt", "fstpl")
		X87_CONVERT(x87SingleToExt, uint32_t, X87Value, "flds", "fstpt")
		X87_CONVERT(x87DoubleToExt, uint64_t, X87Value, "fldl", "fstpt")
		X87_CONVERT(x87ExtToInt32, X87Value, int32_t, "fldt", "fistpl")
		X87_CONVERT(x87ExtToInt32Trunc, X87Value, int32_t, "fldt", "fisttpl")
		X87_CONVERT(x87ExtToInt64, X87Value, int64_t, "fldt", "fistpll")
		X87_CONVERT(x87ExtToInt64Trunc, X87Value, int64_t, "fldt", "fisttpll")
		X87_CONVERT(x87Int32ToExt, int32_t, X87Value, "fildl", "fstpt")
		X87_CONVERT(x87Int64ToExt, int64_t, X87Value, "fildll", "fstpt")
#undef X87_CONVERT

		// IEEE remainder of single or double operands on the x87: exact, so the precision is irrelevant.
#define X87_REM(name, T, load, store)                                                                                                      \
	Result<T> name(T _a, T _b)                                                                                                             \
	{                                                                                                                                      \
		T r{};                                                                                                                             \
		uint16_t sw = 0;                                                                                                                   \
		const uint16_t def = defaultControlWord;                                                                                           \
		asm volatile("fnclex\n\tfldcw %[def]\n\t" load " %[b]\n\t" load                                                                    \
					 " %[a]\n\t1:\n\tfprem1\n\tfnstsw %%ax\n\ttestw $0x400, %%ax\n\tjnz 1b\n\t" store                                      \
					 " %[r]\n\tfstp %%st(0)\n\tfnstsw %[sw]"                                                                               \
					 : [r] "=m"(r), [sw] "=m"(sw)                                                                                          \
					 : [a] "m"(_a), [b] "m"(_b), [def] "m"(def)                                                                            \
					 : "ax", "cc", "memory");                                                                                              \
		return {r, flagsOf(sw)};                                                                                                           \
	}

		X87_REM(x87RemSingle, uint32_t, "flds", "fstps")
		X87_REM(x87RemDouble, uint64_t, "fldl", "fstpl")
#undef X87_REM

		// SSE: one instruction between loading MXCSR (flags clear) and reading it back.
#define SSE_BINARY(name, T, insn)                                                                                                          \
	Result<T> name(uint8_t _mode, T _a, T _b)                                                                                              \
	{                                                                                                                                      \
		T a = _a;                                                                                                                          \
		uint32_t status = 0;                                                                                                               \
		const uint32_t mx = mxcsr(_mode), def = defaultMxcsr;                                                                              \
		asm volatile("ldmxcsr %[m]\n\tmovq %[a], %%xmm0\n\tmovq %[b], %%xmm1\n\t" insn                                                     \
					 " %%xmm1, %%xmm0\n\tmovq %%xmm0, %[a]\n\tstmxcsr %[s]\n\tldmxcsr %[def]"                                              \
					 : [a] "+r"(a), [s] "=m"(status)                                                                                       \
					 : [b] "r"(_b), [m] "m"(mx), [def] "m"(def)                                                                            \
					 : "xmm0", "xmm1", "memory");                                                                                          \
		return {a, flagsOf(status)};                                                                                                       \
	}

		SSE_BINARY(sseAddD, uint64_t, "addsd")
		SSE_BINARY(sseSubD, uint64_t, "subsd")
		SSE_BINARY(sseMulD, uint64_t, "mulsd")
		SSE_BINARY(sseDivD, uint64_t, "divsd")
#undef SSE_BINARY

#define SSE_BINARY32(name, insn)                                                                                                           \
	Result<uint32_t> name(uint8_t _mode, uint32_t _a, uint32_t _b)                                                                         \
	{                                                                                                                                      \
		uint32_t a = _a;                                                                                                                   \
		uint32_t status = 0;                                                                                                               \
		const uint32_t mx = mxcsr(_mode), def = defaultMxcsr;                                                                              \
		asm volatile("ldmxcsr %[m]\n\tmovd %[a], %%xmm0\n\tmovd %[b], %%xmm1\n\t" insn                                                     \
					 " %%xmm1, %%xmm0\n\tmovd %%xmm0, %[a]\n\tstmxcsr %[s]\n\tldmxcsr %[def]"                                              \
					 : [a] "+r"(a), [s] "=m"(status)                                                                                       \
					 : [b] "r"(_b), [m] "m"(mx), [def] "m"(def)                                                                            \
					 : "xmm0", "xmm1", "memory");                                                                                          \
		return {a, flagsOf(status)};                                                                                                       \
	}

		SSE_BINARY32(sseAddS, "addss")
		SSE_BINARY32(sseSubS, "subss")
		SSE_BINARY32(sseMulS, "mulss")
		SSE_BINARY32(sseDivS, "divss")
		SSE_BINARY32(sseSqrtS, "sqrtss")	   // sqrt of the second operand
		SSE_BINARY32(sseRoundS, "roundss $4,") // round the second operand by MXCSR, reporting inexact
#undef SSE_BINARY32

		Result<uint64_t> sseUnaryD(uint8_t _mode, uint64_t _a, int _which)
		{
			// Holds the operand on entry to the asm and the result bits afterwards, through the
			// read-write constraint.
			uint64_t a = _a;
			uint32_t status = 0;
			// Loading mx sets the rounding mode and starts with clear flags. Reloading def
			// afterwards keeps a directed mode from leaking into later floating-point code in the
			// process.
			const uint32_t mx = mxcsr(_mode), def = defaultMxcsr;
			// The instruction text is fixed at compile time, so each operation needs its own
			// block. Immediate 4 makes roundsd take its rounding mode from MXCSR and leaves
			// inexact reporting on: 2.5 rounds to 2 under nearest and to 3 toward +inf, both with
			// the inexact flag.
			if (_which == 0)
				asm volatile(
					"ldmxcsr %[m]\n\tmovq %[a], %%xmm0\n\tsqrtsd %%xmm0, %%xmm0\n\tmovq %%xmm0, %[a]\n\tstmxcsr %[s]\n\tldmxcsr %[def]"
					: [a] "+r"(a), [s] "=m"(status)
					: [m] "m"(mx), [def] "m"(def)
					: "xmm0", "memory");
			else
				asm volatile(
					"ldmxcsr %[m]\n\tmovq %[a], %%xmm0\n\troundsd $4, %%xmm0, %%xmm0\n\tmovq %%xmm0, %[a]\n\tstmxcsr %[s]\n\tldmxcsr %[def]"
					: [a] "+r"(a), [s] "=m"(status)
					: [m] "m"(mx), [def] "m"(def)
					: "xmm0", "memory");
			return {a, flagsOf(status)};
		}

	} // namespace

	Result<Extended80> extended(BinaryOp _op, uint8_t _mode, Extended80 _a, Extended80 _b)
	{
		switch (_op)
		{
		case BinaryOp::Add:
			return x87Add(_mode, _a, _b);
		case BinaryOp::Sub:
			return x87Sub(_mode, _a, _b);
		case BinaryOp::Mul:
			return x87Mul(_mode, _a, _b);
		case BinaryOp::Div:
			return x87Div(_mode, _a, _b);
		// Remainder. The mode is still loaded, but the result is exact and does not depend on it.
		default:
			return x87Rem(_mode, _a, _b);
		}
	}

	Result<Extended80> extended(UnaryOp _op, uint8_t _mode, Extended80 _a)
	{
		return _op == UnaryOp::Sqrt ? x87Sqrt(_mode, _a) : x87RoundToIntegral(_mode, _a);
	}

	// Arithmetic uses SSE because it rounds once, directly to 24 bits and within single's exponent
	// range. The x87 registers keep a wider exponent, so tiny results could be rounded a second
	// time when stored.
	Result<Single32> single(BinaryOp _op, uint8_t _mode, Single32 _a, Single32 _b)
	{
		switch (_op)
		{
		case BinaryOp::Add:
			return sseAddS(_mode, _a, _b);
		case BinaryOp::Sub:
			return sseSubS(_mode, _a, _b);
		case BinaryOp::Mul:
			return sseMulS(_mode, _a, _b);
		case BinaryOp::Div:
			return sseDivS(_mode, _a, _b);
		default:
			// Widening the operands is exact and the remainder always fits the operand format, so
			// neither the load nor the store rounds, and no mode is passed.
			return x87RemSingle(_a, _b);
		}
	}

	Result<Single32> single(UnaryOp _op, uint8_t _mode, Single32 _a)
	{
		// These instructions read only their second operand and overwrite the low 32 bits of the
		// first, so the 0 merely fills the unused slot of the two-operand wrapper.
		return _op == UnaryOp::Sqrt ? sseSqrtS(_mode, 0, _a) : sseRoundS(_mode, 0, _a);
	}

	Result<Double64> double64(BinaryOp _op, uint8_t _mode, Double64 _a, Double64 _b)
	{
		switch (_op)
		{
		case BinaryOp::Add:
			return sseAddD(_mode, _a, _b);
		case BinaryOp::Sub:
			return sseSubD(_mode, _a, _b);
		case BinaryOp::Mul:
			return sseMulD(_mode, _a, _b);
		case BinaryOp::Div:
			return sseDivD(_mode, _a, _b);
		default:
			// A double remainder is exact as well, so the x87's wider registers change nothing and
			// the mode is dropped.
			return x87RemDouble(_a, _b);
		}
	}

	Result<Double64> double64(UnaryOp _op, uint8_t _mode, Double64 _a)
	{
		// Selector 0 takes the sqrtsd block in sseUnaryD, and 1 the roundsd block.
		return sseUnaryD(_mode, _a, _op == UnaryOp::Sqrt ? 0 : 1);
	}

	namespace
	{
		// Each pair is compared twice, because quiet and signaling compares give the same relation
		// but differ in flags: a quiet NaN raises invalid only in the signaling one. The relation
		// is taken from the quiet compare, and the second run contributes only its flags. _kind
		// has to agree with T, since it decides how the bytes behind the references are read.
		template <typename T> Compare x87OrSseCompare(const T& _a, const T& _b, int _kind)
		{
			// _kind: 0 extended (x87), 1 single, 2 double (SSE)
			Compare c{};
			// Filled straight from the processor's condition flags by the =@cc outputs, which
			// capture them as they stand at the end of the asm block.
			bool zf = false, cf = false, pf = false;
			if (_kind == 0)
			{
				uint16_t sw = 0;
				// a is on top, so the flags describe a relative to b. fucomip pops a and the
				// following fstp drops b. Neither that fstp nor fnstsw changes the condition
				// flags, so they survive until the outputs are taken. No control word is loaded,
				// since a comparison does not round.
				asm volatile("fnclex\n\tfldt %[b]\n\tfldt %[a]\n\tfucomip %%st(1), %%st\n\tfstp %%st(0)\n\tfnstsw %[sw]"
							 : "=@ccz"(zf), "=@ccc"(cf), "=@ccp"(pf), [sw] "=m"(sw)
							 : [a] "m"(_a), [b] "m"(_b)
							 : "memory");
				c.quietFlags = flagsOf(sw);
				// fcomip raises invalid for quiet NaNs too. The leading fnclex is needed because
				// the flags are sticky and those of the quiet compare would otherwise be counted
				// again. The condition flags are declared as clobbered rather than read.
				asm volatile("fnclex\n\tfldt %[b]\n\tfldt %[a]\n\tfcomip %%st(1), %%st\n\tfstp %%st(0)\n\tfnstsw %[sw]"
							 : [sw] "=m"(sw)
							 : [a] "m"(_a), [b] "m"(_b)
							 : "cc", "memory");
				c.signalingFlags = flagsOf(sw);
			}
			else
			{
				uint32_t status = 0;
				const uint32_t def = defaultMxcsr;
				// Zeroed first because a single fills only the low four bytes, while movq
				// transfers all eight.
				uint64_t a = 0, b = 0;
				// The size is capped at 8 because this branch is also compiled for X87Value, which
				// is larger than the destination, even though _kind 0 does not reach it at run
				// time.
				std::memcpy(&a, &_a, sizeof(T) < 8 ? sizeof(T) : 8);
				std::memcpy(&b, &_b, sizeof(T) < 8 ? sizeof(T) : 8);
				if (_kind == 1)
				{
					// ucomiss looks only at the low 32 bits. stmxcsr leaves the condition flags
					// alone, so the outputs still belong to the compare. The default MXCSR is
					// already loaded here, so it needs no restoring.
					asm volatile("ldmxcsr %[def]\n\tmovq %[a], %%xmm0\n\tmovq %[b], %%xmm1\n\tucomiss %%xmm1, %%xmm0\n\tstmxcsr %[s]"
								 : "=@ccz"(zf), "=@ccc"(cf), "=@ccp"(pf), [s] "=m"(status)
								 : [a] "r"(a), [b] "r"(b), [def] "m"(def)
								 : "xmm0", "xmm1", "memory");
					c.quietFlags = flagsOf(status);
					// Loading def again drops the sticky flags of the quiet compare, so the status
					// read here belongs to comiss alone.
					asm volatile("ldmxcsr %[def]\n\tmovq %[a], %%xmm0\n\tmovq %[b], %%xmm1\n\tcomiss %%xmm1, %%xmm0\n\tstmxcsr "
								 "%[s]\n\tldmxcsr %[def]"
								 : [s] "=m"(status)
								 : [a] "r"(a), [b] "r"(b), [def] "m"(def)
								 : "xmm0", "xmm1", "cc", "memory");
				}
				else
				{
					// The same two steps for doubles, with ucomisd and comisd reading all 64 bits.
					asm volatile("ldmxcsr %[def]\n\tmovq %[a], %%xmm0\n\tmovq %[b], %%xmm1\n\tucomisd %%xmm1, %%xmm0\n\tstmxcsr %[s]"
								 : "=@ccz"(zf), "=@ccc"(cf), "=@ccp"(pf), [s] "=m"(status)
								 : [a] "r"(a), [b] "r"(b), [def] "m"(def)
								 : "xmm0", "xmm1", "memory");
					c.quietFlags = flagsOf(status);
					asm volatile("ldmxcsr %[def]\n\tmovq %[a], %%xmm0\n\tmovq %[b], %%xmm1\n\tcomisd %%xmm1, %%xmm0\n\tstmxcsr "
								 "%[s]\n\tldmxcsr %[def]"
								 : [s] "=m"(status)
								 : [a] "r"(a), [b] "r"(b), [def] "m"(def)
								 : "xmm0", "xmm1", "cc", "memory");
				}
				// Shared by both widths: status now holds what the signaling compare left, the
				// quiet flags having been saved before it was overwritten.
				c.signalingFlags = flagsOf(status);
			}
			// Unordered sets all three flags.
			c.equal = zf && !pf;
			// The compares report through the flags as an unsigned integer compare would, so carry
			// means below. For a = 1 and b = 2 only cf is set, giving less and lessEqual. Without
			// the parity test a NaN operand would count as equal, less and lessEqual at once.
			c.less = cf && !pf;
			c.lessEqual = (cf || zf) && !pf;
			return c;
		}
	} // namespace

	Compare compareExtended(Extended80 _a, Extended80 _b)
	{
		// fldt reads a ten-byte memory operand, so both values are first put into that form. The
		// locals live until the call returns, which matters because the template takes references.
		const X87Value a = toX87(_a), b = toX87(_b);
		return x87OrSseCompare(a, b, 0);
	}
	Compare compareSingle(Single32 _a, Single32 _b)
	{
		return x87OrSseCompare(_a, _b, 1);
	}
	Compare compareDouble(Double64 _a, Double64 _b)
	{
		return x87OrSseCompare(_a, _b, 2);
	}

	Result<Single32> extendedToSingle(uint8_t _mode, Extended80 _a)
	{
		// The 80-bit load is exact, so the rounding, and any overflow, underflow or inexact flag,
		// comes from the narrowing store. That is why the wrapper reads the status after the store
		// and not before it.
		return x87ExtToSingle(_mode, toX87(_a));
	}
	Result<Double64> extendedToDouble(uint8_t _mode, Extended80 _a)
	{
		// As for single, the store does the rounding, here to 53 bits and within double's exponent
		// range.
		return x87ExtToDouble(_mode, toX87(_a));
	}

	Result<Extended80> singleToExtended(Single32 _a)
	{
		// Every single value is exact in the extended format, so mode 0 stands for all modes.
		// Flags are still worth returning: loading a signaling NaN raises invalid.
		const auto r = x87SingleToExt(0, _a);
		return {fromX87(r.value), r.flags};
	}

	Result<Extended80> doubleToExtended(Double64 _a)
	{
		// Exact too, including double's subnormals, which the wider exponent range can represent
		// as normal numbers.
		const auto r = x87DoubleToExt(0, _a);
		return {fromX87(r.value), r.flags};
	}

	Result<Single32> doubleToSingle(uint8_t _mode, Double64 _a)
	{
		uint64_t a = _a;
		uint32_t status = 0;
		const uint32_t mx = mxcsr(_mode), def = defaultMxcsr;
		asm volatile("ldmxcsr %[m]\n\tmovq %[a], %%xmm0\n\tcvtsd2ss %%xmm0, %%xmm0\n\tmovq %%xmm0, %[a]\n\tstmxcsr %[s]\n\tldmxcsr %[def]"
					 : [a] "+r"(a), [s] "=m"(status)
					 : [m] "m"(mx), [def] "m"(def)
					 : "xmm0", "memory");
		// cvtsd2ss replaces only the low 32 bits of xmm0, so the upper half still holds bits of
		// the double. For 1.0, a comes back as 0x3FF000003F800000 and the cast keeps 0x3F800000.
		return {static_cast<uint32_t>(a), flagsOf(status)};
	}

	Result<Double64> singleToDouble(Single32 _a)
	{
		// Zero-extended so that movq can load it. cvtss2sd reads the low 32 bits and writes all
		// 64, so the result needs no trimming.
		uint64_t a = _a;
		uint32_t status = 0;
		// Widening is exact, so the default MXCSR serves both to start with clear flags and to
		// restore the state.
		const uint32_t def = defaultMxcsr;
		asm volatile("ldmxcsr %[def]\n\tmovq %[a], %%xmm0\n\tcvtss2sd %%xmm0, %%xmm0\n\tmovq %%xmm0, %[a]\n\tstmxcsr %[s]\n\tldmxcsr %[def]"
					 : [a] "+r"(a), [s] "=m"(status)
					 : [def] "m"(def)
					 : "xmm0", "memory");
		return {a, flagsOf(status)};
	}

	// The fistp forms round by the control word, while the fisttp forms truncate whatever _mode
	// says. For NaN or an out-of-range value the x87 raises invalid and stores its indefinite
	// integer, the minimum of the width. That value is returned as it is, and saturateOnInvalid
	// replaces it for the comparison.
	Result<int64_t> extendedToInt(uint8_t _mode, Extended80 _a, bool _int64, bool _towardZero)
	{
		const X87Value a = toX87(_a);
		if (_int64)
			return _towardZero ? x87ExtToInt64Trunc(_mode, a) : x87ExtToInt64(_mode, a);
		// A true 32-bit store is needed so that the range check is made for that width: 3e9 is
		// valid as int64 but invalid as int32. Narrowing a 64-bit result would lose that flag.
		const auto r = _towardZero ? x87ExtToInt32Trunc(_mode, a) : x87ExtToInt32(_mode, a);
		// Sign-extends the 32-bit value, so -1 stays -1 in the int64_t result.
		return {r.value, r.flags};
	}

	namespace
	{
		// Double has to match T, because it alone chooses between the sd and ss instructions. As
		// on the x87, an invalid conversion returns the minimum of the chosen width together with
		// the invalid flag.
		template <typename T, bool Double> Result<int64_t> sseToInt(uint8_t _mode, T _a, bool _int64, bool _towardZero)
		{
			uint64_t a = _a;
			int64_t r = 0;
			// The type of the output variable sets the conversion width: an int32_t is given a
			// 32-bit register and an int64_t a 64-bit one, and the assembler picks the instruction
			// form from that register. Using r for the 32-bit cases would therefore convert to 64
			// bits and miss int32 overflow.
			int32_t r32 = 0;
			uint32_t status = 0;
			const uint32_t mx = mxcsr(_mode), def = defaultMxcsr;
#define SSE_TO_INT(insn, out)                                                                                                              \
	asm volatile("ldmxcsr %[m]\n\tmovq %[a], %%xmm0\n\t" insn " %%xmm0, %[r]\n\tstmxcsr %[s]\n\tldmxcsr %[def]"                            \
				 : [r] "=r"(out), [s] "=m"(status)                                                                                         \
				 : [a] "r"(a), [m] "m"(mx), [def] "m"(def)                                                                                 \
				 : "xmm0", "memory")
			if (Double)
			{
				if (_int64)
				{
					// The cvtt forms truncate regardless of MXCSR, while the cvt forms follow the
					// mode loaded from mx: 2.7 gives 2 with the first and 3 with the second under
					// nearest.
					if (_towardZero)
						SSE_TO_INT("cvttsd2si", r);
					else
						SSE_TO_INT("cvtsd2si", r);
				}
				else
				{
					if (_towardZero)
						SSE_TO_INT("cvttsd2si", r32);
					else
						SSE_TO_INT("cvtsd2si", r32);
					// Sign-extends into the common result type, so the 32-bit indefinite value
					// arrives as -2147483648.
					r = r32;
				}
			}
			else
			{
				// The ss instructions read only the low 32 bits of xmm0, where the zero-extended
				// single was placed.
				if (_int64)
				{
					if (_towardZero)
						SSE_TO_INT("cvttss2si", r);
					else
						SSE_TO_INT("cvtss2si", r);
				}
				else
				{
					if (_towardZero)
						SSE_TO_INT("cvttss2si", r32);
					else
						SSE_TO_INT("cvtss2si", r32);
					// The same sign extension as in the double branch. r would otherwise still be
					// 0.
					r = r32;
				}
			}
#undef SSE_TO_INT
			return {r, flagsOf(status)};
		}
	} // namespace

	Result<int64_t> singleToInt(uint8_t _mode, Single32 _a, bool _int64, bool _towardZero)
	{
		// The false must accompany Single32: with true, the bits of a single would be read as a
		// tiny double.
		return sseToInt<Single32, false>(_mode, _a, _int64, _towardZero);
	}

	Result<int64_t> doubleToInt(uint8_t _mode, Double64 _a, bool _int64, bool _towardZero)
	{
		return sseToInt<Double64, true>(_mode, _a, _int64, _towardZero);
	}

	Result<Single32> intToSingle(uint8_t _mode, int64_t _a, bool _int64)
	{
		uint64_t r = 0;
		uint32_t status = 0;
		const uint32_t mx = mxcsr(_mode), def = defaultMxcsr;
		// For a 32-bit source only the low half of _a counts, so 0x100000005 converts as 5.
		const int32_t a32 = static_cast<int32_t>(_a);
		// The q and l suffixes fix the source width. The mode matters for both, because 24 bits
		// cannot hold every int32: 16777217 becomes 16777216 under nearest and 16777218 toward
		// +inf, each with inexact.
		if (_int64)
			asm volatile("ldmxcsr %[m]\n\tcvtsi2ssq %[a], %%xmm0\n\tmovq %%xmm0, %[r]\n\tstmxcsr %[s]\n\tldmxcsr %[def]"
						 : [r] "=r"(r), [s] "=m"(status)
						 : [a] "r"(_a), [m] "m"(mx), [def] "m"(def)
						 : "xmm0", "memory");
		else
			asm volatile("ldmxcsr %[m]\n\tcvtsi2ssl %[a], %%xmm0\n\tmovq %%xmm0, %[r]\n\tstmxcsr %[s]\n\tldmxcsr %[def]"
						 : [r] "=r"(r), [s] "=m"(status)
						 : [a] "r"(a32), [m] "m"(mx), [def] "m"(def)
						 : "xmm0", "memory");
		// cvtsi2ss writes only the low 32 bits of xmm0 and leaves the rest as it was, so the cast
		// discards unrelated register contents.
		return {static_cast<uint32_t>(r), flagsOf(status)};
	}

	Result<Double64> intToDouble(uint8_t _mode, int64_t _a, bool _int64)
	{
		uint64_t r = 0;
		uint32_t status = 0;
		const uint32_t mx = mxcsr(_mode), def = defaultMxcsr;
		const int32_t a32 = static_cast<int32_t>(_a);
		// Any int32 is exact in a double, so the mode shows only for 64-bit sources beyond 2^53:
		// 9007199254740993 becomes 9007199254740992 under nearest, with inexact.
		if (_int64)
			asm volatile("ldmxcsr %[m]\n\tcvtsi2sdq %[a], %%xmm0\n\tmovq %%xmm0, %[r]\n\tstmxcsr %[s]\n\tldmxcsr %[def]"
						 : [r] "=r"(r), [s] "=m"(status)
						 : [a] "r"(_a), [m] "m"(mx), [def] "m"(def)
						 : "xmm0", "memory");
		else
			asm volatile("ldmxcsr %[m]\n\tcvtsi2sdl %[a], %%xmm0\n\tmovq %%xmm0, %[r]\n\tstmxcsr %[s]\n\tldmxcsr %[def]"
						 : [r] "=r"(r), [s] "=m"(status)
						 : [a] "r"(a32), [m] "m"(mx), [def] "m"(def)
						 : "xmm0", "memory");
		// Unlike in intToSingle, the instruction has written all 64 bits that movq copied out, so
		// nothing has to be cut off.
		return {r, flagsOf(status)};
	}

	// The 64-bit mantissa holds every int64 exactly, INT64_MIN included, so no mode is taken and 0
	// is passed to the wrappers.
	Result<Extended80> intToExtended(int64_t _a, bool _int64)
	{
		if (_int64)
		{
			const auto r = x87Int64ToExt(0, _a);
			return {fromX87(r.value), r.flags};
		}
		// Keeps the low 32 bits as a signed value, the same narrowing a caller has to apply to the
		// software side for the two to agree.
		const int32_t a32 = static_cast<int32_t>(_a);
		const auto r = x87Int32ToExt(0, a32);
		return {fromX87(r.value), r.flags};
	}

} // namespace hostFpu
