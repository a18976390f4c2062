#pragma once

// Emission helpers shared by the code generators: the host CPU feature query that chooses between
// BMI/BMI2 forms and their classic equivalents, a rotate by a constant, a single-bit test and
// the copy of one bit of a register into a chosen bit of another.
// Compiling thread only; the CPU information is detected once per process.

#include <asmjit/x86.h>

#include <cstdint>

namespace dsp56k
{
	// asmjit's x86 feature numbers, e.g. asmjit::CpuFeatures::X86::kBMI2.
	bool hasCpuFeature(uint32_t _feature);

	// Tests may force the classic forms; true restores detection.
	void setCpuFeaturesDetected(bool _detected);

	// Rotate right by a constant: rorx with BMI2 (the source in the destination's width), else mov in
	// the source's width followed by ror in the destination's width.
	void emitRor(asmjit::x86::Builder& _b, const asmjit::x86::Gp& _dst, const asmjit::x86::Gp& _src, uint32_t _amount);

	// Sets the host zero flag to the inverse of bit _bit (below 32) of _reg.
	void emitBitTest(asmjit::x86::Builder& _b, const asmjit::x86::Gp& _reg, uint32_t _bit);

	// Puts bit _srcBit of _src into bit _dstBit of _dst. All other bits of _dst are 0, except that
	// for some forms with _dstBit below 8 only the low byte of _dst is defined.
	void emitBitField(asmjit::x86::Builder& _b, const asmjit::x86::Gp& _dst, uint32_t _dstBit, const asmjit::x86::Gp& _src,
					  uint32_t _srcBit);
} // namespace dsp56k
