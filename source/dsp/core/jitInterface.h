#pragma once

// What the DSP needs of the engine that executes its program: for the DSP's present addressing
// and SR modes, one entry function per P address, each running the code that starts there.
//
// The translator to x86-64 implements this interface; so does the interpreter-backed engine,
// which runs one instruction per entry call and stays the reference the translator is tested
// against. The owner of a DSP chooses the engine by the factory it hands to the DSP's
// constructor. Everything here runs on the DSP thread (or on the owner's thread while the DSP is
// not being stepped); nothing blocks.
//
// What the DSP relies on from any entry function:
// - it leaves the address of the next instruction to execute in PC;
// - it adds the number of DSP instructions it executed to ICTR;
// - it handles no peripheral tick and no interrupt: the DSP runs its exec hook before each call;
// - an entry of the vector table (execVector, called only to serve an interrupt, in processing
//   mode 2) runs the words of the vector's pair (_vector | 1 is the last) one after the other
//   while PC holds the interrupted program's address and the mode stays 2, and leaves PC there
//   unless the words jump; code below $100 reached in any other way runs like any code;
// - a subroutine jump executed in processing mode 2 turns the interrupt long: after pushing PC
//   and SR and jumping, SR's S0, S1, LF and SA are cleared, the processing mode becomes 3 and the
//   exec hook DSP::execIdle;
// - RTI pops PC and SR, sets the processing mode to 1 and the exec hook to DSP::execPostInterrupt.
//
// Entry functions and translated code follow the Win64 calling convention on every host
// (DSP56K_JIT_ABI): generated code keeps DSP registers in rsi, rdi and xmm6-xmm15, which that
// convention preserves across calls. Every C++ function that generated code calls carries the
// same attribute, except the translator's peripheral helpers on a host whose own convention
// differs (they are called in the host's, with the registers it does not preserve saved).

#include "dsp/core/types.h"

#include <cstdint>
#include <functional>
#include <memory>

#define DSP56K_JIT_ABI __attribute__((ms_abi))

namespace dsp56k
{
	class DSP;
	struct DspRegs;
	struct JitBlockInfo; // a translated block's record; the DSP passes it on without reading it

	class IJit
	{
	public:
		// Runs the code at _pc; called with this engine and the address.
		using Entry = void(DSP56K_JIT_ABI*)(IJit* _jit, TWord _pc);
		// Called once per translated block: the chain's mode key and the block's record.
		using BlockVisitor = std::function<void(uint32_t _modeKey, const JitBlockInfo* _block)>;

		// Built early in the DSP's construction, before its registers are set: it must not read
		// them or select a chain yet.
		explicit IJit(DSP& _dsp) : m_dsp(_dsp) {}
		virtual ~IJit() = default;

		IJit(const IJit&) = delete;
		IJit& operator=(const IJit&) = delete;

		// The interrupt vector table: P words 0 to VectorCount - 1.
		static constexpr TWord VectorCount = 0x100;

		// The entry function of the current chain for _pc, which the caller keeps inside P memory.
		void exec(TWord _pc) { callEntry(m_entries[_pc], this, _pc); }
		// The entry that serves the interrupt at _vector (below VectorCount and inside P memory,
		// which the caller checks), in processing mode 2.
		void execVector(TWord _vector) { callEntry(m_vectorEntries[_vector], this, _vector); }
		const Entry* getEntries() const { return m_entries; }
		// Where the current chain's table is kept, for translated code that dispatches to the next
		// block itself: the pointer changes with the chain.
		const Entry* const* entriesField() const { return &m_entries; }
		const Entry* getVectorEntries() const { return m_vectorEntries; }
		uint32_t getModeKey() const { return m_modeKey; }

		// Every call of an entry or of translated code from C++ goes through here.
		static void callEntry(Entry _entry, IJit* _jit, TWord _pc)
		{
#if defined(ORVEK_ASSERTS)
			if (s_entryCaller)
				return s_entryCaller(_entry, _jit, _pc);
#endif
			_entry(_jit, _pc);
		}

#if defined(ORVEK_ASSERTS)
		// Tests enter generated code through a checker of the calling convention: it calls
		// _entry(_jit, _pc) itself. Null restores the direct call. Set while no DSP runs.
		using EntryCaller = void (*)(Entry _entry, IJit* _jit, TWord _pc);
		static void setEntryCaller(EntryCaller _caller)
		{
			s_entryCaller = _caller;
		}
#endif

		// Makes the chain of the DSP's present mode key current, creating it on first use. Called
		// by the DSP's construction and hardware reset and when a fast interrupt has turned long.
		virtual void selectChain() = 0;

		// The P word at _address has changed: every chain drops the code that covers it, so the
		// next execution there sees the new words.
		virtual void notifyProgramMemWrite(TWord _address) = 0;

		// Every translated block of every chain, chains in ascending key order, blocks in address
		// order.
		virtual void visitBlocks(const BlockVisitor& _visitor) const = 0;

		// The interpreter's decode-cache entry of the DSP's current instruction is unresolved:
		// decode _opcode into it and execute it. Every engine keeps the decode cache usable, since
		// it mirrors P memory whichever engine runs.
		virtual void resolveOpCache(TWord _opcode) = 0;

		DSP& getDSP() const
		{
			return m_dsp;
		}

		// The mode key of a register state: two bits per M register (M0 in bits 0-1 ... M7 in bits
		// 14-15: 0 linear, 1 modulo, 2 multiple-wrap-around, 3 reverse-carry), and SR's S0, S1,
		// SM and RM moved up by 8 bits.
		static uint32_t computeModeKey(const DspRegs& _regs);

	protected:
		void setCurrentChain(const Entry* _entries, const Entry* _vectorEntries, uint32_t _modeKey)
		{
			m_entries = _entries;
			m_vectorEntries = _vectorEntries;
			m_modeKey = _modeKey;
		}

	private:
		DSP& m_dsp;
		const Entry* m_entries = nullptr;
		const Entry* m_vectorEntries = nullptr;
		uint32_t m_modeKey = 0;
#if defined(ORVEK_ASSERTS)
		inline static EntryCaller s_entryCaller = nullptr;
#endif
	};

	// How the owner of a DSP chooses its engine.
	using JitFactory = std::unique_ptr<IJit> (*)(DSP& _dsp);
} // namespace dsp56k
