#pragma once

// The one door out of generated code into C++. A call names the function itself, typed: jitCall
// takes only a function of the Win64 convention (DSP56K_JIT_ABI), jitCallHost only one of the
// host's own convention, and each checks at compile time that there is one argument per parameter,
// at most four, all integers, enums or pointers. The door places the arguments in the convention's
// registers (no source is overwritten before it is read, whatever registers the sources are in),
// keeps the volatile registers the block holds across the call and aligns the stack with shadow
// space (JitRegSaveStack::callWithSavedRegs). The result is in eax (rax).
//
// Arguments are read in the width of the parameter they are passed as: a 32-bit parameter from
// the low half of a register. A DspValue argument is read when the door is built: its register, or
// its constant.
//
// Compiling (DSP) thread only; emits into the context's builder.

#include "dsp/core/jitInterface.h"

#include <asmjit/x86.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace dsp56k
{
	class DspValue;
	class JitBlockBuilder;
	class JitEmitContext;

	// Where a call of the host's convention saves the block's caller's rsi, rdi and xmm6-xmm15
	// (jitCallHost). AtEntryWhenLooping: a block that goes round inside itself saves them once at
	// its entry, for all its passes, any other block around the call; for a call made on every
	// pass. AroundCall: around the call in every block; for a call rarely taken, which then costs
	// the block nothing at entry.
	enum class JitCallerSave : uint8_t
	{
		AtEntryWhenLooping,
		AroundCall,
	};

	// Where one argument comes from: a host GP register, or a constant.
	class JitCallArg
	{
	public:
		JitCallArg(const asmjit::x86::Gp& _reg) : m_reg(_reg.r64()) {}
		explicit JitCallArg(DspValue& _value);
		template <typename T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
		JitCallArg(T _constant) : m_constant(static_cast<uint64_t>(_constant))
		{
		}
		template <typename T> JitCallArg(T* _pointer) : m_constant(reinterpret_cast<uint64_t>(_pointer)) {}

		bool isRegister() const { return m_reg.isValid(); }
		const asmjit::x86::Gp& reg() const { return m_reg; }
		uint64_t constant() const { return m_constant; }

	private:
		asmjit::x86::Gp m_reg;
		uint64_t m_constant = 0;
	};

	namespace jitHostCall
	{
		// One argument with the width (32 or 64 bits) of its parameter.
		struct Placed
		{
			JitCallArg source;
			uint32_t bits;
		};

		template <typename P> constexpr bool passesInRegister = std::is_integral_v<P> || std::is_enum_v<P> || std::is_pointer_v<P>;
		template <typename P> constexpr uint32_t bitsOf = sizeof(P) > 4 ? 64 : 32;

		template <typename A> JitCallArg toArg(A&& _a)
		{
			if constexpr (std::is_same_v<std::decay_t<A>, DspValue>)
				return JitCallArg(_a);
			else
				return JitCallArg(std::forward<A>(_a));
		}

		// What the templates below emit, the function's address checked by them.
		void emitWin64(JitEmitContext& _ctx, const void* _function, const Placed* _args, size_t _count);
#if !defined(_WIN32)
		void emitHost(JitBlockBuilder& _builder, JitCallerSave _callerSave, const void* _function, const Placed* _args, size_t _count);
#endif
		// The moves that put each source into its destination register, ordered and, where the
		// sources form a cycle, exchanged so that no source is overwritten before it is read.
		void placeArguments(asmjit::x86::Builder& _b, const asmjit::x86::Gp* _destinations, const Placed* _args, size_t _count);
	} // namespace jitHostCall

	// Calls _function, of the Win64 convention, with _args in rcx, rdx, r8, r9.
	template <typename R, typename... P, typename... A> void jitCall(JitEmitContext& _ctx, R(DSP56K_JIT_ABI* _function)(P...), A&&... _args)
	{
		static_assert(sizeof...(P) == sizeof...(A), "one argument per parameter");
		static_assert(sizeof...(P) <= 4, "only the four register arguments");
		static_assert((jitHostCall::passesInRegister<P> && ...), "only integers, enums and pointers");
		if constexpr (sizeof...(P) == 0)
		{
			jitHostCall::emitWin64(_ctx, reinterpret_cast<const void*>(_function), nullptr, 0);
		}
		else
		{
			const jitHostCall::Placed args[] = {{jitHostCall::toArg(std::forward<A>(_args)), jitHostCall::bitsOf<P>}...};
			jitHostCall::emitWin64(_ctx, reinterpret_cast<const void*>(_function), args, sizeof...(P));
		}
	}

#if !defined(_WIN32)
	// Calls _function, of the host's own convention (System V), with _args in rdi, rsi, rdx, rcx.
	// Besides the registers any call keeps, rcx, rsi, rdi and xmm6-xmm15 that the block holds
	// survive it; the block's caller keeps its own values in rsi, rdi and xmm6-xmm15 too, which
	// are saved where _callerSave says.
	template <typename R, typename... P, typename... A>
	void jitCallHost(JitBlockBuilder& _builder, JitCallerSave _callerSave, R (*_function)(P...), A&&... _args)
	{
		static_assert(sizeof...(P) == sizeof...(A), "one argument per parameter");
		static_assert(sizeof...(P) <= 4, "only four register arguments");
		static_assert((jitHostCall::passesInRegister<P> && ...), "only integers, enums and pointers");
		const jitHostCall::Placed args[] = {{jitHostCall::toArg(std::forward<A>(_args)), jitHostCall::bitsOf<P>}...};
		jitHostCall::emitHost(_builder, _callerSave, reinterpret_cast<const void*>(_function), args, sizeof...(P));
	}

	// The same for a call made on every pass of a block that goes round inside itself.
	template <typename R, typename... P, typename... A> void jitCallHost(JitBlockBuilder& _builder, R (*_function)(P...), A&&... _args)
	{
		jitCallHost(_builder, JitCallerSave::AtEntryWhenLooping, _function, std::forward<A>(_args)...);
	}
#endif
} // namespace dsp56k
