#pragma once

// Where code generators get host registers beyond the cached DSP registers, and the scoped objects
// through which they take and give back a host register or a register-cache slot. Every holder
// has the same two verbs: acquire (in its constructor, or later) and release (in its destructor,
// or earlier). Only the preserving objects emit code (pushes and pops through the save stack).
//
// Limits of the contract: at most three GP temporaries (r10, r14, r15), one XMM temporary (xmm1),
// one rax holder and eight temporary cache slots at a time; preserving objects nest strictly.
// Asking for more throws JitCompileError: the block is not compiled rather than compiled wrong.
//
// Compiling thread only.

#include "dsp/jit/jitTypes.h"

#include <asmjit/x86.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace dsp56k
{
	class JitEmitContext;

	class JitTempRegPool
	{
	public:
		JitTempRegPool(std::initializer_list<asmjit::x86::Reg> _regs) { reset(_regs); }

		// The first listed register is handed out first.
		void reset(std::initializer_list<asmjit::x86::Reg> _regs);

		bool empty() const { return m_free.empty(); }
		bool isFree(const asmjit::x86::Reg& _reg) const;
		size_t capacity() const { return m_capacity; }
		size_t freeCount() const { return m_free.size(); }

		// The most recently returned register; an empty pool throws JitCompileError.
		asmjit::x86::Reg acquire();
		void release(const asmjit::x86::Reg& _reg) { m_free.push_back(_reg); }

	private:
		size_t m_capacity = 0;
		std::vector<asmjit::x86::Reg> m_free;
	};

	class JitTempReg
	{
	public:
		JitTempReg(JitEmitContext& _ctx, JitTempRegPool& _pool, bool _acquire = true);
		~JitTempReg() { release(); }

		JitTempReg(JitTempReg&& _other) noexcept;
		JitTempReg& operator=(JitTempReg&& _other) noexcept;
		JitTempReg(const JitTempReg&) = delete;
		JitTempReg& operator=(const JitTempReg&) = delete;

		void acquire();
		void release();
		bool isAcquired() const { return m_acquired; }

		const asmjit::x86::Reg& reg() const { return m_reg; }
		asmjit::x86::Gp get() const { return asmjit::x86::gpq(m_reg.id()); }
		asmjit::x86::Gp r32() const { return asmjit::x86::gpd(m_reg.id()); }
		asmjit::x86::Xmm xmm() const { return asmjit::x86::xmm(m_reg.id()); }

	private:
		JitEmitContext* m_ctx;
		JitTempRegPool* m_pool;
		asmjit::x86::Reg m_reg;
		bool m_acquired = false;
	};

	// GP temporary; the XMM temporary is a JitTempReg on the context's XMM pool.
	class JitGpTemp : public JitTempReg
	{
	public:
		explicit JitGpTemp(JitEmitContext& _ctx, bool _acquire = true);
	};

	// rax, the one scratch register.
	class JitScratchLock
	{
	public:
		explicit JitScratchLock(JitEmitContext& _ctx, bool _acquire = true);
		~JitScratchLock() { release(); }

		JitScratchLock(const JitScratchLock&) = delete;
		JitScratchLock& operator=(const JitScratchLock&) = delete;

		// Takes rax; another holder having it throws JitCompileError.
		void acquire();
		void release();
		bool isAcquired() const { return m_acquired; }
		// rax while acquired, else an invalid register.
		asmjit::x86::Gp get() const { return m_acquired ? asmjit::x86::Gp(asmjit::x86::rax) : asmjit::x86::Gp(); }

	private:
		JitEmitContext& m_ctx;
		bool m_acquired = false;
	};

	// A temporary cache slot (34-41) with a GP cache register, locked while acquired.
	class JitDspTempSlot
	{
	public:
		explicit JitDspTempSlot(JitEmitContext& _ctx) : m_ctx(&_ctx) {}
		~JitDspTempSlot() { release(); }

		JitDspTempSlot(JitDspTempSlot&& _other) noexcept;
		JitDspTempSlot& operator=(JitDspTempSlot&& _other) noexcept;
		JitDspTempSlot(const JitDspTempSlot&) = delete;
		JitDspTempSlot& operator=(const JitDspTempSlot&) = delete;

		void acquire();
		void release();
		JitDspRegSlot slot() const { return m_slot; }
		bool isAcquired() const { return m_slot != JitSlot_None; }
		asmjit::x86::Gp get() const { return m_reg; }

	private:
		JitEmitContext* m_ctx;
		JitDspRegSlot m_slot = JitSlot_None;
		asmjit::x86::Gp m_reg;
	};

	// A cache slot's host register, locked against spilling while acquired. Nested locks of one
	// slot: only the one that set the lock bit clears it.
	class JitDspRegLock
	{
	public:
		explicit JitDspRegLock(JitEmitContext& _ctx) : m_ctx(&_ctx) {}
		JitDspRegLock(JitEmitContext& _ctx, JitDspRegSlot _slot, JitAccess _access);
		~JitDspRegLock() { release(); }

		JitDspRegLock(JitDspRegLock&& _other) noexcept;
		JitDspRegLock& operator=(JitDspRegLock&& _other) noexcept;
		JitDspRegLock(const JitDspRegLock&) = delete;
		JitDspRegLock& operator=(const JitDspRegLock&) = delete;

		// Binds to _slot (releasing a previous binding to another slot), fetches and locks it.
		void acquire(JitDspRegSlot _slot, JitAccess _access);
		// Gives the lock up early and forgets the register.
		void release();

		JitDspRegSlot slot() const { return m_slot; }
		bool isAcquired() const { return m_acquired; }
		JitAccess access() const { return m_access; }
		asmjit::x86::Gp get() const { return m_reg; }

	private:
		JitEmitContext* m_ctx;
		JitAccess m_access = JitAccess::Read;
		bool m_acquired = false;
		bool m_lockedHere = false;
		JitDspRegSlot m_slot = JitSlot_None;
		asmjit::x86::Gp m_reg;
	};

	// The host register of accumulator A (0) or B (1), acquired on first get(). During a parallel
	// instruction a writing reference works on the accumulator's copy slot, which stays locked
	// until commitParallel, so that the move half still sees the old value.
	class JitAccumulatorRef
	{
	public:
		JitAccumulatorRef(JitEmitContext& _ctx, uint32_t _acc, JitAccess _access) : m_ctx(_ctx), m_access(_access), m_acc(_acc) {}
		~JitAccumulatorRef();

		JitAccumulatorRef(const JitAccumulatorRef&) = delete;
		JitAccumulatorRef& operator=(const JitAccumulatorRef&) = delete;

		asmjit::x86::Gp get();

	private:
		JitEmitContext& m_ctx;
		asmjit::x86::Gp m_reg;
		JitAccess m_access;
		uint32_t m_acc;
	};

	// Pushes a GP register while it holds a cache slot or is r8, pops it at scope end.
	class JitPreserveReg
	{
	public:
		JitPreserveReg(JitEmitContext& _ctx, const asmjit::x86::Gp& _reg);
		~JitPreserveReg();

		JitPreserveReg(const JitPreserveReg&) = delete;
		JitPreserveReg& operator=(const JitPreserveReg&) = delete;

		const asmjit::x86::Gp& get() const { return m_reg; }

	protected:
		JitEmitContext& m_ctx;
		asmjit::x86::Gp m_reg;
		bool m_pushed = false;
	};

	// The _index-th Win64 argument register (0 rcx, 1 rdx, 2 r8, 3 r9), preserved and reserved
	// against the volatile savers of the call it is an argument of.
	class JitCallArgReg : public JitPreserveReg
	{
	public:
		JitCallArgReg(JitEmitContext& _ctx, uint32_t _index);
		~JitCallArgReg();

	private:
		uint32_t m_index;
	};

	class JitRcxGuard
	{
	public:
		explicit JitRcxGuard(JitEmitContext& _ctx);
		~JitRcxGuard();

		JitRcxGuard(const JitRcxGuard&) = delete;
		JitRcxGuard& operator=(const JitRcxGuard&) = delete;

	private:
		JitEmitContext& m_ctx;
		bool m_pushed = false;
	};

	// Volatile XMM registers in use across a call: cached xmm2-xmm5, a taken xmm1, a used xmm0.
	class JitSaveVolatileXmm
	{
	public:
		explicit JitSaveVolatileXmm(JitEmitContext& _ctx);
		~JitSaveVolatileXmm();

		JitSaveVolatileXmm(const JitSaveVolatileXmm&) = delete;
		JitSaveVolatileXmm& operator=(const JitSaveVolatileXmm&) = delete;

	private:
		JitEmitContext& m_ctx;
		std::vector<asmjit::x86::Xmm> m_pushed;
	};

	// Volatile GP registers in use across a call: cached rdx, r9, r11, a taken r10, and r8 (unless
	// _r8NotNeeded); reserved argument registers were pushed by their JitCallArgReg.
	class JitSaveVolatileGp
	{
	public:
		JitSaveVolatileGp(JitEmitContext& _ctx, bool _r8NotNeeded);
		~JitSaveVolatileGp();

		JitSaveVolatileGp(const JitSaveVolatileGp&) = delete;
		JitSaveVolatileGp& operator=(const JitSaveVolatileGp&) = delete;

	private:
		JitEmitContext& m_ctx;
		std::vector<asmjit::x86::Gp> m_pushed;
	};
} // namespace dsp56k
