/*
 * Lends host registers to instruction emitters through scoped holders: pool temporaries, rax,
 * cache slots, and registers pushed on the host stack. Their shared state lies in the emit
 * context's pools, cache, scratch flag and save stack, while the holders remember what they took
 * so that it can be undone at their end. Holders that push must end in reverse order of creation,
 * since a pop takes the top of the stack.
 */
#include "dsp/jit/jitTempRegs.h"

#include "dsp/jit/jitEmitContext.h"

#include <algorithm>
#include <utility>

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	void JitTempRegPool::reset(std::initializer_list<x86::Reg> _regs)
	{
		m_capacity = _regs.size();
		// Stored back to front because acquire takes from the end: of a list r10, r11 the first
		// acquire returns r10. No holder may be alive, or its register could be handed out twice.
		m_free.assign(std::rbegin(_regs), std::rend(_regs));
	}

	bool JitTempRegPool::isFree(const x86::Reg& _reg) const
	{
		// A register the pool was not given counts as not free, so the volatile savers would push
		// it.
		return std::find(m_free.begin(), m_free.end(), _reg) != m_free.end();
	}

	x86::Reg JitTempRegPool::acquire()
	{
		if (m_free.empty())
			throw JitCompileError("temporary register pool exhausted: all " + std::to_string(m_capacity) + " are held");
		const auto r = m_free.back();
		m_free.pop_back();
		return r;
	}

	// JitTempReg

	JitTempReg::JitTempReg(JitEmitContext& _ctx, JitTempRegPool& _pool, bool _acquire) : m_ctx(&_ctx), m_pool(&_pool)
	{
		if (_acquire)
			acquire();
	}

	JitTempReg::JitTempReg(JitTempReg&& _other) noexcept
		: m_ctx(_other.m_ctx), m_pool(_other.m_pool), m_reg(_other.m_reg), m_acquired(_other.m_acquired)
	{
		_other.m_reg = x86::Reg();
		_other.m_acquired = false;
	}

	JitTempReg& JitTempReg::operator=(JitTempReg&& _other) noexcept
	{
		if (this == &_other)
			return *this;
		release();
		m_ctx = _other.m_ctx;
		m_pool = _other.m_pool;
		m_reg = _other.m_reg;
		m_acquired = _other.m_acquired;
		_other.m_reg = x86::Reg();
		_other.m_acquired = false;
		return *this;
	}

	void JitTempReg::acquire()
	{
		if (m_acquired)
			return;
		m_reg = m_pool->acquire();
		// Lets pushNonVolatiles save the register at the block's entry if it is callee-saved.
		m_ctx->stack().setUsed(m_reg);
		m_acquired = true;
	}

	void JitTempReg::release()
	{
		if (!m_acquired)
			return;
		m_pool->release(m_reg);
		m_reg = x86::Reg();
		m_acquired = false;
	}

	JitGpTemp::JitGpTemp(JitEmitContext& _ctx, bool _acquire) : JitTempReg(_ctx, _ctx.gpPool(), _acquire) {}

	// JitScratchLock

	JitScratchLock::JitScratchLock(JitEmitContext& _ctx, bool _acquire) : m_ctx(_ctx)
	{
		if (_acquire)
			acquire();
	}

	void JitScratchLock::acquire()
	{
		if (m_acquired)
			return;
		// The flag belongs to the context, so a second holder throws, while a repeated acquire by
		// the same holder has returned above.
		if (m_ctx.isScratchTaken())
			throw JitCompileError("rax is already held by another scratch holder");
		m_ctx.setScratchTaken(true);
		m_acquired = true;
	}

	void JitScratchLock::release()
	{
		if (!m_acquired)
			return;
		m_ctx.setScratchTaken(false);
		m_acquired = false;
	}

	// JitDspTempSlot

	JitDspTempSlot::JitDspTempSlot(JitDspTempSlot&& _other) noexcept : m_ctx(_other.m_ctx), m_slot(_other.m_slot), m_reg(_other.m_reg)
	{
		_other.m_slot = JitSlot_None;
		_other.m_reg = x86::Gp();
	}

	JitDspTempSlot& JitDspTempSlot::operator=(JitDspTempSlot&& _other) noexcept
	{
		if (this == &_other)
			return *this;
		release();
		m_ctx = _other.m_ctx;
		m_slot = _other.m_slot;
		m_reg = _other.m_reg;
		_other.m_slot = JitSlot_None;
		_other.m_reg = x86::Gp();
		return *this;
	}

	void JitDspTempSlot::acquire()
	{
		if (isAcquired())
			return;
		auto& cache = m_ctx->cache();
		const auto s = cache.acquireTempSlot();
		try
		{
			m_reg = cache.assignTempSlotReg(s);
		}
		catch (...)
		{
			// The holder has not stored the slot yet, so no later release would give it back.
			cache.releaseTempSlot(s);
			throw;
		}
		cache.lock(s);
		m_slot = s;
	}

	void JitDspTempSlot::release()
	{
		if (!isAcquired())
			return;
		auto& cache = m_ctx->cache();
		cache.unlock(m_slot);
		cache.releaseTempSlot(m_slot);
		cache.release(m_slot);
		m_slot = JitSlot_None;
		m_reg = x86::Gp();
	}

	// JitDspRegLock

	JitDspRegLock::JitDspRegLock(JitEmitContext& _ctx, JitDspRegSlot _slot, JitAccess _access) : m_ctx(&_ctx)
	{
		acquire(_slot, _access);
	}

	JitDspRegLock::JitDspRegLock(JitDspRegLock&& _other) noexcept : m_ctx(_other.m_ctx)
	{
		*this = std::move(_other);
	}

	JitDspRegLock& JitDspRegLock::operator=(JitDspRegLock&& _other) noexcept
	{
		if (this == &_other)
			return *this;

		// Two holders can share a slot while only one took its lock. Releasing the target could
		// unlock a slot the source relies on, so the duty to unlock is merged: if only the target
		// had locked it, the result still unlocks it once.
		const bool sameSlot = m_slot != JitSlot_None && m_slot == _other.m_slot;
		bool lockedHere = _other.m_lockedHere;
		if (sameSlot)
			lockedHere = lockedHere || m_lockedHere;
		else
			release();

		m_ctx = _other.m_ctx;
		m_access = _other.m_access;
		m_acquired = _other.m_acquired;
		m_slot = _other.m_slot;
		m_reg = _other.m_reg;
		m_lockedHere = lockedHere;

		_other.m_acquired = false;
		_other.m_lockedHere = false;
		_other.m_slot = JitSlot_None;
		_other.m_reg = x86::Gp();
		return *this;
	}

	void JitDspRegLock::acquire(JitDspRegSlot _slot, JitAccess _access)
	{
		// Asking again for the same slot, say first to read and then to write, keeps the lock and
		// m_lockedHere and only renews the access.
		if (m_slot != _slot)
			release();
		m_slot = _slot;
		m_access = _access;
		auto& cache = m_ctx->cache();
		m_reg = cache.acquire(m_slot, m_access);
		// An inner holder that finds the slot locked leaves m_lockedHere false, so its end does
		// not remove the outer holder's lock.
		if (!cache.isLocked(m_slot))
		{
			cache.lock(m_slot);
			m_lockedHere = true;
		}
		m_acquired = true;
	}

	void JitDspRegLock::release()
	{
		if (m_lockedHere && m_slot != JitSlot_None)
			m_ctx->cache().unlock(m_slot);
		m_lockedHere = false;
		m_acquired = false;
		m_reg = x86::Gp();
	}

	// JitAccumulatorRef

	x86::Gp JitAccumulatorRef::get()
	{
		if (m_reg.isValid())
			return m_reg;

		auto& cache = m_ctx.cache();
		const auto acc = jitSlot(JitSlot_A, m_acc);
		const auto copy = jitSlot(JitSlot_ACopy, m_acc);

		// Writing in a parallel instruction goes to the copy slot, so the accumulator keeps its
		// old value meanwhile. For a reference that also reads, the mov below fills the copy, so
		// Write access is enough for it.
		if (cache.isParallel() && writes(m_access))
		{
			x86::Gp src;
			bool srcLockedHere = false;
			if (reads(m_access))
			{
				src = cache.acquire(acc, JitAccess::Read);
				// Locked while the copy is acquired, as the mov still needs this register; a lock
				// taken elsewhere stays.
				if (!cache.isLocked(acc))
				{
					cache.lock(acc);
					srcLockedHere = true;
				}
			}
			m_reg = cache.acquire(copy, JitAccess::Write);
			cache.lock(copy);
			if (reads(m_access))
			{
				m_ctx.builder().mov(m_reg, src);
				if (srcLockedHere)
					cache.unlock(acc);
			}
			return m_reg;
		}

		m_reg = cache.acquire(acc, m_access);
		cache.lock(acc);
		return m_reg;
	}

	JitAccumulatorRef::~JitAccumulatorRef()
	{
		if (!m_reg.isValid())
			return;
		auto& cache = m_ctx.cache();
		// A writing reference of a parallel instruction leaves its copy locked for commitParallel.
		if (!(cache.isParallel() && writes(m_access)))
			cache.unlock(jitSlot(JitSlot_A, m_acc));
	}

	// JitPreserveReg, JitCallArgReg, JitRcxGuard

	JitPreserveReg::JitPreserveReg(JitEmitContext& _ctx, const x86::Gp& _reg) : m_ctx(_ctx), m_reg(_reg.r64())
	{
		// r8 is pushed even if the cache does not report it in use. m_pushed keeps the decision,
		// because the cache's answer may differ by the time of the destructor.
		if (m_ctx.cache().isHostRegInUse(m_reg) || m_reg == x86::r8)
		{
			m_ctx.stack().pushGp(m_reg);
			m_pushed = true;
		}
	}

	JitPreserveReg::~JitPreserveReg()
	{
		if (m_pushed)
			m_ctx.stack().popGp(m_reg);
	}

	JitCallArgReg::JitCallArgReg(JitEmitContext& _ctx, uint32_t _index)
		: JitPreserveReg(_ctx, JitRegSaveStack::argReg(_index)), m_index(_index)
	{
		// From here on JitSaveVolatileGp skips this register: it now carries an argument, and an
		// old value worth keeping is already on the stack.
		m_ctx.stack().reserveArgReg(m_index);
	}

	JitCallArgReg::~JitCallArgReg()
	{
		m_ctx.stack().unreserveArgReg(m_index);
		// the base destructor pops the register
	}

	JitRcxGuard::JitRcxGuard(JitEmitContext& _ctx) : m_ctx(_ctx)
	{
		if (m_ctx.cache().isHostRegInUse(x86::rcx))
		{
			m_ctx.stack().pushGp(x86::rcx);
			m_pushed = true;
		}
	}

	JitRcxGuard::~JitRcxGuard()
	{
		if (m_pushed)
			m_ctx.stack().popGp(x86::rcx);
	}

	// Volatile savers

	JitSaveVolatileXmm::JitSaveVolatileXmm(JitEmitContext& _ctx) : m_ctx(_ctx)
	{
		auto& stack = m_ctx.stack();
		const auto push = [&](const x86::Xmm& _x)
		{
			stack.pushXmm(_x);
			m_pushed.push_back(_x);
		};

		// Win64 lets a callee change xmm0 to xmm5. The cache knows about xmm2 to xmm5, the pool
		// about xmm1, and the used list about xmm0, which is therefore saved once marked, whether
		// or not its value is still needed.
		for (uint32_t i = 2; i <= 5; ++i)
		{
			if (m_ctx.cache().isHostRegInUse(x86::xmm(i)))
				push(x86::xmm(i));
		}
		if (!m_ctx.xmmPool().isFree(x86::xmm1))
			push(x86::xmm1);
		if (stack.isUsed(x86::xmm0))
			push(x86::xmm0);
	}

	JitSaveVolatileXmm::~JitSaveVolatileXmm()
	{
		for (auto it = m_pushed.rbegin(); it != m_pushed.rend(); ++it)
			m_ctx.stack().popXmm(*it);
	}

	JitSaveVolatileGp::JitSaveVolatileGp(JitEmitContext& _ctx, bool _r8NotNeeded) : m_ctx(_ctx)
	{
		auto& stack = m_ctx.stack();
		const auto push = [&](const x86::Gp& _r)
		{
			stack.pushGp(_r);
			m_pushed.push_back(_r);
		};

		// rax and rcx are volatile too but are not saved here, so code that keeps a value in one
		// of them across a call must save it itself.
		for (const auto& r : {x86::rdx, x86::r9, x86::r11})
		{
			if (m_ctx.cache().isHostRegInUse(r) && !stack.isReservedArgReg(r))
				push(r);
		}
		if (!m_ctx.gpPool().isFree(x86::r10) && !stack.isReservedArgReg(x86::r10))
			push(x86::r10);
		if (!_r8NotNeeded && !stack.isReservedArgReg(x86::r8))
			push(x86::r8);
	}

	JitSaveVolatileGp::~JitSaveVolatileGp()
	{
		for (auto it = m_pushed.rbegin(); it != m_pushed.rend(); ++it)
			m_ctx.stack().popGp(*it);
	}
} // namespace dsp56k
