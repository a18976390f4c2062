#pragma once

// All translated code of one mode key: for every P address the block that covers it and the entry
// function the DSP step calls there, in two tables: the program's (every P word) and the vector
// table's (the first 256 words, blocks that serve interrupts). A chain compiles blocks on demand,
// installs them, links a block to finished successor blocks, keeps one-instruction blocks for
// reuse when their words come back, and destroys blocks (with every block that jumps into them)
// when program memory changes under them. A compile runs through a pooled JitCompileContext.
//
// Blocks may overlap: a jump into a block's middle, or a two-word instruction whose second word
// starts another block, gets a block of its own that takes over the entries it covers, while the
// other block keeps its code (it is "displaced": found by a list instead of the table, and
// destroyed like any block when one of its words changes). Links are kept as pointers both ways,
// so destroying a block destroys exactly the blocks whose code jumps into it, wherever they are
// kept, before its code is released.
//
// Failure: a block that cannot be compiled (the builder's scan finds nothing, a building block
// throws JitCompileError, an allocation fails, asmjit reports an error, the runtime cannot place
// the code) is logged and not installed; its address then runs through the interpreter, one
// instruction per step, until program memory changes there or the code is evicted. Compiling
// never recurses without bound: nested compiles of children stop at a fixed depth (deeper
// successors are reached through the entry table), and a block is linked to a child only while
// the run of directly called blocks stays short. Nested compiles stop while the JIT's code memory
// is over its limit; the JIT evicts code before the next compile that is not nested.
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
		// Destroys the block and, first, every block that jumps into it; a one-instruction block
		// may wait in its address's opcode cache (not when a child of it is destroyed).
		void destroy(JitBlockInfo* _block, bool _mayCache = true);
		// Destroys the blocks that cover _pc in both tables, displaced ones included; an address
		// that failed to compile compiles again.
		void destroyAt(TWord _pc);
		void destroyParents(JitBlockInfo* _block);
		void release(JitBlockInfo* _block);
		// Releases every block and cached block; the tables start over. Not while a block of this
		// chain is being emitted or runs.
		void clear();
		// A cleared chain taken for another mode key (its tables are kept: making them costs
		// more than compiling a block).
		void reuse(uint32_t _modeKey);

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
		// Code bytes of every block the chain keeps (installed, displaced or cached).
		uint64_t getTotalCodeSize() const { return m_totalCodeSize; }
		size_t getDisplacedCount() const { return m_displaced.size(); }

		// When the chain was last made current (the JIT's clock), for dropping the least recently
		// used chains.
		uint64_t getLastUsed() const { return m_lastUsed; }
		void setLastUsed(uint64_t _time) { m_lastUsed = _time; }

	private:
		struct Table
		{
			JitCacheEntries entries;
			std::vector<IJit::Entry> functions;
			// Per address: how many displaced blocks cover it.
			std::vector<uint16_t> overlaps;
			bool servesInterrupt = false;
			// The addresses anything was ever kept at since the table was last cleared.
			TWord touchedBegin = ~TWord{0};
			TWord touchedEnd = 0;
		};

		Table& table(bool _servesInterrupt) { return _servesInterrupt ? m_vector : m_program; }
		const Table& table(bool _servesInterrupt) const { return _servesInterrupt ? m_vector : m_program; }
		// The range of table entries a block covers.
		TWord endOf(const JitBlockInfo* _block) const;
		bool takeFromOpcodeCache(TWord _pc, bool _servesInterrupt);
		void cacheBlock(JitBlockInfo* _block);
		bool isBeingEmitted(const JitBlockInfo* _block, uint32_t _depth) const;
		void displace(JitBlockInfo* _block);
		void undisplace(JitBlockInfo* _block);
		// Destroys the displaced blocks of one table that cover _pc.
		void destroyDisplaced(bool _servesInterrupt, TWord _pc);
		// Releases a displaced block that no entry reaches any more and nothing jumps into.
		void releaseIfUnreachable(JitBlockInfo* _block);
		void touch(Table& _table, TWord _begin, TWord _end);
		// Releases every block and cached block, leaving the tables as they are.
		void releaseAll();

		Jit& m_jit;
		uint32_t m_modeKey;
		Table m_program;
		Table m_vector;
		std::map<std::pair<TWord, bool>, JitBlockInfo*> m_emitting;
		// Blocks being emitted whose child was destroyed meanwhile: their compile fails.
		std::vector<const JitBlockInfo*> m_abandoned;
		// Blocks another block took entries from. Their code still matches P memory and their
		// callers still jump to it.
		std::vector<JitBlockInfo*> m_displaced;
		std::unique_ptr<AsmJitLogger> m_logger;
		std::unique_ptr<AsmJitErrorHandler> m_errorHandler;
		uint64_t m_totalCodeSize = 0;
		uint64_t m_lastUsed = 0;
	};
} // namespace dsp56k
