#pragma once

// The registers of the register-usage analysis and their bits in a 64-bit register mask.
// Single registers 0-48 are one bit each; the composite ones (accumulators, pairs, the multiplier
// operand pairs, SR and OMR) stand for the bits of their parts. Constant data: any thread.

#include <cstdint>

namespace dsp56k
{
	enum DspReg : int32_t
	{
		DspA0,
		DspA1,
		DspA2,
		DspB0,
		DspB1,
		DspB2,
		DspX0,
		DspX1,
		DspY0,
		DspY1,
		DspR0,
		DspR1,
		DspR2,
		DspR3,
		DspR4,
		DspR5,
		DspR6,
		DspR7,
		DspN0,
		DspN1,
		DspN2,
		DspN3,
		DspN4,
		DspN5,
		DspN6,
		DspN7,
		DspM0,
		DspM1,
		DspM2,
		DspM3,
		DspM4,
		DspM5,
		DspM6,
		DspM7,
		DspPC,
		DspLA,
		DspLC,
		DspSSH,
		DspSSL,
		DspSP,
		DspSC,
		DspEP,
		DspVBA,
		DspSZ,
		DspSRupper, // SR bits 16-23
		DspMR,
		DspCCR,
		DspEOM, // OMR bits 8-15
		DspCOM, // OMR bits 0-7

		// Composites.
		DspA,
		DspB,
		DspA10,
		DspB10,
		DspAB,
		DspBA,
		DspX,
		DspY,

		// The multiplier operand pairs.
		DspX0X0,
		DspX0X1,
		DspX1X0,
		DspX1X1,
		DspY0Y0,
		DspY0Y1,
		DspY1Y0,
		DspY1Y1,
		DspX0Y0,
		DspX0Y1,
		DspX1Y0,
		DspX1Y1,
		DspY0X0,
		DspY0X1,
		DspY1X0,
		DspY1X1,

		DspSR,
		DspOMR,

		DspRegCount,
		DspRegNone = -1
	};

	static_assert(DspCOM == 48 && DspA == 49 && DspX0X0 == 57 && DspY1X1 == 72 && DspSR == 73 && DspOMR == 74);
} // namespace dsp56k
