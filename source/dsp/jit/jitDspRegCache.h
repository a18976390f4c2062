#pragma once

// Keeps DSP registers in host registers while one block is emitted, so that consecutive instructions
// neither reload nor store them: loads are emitted on first read, stores only for dirty slots when
// they leave the cache, the least recently used slots spill into XMM registers when the GP registers
// run out, and a spill of a clean value that is never read back is deleted from the block.
//
// Rules: a locked slot is never spilled or released (its holder works on its register); a slot is in
// at most one level; 24-bit values sit zero-extended in the low 32 bits, X/Y as 48-bit and A/B as
// 56-bit values with the bits above zero. All state is per block; compiling thread only.

#include <asmjit/x86.h>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace dsp56k
{
	class JitEmitContext;
	class DspValue;

	enum JitDspRegSlot : int
	{
		JitSlot_R0 = 0,
		JitSlot_N0 = 8,
		JitSlot_M0 = 16,
		JitSlot_A = 24,
		JitSlot_B = 25,
		JitSlot_ACopy = 26, // written by the ALU half of a parallel instruction, stored to A
		JitSlot_BCopy = 27,
		JitSlot_X = 28,
		JitSlot_Y = 29,
		JitSlot_PC = 30,
		JitSlot_SR = 31,
		JitSlot_LC = 32,
		JitSlot_LA = 33,
		JitSlot_Temp0 = 34, // 34-41, no home field
		JitSlot_Modulo0 = 42,
		JitSlot_Mask0 = 50,
		JitSlotCount = 58
	};

	// One level of host registers: a free queue (taken from the front, returned to the back), the
	// order of use (least recently used first) and each slot's register.
	template <typename TReg> class JitRegLevel
	{
	public:
		void reset(const std::vector<TReg>& _regs);

		bool has(int _slot) const { return m_regs[_slot].isValid(); }
		const TReg& reg(int _slot) const { return m_regs[_slot]; }
		bool empty() const { return m_free.empty(); }
		bool isInUse(const asmjit::x86::Reg& _reg) const;
		const std::vector<int>& order() const { return m_order; }

		// Refreshes or assigns a register; false when none is free.
		bool acquire(int _slot);
		void release(int _slot);
		void touch(int _slot);

	private:
		std::deque<TReg> m_free;
		std::vector<int> m_order;
		std::array<TReg, JitSlotCount> m_regs{};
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

		// The 64-bit GP register holding _slot. With _write the slot becomes dirty; without _read
		// nothing is loaded and the content is undefined until the caller writes it.
		asmjit::x86::Gp get(int _slot, bool _read, bool _write);
		// Copies the slot's value into _dst.
		void read(const asmjit::x86::Gp& _dst, int _slot);
		// Gives the slot the value and marks it dirty.
		void write(int _slot, const DspValue& _value);
		// Ends the caching of an unlocked slot (write-back or removal of a useless spill); false for a
		// locked slot.
		bool release(int _slot);
		// Releases slots 0-57 in ascending order (block end).
		void releaseAll();
		// Frees one GP register by spilling the least recently used unlocked slot other than _keep.
		void makeSpace(int _keep);
		// After a parallel instruction: moves the locked accumulator copies into A and B.
		void commitParallel();

		// Store of a register to the slot's home field; nothing for slots without one.
		void storeGp(int _slot, const asmjit::x86::Gp& _reg);
		void storeXmm(int _slot, const asmjit::x86::Xmm& _reg);

		// [r8 + displacement] of a register-block field, _size 1, 4 or 8 bytes. The first request of a
		// block emits the load of r8.
		asmjit::x86::Mem memOperand(const void* _field, uint32_t _size);
		bool isBaseLoaded() const { return m_baseLoaded; }

		bool isHostRegInUse(const asmjit::x86::Reg& _reg) const;
		bool isCached(int _slot) const { return m_gp.has(_slot) || m_xmm.has(_slot); }
		bool isInGp(int _slot) const { return m_gp.has(_slot); }
		bool isInXmm(int _slot) const { return m_xmm.has(_slot); }
		const asmjit::x86::Gp& gpReg(int _slot) const { return m_gp.reg(_slot); }
		const asmjit::x86::Xmm& xmmReg(int _slot) const { return m_xmm.reg(_slot); }

		bool isLocked(int _slot) const { return (m_locked >> _slot) & 1; }
		void lock(int _slot) { m_locked |= bit(_slot); }
		void unlock(int _slot) { m_locked &= ~bit(_slot); }
		bool isDirty(int _slot) const { return (m_dirty >> _slot) & 1; }
		void setDirty(int _slot) { m_dirty |= bit(_slot); }
		void clearDirty(int _slot) { m_dirty &= ~bit(_slot); }

		bool isParallel() const { return m_parallel; }
		void setParallel(bool _parallel) { m_parallel = _parallel; }

		// Temporary slots 34-41, taken from the back: 41 first.
		int takeTempSlot();
		void returnTempSlot(int _slot) { m_freeTempSlots.push_back(_slot); }
		// A GP register for a temporary slot without loading anything (JitDspTempSlot).
		asmjit::x86::Gp assignTempSlotReg(int _slot);

		// Empties the cache (levels, masks, temporary slots).
		void reset();
		// The builder's reset for a new block: also the spill nodes, the parallel flag and the r8 load.
		void resetForBlock();

		// Size in bytes of the slot's home field, 0 without one.
		uint32_t homeSize(int _slot) const;
		const void* homeField(int _slot) const;

	private:
		static uint64_t bit(int _slot) { return 1ull << _slot; }
		asmjit::x86::Builder& builder() const;
		asmjit::x86::Gp acquireGp(int _slot);
		void loadAccumulator(const asmjit::x86::Gp& _dst, int _slot);

		JitEmitContext& m_ctx;
		uint64_t m_locked = 0;
		uint64_t m_dirty = 0;
		JitGpRegCache m_gp;
		JitXmmRegCache m_xmm;
		std::array<asmjit::BaseNode*, JitSlotCount> m_spillNodes{};
		std::vector<int> m_freeTempSlots;
		bool m_parallel = false;
		bool m_baseLoaded = false;
	};
} // namespace dsp56k
