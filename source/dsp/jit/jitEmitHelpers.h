#pragma once

// Emission helpers shared by the code generators: the host CPU feature query that chooses between
// BMI/BMI2 forms and their classic equivalents, and a rotate by a constant.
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
} // namespace dsp56k
