/*
 * Keeps DSP registers in host registers while a block is translated, and emits the moves, loads
 * and stores this takes. A slot sits in a GP register, in an XMM register once GP registers run
 * short, or only in its home field in the DSP register block, which is addressed relative to r8.
 * acquire() brings a slot into a GP register, makeSpace() pushes an older one down a level, and
 * release() writes a dirty one home. Locks and dirty bits describe the code emitted so far, so
 * resetForBlock() has to come before a new block.
 */
#include "dsp/jit/jitDspRegCache.h"

#include "dsp/core/assert.h"
#include "dsp/core/registers.h"
#include "dsp/jit/jitDspValue.h"
#include "dsp/jit/jitEmitContext.h"

#include <algorithm>
#include <sstream>

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	namespace
	{
		// Handed out from the front, so rdx goes first after a reset. r8 must stay out of this
		// list: memOperand() keeps the address of the register block in it for the rest of the
		// block.
		const std::vector<x86::Gp> g_gpCacheRegs = {x86::rdx, x86::r9,	x86::r11, x86::r12, x86::r13,
													x86::rsi, x86::rbp, x86::rbx, x86::rdi};
		// The end is exclusive: xmm2 to xmm15 are 14 registers, which together with the nine GP
		// registers hold 23 slots at once.
		constexpr uint32_t XmmCacheFirst = 2;
		constexpr uint32_t XmmCacheEnd = 16;
		constexpr size_t TempSlotCount = JitSlot_Modulo0 - JitSlot_Temp0;
	} // namespace

	template <typename TReg> void JitRegLevel<TReg>::reset(const std::vector<TReg>& _regs)
	{
		m_free.assign(_regs.begin(), _regs.end());
		m_order.clear();
		m_regs.fill(TReg());
	}

	template <typename TReg> bool JitRegLevel<TReg>::isInUse(const x86::Reg& _reg) const
	{
		// Group and number are compared instead of the whole operand, so a narrower view such as
		// edx finds a cached rdx.
		return std::any_of(m_regs.begin(), m_regs.end(),
						   [&](const TReg& _r) { return _r.isValid() && _r.group() == _reg.group() && _r.id() == _reg.id(); });
	}

	// A slot that already has a register keeps it and is touched. False means that the free list
	// is empty and nothing changed, so the caller has to make space first.
	template <typename TReg> bool JitRegLevel<TReg>::acquire(JitDspRegSlot _slot)
	{
		if (has(_slot))
		{
			touch(_slot);
			return true;
		}
		if (m_free.empty())
			return false;
		acquireThis(_slot, m_free.front());
		return true;
	}

	// _reg by value: acquire hands in an element of m_free, which the erase below destroys.
	template <typename TReg> void JitRegLevel<TReg>::acquireThis(JitDspRegSlot _slot, TReg _reg)
	{
		const auto it = std::find_if(m_free.begin(), m_free.end(), [&](const TReg& _r) { return _r.id() == _reg.id(); });
		ORVEK_ASSERT(it != m_free.end() && !has(_slot), "register " << _reg.id() << " is not free for slot " << _slot);
		m_free.erase(it);
		m_regs[_slot] = _reg;
		// m_order runs from the next victim to the last one. Normally a new slot goes to the back,
		// which gives least recently used eviction. In repeat mode it goes to the front and is the
		// first to leave again, so slots placed before the pass tend to keep their registers and
		// reconcileRepeat() has less to move back.
		if (m_repeatMode)
			m_order.insert(m_order.begin(), _slot);
		else
			m_order.push_back(_slot);
	}

	// Bookkeeping only: no instruction is emitted, so the host register still holds the value
	// right afterwards. The callers rely on that to store or move it after this call.
	template <typename TReg> void JitRegLevel<TReg>::release(JitDspRegSlot _slot)
	{
		if (!has(_slot))
			return;
		// In repeat mode the freed register is the next one handed out, which confines the changes
		// of a pass to few registers.
		if (m_repeatMode)
			m_free.push_front(m_regs[_slot]);
		else
			m_free.push_back(m_regs[_slot]);
		m_regs[_slot] = TReg();
		m_order.erase(std::find(m_order.begin(), m_order.end(), _slot));
	}

	template <typename TReg> void JitRegLevel<TReg>::touch(JitDspRegSlot _slot)
	{
		// Reordering here would move a slot that the pass brought in behind the older ones and
		// make those the victims.
		if (m_repeatMode)
			return;
		const auto it = std::find(m_order.begin(), m_order.end(), _slot);
		if (it == m_order.end())
			return;
		m_order.erase(it);
		m_order.push_back(_slot);
	}

	// The member bodies are in this source file, so other files can link only against the two
	// instantiations made here.
	template class JitRegLevel<x86::Gp>;
	template class JitRegLevel<x86::Xmm>;

	void JitGpRegCache::reset()
	{
		JitRegLevel::reset(g_gpCacheRegs);
	}

	void JitXmmRegCache::reset()
	{
		std::vector<x86::Xmm> regs;
		for (uint32_t i = XmmCacheFirst; i < XmmCacheEnd; ++i)
			regs.push_back(x86::xmm(i));
		JitRegLevel::reset(regs);
	}

	JitDspRegCache::JitDspRegCache(JitEmitContext& _ctx) : m_ctx(_ctx)
	{
		reset();
	}

	JitDspRegCache::~JitDspRegCache() = default;

	x86::Builder& JitDspRegCache::builder() const
	{
		return m_ctx.builder();
	}

	// The range tests depend on the order of the slot enum: R, N and M come before the
	// accumulators, so JitSlot_M0 + 3 gives m[3]. An accumulator and its copy share one field.
	// Null means that the slot has no home.
	const void* JitDspRegCache::homeField(JitDspRegSlot _slot) const
	{
		auto& r = m_ctx.dspRegs();
		if (_slot < JitSlot_N0)
			return &r.r[_slot];
		if (_slot < JitSlot_M0)
			return &r.n[_slot - JitSlot_N0];
		if (_slot < JitSlot_A)
			return &r.m[_slot - JitSlot_M0];
		switch (_slot)
		{
		case JitSlot_A:
		case JitSlot_ACopy:
			return &r.a;
		case JitSlot_B:
		case JitSlot_BCopy:
			return &r.b;
		case JitSlot_X:
			return &r.x;
		case JitSlot_Y:
			return &r.y;
		case JitSlot_PC:
			return &r.pc;
		case JitSlot_SR:
			return &r.sr;
		case JitSlot_LC:
			return &r.lc;
		case JitSlot_LA:
			return &r.la;
		default:
			break;
		}
		// The two tests below have no upper limit, so the memory base has to be sorted out before
		// them.
		if (_slot == JitSlot_MemBase)
			return nullptr;
		if (_slot >= JitSlot_Mask0)
			return &r.mMask[_slot - JitSlot_Mask0];
		if (_slot >= JitSlot_Modulo0)
			return &r.mModulo[_slot - JitSlot_Modulo0];
		return nullptr; // temporaries
	}

	uint32_t JitDspRegCache::homeSize(JitDspRegSlot _slot) const
	{
		if (_slot >= JitSlot_A && _slot <= JitSlot_Y)
			return 8;
		return homeField(_slot) ? 4 : 0;
	}

	// An x86 memory operand holds a signed 32-bit displacement, so a field must lie within about 2
	// GB of the register block.
	bool JitDspRegCache::isReachable(const void* _hostAddress) const
	{
		const auto d = reinterpret_cast<intptr_t>(_hostAddress) - reinterpret_cast<intptr_t>(&m_ctx.dspRegs());
		return d >= INT32_MIN && d <= INT32_MAX;
	}

	x86::Mem JitDspRegCache::memOperand(const void* _field, uint32_t _size)
	{
		const auto base = reinterpret_cast<intptr_t>(&m_ctx.dspRegs());
		const auto d = reinterpret_cast<intptr_t>(_field) - base;

		if (!isReachable(_field) || !_size)
		{
			std::stringstream ss;
			ss << "host address out of reach of the register block: displacement " << d << ", size " << _size;
			throw JitCompileError(ss.str());
		}

		// The base is loaded once per block, at the place of the first access. That place must lie
		// on every path that leads to a later access, since those take r8 as loaded.
		if (!m_baseLoaded)
		{
			m_ctx.stack().setUsed(x86::r8);
			builder().mov(x86::r8, asmjit::imm(base));
			m_baseLoaded = true;
		}
		return x86::ptr(x86::r8, static_cast<int32_t>(d), _size);
	}

	// A slot without a home field, such as a temporary or the memory base, is skipped: its value
	// ends with its register.
	void JitDspRegCache::storeGp(JitDspRegSlot _slot, const x86::Gp& _reg)
	{
		const auto size = homeSize(_slot);
		if (!size)
			return;
		const auto mem = memOperand(homeField(_slot), size);
		if (size == 4)
			builder().mov(mem, _reg.r32());
		else
			builder().mov(mem, _reg.r64());
	}

	void JitDspRegCache::storeXmm(JitDspRegSlot _slot, const x86::Xmm& _reg)
	{
		const auto size = homeSize(_slot);
		if (!size)
			return;
		const auto mem = memOperand(homeField(_slot), size);
		if (size == 4)
			builder().movd(mem, _reg);
		else
			builder().movq(mem, _reg);
	}

	x86::Gp JitDspRegCache::acquireGp(JitDspRegSlot _slot)
	{
		// _slot is passed as the one to keep because its value may still be in an XMM register,
		// which acquire() reads after this returns.
		if (m_gp.empty())
			makeSpace(_slot);
		if (!m_gp.acquire(_slot))
			throw JitCompileError("no GP register left in the register cache for slot " + std::to_string(_slot) +
								  ": every one holds a locked slot");
		const auto r = m_gp.reg(_slot);
		m_ctx.stack().setUsed(r);
		return r;
	}

	// An unlocked copy holds a newer value than the home field and is taken first. A locked copy
	// is the pending result of the current instruction, so the accumulator still reads its old
	// value from memory until commitParallel().
	void JitDspRegCache::loadAccumulator(const x86::Gp& _dst, JitDspRegSlot _slot)
	{
		const auto copy = jitSlot(_slot, JitSlot_ACopy - JitSlot_A);

		if (isCached(copy) && !isLocked(copy))
		{
			if (m_gp.has(copy))
			{
				builder().mov(_dst, m_gp.reg(copy));
			}
			else
			{
				builder().movq(_dst, m_xmm.reg(copy));
				m_spillNodes[copy] = nullptr;
			}

			// The value changes owner without a store. Clearing the copy's dirty bit first keeps
			// release() from writing it, and the accumulator becomes dirty because the home field
			// is still old.
			if (!m_parallel)
			{
				clearDirty(copy);
				release(copy);
				setDirty(_slot);
			}
			return;
		}
		builder().mov(_dst, memOperand(homeField(_slot), 8));
		m_loaded |= bit(_slot);
	}

	void JitDspRegCache::loadHome(const x86::Gp& _dst, JitDspRegSlot _slot)
	{
		if (_slot == JitSlot_A || _slot == JitSlot_B)
		{
			loadAccumulator(_dst, _slot);
			return;
		}
		// The accumulator copies are never loaded: their value comes from the ALU half.
		if (_slot == JitSlot_ACopy || _slot == JitSlot_BCopy)
			return;
		if (_slot == JitSlot_MemBase)
		{
			builder().mov(_dst.r64(), asmjit::imm(m_memoryBase));
			m_loaded |= bit(_slot);
			return;
		}
		const auto size = homeSize(_slot);
		if (size == 4)
			builder().mov(_dst.r32(), memOperand(homeField(_slot), 4));
		else if (size == 8)
			builder().mov(_dst.r64(), memOperand(homeField(_slot), 8));
		else
			return;
		m_loaded |= bit(_slot);
	}

	// With plain Write access the old value is neither loaded nor moved back from XMM, so the
	// register's content is undefined and the caller has to fill it completely. A slot that is
	// read as well arrives with its value.
	x86::Gp JitDspRegCache::acquire(JitDspRegSlot _slot, JitAccess _access)
	{
		const bool read = reads(_access);
		if (writes(_access))
			setDirty(_slot);

		if (m_gp.has(_slot))
		{
			m_gp.touch(_slot);
			return m_gp.reg(_slot);
		}

		const auto r = acquireGp(_slot);

		// The GP register is taken before the XMM one is given up, so the value is intact here.
		// Forgetting the spill node keeps release() from deleting a move whose result has now been
		// used.
		if (m_xmm.has(_slot))
		{
			const auto x = m_xmm.reg(_slot);
			m_xmm.release(_slot);
			if (read)
				builder().movq(r, x);
			m_spillNodes[_slot] = nullptr;
			m_spilled &= ~bit(_slot);
		}
		else if (read)
		{
			loadHome(r, _slot);
		}
		return r;
	}

	// Copies the value and leaves a cached slot at its level, so reading a spilled slot costs one
	// movq and evicts nothing. Only an uncached slot is brought into a GP register first.
	void JitDspRegCache::read(const x86::Gp& _dst, JitDspRegSlot _slot)
	{
		const auto dst = _dst.r64();
		if (m_gp.has(_slot))
		{
			m_gp.touch(_slot);
			if (m_gp.reg(_slot) != dst)
				builder().mov(dst, m_gp.reg(_slot));
			return;
		}
		if (m_xmm.has(_slot))
		{
			builder().movq(dst, m_xmm.reg(_slot));
			m_spillNodes[_slot] = nullptr;
			return;
		}
		const auto r = acquire(_slot, JitAccess::Read);
		if (r != dst)
			builder().mov(dst, r);
	}

	void JitDspRegCache::write(JitDspRegSlot _slot, const DspValue& _value)
	{
		// The value is the slot itself, so no copy is needed and acquire() only has to mark it
		// dirty. Write access is kept as it is, which avoids loading a value that is about to be
		// replaced.
		if (_value.isSlot(_slot))
		{
			acquire(_slot, _value.slotLock().access() == JitAccess::Write ? JitAccess::Write : JitAccess::ReadWrite);
			return;
		}
		const auto r = acquire(_slot, JitAccess::Write);
		_value.copyTo(r);
	}

	// False means that the slot is locked and nothing changed. A dirty value is stored home; a
	// clean one already equals its home field, so its register is simply given up, and a spill
	// move that nobody read is taken out of the code again.
	bool JitDspRegCache::release(JitDspRegSlot _slot)
	{
		if (isLocked(_slot))
			return false;

		if (m_gp.has(_slot))
		{
			const auto r = m_gp.reg(_slot);
			m_gp.release(_slot);
			if (isDirty(_slot))
			{
				storeGp(_slot, r);
				clearDirty(_slot);
			}
		}
		else if (m_xmm.has(_slot))
		{
			const auto x = m_xmm.reg(_slot);
			m_xmm.release(_slot);
			if (isDirty(_slot))
			{
				storeXmm(_slot, x);
				clearDirty(_slot);
			}
			else if (m_spillNodes[_slot])
			{
				// The spill was never read back.
				builder().removeNode(m_spillNodes[_slot]);
			}
		}
		else
		{
			clearDirty(_slot);
		}
		m_spillNodes[_slot] = nullptr;
		m_loaded &= ~bit(_slot);
		m_spilled &= ~bit(_slot);
		return true;
	}

	// Locked slots stay cached, so locks have to be gone before this can empty the cache.
	void JitDspRegCache::releaseAll()
	{
		for (int s = 0; s < JitSlotCount; ++s)
			release(static_cast<JitDspRegSlot>(s));
	}

	// Frees one GP register by moving its slot to XMM, after making room there if needed. With all
	// 23 registers taken, one XMM slot goes home and the oldest unlocked GP slot takes its place.
	// If every GP slot is locked or is _keep, no GP register is freed and acquireGp() throws.
	void JitDspRegCache::makeSpace(JitDspRegSlot _keep)
	{
		if (m_xmm.empty())
		{
			const auto& order = m_xmm.order();
			auto victim = JitSlot_None;
			// The oldest clean slot is preferred because giving it up needs no store; only if
			// there is none does the oldest dirty one go.
			for (const auto s : order)
			{
				if (s != _keep && !isDirty(s))
				{
					victim = s;
					break;
				}
			}
			if (victim == JitSlot_None)
			{
				for (const auto s : order)
				{
					if (s != _keep)
					{
						victim = s;
						break;
					}
				}
			}
			if (victim != JitSlot_None)
				release(victim);
		}

		// The memory base goes first: loading it again costs one instruction and no XMM register.
		auto candidate = JitSlot_None;
		if (m_gp.has(JitSlot_MemBase) && _keep != JitSlot_MemBase && !isLocked(JitSlot_MemBase))
			candidate = JitSlot_MemBase;
		for (const auto s : m_gp.order())
		{
			if (candidate != JitSlot_None)
				break;
			if (s != _keep && !isLocked(s))
			{
				candidate = s;
				break;
			}
		}
		if (candidate == JitSlot_None)
			return;

		if (candidate == JitSlot_MemBase)
		{
			release(candidate);
			return;
		}
		const auto r = m_gp.reg(candidate);
		// This is the release of the level, not of the cache: the slot stays cached and keeps its
		// dirty bit, and only its place changes.
		m_gp.release(candidate);
		if (!m_xmm.acquire(candidate))
			return;
		const auto x = m_xmm.reg(candidate);
		m_ctx.stack().setUsed(x);
		builder().movq(x, r);
		// The cursor stands on the movq just emitted, which release() removes if the slot is given
		// up clean and unread.
		m_spillNodes[candidate] = builder().cursor();
		m_spilled |= bit(candidate);
	}

	void JitDspRegCache::setRepeatMode(bool _on)
	{
		m_gp.setRepeatMode(_on);
		m_xmm.setRepeatMode(_on);
	}

	// Run after the code of a pass, it brings the cache back to the state the next pass was
	// translated for. _before tells which loads and spills are new. Without _entry only those
	// slots are written back if dirty; with it, each slot cached at entry must end in the same
	// register as then.
	void JitDspRegCache::reconcileRepeat(const Placement& _before, const Placement* _entry)
	{
		const auto releaseDirty = [&](uint64_t _mask)
		{
			for (int s = 0; s < JitSlotCount; ++s)
			{
				const auto slot = static_cast<JitDspRegSlot>(s);
				if (((_mask >> s) & 1) && isDirty(slot))
					release(slot);
			}
		};
		// What the pass loaded or spilled and left dirty would be stale in the home field, or sit
		// where the next pass does not look for it.
		releaseDirty(m_loaded & ~_before.loaded);
		releaseDirty(m_spilled & ~_before.spilled);

		if (!_entry)
			return;
		const Placement& e = *_entry;

		// Locks cannot be repaired by moving values, so a difference ends the translation of the
		// block.
		if (m_locked != e.locked)
			throw JitCompileError("a REP pass leaves other slots locked than it found");

		const auto inPlace = [&](JitDspRegSlot _s)
		{
			if (e.gp.has(_s))
				return m_gp.has(_s) && m_gp.reg(_s).id() == e.gp.reg(_s).id();
			if (e.xmm.has(_s))
				return m_xmm.has(_s) && m_xmm.reg(_s).id() == e.xmm.reg(_s).id();
			return false;
		};
		const auto cachedAtEntry = [&](JitDspRegSlot _s) { return e.gp.has(_s) || e.xmm.has(_s); };

		// Misplaced slots are all released before any is reloaded, since they may hold each
		// other's registers. If R0 entered in rdx and R1 in r9 and the pass swapped them, both go
		// home first, and then each is loaded into its own register.
		uint64_t misplaced = 0;
		for (int s = 0; s < JitSlotCount; ++s)
		{
			const auto slot = static_cast<JitDspRegSlot>(s);
			if (cachedAtEntry(slot))
			{
				if (inPlace(slot))
				{
					// The next pass takes it as clean: the home field must hold its value.
					if (isDirty(slot) && !((e.dirty >> s) & 1))
					{
						if (m_gp.has(slot))
							storeGp(slot, m_gp.reg(slot));
						else
							storeXmm(slot, m_xmm.reg(slot));
						clearDirty(slot);
					}
					continue;
				}
				if (isLocked(slot) || !isReloadable(slot))
					throw JitCompileError("a REP pass moved slot " + std::to_string(s) + ", which cannot be reloaded");
				misplaced |= bit(slot);
				release(slot);
			}
			else if (isCached(slot))
			{
				// A value the next pass does not know about: a dirty one must not stay only in a
				// register, and a clean one must not be taken for cached where a path from the
				// entry joins (the register holds something else there).
				release(slot);
			}
		}
		// A path that joins here from the entry has the entry's dirty slots (the reloaded ones are
		// written back once more, with the value they already have).
		m_dirty |= e.dirty;
		if (!misplaced)
			return;

		// Whatever occupies a register that the entry gave to a misplaced slot makes way.
		for (int s = 0; s < JitSlotCount; ++s)
		{
			const auto slot = static_cast<JitDspRegSlot>(s);
			if (cachedAtEntry(slot) || !isCached(slot))
				continue;
			for (int t = 0; t < JitSlotCount; ++t)
			{
				const auto other = static_cast<JitDspRegSlot>(t);
				if (!((misplaced >> t) & 1))
					continue;
				const bool clash = (m_gp.has(slot) && e.gp.has(other) && m_gp.reg(slot).id() == e.gp.reg(other).id()) ||
								   (m_xmm.has(slot) && e.xmm.has(other) && m_xmm.reg(slot).id() == e.xmm.reg(other).id());
				if (clash)
				{
					if (isLocked(slot))
						throw JitCompileError("a REP pass holds a locked slot in another slot's register");
					release(slot);
					break;
				}
			}
		}

		for (int s = 0; s < JitSlotCount; ++s)
		{
			const auto slot = static_cast<JitDspRegSlot>(s);
			if (!((misplaced >> s) & 1))
				continue;
			if (e.gp.has(slot))
			{
				const auto r = e.gp.reg(slot);
				m_gp.acquireThis(slot, r);
				loadHome(r, slot);
			}
			else
			{
				const auto x = e.xmm.reg(slot);
				m_xmm.acquireThis(slot, x);
				const auto size = homeSize(slot);
				const auto mem = memOperand(homeField(slot), size);
				if (size == 4)
					builder().movd(x, mem);
				else
					builder().movq(x, mem);
			}
		}
	}

	// Makes the results held in locked accumulator copies the new accumulator values. It must
	// follow the moves that still read the old accumulators. A copy that is not locked has nothing
	// pending and is skipped.
	void JitDspRegCache::commitParallel()
	{
		for (const auto acc : {JitSlot_A, JitSlot_B})
		{
			const auto copy = jitSlot(acc, JitSlot_ACopy - JitSlot_A);
			if (!isLocked(copy))
				continue;
			// Unlocking comes first because loadAccumulator() ignores a locked copy and release()
			// refuses it.
			unlock(copy);

			if (isCached(acc))
			{
				const bool srcGp = m_gp.has(copy);
				if (m_gp.has(acc))
				{
					const auto dst = m_gp.reg(acc);
					if (srcGp)
						builder().mov(dst, m_gp.reg(copy));
					else
						builder().movq(dst, m_xmm.reg(copy));
					m_spillNodes[acc] = nullptr;
				}
				else
				{
					const auto dst = m_xmm.reg(acc);
					if (srcGp)
						builder().movq(dst, m_gp.reg(copy));
					else
						builder().movdqa(dst, m_xmm.reg(copy));
					m_spillNodes[acc] = builder().cursor();
				}
				setDirty(acc);
			}
			else
			{
				setDirty(acc);
				// This may push the copy to XMM or write it home. loadAccumulator() finds the
				// value either way, as the copy shares the accumulator's home field.
				const auto r = acquireGp(acc);
				loadAccumulator(r, acc);
			}

			clearDirty(copy);
			release(copy);
		}
	}

	bool JitDspRegCache::isHostRegInUse(const x86::Reg& _reg) const
	{
		if (_reg.isGp())
			return m_gp.isInUse(_reg);
		if (_reg.isVec())
			return m_xmm.isInUse(_reg);
		return false;
	}

	// Slots are taken from the back of the list, so after a reset the highest one goes first. Each
	// has to be returned before the block ends, which checkConsistent() verifies.
	JitDspRegSlot JitDspRegCache::acquireTempSlot()
	{
		if (m_freeTempSlots.empty())
			throw JitCompileError("all eight temporary cache slots are taken");
		const auto s = m_freeTempSlots.back();
		m_freeTempSlots.pop_back();
		return s;
	}

	// Works like acquire() with plain Write access, but does not mark the slot dirty: a value
	// spilled to XMM earlier is dropped, not moved back.
	x86::Gp JitDspRegCache::assignTempSlotReg(JitDspRegSlot _slot)
	{
		if (m_gp.has(_slot))
		{
			m_gp.touch(_slot);
			return m_gp.reg(_slot);
		}
		const auto r = acquireGp(_slot);
		if (m_xmm.has(_slot))
		{
			m_xmm.release(_slot);
			m_spillNodes[_slot] = nullptr;
			m_spilled &= ~bit(_slot);
		}
		return r;
	}

	// Forgets the placement without emitting stores, so dirty values have to be released
	// beforehand. r8 still counts as loaded, because m_baseLoaded is left alone.
	void JitDspRegCache::reset()
	{
		m_gp.reset();
		m_xmm.reset();
		m_locked = 0;
		m_dirty = 0;
		m_loaded = 0;
		m_spilled = 0;
		m_freeTempSlots.clear();
		for (int s = JitSlot_Temp0; s < JitSlot_Modulo0; ++s)
			m_freeTempSlots.push_back(static_cast<JitDspRegSlot>(s));
	}

	void JitDspRegCache::resetForBlock()
	{
		reset();
		// The nodes belong to the code of the previous block and must not be removed from the next
		// one.
		m_spillNodes.fill(nullptr);
		m_parallel = false;
		setRepeatMode(false);
		m_baseLoaded = false;
	}

	namespace
	{
		// Each cached slot must appear in the order and its register must not be free. The two
		// sums then catch stray order entries and lost registers: with nine GP registers, four
		// cached slots leave exactly five free.
		template <typename TLevel> bool levelIsConsistent(const TLevel& _level, size_t _capacity)
		{
			size_t assigned = 0;
			for (int s = 0; s < JitSlotCount; ++s)
			{
				const auto slot = static_cast<JitDspRegSlot>(s);
				if (!_level.has(slot))
					continue;
				++assigned;
				if (std::find(_level.order().begin(), _level.order().end(), slot) == _level.order().end())
					return false;
				for (const auto& f : _level.freeList())
				{
					if (f.id() == _level.reg(slot).id())
						return false;
				}
			}
			return assigned == _level.order().size() && assigned + _level.freeList().size() == _capacity;
		}
	} // namespace

	// Meant for the end of a block before the write-back: dirty and cached slots are still
	// allowed, locks and held temporaries are not.
	void JitDspRegCache::checkConsistent() const
	{
		ORVEK_ASSERT(m_locked == 0, "slots still locked at block end: mask 0x" << std::hex << m_locked);
		ORVEK_ASSERT(m_freeTempSlots.size() == TempSlotCount, "temporary slots still held: " << TempSlotCount - m_freeTempSlots.size());
		ORVEK_ASSERT(levelIsConsistent(m_gp, g_gpCacheRegs.size()), "the GP level lost track of a register");
		ORVEK_ASSERT(levelIsConsistent(m_xmm, XmmCacheEnd - XmmCacheFirst), "the XMM level lost track of a register");
		for (int s = 0; s < JitSlotCount; ++s)
		{
			const auto slot = static_cast<JitDspRegSlot>(s);
			ORVEK_ASSERT(!(m_gp.has(slot) && m_xmm.has(slot)), "slot " << s << " is in both levels");
		}
	}

	// Holds only after releaseAll() with no slot locked.
	void JitDspRegCache::checkEmpty() const
	{
		ORVEK_ASSERT(m_dirty == 0, "dirty slots left after the write-back: mask 0x" << std::hex << m_dirty);
		ORVEK_ASSERT(m_gp.order().empty() && m_xmm.order().empty(), "slots still cached after the write-back");
	}
} // namespace dsp56k
