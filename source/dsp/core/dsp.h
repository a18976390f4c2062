#pragma once

// The emulated DSP56362 core. It owns the register file, the step machinery with its
// pending-interrupt ring, the decoder, the interpreter's decode cache, the disassembler and the
// execution engine (IJit); it does not own its memory or its two peripheral maps, which the owner
// builds, hands to the constructor and keeps alive for the DSP's whole life.
//
// Threads: everything except the interrupt injection runs on the thread that steps the DSP (the
// DSP thread), or on the owner's thread while the DSP is not being stepped. injectInterrupt and
// injectExecCallback may be called from any thread; they take the interrupt mutex briefly and
// never wait for the DSP.
//
// The members are split by concern over several source files: dsp.cpp (construction, reset,
// register and memory access), dspAgu.cpp (address generation and condition codes),
// dspAccumulator.cpp (the single-accumulator operations),
// dspRegisterCodes.cpp (operand-code tables and the system stack), dspExec.cpp (the step and
// interrupts), dspDiagnostics.cpp (dumps and traces). The instruction handlers are defined by
// the interpreter library, one family per file.

#include "dsp/core/debuggerInterface.h"
#include "dsp/core/disassembler.h"
#include "dsp/core/instructionCache.h"
#include "dsp/core/instructionList.h"
#include "dsp/core/interrupts.h"
#include "dsp/core/jitInterface.h"
#include "dsp/core/logRateLimiter.h"
#include "dsp/core/memory.h"
#include "dsp/core/opCacheEntry.h"
#include "dsp/core/opcodes.h"
#include "dsp/core/peripherals.h"
#include "dsp/core/registerState.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dsp56k
{
	// All registers at once, for a debugger: the wide registers as stored, then one slot per
	// register id from 4 to 66 (slot id - 4) as readReg gives it; A2/B2 sign-extended, SC's slot
	// unfilled.
	struct DspRegisterSnapshot
	{
		uint64_t x = 0, y = 0, a = 0, b = 0;
		uint32_t values[Reg_COUNT - Reg_X0] = {};
	};

	class DSP final : public DspRegisterState
	{
	public:
		using ExecHook = void (*)(DSP& _dsp);

		// Runs the 12 construction steps, ending with the hardware reset. _jitFactory builds the
		// execution engine (the translator, or the interpreter-backed engine). The two maps may
		// be one object; neither may be null (use PeripheralsNop for an empty space).
		DSP(Memory& _memory, IPeripherals* _peripheralsX, IPeripherals* _peripheralsY, JitFactory _jitFactory);
		// The owner must have stopped the DSP thread first.
		~DSP() override;

		DSP(const DSP&) = delete;
		DSP& operator=(const DSP&) = delete;

		// The hardware reset: peripherals reset, AGU linear, IPRC/IPRP cleared, stack emptied, SR
		// to its reset value, instruction cache reset, VBA, OMR, PC and ICTR zero, then the engine
		// selects the chain of the new mode. Not while the DSP is being stepped.
		void resetHW();

		// --- Register access by id (see DspRegisterState), all at once.
		void readAllRegisters(DspRegisterSnapshot& _snapshot);

		// --- Memory.
		// Stores into P and, below the P size when the word changes, invalidates the decode cache
		// entry and the translated code that covers it; at or above the bridge the word goes to
		// the shared external memory (Memory::set). From the P size up to the bridge nothing is
		// stored, and the read of the old word logs the address as Memory::get does. Always true.
		bool memWriteP(TWord _address, TWord _value);
		// For an address inside P memory: the decode-cache entry becomes unresolved and the engine
		// drops its code there; memory is not written. resetOpCacheEntry does only the first half.
		void invalidateOpCache(TWord _address);
		void resetOpCacheEntry(TWord _address);
		void resetOpCache();

		TWord memRead(EMemArea _area, TWord _address) const { return m_memory.get(_area, _address); }
		// Memory's storing rule; neither compares nor invalidates (use memWriteP for P). Always true.
		bool memWrite(EMemArea _area, TWord _address, TWord _value);
		// The P words at _address and _address + 1; the caller keeps _address inside P memory.
		void memReadOpcode(TWord _address, TWord& _first, TWord& _second) const { m_memory.getOpcode(_address, _first, _second); }

		// The opcode at PC; opWordB becomes the word after it, PC moves on by one.
		TWord fetchPC();
		// Consumes the current instruction's extension word: opWordCount + 1, PC + 1 unless a
		// fast interrupt runs (processing mode 2). Returns opWordB.
		TWord fetchOpWordB()
		{
			++opWordCount;
			if (processingMode != ProcessingFastInterrupt)
				++reg.pc;
			return opWordB;
		}

		// Peripheral space by data space (0 X, 1 Y); the FFFF80/FFFFC0 forms add their base to a
		// short address (the qq and pp operand forms).
		bool memWritePeriph(uint32_t _space, TWord _address, TWord _value);
		bool memWritePeriphFFFF80(uint32_t _space, TWord _address, TWord _value)
		{
			return memWritePeriph(_space, _address + 0xffff80, _value);
		}
		bool memWritePeriphFFFFC0(uint32_t _space, TWord _address, TWord _value)
		{
			return memWritePeriph(_space, _address + 0xffffc0, _value);
		}
		TWord memReadPeriph(uint32_t _space, TWord _address, uint32_t _instructionId);
		TWord memReadPeriphFFFF80(uint32_t _space, TWord _address, uint32_t _instructionId)
		{
			return memReadPeriph(_space, _address + 0xffff80, _instructionId);
		}
		TWord memReadPeriphFFFFC0(uint32_t _space, TWord _address, uint32_t _instructionId)
		{
			return memReadPeriph(_space, _address + 0xffffc0, _instructionId);
		}

		// DSP instructions until the next peripheral tick (wrapping).
		uint32_t getInstructionsUntilNextTick() const { return nextPeripheralTick - reg.ictr; }

		// Quiet ticks. After a tick the maps say for how many instructions further ticks would
		// change nothing but counters that add up (IPeripherals::getQuietInstructions); until then
		// a tick only advances the schedule and notes its ICTR, and the maps catch up on the skipped
		// ticks when they are next asked (catchUpQuietTicks), so that every register, flag and
		// interrupt comes at the ICTR it would have come at. Whatever may change a map's answer
		// ends the quiet ticks (endQuietTicks): its own register writes, a host side's ring
		// operations. Any thread.
		void endQuietTicks() { quietEnds.fetch_add(1, std::memory_order_release); }
		// DSP thread: brings the maps to where the ticks skipped since their last tick would have.
		void catchUpQuietTicks()
		{
			if (quietTicksSkipped)
				catchUpSkippedTicks();
		}

		// Releases threads blocked in the peripherals (X, then Y, even when they are one object),
		// and makes hardware loops and repeats return at their next step or repetition, so that a
		// step inside a loop that never ends still comes to an end. Called by the owner while
		// stopping the DSP thread, from any thread. resetHW lets loops run again.
		void terminate();
		bool isTerminating() const { return m_terminating.load(std::memory_order_acquire); }
		// Peripheral reset: X, then Y unless it is the same object.
		void resetPeripherals();

		void setDebugger(DebuggerInterface* _debugger);
		DebuggerInterface* getDebugger() const { return m_debugger; }

		// The state image: the register file from X up to and including EP as raw host bytes
		// (SR with its pending flags settled), the low byte of pcCurrentInstruction, then the
		// instruction cache model's whole state. Not a portable format. Owner's thread while the
		// DSP is not stepped; blocks on file I/O.
		// saveState writes and flushes it: false, with a log line, when the file refused a byte.
		bool saveState(FILE* _file);
		// loadState takes an image whole or not at all: false, with a log line and the DSP
		// unchanged, for a short file or an invalid cache order. On success the engine selects
		// the chain of the loaded mode.
		bool loadState(FILE* _file);

		// --- The step and interrupts (dspExec.cpp).
		// One step: the exec hook, then the engine's entry for PC. DSP thread only.
		void exec();

		// Any thread. Append {vector} or {callback} to the pending ring; the DSP takes them in
		// order between steps. A full ring (1024 unread entries) refuses the entry and returns
		// false rather than overwrite an unread one or wait: the DSP thread injects too, and
		// waiting there would never end. Refusals are counted and logged, at most one line per
		// second with the count held back.
		bool injectInterrupt(uint32_t _vector);
		bool injectExecCallback(std::function<void()> _callback);
		uint64_t getRefusedInjectionCount() const { return m_refusedInjections.load(std::memory_order_relaxed); }

		// Runs an interrupt now on the DSP thread, bypassing the ring, until it has ended. False
		// when the vector is masked.
		bool execInterruptNow(uint32_t _vector);
		bool isInterruptMasked(uint32_t _vector) const;
		uint64_t getPendingInterruptCount() const
		{
			return m_pendingWrite.load(std::memory_order_acquire) - m_pendingRead.load(std::memory_order_acquire);
		}

		// The exec hooks; execHook holds exactly one of them.
		// execPeripheralsIfDue ticks the peripherals once ICTR has reached nextPeripheralTick, then
		// schedules the next tick PeripheralTickInstructions later; a quiet tick (isQuietTick) only
		// moves the schedule. Translated code that goes on to the next block without returning to
		// exec() repeats this test (isPeripheralTickDue) and makes quiet ticks itself.
		static constexpr uint32_t PeripheralTickInstructions = 32;
		static constexpr bool isPeripheralTickDue(const uint32_t _nextTick, const uint32_t _ictr)
		{
			return _nextTick - _ictr - 1 > PeripheralTickInstructions - 2;
		}
		static void execPeripheralsIfDue(DSP& _dsp);
		// A due tick is quiet (translated code repeats this test where it goes on by itself).
		bool isQuietTick() const
		{
			return static_cast<int32_t>(reg.ictr - quietUntil) < 0 && quietEnds.load(std::memory_order_relaxed) == quietEndsSeen;
		}
		// Quiet ticks translated code may run before it leaves to the step, which then ticks and
		// allows as many again: a loop that never leaves its block still returns to the thread
		// stepping it, which must see a stop request in time.
		static constexpr uint32_t MaxQuietTicksInBlocks = 64;
		static void execPendingInterrupts(DSP& _dsp);
		static void execInterrupts(DSP& _dsp);
		static void execPostInterrupt(DSP& _dsp);
		static void execIdle(DSP& _dsp);

		ExecHook getExecHook() const { return execHook.load(std::memory_order_acquire); }
		void setExecHook(ExecHook _hook) { execHook.store(_hook, std::memory_order_release); }
		// The hook's storage, for translated code that stores a hook as one 64-bit word (the DSP
		// thread; a plain x86 store has the release order setExecHook asks for).
		void* execHookField() { return &execHook; }

		// The fast-to-long switch that a subroutine jump performs in processing mode 2 (after it
		// has pushed PC and SR and jumped): S0, S1, LF, SA cleared, mode 3, exec hook execIdle.
		void enterLongInterrupt();
		// What RTI does besides popping PC and SR: mode 1, exec hook execPostInterrupt.
		void leaveInterrupt();

		// --- Address generation and conditions (dspAgu.cpp).
		// R := R + n or R - n in the mode given by the mask and modulo that set_m derived from M.
		static void aguAdd(TWord& _r, TWord _n, TWord _m, TWord _mask, TWord _modulo);
		static void aguSub(TWord& _r, TWord _n, TWord _m, TWord _mask, TWord _modulo);
		void aguAdd(uint32_t _rrr, TWord _n) { aguAdd(reg.r[_rrr], _n, reg.m[_rrr], reg.mMask[_rrr], reg.mModulo[_rrr]); }
		void aguSub(uint32_t _rrr, TWord _n) { aguSub(reg.r[_rrr], _n, reg.m[_rrr], reg.mMask[_rrr], reg.mModulo[_rrr]); }

		// The effective address of an MMMRRR field, updating R[RRR] as the mode demands; the
		// absolute and immediate forms consume the extension word.
		TWord decode_MMMRRR_read(TWord _mmm, TWord _rrr);
		// The address of an X:Y parallel move: R, then R updated (0 none, 1 +N, 2 -1, 3 +1).
		TWord decode_MMRRR_read(TWord _mm, TWord _rrr);
		// R[RRR] + offset in R's mode, R unchanged.
		TWord calcRnPlusOffset(TWord _rrr, int32_t _offset) const;

		// Non-zero when condition 0-15 holds (0 for any other number).
		int decode_cccc(TWord _cccc);

		// The accumulator on the data bus: scaled by S1/S0, limited to 0x7fffff/0x800000 setting L.
		TWord readAccumulatorLimitedA() { return readAccumulatorLimited(reg.a, true); }
		TWord readAccumulatorLimitedB() { return readAccumulatorLimited(reg.b, true); }
		void readAccumulatorLimitedA(TWord& _out) { _out = readAccumulatorLimitedA(); }
		void readAccumulatorLimitedB(TWord& _out) { _out = readAccumulatorLimitedB(); }
		// The limiting of any 56-bit value, optionally with the scaling first; sets L when limiting.
		TWord readAccumulatorLimited(TReg56 _value, bool _scale);
		// An accumulator as the two words of a long (L:) move: scaled by S1/S0, limited to
		// 0x7fffff:ffffff / 0x800000:000000 setting L.
		TReg48 readAccumulatorLimited48(TReg56 _value);

		// Stores a 56-bit value into accumulator 0 (A) or 1 (B).
		void setAccumulator(uint32_t _ab, TReg56 _value) { (_ab ? reg.b : reg.a) = mask56(_value); }

		// --- Single-accumulator operations (dspAccumulator.cpp), accumulator 0 (A) or 1 (B): the
		// semantics of ABS, NEG, NOT and TST, shared by the interpreter's handlers and the
		// translator's reference.
		// |D| kept to 56 bits (the most negative value stays itself); Z, N U E deferred.
		void aluAbs(uint32_t _ab);
		// 0 - D kept to 56 bits; Z, N U E deferred, V kept and L set when V is.
		void aluNeg(uint32_t _ab);
		// D1 := NOT D1, with the flags of aluLogicResult.
		void aluNot(uint32_t _ab);
		// D against zero, D unchanged: pending flags settled first, V cleared, C kept; Z, N U E
		// deferred from D.
		void aluTst(uint32_t _ab);
		// A logic result into D1 (D2 and D0 kept): pending flags settled first, N from bit 23 of
		// the word, Z when it is zero, V cleared; C, U and E keep their values.
		void aluLogicResult(uint32_t _ab, TWord _d1);

		// --- System stack and register codes (dspRegisterCodes.cpp).
		void pushPCSR();
		void popPCSR();
		void popPC();
		TWord readSSH();
		void writeSSH(TWord _value);
		TWord readSSL() const;
		void writeSSL(TWord _value);
		// A subroutine jump taken while a fast interrupt's vector runs turns the interrupt long.
		void jsr(TWord _target)
		{
			pushPCSR();
			reg.pc = _target;
			if (processingMode == ProcessingFastInterrupt)
				enterLongInterrupt();
		}
		void incSP();
		void decSP();

		TWord decode_dddddd_read(TWord _dddddd);
		void decode_dddddd_write(TWord _dddddd, TWord _value);
		TWord decode_ddddd_pcr_read(TWord _ddddd);
		void decode_ddddd_pcr_write(TWord _ddddd, TWord _value);
		TWord decode_EE_read(TWord _ee);
		void decode_EE_write(TWord _ee, TWord _value);
		TWord decode_ee_read(TWord _ee);
		void decode_ee_write(TWord _ee, TWord _value);
		TWord decode_ff_read(TWord _ff);
		void decode_ff_write(TWord _ff, TWord _value);
		TWord decode_JJ_read(TWord _jj) const;
		TWord decode_qq_read(TWord _qq) const;
		TWord decode_qqq_read(TWord _qqq) const;
		TReg56 decode_JJJ_read_56(TWord _jjj, bool _destIsB) const;
		void decode_JJJ_read_48(TReg56& _out, TWord _jjj, bool _destIsB) const;
		void decode_QQQ_read(TWord _qqq, TWord& _s1, TWord& _s2) const;
		void decode_QQQQ_read(TWord _qqqq, TWord& _s1, TWord& _s2) const;
		void decode_LLL_read(TWord _lll, TWord& _x, TWord& _y);
		void decode_LLL_write(TWord _lll, TWord _x, TWord _y);
		// The five-bit register code of the moves (codes 4-31 of the six-bit table; 0-3 read
		// 0xbadbad and are ignored on write), its 8-bit short-immediate placement, and the sss
		// code of the shifts and bit fields (2 A1, 3 B1, 4 X0, 5 Y0, 6 X1, 7 Y1). Interpreter.
		TWord decode_ddddd_read(TWord _ddddd);
		void decode_ddddd_write(TWord _ddddd, TWord _value);
		void decode_ddddd_write_imm8(TWord _ddddd, TWord _imm);
		TWord decode_sss_read(TWord _sss) const;

		// --- Diagnostics (dspDiagnostics.cpp). Read the state; only the change scan writes.
		// The report with its core dump, at most once a second per instruction text (the count
		// of those held back goes with the next one); the hardware reset forgets the history.
		void errNotImplemented(const char* _instructionText);
		void coreDump();
		void writeCoreDump(std::ostream& _out);
		void dumpRegisters(std::ostream& _out);
		void logRegisterDump();
		std::string formatRegister(uint32_t _id, int _width);
		void saveRegisterChanges();
		void traceOp(TWord _pc, TWord _op, TWord _op2, uint32_t _len);
		void logSC(const char* _functionName);
		void dumpCCCC();
		std::string getIndent() const;
		std::string getCCRText();

		struct RegisterChange
		{
			uint32_t id;
			uint32_t oldValue;
			uint32_t newValue;
			uint32_t pc;
			uint32_t ictr;
		};
		const std::vector<RegisterChange>& getRegisterChanges() const { return m_registerChanges; }

		static constexpr uint32_t TraceDumpRegisters = 2;
		static constexpr uint32_t TraceIndentBySP = 4;
		void setTraceFlags(uint32_t _flags) { m_traceFlags = _flags; }

		// --- The interpreter (defined by the interpreter library).
		// One handler per instruction id with a base handler, named after the opcode table row.
#define DSP56K_HANDLER_Handler(id) static void op_##id(DSP& _dsp, TWord _op);
#define DSP56K_HANDLER_Variants(id)
#define DSP56K_DECLARE_HANDLER(id, interpreter, handler, ...) DSP56K_HANDLER_##handler(id)
		DSP56K_INSTRUCTIONS(DSP56K_DECLARE_HANDLER)
#undef DSP56K_DECLARE_HANDLER
#undef DSP56K_HANDLER_Handler
#undef DSP56K_HANDLER_Variants

		// The handler for an instruction id and opcode: the first matching specialised variant,
		// else the base handler (null for the ids that exist only as variants).
		static TInstructionFunc getExecFunc(uint32_t _instructionId, TWord _op);
		static uint32_t getExecFuncIndex(uint32_t _instructionId, TWord _op);

		// The interpreter step for one fetched instruction: pcCurrentInstruction = its address,
		// _op = P[pcCurrentInstruction], opWordB = the word after it, PC = pcCurrentInstruction + 1
		// (not advanced during a fast interrupt). Counts the instruction in ICTR.
		void execOp(TWord _op);
		// The two halves of a parallel instruction: the ALU half, then the move half seeing A and B
		// as they were; an accumulator the ALU half changed keeps the ALU result.
		bool execParallel(TInstructionFunc _alu, TInstructionFunc _move, TWord _op);
		// Decodes the word at pcCurrentInstruction into its decode-cache entry and executes it.
		void resolveOpCacheEntry(TWord _op);

		// The hardware loops (opsLoops.cpp). doLoop pushes the loop (outer LA:LC, then PC:SR),
		// sets LF and steps the DSP itself, exec hook and engine entry as exec() does, until the
		// body's last instruction has run LC times, an ENDDO ends it or the stack drops below the
		// loop's level; a count of 0 runs 65536 times with SR.SC set, else skips the body.
		// doEnd pops the innermost loop (LF from before it, the outer LA and LC). repExec runs
		// the instruction at PC _count times (once for 0) through its decode-cache entry, LC
		// counting down and restored afterwards; a REP repeated by a REP runs its instruction once.
		// All three return true.
		// Every call ends: a loop whose body jumps outside P memory returns (the DSP's own steps
		// go on from there), terminate() ends loops and repeats, and a DO nested deeper than
		// maxLoopNesting (far more than the 16-entry stack holds; only a program entering its
		// loops again from inside their bodies gets there) is skipped as DO #0 skips its body,
		// and logged, so no program can exhaust the host thread's stack.
		static constexpr uint32_t maxLoopNesting = 64;
		bool doLoop(TWord _count, TWord _lastAddress);
		bool doEnd();
		bool repExec(TWord _count);

		OpCacheEntry& getOpCacheEntry(TWord _address)
		{
			return m_opCache[_address];
		}
		size_t getOpCacheSize() const
		{
			return m_opCache.size();
		}

		// --- Parts.
		Memory& memory() const
		{
			return m_memory;
		}
		IPeripherals* getPeriph(uint32_t _space) const
		{
			return m_periph[_space];
		}
		IJit& getJit() const
		{
			return *m_jit;
		}
		const Opcodes& getOpcodes() const
		{
			return m_opcodes;
		}
		Disassembler& getDisassembler()
		{
			return m_disasm;
		}
		InstructionCache& getInstructionCache()
		{
			return m_cache;
		}
		uint32_t getPSize() const
		{
			return m_pSize;
		}

		uint32_t nextPeripheralTick = 0;
		// The quiet ticks' state (isQuietTick), read and written by translated code too.
		uint32_t lastTickIctr = 0;		 // ICTR at the latest tick, quiet or not
		uint32_t quietUntil = 0;		 // ticks at an ICTR before it are quiet...
		uint32_t quietEndsSeen = 0;		 // ...while quietEnds has not moved since the maps were asked
		uint32_t quietTicksInBlocks = 0; // translated code's quiet ticks still allowed
		bool quietTicksSkipped = false;	 // a quiet tick since the maps last ticked or caught up
		// Other threads bump quietEnds (ring operations, peripheral writes) while translated code
		// reads and writes the fields around it all the time: it gets a cache line of its own, or
		// every bump takes the DSP thread's hottest line away from it. Padding rather than alignas,
		// which would over-align the DSP (see the static_assert below the class).
		char quietEndsPadBefore[60];
		std::atomic<uint32_t> quietEnds{0};
		char quietEndsPadAfter[60];
		uint32_t pcCurrentInstruction = 0xffffff;
		TWord opWordB = 0;
		uint32_t opWordCount = 0;

		static constexpr uint32_t ProcessingNormal = 0;
		static constexpr uint32_t ProcessingInterruptDone = 1;
		static constexpr uint32_t ProcessingFastInterrupt = 2;
		static constexpr uint32_t ProcessingLongInterrupt = 3;
		uint32_t processingMode = ProcessingNormal;

	protected:
		TWord readPeripheralRegister(TWord _address) override;

	private:
		void dispatchInterrupt(uint32_t _vector);
		void chooseHookAfterInterrupt();
		bool appendPending(uint32_t _vector, std::function<void()>&& _callback);
		void execOutsideP();
		void tickPeripherals();
		void catchUpSkippedTicks();
		void writeStackEntry(std::ostream& _out, TWord _ssh, TWord _ssl);
		std::string disassembleAt(TWord _pc, uint32_t* _len = nullptr);

		Memory& m_memory;
		IPeripherals* m_periph[2];
		// A data space without peripherals (PeripheralsNop) has nothing to tick.
		bool m_tickPeriphY = true;
		uint32_t m_pSize;

		std::unique_ptr<IJit> m_jit;

		std::atomic<ExecHook> execHook{&DSP::execPeripheralsIfDue};
		static_assert(sizeof(std::atomic<ExecHook>) == sizeof(void*) && std::atomic<ExecHook>::is_always_lock_free);

		std::mutex m_interruptMutex;
		std::array<PendingInterrupt, PendingInterruptRingSize> m_pendingInterrupts;
		std::atomic<uint64_t> m_pendingWrite{0};
		std::atomic<uint64_t> m_pendingRead{0};
		std::atomic<uint64_t> m_refusedInjections{0};
		LogRateLimiter m_refusedLog; // under m_interruptMutex
		TWord m_lastBadPC = 0xffffffff;
		uint32_t m_lastBadVector = 0xffffffff;
		uint32_t m_loopNesting = 0;
		uint32_t m_repNesting = 0;
		LogRateLimiter m_repLog{std::chrono::seconds(1), instructionLogBurst};
		std::atomic<bool> m_terminating{false};
		uint64_t m_loopsSkipped = 0;

		Opcodes m_opcodes;
		std::vector<OpCacheEntry> m_opCache;
		InstructionCache m_cache{m_memory};

		std::vector<RegisterChange> m_registerChanges;
		std::array<uint64_t, Reg_COUNT> m_prevRegValues{};
		uint32_t m_traceFlags = 0;
		std::map<std::string, LogRateLimiter> m_notImplementedLog;
		// DEBUG without a debugger interface: its report at most once a second, and whether a
		// native debugger traces the process, looked up at most as often.
		LogRateLimiter m_debugLog;
		LogRateLimiter m_debugConditionLog;
		LogRateLimiter m_nativeDebuggerCheck;
		bool m_nativeDebuggerAttached = false;

		Disassembler m_disasm{m_opcodes};
		DebuggerInterface* m_debugger = nullptr;
	};

	// No stricter alignment than the heap's: every function that holds an over-aligned object on its
	// stack realigns its frame, and g++ 12 then addresses that frame's locals off by the shadow space
	// around calls into the Win64-convention helpers (JitRuntimeHelpers), from C++ as from a test
	// that calls one directly: stores land beside their variables and reads see other words.
	static_assert(alignof(DSP) <= 16, "a DSP must not need its holder's stack frame realigned");
} // namespace dsp56k
