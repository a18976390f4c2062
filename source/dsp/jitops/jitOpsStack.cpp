#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/dsp.h"
#include "dsp/jit/jitDspRegCache.h"
#include "dsp/jit/jitDspRegs.h"
#include "dsp/jit/jitEmitHelpers.h"

// The system stack, and the returns RTS and RTI that pop it: 16 entries of SSH << 24 | SSL in the
// register block, the top one at SP & 15. SP and SC live in the register block and are changed
// there; SP is not bounded, SC changes only in its low byte. Reading SSH pops, writing it pushes.
//
// Subroutine calls push the return address and SR. Inside a fast interrupt (a block at the
// vectors) the return address is the PC register, which still holds the interrupted program's
// next address, and the call turns the interrupt long: scaling, LF and SA cleared, processing
// mode 3 and the empty hook, so that nothing else is taken until RTI sets mode 1 and the
// post-interrupt hook.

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

	void JitOpEmitter::pushSS(DspValue& _ssh, DspValue& _ssl)
	{
		incSP();
		// Registers first: the entry is formed with rax and a temporary taken by setSS.
		const auto h = _ssh.isConstant() ? x86::Gp() : _ssh.get().r64();
		const auto l = _ssl.isConstant() ? x86::Gp() : _ssl.get().r64();
		regs().setSS(
			[&](const x86::Gp& _t)
			{
				auto& b = emitter();
				if (!h.isValid())
				{
					const uint64_t high = (_ssh.getImmediate() & 0xffffff) << 24;
					if (!l.isValid())
					{
						b.mov(_t, asmjit::imm(high | (_ssl.getImmediate() & 0xffffff)));
						return;
					}
					b.mov(_t, asmjit::imm(high));
				}
				else
				{
					// A 24-bit value rotated right by 40 is the value shifted left by 24.
					emitRor(b, _t, h, 40);
				}
				if (l.isValid())
					b.or_(_t, l);
				else if (const auto low = _ssl.getImmediate() & 0xffffff)
					b.or_(_t, asmjit::imm(low));
			},
			false);
	}

	void JitOpEmitter::pushPCSR()
	{
		DspValue ra(m_builder);
		if (servesInterrupt())
			ra = DspValue(m_builder, JitSlot_PC, JitAccess::Read);
		else
			ra.setImmediate((m_pc + m_words) & 0xffffff, Origin::Immediate24);
		readsWholeSr();
		DspValue sr(m_builder, JitSlot_SR, JitAccess::Read);
		pushSS(ra, sr);
	}

	void JitOpEmitter::jumpToSubroutine(DspValue& _target)
	{
		pushPCSR();
		m_builder.cache().write(JitSlot_PC, _target);
		if (!servesInterrupt())
			return;
		emitter().and_(regs().getSR(JitAccess::ReadWrite).r32(), asmjit::imm(~static_cast<uint32_t>(SR_S0 | SR_S1 | SR_LF | SR_SA)));
		setProcessingState(DSP::ProcessingLongInterrupt);
	}

	void JitOpEmitter::jumpToSubroutine(TWord _target)
	{
		DspValue t(m_builder, _target, Origin::Immediate24);
		jumpToSubroutine(t);
	}

	void JitOpEmitter::popPC()
	{
		DspValue d(m_builder);
		readSSH(d);
		m_builder.cache().write(JitSlot_PC, d);
	}

	void JitOpEmitter::popPCSR()
	{
		{
			DspValue d(m_builder);
			readSSL(d);
			writesWholeSr();
			m_builder.cache().write(JitSlot_SR, d);
		}
		popPC();
	}

	void JitOpEmitter::setProcessingState(uint32_t _mode)
	{
		auto& dsp = m_builder.dsp();
		mem().storeImmediate(&dsp.processingMode, _mode);
		DSP::ExecHook hook = nullptr;
		if (_mode == DSP::ProcessingInterruptDone)
			hook = &DSP::execPostInterrupt;
		else if (_mode == DSP::ProcessingLongInterrupt)
			hook = &DSP::execIdle;
		if (hook)
			mem().storeImmediate(dsp.execHookField(), static_cast<uint64_t>(reinterpret_cast<uintptr_t>(hook)));
	}

	void JitOpEmitter::op_Rts(TWord)
	{
		popPC();
	}

	void JitOpEmitter::op_Rti(TWord)
	{
		popPCSR();
		setProcessingState(DSP::ProcessingInterruptDone);
	}
} // namespace dsp56k
