/*
 * Emits small rotate and bit-copy sequences, choosing a BMI2 form when hasCpuFeature allows it and
 * classic instructions otherwise.
 */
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
		// The flag can only hide features: false makes each query fail, true still depends on the
		// host CPU.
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

namespace dsp56k
{
	void emitBitTest(x86::Builder& _b, const x86::Gp& _reg, uint32_t _bit)
	{
		_b.test(_reg.r32(), asmjit::imm(1u << _bit));
	}

	void emitBitField(x86::Builder& _b, const x86::Gp& _dst, uint32_t _a, const x86::Gp& _src, uint32_t _bit)
	{
		const uint32_t b = _bit;
		const uint32_t a = _a;
		const bool bmi2 = hasCpuFeature(asmjit::CpuFeatures::X86::kBMI2);

		if (a == b && a < 32)
		{
			_b.mov(_dst.r32(), _src.r32());
			_b.and_(_dst.r32(), asmjit::imm(1u << a));
			return;
		}
		if (a == 0 && b < 32)
		{
			emitBitTest(_b, _src, b);
			_b.setnz(_dst.r8());
			return;
		}
		if (bmi2 && a != b && a < 32)
		{
			// Rotating right by b - a brings bit b down to a; for a above b the count wraps, so b
			// = 2 and a = 5 rotate by 29.
			if (b >= 32)
				_b.rorx(_dst.r64(), _src.r64(), asmjit::imm(b - a));
			else
				_b.rorx(_dst.r32(), _src.r32(), asmjit::imm(a < b ? b - a : b - a + 32));
			_b.and_(_dst.r32(), asmjit::imm(1u << a));
			return;
		}
		if (bmi2 && a >= 32 && b != 0)
		{
			_b.rorx(_dst.r64(), _src.r64(), asmjit::imm(b));
			_b.and_(_dst.r32(), asmjit::imm(1));
			_b.shl(_dst.r64(), asmjit::imm(a));
			return;
		}

		// setnz and setc write just the low byte, so the rest is cleared for a >= 8. The xor
		// changes the flags and must precede the bit test, and since it also precedes the read of
		// _src, the two registers must differ here.
		if (a >= 32)
			_b.xor_(_dst.r64(), _dst.r64());
		else if (a >= 8)
			_b.xor_(_dst.r32(), _dst.r32());

		if (b >= 32)
		{
			_b.bt(_src.r64(), asmjit::imm(b));
			_b.setc(_dst.r8());
		}
		else
		{
			emitBitTest(_b, _src, b);
			_b.setnz(_dst.r8());
		}

		if (a >= 32)
			_b.shl(_dst.r64(), asmjit::imm(a));
		else if (a >= 1)
			_b.shl(_dst.r32(), asmjit::imm(a));
	}
} // namespace dsp56k
