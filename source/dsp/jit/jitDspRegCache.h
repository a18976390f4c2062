#pragma once

// Keeps DSP registers in host registers while one block is emitted, so that consecutive instructions
// neither reload nor store them: loads are emitted on first read, stores only for dirty slots when
// they leave the cache, the least recently used slots spill into XMM registers when the GP registers
// run out, and a spill of a clean value that is never read back is deleted from the block.
//
// Rules: a locked slot is never spilled or released (its holder works on its register); a slot is in
// at most one level; 24-bit values sit zero-extended in the low 32 bits, X/Y as 48-bit and A/B as
// 56-bit values with the bits above zero. All state is per block; compiling thread only.
//
// A request the cache cannot serve (no GP register left because every one holds a locked slot, no
// temporary slot left, a field out of reach of r8) throws JitCompileError.

#include "dsp/jit/jitTypes.h"

#include <asmjit/x86.h>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace dsp56k
{
	class JitEmitContext;
	class DspValue;

	// One level of host registers: a free queue (taken from the front, returned to the back), the
	// order of use (least recently used first) and each slot's register.
	//
	// In repeat mode (a REP loop is emitted) the level keeps what the loop found: a newly assigned
	// slot goes to the front of the order of use (the first to be spilled), a slot that has its
	// register keeps its place, and a released register goes back to the front of the free queue,
	// so that each pass takes the same registers for its own values and leaves the others alone.
	template <typename TReg> class JitRegLevel
	{
	public:
		void reset(const std::vector<TReg>& _regs);
		void setRepeatMode(bool _on) { m_repeatMode = _on; }

		bool has(JitDspRegSlot _slot) const { return m_regs[_slot].isValid(); }
		const TReg& reg(JitDspRegSlot _slot) const { return m_regs[_slot]; }
		bool empty() const { return m_free.empty(); }
		bool isInUse(const asmjit::x86::Reg& _reg) const;
		const std::vector<JitDspRegSlot>& order() const { return m_order; }
		const std::deque<TReg>& freeList() const { return m_free; }

		// Refreshes or assigns a register; false when none is free.
		bool acquire(JitDspRegSlot _slot);
		// Assigns exactly _reg, which must be free.
		void acquireThis(JitDspRegSlot _slot, TReg _reg);
		void release(JitDspRegSlot _slot);
		void touch(JitDspRegSlot _slot);

	private:
		std::deque<TReg> m_free;
		std::vector<JitDspRegSlot> m_order;
		std::array<TReg, JitSlotCount> m_regs{};
		bool m_repeatMode = false;
	};

	class JitGpRegCache : public JitRegLevel<asmjit::x86::Gp>
	{
	public:
		JitGpRegCache() { reset(); }
		void reset();
	};

	class JitXmmRegCache : public JitRegLevel<asmjit::x86::Xmm>
	{
	public:
		JitXmmRegCache() { reset(); }
		void reset();
	};

	class JitDspRegCache
	{
	public:
		explicit JitDspRegCache(JitEmitContext& _ctx);
		~JitDspRegCache();

		JitDspRegCache(const JitDspRegCache&) = delete;
		JitDspRegCache& operator=(const JitDspRegCache&) = delete;

		// The 64-bit GP register holding _slot, fetched as the access says: with read the value is
		// loaded when it is not cached; with write the slot becomes dirty; without read the
		// content is undefined until the caller writes it.
		asmjit::x86::Gp acquire(JitDspRegSlot _slot, JitAccess _access);
		// Ends the caching of an unlocked slot (write-back or removal of a useless spill); false for a
		// locked slot.
		bool release(JitDspRegSlot _slot);
		// Copies the slot's value into _dst.
		void read(const asmjit::x86::Gp& _dst, JitDspRegSlot _slot);
		// Gives the slot the value and marks it dirty.
		void write(JitDspRegSlot _slot, const DspValue& _value);
		// Releases slots 0-57 in ascending order (block end).
		void releaseAll();
		// Frees one GP register by spilling the least recently used unlocked slot other than _keep.
		void makeSpace(JitDspRegSlot _keep);

		// Where every slot sits: what a REP loop's passes must all start from.
		struct Placement
		{
			JitGpRegCache gp;
			JitXmmRegCache xmm;
			uint64_t dirty = 0;
			uint64_t locked = 0;
			uint64_t loaded = 0;
			uint64_t spilled = 0;
		};
		Placement placement() const { return {m_gp, m_xmm, m_dirty, m_locked, m_loaded, m_spilled}; }
		// After one copy of a repeated instruction that began at _before: first the slots the copy
		// loaded from their home fields, then those it spilled, are released where they are dirty
		// (ascending). With _entry (a pass that jumps back to where the cache was _entry): whatever
		// sits elsewhere than at _entry is put back (written back and reloaded into its register of
		// _entry), a value _entry does not hold is written back where dirty and let go, and a value
		// _entry holds as clean is stored, so that the cache is exactly _entry's: the next pass and
		// every path that joins from the entry find it as it was there. A locked slot out of place
		// throws JitCompileError.
		void reconcileRepeat(const Placement& _before, const Placement* _entry = nullptr);
		// Repeat mode of both levels (see JitRegLevel).
		void setRepeatMode(bool _on);
		// After a parallel instruction: moves the locked accumulator copies into A and B.
		void commitParallel();

		// Store of a register to the slot's home field; nothing for slots without one.
		void storeGp(JitDspRegSlot _slot, const asmjit::x86::Gp& _reg);
		void storeXmm(JitDspRegSlot _slot, const asmjit::x86::Xmm& _reg);

		// [r8 + displacement] of a register-block field, _size 1, 4 or 8 bytes. The first request of a
		// block emits the load of r8. A field out of reach of r8 throws JitCompileError.
		asmjit::x86::Mem memOperand(const void* _field, uint32_t _size);
		// Whether memOperand can address _hostAddress relative to r8.
		bool isReachable(const void* _hostAddress) const;
		bool isBaseLoaded() const { return m_baseLoaded; }

		bool isHostRegInUse(const asmjit::x86::Reg& _reg) const;
		bool isCached(JitDspRegSlot _slot) const { return m_gp.has(_slot) || m_xmm.has(_slot); }
		bool isInGp(JitDspRegSlot _slot) const { return m_gp.has(_slot); }
		bool isInXmm(JitDspRegSlot _slot) const { return m_xmm.has(_slot); }
		const asmjit::x86::Gp& gpReg(JitDspRegSlot _slot) const { return m_gp.reg(_slot); }
		const asmjit::x86::Xmm& xmmReg(JitDspRegSlot _slot) const { return m_xmm.reg(_slot); }

		// The lock bit: a locked slot keeps its GP register until it is unlocked.
		bool isLocked(JitDspRegSlot _slot) const { return (m_locked >> _slot) & 1; }
		void lock(JitDspRegSlot _slot) { m_locked |= bit(_slot); }
		void unlock(JitDspRegSlot _slot) { m_locked &= ~bit(_slot); }
		bool isDirty(JitDspRegSlot _slot) const { return (m_dirty >> _slot) & 1; }
		void setDirty(JitDspRegSlot _slot) { m_dirty |= bit(_slot); }
		void clearDirty(JitDspRegSlot _slot) { m_dirty &= ~bit(_slot); }

		bool isParallel() const { return m_parallel; }
		void setParallel(bool _parallel) { m_parallel = _parallel; }

		// Temporary slots 34-41, taken from the back: 41 first. None left throws JitCompileError.
		JitDspRegSlot acquireTempSlot();
		void releaseTempSlot(JitDspRegSlot _slot) { m_freeTempSlots.push_back(_slot); }
		// A GP register for a temporary slot without loading anything (JitDspTempSlot).
		asmjit::x86::Gp assignTempSlotReg(JitDspRegSlot _slot);

		// Empties the cache (levels, masks, temporary slots); the repeat mode stays.
		void reset();
		// The builder's reset for a new block: also the spill nodes, the parallel flag, the repeat
		// mode and the r8 load.
		void resetForBlock();

		// The block-end check (ORVEK_ASSERT): no slot locked, every temporary slot back, each
		// host register held by at most one slot and each slot in at most one level.
		void checkConsistent() const;
		// After releaseAll: nothing cached and nothing dirty.
		void checkEmpty() const;

		// Size in bytes of the slot's home field, 0 without one.
		uint32_t homeSize(JitDspRegSlot _slot) const;
		const void* homeField(JitDspRegSlot _slot) const;
		// Whether a released slot can be fetched again: a home field, or the memory base.
		bool isReloadable(JitDspRegSlot _slot) const { return homeSize(_slot) != 0 || _slot == JitSlot_MemBase; }

		// The host address JitSlot_MemBase loads (an immediate); set once by the owner.
		void setMemoryBase(const void* _address) { m_memoryBase = _address; }
		const void* memoryBase() const { return m_memoryBase; }

	private:
		static uint64_t bit(JitDspRegSlot _slot) { return 1ull << _slot; }
		asmjit::x86::Builder& builder() const;
		asmjit::x86::Gp acquireGp(JitDspRegSlot _slot);
		void loadAccumulator(const asmjit::x86::Gp& _dst, JitDspRegSlot _slot);
		void loadHome(const asmjit::x86::Gp& _dst, JitDspRegSlot _slot);

		JitEmitContext& m_ctx;
		uint64_t m_locked = 0;
		uint64_t m_dirty = 0;
		uint64_t m_loaded = 0;
		uint64_t m_spilled = 0;
		JitGpRegCache m_gp;
		JitXmmRegCache m_xmm;
		std::array<asmjit::BaseNode*, JitSlotCount> m_spillNodes{};
		std::vector<JitDspRegSlot> m_freeTempSlots;
		bool m_parallel = false;
		bool m_baseLoaded = false;
		const void* m_memoryBase = nullptr;
	};
} // namespace dsp56k
