#include "dsp/jit/jitEmitHelpers.h"

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	namespace
	{
		bool g_detected = true;
	}

	bool hasCpuFeature(uint32_t _feature)
	{
		static const asmjit::CpuInfo& info = asmjit::CpuInfo::host();
		return g_detected && info.hasFeature(_feature);
	}

	void setCpuFeaturesDetected(bool _detected)
	{
		g_detected = _detected;
	}

	void emitRor(x86::Builder& _b, const x86::Gp& _dst, const x86::Gp& _src, uint32_t _amount)
	{
		if (hasCpuFeature(asmjit::CpuFeatures::X86::kBMI2))
		{
			const x86::Gp src = _dst.size() == 8 ? x86::Gp(_src.r64()) : x86::Gp(_src.r32());
			_b.rorx(_dst, src, asmjit::imm(_amount));
			return;
		}
		if (_src.size() == 4)
			_b.mov(_dst.r32(), _src.r32());
		else
			_b.mov(_dst.r64(), _src.r64());
		_b.ror(_dst, asmjit::imm(_amount));
	}
} // namespace dsp56k
