#pragma once

// All translated code of one mode key: for every P address the block that covers it and the entry
// function the DSP step calls there, in two tables: the program's (every P word) and the vector
// table's (the first 256 words, blocks that serve interrupts). A chain compiles blocks on demand,
// installs them, links a block to finished successor blocks, keeps one-instruction blocks for
// reuse when their words come back, and destroys blocks (with every block that calls them) when
// program memory changes under them. A compile runs through a pooled JitCompileContext.
//
// Failure: a block that cannot be compiled (the builder's scan finds nothing, a building block
// throws JitCompileError, asmjit reports an error, the runtime cannot place the code) is logged and
// not installed; its address then runs through the interpreter, one instruction per step, until
// program memory changes there. Compiling never recurses without bound: nested compiles of
// children stop at a fixed depth (deeper successors are reached through the entry table), and a
// block is linked to a child only while the run of directly called blocks stays short.
//
// DSP thread only; no locks.

#include "dsp/core/jitInterface.h"
#include "dsp/jit/jitBlockBuilder.h"
#include "dsp/jit/jitBlockInfo.h"

#include <asmjit/x86.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace dsp56k
{
	class Jit;

	// The x86 builder of one compile.
	class JitEmitter : public asmjit::x86::Builder
	{
	public:
		explicit JitEmitter(asmjit::CodeHolder* _code) : asmjit::x86::Builder(_code) {}
		~JitEmitter() override;
	};

	// The code holder, emitter and block builder of one compile, pooled by the Jit.
	struct JitCompileContext
	{
		explicit JitCompileContext(Jit& _jit);

		// Fresh code holder and emitter for the next block; the builder reset.
		void prepare(const asmjit::Environment& _environment, asmjit::ErrorHandler* _errorHandler, bool _validate);

		asmjit::CodeHolder code;
		std::unique_ptr<JitEmitter> emitter;
		std::unique_ptr<JitBlockBuilder> builder;
	};

	// asmjit's errors while a block is compiled: logged with the block, then the compile is ended
	// (JitCompileError), since the code would lack an instruction.
	class AsmJitErrorHandler : public asmjit::ErrorHandler
	{
	public:
		void handleError(asmjit::Error _err, const char* _message, asmjit::BaseEmitter* _origin) override;
		void setBlock(const JitBlockInfo* _block) { m_block = _block; }

	private:
		const JitBlockInfo* m_block = nullptr;
	};

	// asmjit's text output into the log; not attached to the compiles unless a caller does.
	class AsmJitLogger : public asmjit::Logger
	{
	public:
		asmjit::Error _log(const char* _data, size_t _size) noexcept override;
	};

	class JitBlockChain
	{
	public:
		// The longest run of linked blocks a link may create (children are entered by a jump, so
		// this bounds how long one step runs, not the stack), and how deep compiles of children may
		// nest (which bounds the host stack while compiling).
		static constexpr uint32_t MaxCallDepth = 32;
		static constexpr uint32_t MaxCompileDepth = 8;

		JitBlockChain(Jit& _jit, uint32_t _modeKey);
		~JitBlockChain();

		JitBlockChain(const JitBlockChain&) = delete;
		JitBlockChain& operator=(const JitBlockChain&) = delete;

		// Installs code at _pc (from the opcode cache or by emit) and, with _run, calls the entry
		// now installed there. An address outside the table is logged and nothing runs.
		void compileAt(TWord _pc, bool _run, bool _servesInterrupt = false);
		// Compiles and installs one block at _pc; null on failure.
		JitBlockInfo* emit(TWord _pc, bool _servesInterrupt);
		void occupy(JitBlockInfo* _block);
		void vacate(JitBlockInfo* _block);
		void destroy(JitBlockInfo* _block);
		// Destroys the blocks recorded at _pc in both tables; a failed address compiles again.
		void destroyAt(TWord _pc);
		void destroyParents(JitBlockInfo* _block);
		void release(JitBlockInfo* _block);
		void recompileAt(TWord _pc, bool _servesInterrupt);

		// A finished block at _pc that _parent may call directly, or null.
		JitBlockInfo* getChildBlock(JitBlockInfo* _parent, TWord _pc, bool _allowCompile);
		bool isBlockEntry(TWord _pc) const;
		bool isBeingEmitted(const JitBlockInfo* _block) const;
		bool isEmitting(const JitBlockInfo* _block) const;

		Jit& getJit() const { return m_jit; }
		uint32_t getModeKey() const { return m_modeKey; }
		const JitCacheEntries& getEntries(bool _servesInterrupt = false) const { return table(_servesInterrupt).entries; }
		const IJit::Entry* getEntryFunctions(bool _servesInterrupt = false) const { return table(_servesInterrupt).functions.data(); }
		JitBlockInfo* getBlock(TWord _pc, bool _servesInterrupt = false) const;
		uint64_t getTotalCodeSize() const { return m_totalCodeSize; }

	private:
		struct Table
		{
			JitCacheEntries entries;
			std::vector<IJit::Entry> functions;
			bool servesInterrupt = false;
		};

		Table& table(bool _servesInterrupt) { return _servesInterrupt ? m_vector : m_program; }
		const Table& table(bool _servesInterrupt) const { return _servesInterrupt ? m_vector : m_program; }
		bool takeFromOpcodeCache(TWord _pc, bool _servesInterrupt);
		void releaseOpcodeCache(JitCacheEntry& _entry);
		bool isBeingEmitted(const JitBlockInfo* _block, uint32_t _depth) const;
		// Destroys the displaced blocks that cover _pc.
		void destroyDisplaced(TWord _pc);
		void forgetDisplaced(const JitBlockInfo* _block);

		Jit& m_jit;
		const uint32_t m_modeKey;
		Table m_program;
		Table m_vector;
		std::map<std::pair<TWord, bool>, JitBlockInfo*> m_emitting;
		std::set<const JitBlockInfo*> m_destroying;
		// Blocks another block took entries from (one compiled over a two-word instruction whose
		// second word starts them, or a linked block installed again over a child that did so).
		// Their code still matches P memory and their callers still call it, but the table no
		// longer finds them at those words: they are found here instead, destroyed (with their
		// callers) when a word they cover changes, and with the chain.
		std::vector<JitBlockInfo*> m_displaced;
		std::unique_ptr<AsmJitLogger> m_logger;
		std::unique_ptr<AsmJitErrorHandler> m_errorHandler;
		uint64_t m_totalCodeSize = 0;
	};
} // namespace dsp56k
