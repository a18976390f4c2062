#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/dsp.h"
#include "dsp/jit/jitDspRegs.h"

// The system stack, and the returns RTS and RTI that pop it: 16 entries of SSH << 24 | SSL in the
// register block, the top one at SP & 15. SP and SC live in the register block and are changed
// there; SP is not bounded, SC changes only in its low byte. Reading SSH pops, writing it pushes.

namespace dsp56k
{
	namespace x86 = asmjit::x86;
	using Origin = DspValue::Origin;

	void JitOpEmitter::incSP()
	{
		auto& r = m_builder.dsp().reg;
		auto& cache = m_builder.cache();
		emitter().inc(cache.memOperand(&r.sp, 4));
		emitter().inc(cache.memOperand(&r.sc, 1));
	}

	void JitOpEmitter::decSP()
	{
		auto& r = m_builder.dsp().reg;
		auto& cache = m_builder.cache();
		emitter().dec(cache.memOperand(&r.sp, 4));
		emitter().dec(cache.memOperand(&r.sc, 1));
	}

	void JitOpEmitter::readSSH(DspValue& _dst)
	{
		if (!_dst.hasRegister() || _dst.getBitWidth() != 24)
			_dst.temp(Origin::Temp24);
		const auto d = _dst.get().r64();
		regs().getSS(d);
		emitter().shr(d, asmjit::imm(24));
		decSP();
	}

	void JitOpEmitter::readSSL(DspValue& _dst)
	{
		if (!_dst.hasRegister() || _dst.getBitWidth() != 24)
			_dst.temp(Origin::Temp24);
		const auto d = _dst.get().r64();
		regs().getSS(d);
		emitter().and_(d.r32(), asmjit::imm(0xffffff));
	}

	void JitOpEmitter::writeSSH(DspValue& _value)
	{
		incSP();
		const auto v = _value.isConstant() ? x86::Gp() : _value.get().r64();
		regs().setSS(
			[&](const x86::Gp& _t)
			{
				auto& b = emitter();
				// Bits 24-47 become the value, every other bit of the entry stays.
				b.ror(_t, asmjit::imm(24));
				b.and_(_t, asmjit::imm(-0x1000000));
				if (v.isValid())
					b.or_(_t, v);
				else
					b.or_(_t, asmjit::imm(_value.getImmediate() & 0xffffff));
				b.rol(_t, asmjit::imm(24));
			},
			true);
	}

	void JitOpEmitter::writeSSL(DspValue& _value)
	{
		const auto v = _value.isConstant() ? x86::Gp() : _value.get().r64();
		regs().setSS(
			[&](const x86::Gp& _t)
			{
				auto& b = emitter();
				b.and_(_t, asmjit::imm(-0x1000000));
				if (v.isValid())
					b.or_(_t, v);
				else
					b.or_(_t, asmjit::imm(_value.getImmediate() & 0xffffff));
			},
			true);
	}

	void JitOpEmitter::jumpTo(TWord _address)
	{
		const DspValue target(m_builder, _address, Origin::Immediate24);
		m_builder.cache().write(JitSlot_PC, target);
	}
} // namespace dsp56k
