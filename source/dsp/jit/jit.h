#pragma once

// The translator: the DSP's execution engine that runs its program as x86-64 code. One lives in
// each DSP (built by the factory createJit of the jitops library, which gives it its instruction
// set). It owns the asmjit runtime, one block chain per mode key, the pools of compile contexts
// and block records, the options, the hardware-loop tables, the set of volatile program addresses
// and the record through which generated code reports a write to program memory.
//
// The DSP reaches translated code only through the entry functions of the current chain (IJit):
// every step calls the entry for PC, every interrupt the vector table's entry. A reset or a change
// of the addressing and arithmetic modes selects another chain; a write to program memory destroys
// the code covering the word (at once for a write by the DSP core, after the writing block for a
// write by generated code). The chains kept and the code they hold are bounded (JitOptions): the
// least recently used chains go first, and code is evicted only between top-level compiles.
//
// Everything runs on the DSP thread; nothing blocks.

#include "dsp/core/jitInterface.h"
#include "dsp/jit/jitBlockInfo.h"
#include "dsp/jit/jitOptions.h"
#include "dsp/jit/jitRuntimeData.h"

#include <asmjit/x86.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace dsp56k
{
	class JitBlockChain;
	class JitInstructionSet;
	class JitProfiler;
	struct JitCompileContext;

	// What compiling has cost since the JIT was built (or its statistics were cleared): blocks
	// compiled, their code bytes and the wall time spent compiling. For the speed benchmark.
	struct JitCompileStats
	{
		uint64_t blocks = 0;
		uint64_t codeBytes = 0;
		uint64_t nanoseconds = 0;
	};

	class Jit final : public IJit
	{
	public:
		Jit(DSP& _dsp, const JitInstructionSet& _instructions);
		~Jit() override;

		// --- IJit.
		void selectChain() override;
		void notifyProgramMemWrite(TWord _address) override;
		void visitBlocks(const BlockVisitor& _visitor) const override;
		void resolveOpCache(TWord _opcode) override;

		// After a block that wrote program memory: the code covering the written word is destroyed
		// in every chain (the word becomes volatile when some chain had translated it) and its
		// decode-cache entry reset. An address outside P memory is logged and ignored.
		void handleProgramWrite();

		// The hardware loops known to the translator (registered when a block holding a DO or DOR
		// is installed, removed when a word of that instruction changes); an existing record of
		// _start keeps its end.
		void addLoop(TWord _start, TWord _end);
		void removeLoop(TWord _start);

		// Pools; acquire prepares what it hands out.
		JitCompileContext* acquireCompileContext();
		void releaseCompileContext(JitCompileContext* _context);
		JitBlockInfo* acquireBlockInfo();
		void releaseBlockInfo(JitBlockInfo* _block);
		// Block records allocated so far: those in the pool and those in use.
		size_t getBlockInfoCount() const { return m_blockInfoCount; }
		// Block records in use: every block kept in a chain, displaced and cached ones included.
		size_t getLiveBlockCount() const { return m_blockInfoCount - m_blockInfoPool.size(); }

		// Translated code kept in all chains, in bytes (the chains add and subtract their blocks').
		uint64_t getCodeBytes() const { return m_codeBytes; }
		void addCodeBytes(int64_t _bytes) { m_codeBytes += static_cast<uint64_t>(_bytes); }
		bool isCodeMemoryFull() const { return m_codeBytes > m_options.codeMemoryLimit; }
		// Makes room for code: drops the least recently used chains other than the current one
		// until the code fits in half the limit, then, if it still does not (or with _all), all
		// code of the current chain. Only where no translated code runs or is being built: the
		// compiles that are not nested in another.
		void evictCode(bool _all = false);
		// A compile found no room for its code (the runtime could not place it, or a child met the
		// limit). Each compile takes the note after its own emit: one that is not nested retries
		// once after evicting, a child is left to the step that reaches it.
		void noteCodeMemoryFailure() { m_codeMemoryFailure = true; }
		bool takeCodeMemoryFailure() { return std::exchange(m_codeMemoryFailure, false); }

		// Destroys every chain and its code, then selects the chain of the present key.
		void resetChains();

		// Options take effect at once: every chain is destroyed and built again on demand.
		void setOptions(const JitOptions& _options);
		const JitOptions& getOptions() const { return m_options; }

		asmjit::JitRuntime& getRuntime() { return m_runtime; }
		JitBlockChain* getCurrentChain() const { return m_currentChain; }
		const std::map<uint32_t, std::unique_ptr<JitBlockChain>>& getChains() const { return m_chains; }
		const JitInstructionSet& getInstructions() const { return m_instructions; }
		JitRuntimeData& getRuntimeData() { return m_runtimeData; }
		JitBlockInfo::VolatileAddresses& getVolatileP() { return m_volatileP; }
		const JitBlockInfo::Loops& getLoops() const { return m_loops; }
		const JitBlockInfo::LoopEnds& getLoopEnds() const { return m_loopEnds; }
		// The profiler exists while an external profiler was attached when the Jit was made.
		bool hasProfiler() const { return m_profiler != nullptr; }
		JitProfiler* getProfiler() const { return m_profiler.get(); }

		// Receives the text of every block compiled from now on (null: none). For diagnostics: the
		// differential harness shows the code of a stream that failed.
		void setCodeLogger(asmjit::Logger* _logger) { m_codeLogger = _logger; }
		asmjit::Logger* getCodeLogger() const { return m_codeLogger; }

		// How deep compiles of linked children are nested right now.
		uint32_t& compileDepth() { return m_compileDepth; }
		JitCompileStats& compileStats() { return m_compileStats; }
		const JitCompileStats& getCompileStats() const { return m_compileStats; }

		// --- Entry functions (Win64, like translated code). The program table's and the vector
		// table's (_Vector) differ only in which table they read.
		template <bool Vector> static void DSP56K_JIT_ABI entryCompileAndRun(IJit* _jit, TWord _pc);
		template <bool Vector> static void DSP56K_JIT_ABI entryRecompileInside(IJit* _jit, TWord _pc);
		template <bool Vector> static void DSP56K_JIT_ABI entryRunModeChanger(IJit* _jit, TWord _pc);
		template <bool Vector> static void DSP56K_JIT_ABI entryRunProgramWriter(IJit* _jit, TWord _pc);
		template <bool Vector> static void DSP56K_JIT_ABI entryRunProgramWriterModeChanger(IJit* _jit, TWord _pc);
		// Never installed: only counts as a block entry for linking.
		static void DSP56K_JIT_ABI entryRunBlock(IJit* _jit, TWord _pc);
		// An address whose block could not be compiled: the interpreter runs it.
		template <bool Vector> static void DSP56K_JIT_ABI entryInterpret(IJit* _jit, TWord _pc);
		// What the DSP calls to serve the interrupt at _pc: the vector table's entry there, then,
		// while PC still holds the interrupted program's address and the interrupt is still fast,
		// the entry of the next word of the vector's pair (a first word that ends its block, such
		// as a conditional call not taken or an M write, leaves the second word to run).
		static void DSP56K_JIT_ABI entryVector(IJit* _jit, TWord _pc);

	private:
		template <bool Vector> void runBlock(TWord _pc);

		// Drops the least recently used chain other than the current one; false when there is none.
		bool dropLeastRecentlyUsedChain();

		asmjit::JitRuntime m_runtime;
		std::map<uint32_t, std::unique_ptr<JitBlockChain>> m_chains;
		JitBlockChain* m_currentChain = nullptr;
		// The last chain dropped, cleared: the next new key takes it. A program cycling through more
		// keys than are kept makes and drops a chain at nearly every switch.
		std::unique_ptr<JitBlockChain> m_spareChain;
		// Counts chain switches: when each chain was last made current.
		uint64_t m_chainClock = 0;
		uint64_t m_codeBytes = 0;
		bool m_codeMemoryFailure = false;
		JitBlockInfo::VolatileAddresses m_volatileP;
		JitBlockInfo::Loops m_loops;
		JitBlockInfo::LoopEnds m_loopEnds;
		std::vector<JitCompileContext*> m_contextPool;
		std::vector<JitBlockInfo*> m_blockInfoPool;
		size_t m_blockInfoCount = 0;
		JitOptions m_options;
		JitRuntimeData m_runtimeData;
		const JitInstructionSet& m_instructions;
		uint32_t m_compileDepth = 0;
		JitCompileStats m_compileStats;
		asmjit::Logger* m_codeLogger = nullptr;
		std::unique_ptr<JitProfiler> m_profiler;
	};
} // namespace dsp56k
