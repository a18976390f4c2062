#pragma once

#include "hostFpu.h"

// Correctly rounded quad square root by exact integer arithmetic (digit-by-digit root of the
// significand on 256-bit integers). libquadmath's sqrtq refines a double estimate by Newton steps
// and is neither correctly rounded nor exact in its flags, so the test uses this instead.

namespace quadSqrtReference
{
	hostFpu::Result<cpu68k::Quad128> sqrt(uint8_t _mode, cpu68k::Quad128 _a);
}
