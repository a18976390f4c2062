/*
 * Emits a block's host-stack pushes and pops and mirrors them in m_pushes and m_stackOffset, from
 * which restores find their slots and calls work out their padding. While the body is emitted,
 * setUsed collects host registers and callWithSavedRegs counts calls. Only then can
 * pushNonVolatiles go back to the entry and add the callee-saved pushes; popAll after it emits the
 * matching restores, and clear empties the records for the next block.
 */
#include "dsp/jit/jitRegSaveStack.h"

#include "dsp/jit/jitEmitContext.h"

#include <algorithm>

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	namespace
	{
		constexpr x86::Gp g_nonVolatileGps[] = {x86::rbx, x86::rbp, x86::rdi, x86::rsi, x86::rsp, x86::r12, x86::r13, x86::r14, x86::r15};
		constexpr x86::Xmm g_nonVolatileXmms[] = {x86::xmm6,  x86::xmm7,  x86::xmm8,  x86::xmm9,  x86::xmm10,
												  x86::xmm11, x86::xmm12, x86::xmm13, x86::xmm14, x86::xmm15};
		constexpr x86::Gp g_argRegs[] = {x86::rcx, x86::rdx, x86::r8, x86::r9};

		x86::Reg normalized(const x86::Reg& _reg)
		{
			// Forms of different width compare unequal, so eax and rax both become rax before the
			// used list is searched.
			if (_reg.isGp())
				return x86::gpq(_reg.id());
			if (_reg.isVec())
				return x86::xmm(_reg.id());
			return _reg;
		}
	} // namespace

	JitRegSaveStack::JitRegSaveStack(JitEmitContext& _ctx) : m_ctx(_ctx)
	{
		m_pushes.reserve(32);
		m_usedRegs.reserve(32);
	}

	JitRegSaveStack::~JitRegSaveStack()
	{
		// Emits code if records are left, so the context's builder must still be alive here.
		popAll();
	}

	x86::Builder& JitRegSaveStack::builder() const
	{
		return m_ctx.builder();
	}

	void JitRegSaveStack::pushGp(const x86::Gp& _reg)
	{
		builder().push(_reg.r64());
		m_stackOffset += 8;
		m_pushes.push_back({static_cast<int32_t>(m_stackOffset), _reg.r64()});
	}

	void JitRegSaveStack::pushXmm(const x86::Xmm& _reg)
	{
		builder().sub(x86::rsp, 16);
		builder().movdqu(x86::xmmword_ptr(x86::rsp), _reg);
		m_stackOffset += 16;
		m_pushes.push_back({static_cast<int32_t>(m_stackOffset), _reg});
	}

	void JitRegSaveStack::popGp(const x86::Gp& _reg)
	{
		m_pushes.pop_back();
		m_stackOffset -= 8;
		builder().pop(_reg.r64());
	}

	void JitRegSaveStack::popXmm(const x86::Xmm& _reg)
	{
		m_pushes.pop_back();
		m_stackOffset -= 16;
		builder().movdqu(_reg, x86::xmmword_ptr(x86::rsp));
		builder().add(x86::rsp, 16);
	}

	void JitRegSaveStack::pop(const x86::Reg& _reg)
	{
		if (_reg.isGp())
			popGp(_reg.as<x86::Gp>());
		else if (_reg.isVec())
			popXmm(x86::xmm(_reg.id()));
	}

	void JitRegSaveStack::popAll()
	{
		if (m_pushes.empty())
			return;

		const bool anyXmm = std::any_of(m_pushes.begin(), m_pushes.end(), [](const PushRecord& _r) { return _r.reg.isVec(); });

		if (!anyXmm)
		{
			while (!m_pushes.empty())
			{
				const auto reg = m_pushes.back().reg.as<x86::Gp>();
				m_pushes.pop_back();
				m_stackOffset -= 8;
				builder().pop(reg);
			}
			return;
		}

		// Loads relative to rsp and one adjustment at the end, since pop has no XMM form.
		std::sort(m_pushes.begin(), m_pushes.end(), [](const PushRecord& _a, const PushRecord& _b) { return _a.offset > _b.offset; });

		for (const auto& r : m_pushes)
		{
			// An offset is the depth just after its push, so its distance from the current depth
			// gives the place. With rbx pushed first (offset 8) and xmm6 next (24), the depth is
			// 24: xmm6 lies at rsp+0 and rbx at rsp+16.
			const int32_t disp = static_cast<int32_t>(m_stackOffset) - r.offset;
			if (r.reg.isGp())
				builder().mov(r.reg.as<x86::Gp>(), x86::qword_ptr(x86::rsp, disp));
			else
				builder().movdqu(x86::xmm(r.reg.id()), x86::xmmword_ptr(x86::rsp, disp));
		}

		if (m_stackOffset)
			builder().add(x86::rsp, m_stackOffset);

		m_stackOffset = 0;
		m_pushes.clear();
	}

	void JitRegSaveStack::setUsed(const x86::Reg& _reg)
	{
		if (!isUsed(_reg))
			m_usedRegs.push_back(normalized(_reg));
	}

	bool JitRegSaveStack::isUsed(const x86::Reg& _reg) const
	{
		const auto n = normalized(_reg);
		return std::find(m_usedRegs.begin(), m_usedRegs.end(), n) != m_usedRegs.end();
	}

	bool JitRegSaveStack::isNonVolatile(const x86::Reg& _reg)
	{
		if (_reg.isGp())
			return isNonVolatileGp(_reg.as<x86::Gp>());
		if (_reg.isVec())
			return isNonVolatileXmm(x86::xmm(_reg.id()));
		return false;
	}

	bool JitRegSaveStack::isNonVolatileGp(const x86::Gp& _reg)
	{
		const auto r = _reg.r64();
		return std::find(std::begin(g_nonVolatileGps), std::end(g_nonVolatileGps), r) != std::end(g_nonVolatileGps);
	}

	bool JitRegSaveStack::isNonVolatileXmm(const x86::Xmm& _reg)
	{
		const auto r = x86::xmm(_reg.id());
		return std::find(std::begin(g_nonVolatileXmms), std::end(g_nonVolatileXmms), r) != std::end(g_nonVolatileXmms);
	}

	x86::Gp JitRegSaveStack::argReg(uint32_t _index)
	{
		return g_argRegs[_index];
	}

	bool JitRegSaveStack::isReservedArgReg(const x86::Reg& _reg) const
	{
		if (!_reg.isGp())
			return false;
		const auto r = x86::gpq(_reg.id());
		for (uint32_t i = 0; i < 4; ++i)
		{
			if (g_argRegs[i] == r)
				return m_reservedArgs.count(i) != 0;
		}
		return false;
	}

	void JitRegSaveStack::pushNonVolatiles(asmjit::BaseNode* _insertionPoint)
	{
		auto& b = builder();
		b.setCursor(_insertionPoint);

		// The entry pushes run before the body's but are recorded after them, so the body must
		// have popped everything it pushed for popAll to load the right slots.
		const uint32_t offsetBefore = m_stackOffset;
		x86::Gp lastGp;

		for (const auto& reg : m_usedRegs)
		{
			if (reg.isGp() && isNonVolatileGp(reg.as<x86::Gp>()))
			{
				pushGp(reg.as<x86::Gp>());
				// An 8-byte remainder can only come from GP pushes, so lastGp is set whenever
				// padding is needed. With rbx, rsi and rdi used, 24 bytes leave 8, rdi is pushed
				// again to reach 32, and popAll restores the same value twice.
				lastGp = reg.as<x86::Gp>();
			}
			else if (reg.isVec() && isNonVolatileXmm(x86::xmm(reg.id())))
			{
				pushXmm(x86::xmm(reg.id()));
			}
		}

		// The calls of the body aligned the stack without these pushes, so they must add up to a
		// multiple of 16. Only an odd count of 8-byte pushes breaks that, so one more GP push mends
		// it (an XMM push of 16 bytes would not).
		if (m_callCount && ((m_stackOffset - offsetBefore) & 15))
			pushGp(lastGp);

		b.setCursor(b.lastNode());
	}

	void JitRegSaveStack::callWithSavedRegs(const EmitCall& _emitCall, bool _r8NotNeeded)
	{
		JitSaveVolatileXmm saveXmm(m_ctx);
		JitSaveVolatileGp saveGp(m_ctx, _r8NotNeeded);

		// The caller's call pushed a return address that the stack offset does not count.
		const uint32_t d = m_stackOffset + 8;
		// With nothing pushed, d is 8 and pad is 8, so rsp drops by 40; after one GP push d is 16,
		// pad is 0 and rsp drops by 32. Both savers must come first, since their pushes count in
		// m_stackOffset.
		const uint32_t pad = ((d + 15) & ~15u) - d;

		builder().sub(x86::rsp, pad + 32);
		_emitCall();
		builder().add(x86::rsp, pad + 32);
		++m_callCount;
	}

	void JitRegSaveStack::clear()
	{
		// Forgets the records without emitting pops, so anything still pushed would stay on the
		// host stack. Argument reservations are left to their holders.
		m_pushes.clear();
		m_usedRegs.clear();
		m_stackOffset = 0;
		m_callCount = 0;
	}
} // namespace dsp56k
