#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/registers.h"
#include "dsp/jit/jitDspRegs.h"
#include "dsp/jit/jitEmitHelpers.h"

// Lazy condition codes: an ALU operation leaves its result in xmm0 and marks V, Z, N, U or E
// pending in the block's dirty mask; whatever reads a CCR bit computes the pending ones first, and
// the block end computes what a successor may read. C, L and S are always computed at once. The
// single-bit writes below clear their bit first unless a JitCcrClearScope cleared a group of bits
// together; L and S are sticky and only ever ORed.

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	namespace
	{
		constexpr uint32_t CcrLazyBits = 0x3e;
		constexpr uint32_t LazyZNUE = JitOpEmitter::CcrZ | JitOpEmitter::CcrN | JitOpEmitter::CcrU | JitOpEmitter::CcrE;
	} // namespace

	JitCcrClearScope::JitCcrClearScope(JitOpEmitter& _emitter, uint32_t _mask) : m_emitter(_emitter)
	{
		if (_mask & JitOpEmitter::CcrV)
			_emitter.settlePendingV();
		if (_mask)
			_emitter.emitter().and_(_emitter.regs().getSR(JitAccess::ReadWrite).r32(), asmjit::imm(~_mask));
		_emitter.dirtyCcr() &= ~_mask;
		_emitter.setClearFirst(false);
	}

	JitCcrClearScope::~JitCcrClearScope()
	{
		m_emitter.setClearFirst(true);
	}

	void JitOpEmitter::ccrDirty(const Gp& _value, uint32_t _mask)
	{
		markCcrWritten(_mask);
		// Pending bits this result does not replace are computed from the previous result now.
		updateDirtyCcr(*m_dirtyCcr & ~_mask);
		if (_mask & CcrV)
			settlePendingV();
		if (!m_conditionalAlu)
		{
			m_builder.stack().setUsed(x86::xmm0);
			emitter().movq(x86::xmm0, _value.r64());
		}
		*m_dirtyCcr |= _mask & CcrLazyBits;
	}

	void JitOpEmitter::updateDirtyCcr(uint32_t _mask)
	{
		const uint32_t p = *m_dirtyCcr & _mask;
		if (!p)
			return;
		JitGpTemp t(m_builder);
		emitter().movq(t.get(), x86::xmm0);
		computeCcr(t.get(), p);
	}

	void JitOpEmitter::ifSaturationMode(const JitCodeGenerator& _code)
	{
		uint32_t sr = 0;
		if (m_builder.getFixedSrModes(sr))
		{
			if (sr & SR_SM)
				_code();
			return;
		}
		auto& b = emitter();
		const auto skip = b.newLabel();
		// SR is in its register on both paths: the test brings it there before the branch, and
		// the code inside takes only temporaries, which load nothing.
		b.test(regs().getSR(JitAccess::ReadWrite).r32(), asmjit::imm(SR_SM));
		b.jz(skip);
		_code();
		b.bind(skip);
	}

	void JitOpEmitter::saturationWitness(const Gp& _r)
	{
		auto& b = emitter();
		// Bits 47, 48 and 55 to bits 0, 1 and 8: all equal leaves 0x000 or 0x103, which the add
		// turns into 0x0fd or 0x200, both without bits 1 and 8; every other mix has one of them.
		b.shr(_r.r64(), asmjit::imm(47));
		b.and_(_r.r32(), asmjit::imm(0x103));
		b.add(_r.r32(), asmjit::imm(0xfd));
		b.and_(_r.r32(), asmjit::imm(0x102));
	}

	void JitOpEmitter::settlePendingV()
	{
		if (!(*m_dirtyCcr & CcrV))
			return;
		settleLOfPendingV();
		*m_dirtyCcr &= ~CcrV;
	}

	void JitOpEmitter::settleLOfPendingV()
	{
		if (!(*m_dirtyCcr & CcrV))
			return;
		// Passes that cannot overflow owe L nothing.
		if (m_stickyOverflow && m_stickyOverflow->impossible)
			return;
		auto& b = emitter();
		markCcrWritten(CcrL);
		JitGpTemp t(m_builder);
		b.movq(t.get(), x86::xmm0);
		// The value overflowed when bits 55-63 are not all equal: 0 or -1 after the sar.
		b.sar(t.get(), asmjit::imm(55));
		b.inc(t.get());
		if (m_stickyOverflow)
		{
			b.or_(m_stickyOverflow->word, t.get());
			ifSaturationMode(
				[&]
				{
					b.movq(t.get(), x86::xmm0);
					saturationWitness(t.get());
					b.or_(m_stickyOverflow->word, t.get());
				});
			m_stickyOverflow->used = true;
			return;
		}
		const auto sr8 = regs().getSR(JitAccess::ReadWrite).r8();
		b.cmp(t.get(), asmjit::imm(1));
		b.seta(t.get().r8());
		b.shl(t.get().r8(), asmjit::imm(SRB_L));
		b.or_(sr8, t.get().r8());
		ifSaturationMode(
			[&]
			{
				b.movq(t.get(), x86::xmm0);
				saturationWitness(t.get());
				b.setnz(t.get().r8());
				b.shl(t.get().r8(), asmjit::imm(SRB_L));
				b.or_(sr8, t.get().r8());
			});
	}

	bool JitOpEmitter::collectOverflow(const Gp& _value)
	{
		if (!m_stickyOverflow)
			return false;
		if (m_stickyOverflow->impossible)
			return true;
		auto& b = emitter();
		markCcrWritten(CcrL);
		JitGpTemp t(m_builder);
		b.mov(t.get(), _value.r64());
		b.sar(t.get(), asmjit::imm(55));
		b.inc(t.get());
		b.or_(m_stickyOverflow->word, t.get());
		ifSaturationMode(
			[&]
			{
				b.mov(t.get(), _value.r64());
				saturationWitness(t.get());
				b.or_(m_stickyOverflow->word, t.get());
			});
		m_stickyOverflow->used = true;
		return true;
	}

	void JitOpEmitter::ccrDirtyBySaturation(const Gp& _result)
	{
		uint32_t sr = 0;
		if (m_builder.getFixedSrModes(sr) && !(sr & SR_SM))
		{
			clearSrBits(CcrV);
			ccrDirty(_result, LazyZNUE);
			return;
		}
		// Sign-extended, the result never overflows 56 bits: the pending V is the saturation test
		// alone. Z, N, U and E read the same bits either way.
		JitGpTemp t(m_builder);
		signExtend56(t.get(), _result.r64());
		ccrDirty(t.get(), CcrV | LazyZNUE);
	}

	void JitOpEmitter::computeCcr(const Gp& _value, uint32_t _mask)
	{
		auto& b = emitter();
		const auto value = _value.r64();
		// Computed here, so the scope has no pending V to settle.
		*m_dirtyCcr &= ~_mask;
		JitCcrClearScope scope(*this, _mask);

		if (_mask & CcrV)
		{
			{
				// V when the value does not fit 56 bits; L follows V.
				JitScratchLock rax(m_builder);
				signExtend56(x86::rax, value);
				b.cmp(x86::rax, value);
			}
			ccrBitFromFlags(SRB_V, static_cast<uint32_t>(x86::CondCode::kNE));
			// With the saturation mode also when it leaves 48 bits (the scope cleared V: this ors).
			ifSaturationMode(
				[&]
				{
					{
						JitScratchLock rax(m_builder);
						b.mov(x86::rax, value);
						saturationWitness(x86::rax);
					}
					ccrBitFromFlags(SRB_V, static_cast<uint32_t>(x86::CondCode::kNE));
				});
			ccrUpdateL();
			regs().mask56(value);
		}
		if (_mask & CcrZ)
		{
			b.test(value, value);
			ccrBitFromFlags(SRB_Z, static_cast<uint32_t>(x86::CondCode::kE));
		}
		if (_mask & CcrN)
			ccrBitFromBit(value, 55, SRB_N);
		if (_mask & CcrE)
			ccrUpdateE(value);
		if (_mask & CcrU)
			ccrUpdateU(value);
	}

	void JitOpEmitter::setSrBits(uint32_t _mask)
	{
		if (_mask & CcrV)
			settlePendingV();
		markCcrWritten(_mask);
		emitter().or_(regs().getSR(JitAccess::ReadWrite).r32(), asmjit::imm(_mask));
		*m_dirtyCcr &= ~_mask;
	}

	void JitOpEmitter::clearSrBits(uint32_t _mask)
	{
		if (_mask & CcrV)
			settlePendingV();
		// A pending V owes L its overflow from before this write: computed now, it cannot set the
		// cleared L again later.
		if (_mask & CcrL)
		{
			updateDirtyCcr(CcrV);
			forgetStickyOverflow();
		}
		markCcrWritten(_mask);
		emitter().and_(regs().getSR(JitAccess::ReadWrite).r32(), asmjit::imm(~_mask));
		*m_dirtyCcr &= ~_mask;
	}

	void JitOpEmitter::forgetStickyOverflow()
	{
		// L written inside a loop that collects its overflows: those of the passes so far are gone
		// with the L they would set where the loop is left.
		if (m_stickyOverflow && !m_stickyOverflow->impossible)
			emitter().mov(m_stickyOverflow->word, asmjit::imm(0));
	}

	void JitOpEmitter::ccrBitFromFlags(uint32_t _bit, uint32_t _cc)
	{
		JitScratchLock rax(m_builder);
		emitter().emit(x86::Inst::setccFromCond(static_cast<x86::CondCode>(_cc)), x86::al);
		ccrBitFromReg(x86::rax, _bit, false);
	}

	void JitOpEmitter::ccrBitFromReg(const Gp& _r, uint32_t _bit, bool _positioned)
	{
		const uint32_t m = 1u << _bit;
		if (m == CcrV)
			settlePendingV();
		markCcrWritten(m);
		if (m_clearFirst && _bit != SRB_L && _bit != SRB_S)
			clearSrBits(m);
		else
			*m_dirtyCcr &= ~m;
		if (_bit && !_positioned)
			emitter().shl(_r.r8(), asmjit::imm(_bit));
		emitter().or_(regs().getSR(JitAccess::ReadWrite).r8(), _r.r8());
	}

	void JitOpEmitter::ccrBitFromBit(const Gp& _value, uint32_t _srcBit, uint32_t _bit)
	{
		JitScratchLock rax(m_builder);
		emitBitField(emitter(), x86::rax, _bit, _value, _srcBit);
		ccrBitFromReg(x86::rax, _bit, true);
	}

	void JitOpEmitter::ccrUpdateL()
	{
		// Reads V: a block before this one must not leave it for this block to overwrite.
		markCcrRead(CcrV);
		updateDirtyCcr(CcrV);
		markCcrWritten(CcrL);
		{
			JitScratchLock rax(m_builder);
			// V (bit 1) rotated to L (bit 6).
			emitRor(emitter(), x86::eax, regs().getSR(JitAccess::Read).r32(), 27);
			emitter().and_(x86::eax, asmjit::imm(CcrL));
			emitter().or_(regs().getSR(JitAccess::ReadWrite).r32(), x86::eax);
		}
		*m_dirtyCcr &= ~CcrL;
	}

	void JitOpEmitter::ccrUpdateE(const Gp& _value)
	{
		auto& b = emitter();
		uint32_t sr = 0;
		if (m_builder.getFixedSrModes(sr))
		{
			// E unless bits 55 down to 47 (48 scaled down, 46 scaled up) are all equal.
			const uint32_t s0 = (sr & SR_S0) ? 1 : 0;
			const uint32_t s1 = (sr & SR_S1) ? 1 : 0;
			const uint32_t shift = 55 + s0 - s1;
			{
				JitScratchLock rax(m_builder);
				emitRor(b, x86::rax, _value.r64(), 56);
				b.sar(x86::rax, asmjit::imm(shift));
				b.inc(x86::rax);
				b.cmp(x86::rax, asmjit::imm(1));
			}
			ccrBitFromFlags(SRB_E, static_cast<uint32_t>(x86::CondCode::kA));
			return;
		}

		{
			JitRcxGuard rcx(m_builder);
			b.mov(x86::ecx, asmjit::imm(55));
			{
				JitScratchLock rax(m_builder);
				const auto sr32 = regs().getSR(JitAccess::Read).r32();
				b.test(sr32, asmjit::imm(SR_S0));
				b.setnz(x86::al);
				b.add(x86::cl, x86::al);
				emitBitField(b, x86::rax, 0, regs().getSR(JitAccess::Read), SRB_S1);
				b.sub(x86::cl, x86::al);
			}
			{
				JitScratchLock rax(m_builder);
				emitRor(b, x86::rax, _value.r64(), 56);
				b.sar(x86::rax, x86::cl);
				b.inc(x86::rax);
				b.cmp(x86::rax, asmjit::imm(1));
			}
		}
		ccrBitFromFlags(SRB_E, static_cast<uint32_t>(x86::CondCode::kA));
	}

	void JitOpEmitter::ccrUpdateU(const Gp& _value)
	{
		auto& b = emitter();
		uint32_t sr = 0;
		if (m_builder.getFixedSrModes(sr))
		{
			// U when bits 47 and 46 (48/47 scaled down, 46/45 scaled up) are equal.
			const uint32_t s0 = (sr & SR_S0) ? 1 : 0;
			const uint32_t s1 = (sr & SR_S1) ? 1 : 0;
			const uint32_t shift = 46 + s0 - s1;
			{
				JitScratchLock rax(m_builder);
				emitRor(b, x86::rax, _value.r64(), shift);
				b.test(x86::eax, asmjit::imm(3));
			}
			ccrBitFromFlags(SRB_U, static_cast<uint32_t>(x86::CondCode::kPE));
			return;
		}

		{
			JitRcxGuard rcx(m_builder);
			b.test(regs().getSR(JitAccess::Read).r32(), asmjit::imm(SR_S0));
			b.setnz(x86::cl);
			b.add(x86::cl, asmjit::imm(46));
			{
				JitGpTemp t(m_builder);
				getSrBitRaw(t.get(), SRB_S1);
				b.sub(x86::cl, t.get().r8());
			}
			{
				JitScratchLock rax(m_builder);
				b.mov(x86::rax, _value.r64());
				b.shr(x86::rax, x86::cl);
				b.test(x86::eax, asmjit::imm(3));
			}
		}
		ccrBitFromFlags(SRB_U, static_cast<uint32_t>(x86::CondCode::kPE));
	}

	void JitOpEmitter::getSrBit(const Gp& _dst, uint32_t _bit)
	{
		markCcrRead(1u << _bit);
		updateDirtyCcr(1u << _bit);
		getSrBitRaw(_dst, _bit);
	}

	void JitOpEmitter::getSrBitRaw(const Gp& _dst, uint32_t _bit)
	{
		emitBitField(emitter(), _dst, 0, regs().getSR(JitAccess::Read), _bit);
	}

	void JitOpEmitter::readsWholeSr()
	{
		markCcrRead(0xff);
		updateDirtyCcr();
	}

	void JitOpEmitter::writesWholeSr()
	{
		markCcrWritten(0xff);
		*m_dirtyCcr = 0;
		forgetStickyOverflow();
	}
} // namespace dsp56k
