#include "dsp/core/dsp.h"

// The single-accumulator operations of the data ALU. N, U and E of an arithmetic result are
// left to the deferred evaluation; ABS and NEG mark bit 7 pending as well, which settles like
// the others.

namespace dsp56k
{
	namespace
	{
		constexpr uint32_t AbsNegPending = 0xb8;

		TReg56& accu(DSP& _dsp, uint32_t _ab)
		{
			return _ab ? _dsp.reg.b : _dsp.reg.a;
		}
	} // namespace

	void DSP::aluAbs(const uint32_t _ab)
	{
		auto& d = accu(*this, _ab);
		const int64_t v = signextend56(d);
		d = mask56(v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
		ccr_z_update(d);
		setCcrDirty(static_cast<uint8_t>(_ab), d, AbsNegPending);
	}

	void DSP::aluNeg(const uint32_t _ab)
	{
		auto& d = accu(*this, _ab);
		d = mask56(0 - static_cast<uint64_t>(signextend56(d)));
		ccr_z_update(d);
		setCcrDirty(static_cast<uint8_t>(_ab), d, AbsNegPending);
		ccr_l_update_by_v();
	}

	void DSP::aluNot(const uint32_t _ab)
	{
		aluLogicResult(_ab, ~hiWord(accu(*this, _ab)) & WordMask);
	}

	void DSP::aluTst(const uint32_t _ab)
	{
		updateDirtyCCR();
		const TReg56 d = accu(*this, _ab);
		sr_clear(SR_V);
		ccr_z_update(d);
		setCcrDirty(static_cast<uint8_t>(_ab), d);
	}

	void DSP::aluLogicResult(const uint32_t _ab, const TWord _d1)
	{
		updateDirtyCCR();
		auto& d = accu(*this, _ab);
		d = setAccu1(d, _d1);
		sr_toggle(SR_N, (_d1 >> 23) & 1);
		sr_toggle(SR_Z, (_d1 & WordMask) == 0);
		sr_clear(SR_V);
	}
} // namespace dsp56k
