#pragma once

// The six-bit register codes of the instruction set (DDDDDD, and its five- and four-bit forms,
// which use the codes below 32 and 16): the one map from a code to the register it names and its
// assembler name. The decoder's validity rules, the register-usage analysis, the interpreter, the
// translator and the disassembler all read it. The control registers of MOVEC (DDDDD) are the
// codes from 32 up (code DDDDD + 32). Constant data: any thread.

#include "dsp/core/registerMask.h"
#include "dsp/core/types.h"

namespace dsp56k
{
	struct RegisterCode
	{
		DspReg reg;		  // DspRegNone for a code that names no register
		const char* name; // "?" for those
	};

	// Codes 0-3 are reserved; they name X0, X1, Y0 and Y1 as codes 4-7 do. A and B (14, 15) are
	// the accumulators as whole 56-bit registers: read through the limiter, written as a word.
	// clang-format off
	inline constexpr RegisterCode g_registerCodes[64] = {
		{DspX0, "x0"}, {DspX1, "x1"}, {DspY0, "y0"}, {DspY1, "y1"}, {DspX0, "x0"}, {DspX1, "x1"}, {DspY0, "y0"}, {DspY1, "y1"},
		{DspA0, "a0"}, {DspB0, "b0"}, {DspA2, "a2"}, {DspB2, "b2"}, {DspA1, "a1"}, {DspB1, "b1"}, {DspA, "a"}, {DspB, "b"},
		{DspR0, "r0"}, {DspR1, "r1"}, {DspR2, "r2"}, {DspR3, "r3"}, {DspR4, "r4"}, {DspR5, "r5"}, {DspR6, "r6"}, {DspR7, "r7"},
		{DspN0, "n0"}, {DspN1, "n1"}, {DspN2, "n2"}, {DspN3, "n3"}, {DspN4, "n4"}, {DspN5, "n5"}, {DspN6, "n6"}, {DspN7, "n7"},
		{DspM0, "m0"}, {DspM1, "m1"}, {DspM2, "m2"}, {DspM3, "m3"}, {DspM4, "m4"}, {DspM5, "m5"}, {DspM6, "m6"}, {DspM7, "m7"},
		{DspRegNone, "?"}, {DspRegNone, "?"}, {DspEP, "ep"}, {DspRegNone, "?"}, {DspRegNone, "?"}, {DspRegNone, "?"}, {DspRegNone, "?"}, {DspRegNone, "?"},
		{DspVBA, "vba"}, {DspSC, "sc"}, {DspRegNone, "?"}, {DspRegNone, "?"}, {DspRegNone, "?"}, {DspRegNone, "?"}, {DspRegNone, "?"}, {DspRegNone, "?"},
		{DspSZ, "sz"}, {DspSR, "sr"}, {DspOMR, "omr"}, {DspSP, "sp"}, {DspSSH, "ssh"}, {DspSSL, "ssl"}, {DspLA, "la"}, {DspLC, "lc"},
	};
	// clang-format on

	// The register of a code; DspRegNone for an unassigned code or one above 63.
	constexpr DspReg registerOfCode(TWord _code)
	{
		return _code < 64 ? g_registerCodes[_code].reg : DspRegNone;
	}

	// The register of a MOVEC control-register code (DDDDD, 0-31).
	constexpr DspReg controlRegisterOfCode(TWord _ddddd)
	{
		return _ddddd < 32 ? registerOfCode(_ddddd + 32) : DspRegNone;
	}

	// The index (0-7) of _r among the eight registers from _first (DspR0, DspN0 or DspM0); -1 when
	// _r is not one of them.
	constexpr int32_t indexAmong(DspReg _r, DspReg _first)
	{
		return _r >= _first && _r < _first + 8 ? _r - _first : -1;
	}
} // namespace dsp56k
