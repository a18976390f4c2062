#pragma once

// Keeps a block's generated code inside the Win64 calling convention. It records every value the
// generated code pushes on the host stack with the running depth, remembers which host registers the
// block has used, inserts the pushes of the used callee-saved registers at the block's entry once the
// whole block is known, restores them at its end, and wraps every call out of generated code (made
// through the door of jitHostCall.h) so that the volatile registers in use survive it and rsp is
// 16-byte aligned with 32 bytes of shadow space at the call instruction.
//
// XMM registers are saved with all 128 bits: the convention preserves the full xmm6-xmm15, and C++
// code calling a block may keep vectors there.
//
// Verifies nothing: pops remove the last record whatever it names; the scoped holders nest strictly.
// Compiling thread only.

#include <asmjit/x86.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace dsp56k
{
	class JitBlockBuilder;
	class JitEmitContext;
	enum class JitCallerSave : uint8_t;

	namespace jitHostCall
	{
		struct Placed;
		void emitWin64(JitEmitContext& _ctx, const void* _function, const Placed* _args, size_t _count);
#if !defined(_WIN32)
		void emitHost(JitBlockBuilder& _builder, JitCallerSave _callerSave, const void* _function, const Placed* _args, size_t _count);
#endif
	} // namespace jitHostCall

	class JitRegSaveStack
	{
	public:
		using EmitCall = std::function<void()>;

		explicit JitRegSaveStack(JitEmitContext& _ctx);
		~JitRegSaveStack();

		JitRegSaveStack(const JitRegSaveStack&) = delete;
		JitRegSaveStack& operator=(const JitRegSaveStack&) = delete;

		void pushGp(const asmjit::x86::Gp& _reg);
		void pushXmm(const asmjit::x86::Xmm& _reg);
		void popGp(const asmjit::x86::Gp& _reg);
		void popXmm(const asmjit::x86::Xmm& _reg);
		void pop(const asmjit::x86::Reg& _reg);
		void popAll();

		// GP registers are recorded in their 64-bit form.
		void setUsed(const asmjit::x86::Reg& _reg);
		bool isUsed(const asmjit::x86::Reg& _reg) const;
		const std::vector<asmjit::x86::Reg>& usedRegs() const { return m_usedRegs; }

		static bool isNonVolatile(const asmjit::x86::Reg& _reg);
		static bool isNonVolatileGp(const asmjit::x86::Gp& _reg);
		static bool isNonVolatileXmm(const asmjit::x86::Xmm& _reg);

		// Win64 argument registers claimed by JitCallArgReg: index 0 rcx, 1 rdx, 2 r8, 3 r9.
		static asmjit::x86::Gp argReg(uint32_t _index);
		void reserveArgReg(uint32_t _index) { m_reservedArgs.insert(_index); }
		void unreserveArgReg(uint32_t _index) { m_reservedArgs.erase(_index); }
		bool isReservedArgReg(const asmjit::x86::Reg& _reg) const;
		bool hasReservedArgRegs() const { return !m_reservedArgs.empty(); }

		// Inserts the pushes of the used callee-saved registers at _insertionPoint (the node after the
		// load of r8) and returns the builder's cursor to its last node.
		void pushNonVolatiles(asmjit::BaseNode* _insertionPoint);

		// The owner's end of block, after popAll: records, used list and counters emptied.
		void clear();

		uint32_t stackOffset() const { return m_stackOffset; }
		uint32_t callCount() const { return m_callCount; }
		size_t pushCount() const { return m_pushes.size(); }

	private:
		// The register-save path of the call door (jitHostCall.h), its only user: _emitCall emits
		// the argument moves and the call instruction. _r8NotNeeded: r8 is not saved.
		void callWithSavedRegs(const EmitCall& _emitCall, bool _r8NotNeeded = false);
		friend void jitHostCall::emitWin64(JitEmitContext&, const void*, const jitHostCall::Placed*, size_t);
#if !defined(_WIN32)
		friend void jitHostCall::emitHost(JitBlockBuilder&, JitCallerSave, const void*, const jitHostCall::Placed*, size_t);
#endif

		struct PushRecord
		{
			int32_t offset; // stack offset after the push
			asmjit::x86::Reg reg;
		};

		asmjit::x86::Builder& builder() const;

		JitEmitContext& m_ctx;
		uint32_t m_stackOffset = 0;
		uint32_t m_callCount = 0;
		std::vector<PushRecord> m_pushes;
		std::vector<asmjit::x86::Reg> m_usedRegs;
		std::set<uint32_t> m_reservedArgs;
	};
} // namespace dsp56k
