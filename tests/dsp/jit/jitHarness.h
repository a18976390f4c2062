#pragma once

// The differential harness of the translator: two DSPs with the same configuration, one on the
// translator, one on the interpreter-backed engine, run the same random instruction stream from
// the same random state; everything the program can see afterwards must agree. Where the
// translator is specified to differ, one reviewed row of the registry (jitHarnessRegistry.cpp)
// keeps the generator away from the case; the comparison masks nothing.
//
// Pieces:
// - the state randomizer: accumulators, X/Y, R/N/M (linear, modulo, multiple wrap-around), SR
//   within its legal modes, the system stack, and memory windows around 0, around the bridge and
//   where the address registers point;
// - the encoder: opcode words built from the opcode table's field letters, checked by the decoder;
// - the stream generator: 1 to 16 instructions drawn from the ids the instruction list marks Built
//   (parallel words pair an ALU id with a move id), branches aimed forward inside the stream, M
//   written with the randomizer's modes, loop templates (a REP may follow a new mode for the
//   register its word updates);
// - the comparer: the register file, ICTR, the stack, P memory, the X/Y windows and the scripted
//   peripherals' logs, reported side by side with the disassembled stream and the seed.
//
// The JIT side is entered through the calling-convention checker. Single-threaded.

#include "dsp/core/dsp.h"
#include "dsp/jit/jitOptions.h"
#include "dsp/jitops/jitOpsState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace dsp56k::test
{
	// A peripheral map whose reads answer from a script (a hash of address and read count) and
	// whose accesses are logged. X:$FFFF90-$FFFF9F have plain storage, read without effect.
	class ScriptedPeripherals : public IPeripherals
	{
	public:
		struct Access
		{
			char kind; // 'r' or 'w'
			TWord address;
			TWord value;
			uint32_t instructionId; // reads only
			bool operator==(const Access& _o) const
			{
				return kind == _o.kind && address == _o.address && value == _o.value && instructionId == _o.instructionId;
			}
		};

		explicit ScriptedPeripherals(uint32_t _salt) : m_salt(_salt) {}

		TWord read(TWord _address, uint32_t _instructionId) override;
		TWord* getRegisterPointer(TWord _address) override;
		void write(TWord _address, TWord _value) override;
		void exec() override {}
		// A tick changes nothing here: every tick but one in a few is quiet, so that the streams
		// run translated code's quiet ticks as well as its exits to the step.
		uint32_t getQuietInstructions() override { return 100; }
		void reset() override {}
		void setSymbols(Disassembler&) override {}
		void terminate() override {}

		void restart(uint64_t _seed);
		const std::vector<Access>& log() const { return m_log; }

	private:
		static bool hasStorage(TWord _address) { return _address >= 0xffff90 && _address < 0xffffa0; }

		uint32_t m_salt;
		uint64_t m_seed = 0;
		std::vector<Access> m_log;
		std::vector<uint32_t> m_readCounts = std::vector<uint32_t>(128);
		TWord m_storage[16] = {};
	};

	// One instruction of a stream.
	struct StreamInstruction
	{
		TWord address;
		TWord op;
		TWord ext; // the extension word, when the instruction has one
		uint32_t words;
		Instruction first;	// the ALU half of a parallel word, else the instruction
		Instruction second; // the move half, or InvalidInstruction
	};

	struct Stream
	{
		uint64_t seed = 0;
		TWord start = 0;
		TWord end = 0;
		// The stream itself, from start to end.
		std::vector<StreamInstruction> instructions;
		// Code it reaches outside start..end: subroutines behind the end (each called once, ending
		// in RTS or RTI), an interrupt vector's two words and the handler of a long interrupt.
		std::vector<StreamInstruction> extra;
		// An interrupt at interruptVector injected before the stream's first step.
		bool interrupted = false;
		TWord interruptVector = 0;
		// Steps either side may take to reach the end (loops take many).
		uint32_t maxSteps = 16 * 16;

		bool contains(Instruction _id) const;
	};

	// What one side looked like at the end (or at the start).
	struct Snapshot
	{
		DspRegs regs{};
		std::vector<TWord> p;
		std::vector<std::pair<TWord, std::vector<TWord>>> xWindows, yWindows;
		std::vector<ScriptedPeripherals::Access> periphX, periphY;
		// The interpreter's registers before each of its steps.
		std::vector<DspRegs> trace;
	};

	struct HarnessConfig;

	// The reviewed differences between the translator and the interpreter.
	struct HarnessRow
	{
		const char* what;
		const char* reason;
		// The generator does not draw a word for which this holds (_regs: the state before the stream).
		std::function<bool(Instruction _first, Instruction _second, TWord _op, TWord _ext, const DspRegs& _regs)> avoidWord;
		// The randomizer keeps away from a state for which this holds (it draws again).
		std::function<bool(const DspRegs& _regs)> avoidState;
		// Ids the generator never draws (the directed tests cover them).
		std::vector<Instruction> excluded = {};
		// The option rows the row holds for; empty: all.
		std::function<bool(const HarnessConfig& _config)> applies = {};
	};
	const std::vector<HarnessRow>& harnessRegistry();
	// Built ids a registry row keeps out of every stream; directed tests cover them.
	bool harnessNeverDraws(Instruction _id);

	struct HarnessConfig
	{
		JitOptions options;
		bool sharedMemory = false;	  // the shared mapping, else the fallback block
		bool bmi2 = true;			  // false forces the classic instruction forms
		JitFactory factory = nullptr; // the translator; null: createJit
		// Draw only these families' ids (parallel partners come from any family); empty: all.
		std::vector<JitOpFamily> families;
	};

	class JitHarness
	{
	public:
		explicit JitHarness(const HarnessConfig& _config);
		~JitHarness();

		// Runs the stream of _seed; false with a report when the two DSPs disagree.
		bool runStream(uint64_t _seed, std::string& _report);
		// The stream of _seed as runStream draws it, without running it.
		Stream drawStream(uint64_t _seed);

		// How often each id was drawn so far.
		const std::vector<uint32_t>& drawn() const { return m_drawn; }
		// The ids the generator draws from.
		const std::vector<Instruction>& drawable() const { return m_drawable; }

	private:
		struct Rig;

		void randomizeState(std::mt19937_64& _rng);
		Stream generate(std::mt19937_64& _rng);
		// The DO-loop templates: a loop of LC 0..5 over a straight-line body, nested loops, REP of
		// one instruction, REP DIV. Fills _s from its start; returns the address after the stream.
		TWord generateLoop(std::mt19937_64& _rng, Stream& _s);
		bool encode(std::mt19937_64& _rng, Instruction _id, TWord& _op);
		bool encodeParallel(std::mt19937_64& _rng, Instruction _alu, Instruction _move, TWord& _op);
		// One instruction of id _id at _address (a parallel partner drawn as needed); false when
		// no encoding was found or a registry row avoids it.
		bool drawInstruction(std::mt19937_64& _rng, Instruction _id, TWord _address, StreamInstruction& _in);
		// MOVEC #xx,Mn and MOVEC #xxxx,Mn get a value of the randomizer's modes (other words pass
		// unchanged); false when Rn may lie where a new mode would take it out of its window.
		bool drawModeWrite(std::mt19937_64& _rng, StreamInstruction& _in);
		void noteModeWrite(TWord _n, TWord _m);
		// Whether a reverse-carry mode for Mn may be drawn.
		bool reverseCarryKeepsInside(TWord _n) const;
		// A new mode for a register Rk at _address (MOVEC #xx, MOVEC #xxxx, or MOVE X:/Y:(Rj+xxxx)
		// from a word set to it) into _s; returns k, or -1 when none was placed.
		int32_t modeWriteBeforeRepeat(std::mt19937_64& _rng, Stream& _s, TWord& _address);
		// Whether an effective address of _in updates Rn.
		static bool updatesRegister(const StreamInstruction& _in, TWord _n);
		// Where straight-line code goes: anywhere, a loop body (no word that ends a block), or
		// the words of an interrupt vector.
		enum class PlainUse
		{
			Anywhere,
			LoopBody,
			Vector
		};
		// Straight-line code (no control flow) of up to _count instructions from _address into
		// _out, each at most _maxWords long; returns the address behind it.
		TWord drawPlain(std::mt19937_64& _rng, uint32_t _count, TWord _address, uint32_t _maxWords, std::vector<StreamInstruction>& _out,
						PlainUse _use = PlainUse::Anywhere);
		// A subroutine at _address: straight-line code and the return _return; returns the address
		// behind it.
		TWord drawSubroutine(std::mt19937_64& _rng, TWord _address, Instruction _return, std::vector<StreamInstruction>& _out);
		// Address registers _in gives a new value (the update of its own effective address
		// aside), and those it addresses memory through.
		uint64_t overwrittenAddressRegisters(const StreamInstruction& _in) const;
		static uint64_t memoryAddressRegisters(const StreamInstruction& _in);
		// A call (or jump) of id _in.first aimed at _target; false when the form cannot reach it.
		static bool aim(StreamInstruction& _in, TWord _target);
		void place(const Stream& _stream);
		bool run(DSP& _dsp, const Stream& _stream, std::string& _error, std::vector<DspRegs>* _trace = nullptr);
		Snapshot snapshot(DSP& _dsp, const ScriptedPeripherals& _px, const ScriptedPeripherals& _py);
		// The x86 code of the stream of _seed, run again on the translator alone.
		std::string translatedCode(uint64_t _seed);
		std::string report(const Stream& _stream, const Snapshot& _initial, const Snapshot& _jit, const Snapshot& _interp,
						   const std::vector<std::string>& _diffs);

		HarnessConfig m_config;
		std::unique_ptr<Rig> m_rig;
		// The registry's rows that hold for this configuration.
		std::vector<const HarnessRow*> m_rows;
		std::vector<Instruction> m_drawable;
		std::vector<Instruction> m_aluIds;	  // drawable ALU halves of parallel words
		std::vector<Instruction> m_moveIds;	  // drawable move halves
		std::vector<Instruction> m_plainIds;  // built ids without control flow: subroutine and handler bodies
		std::vector<Instruction> m_callIds;	  // built subroutine calls with targets known while translating
		std::vector<Instruction> m_returnIds; // built returns
		std::vector<uint32_t> m_drawn;
		// Address registers the code drawn so far may have given a new value (register masks).
		uint64_t m_overwritten = 0;
		// The state before the stream as the registry sees it while drawing: an M the code drawn
		// so far may have made modulo holds that modulo.
		DspRegs m_drawRegs{};
		// P addresses the last stream placed.
		std::vector<TWord> m_placed;
	};

	// How many streams a test runs: its fixed count, or ORVEK_JIT_HARNESS_STREAMS for a long run
	// (from the test's first seed plus ORVEK_JIT_HARNESS_SEED_OFFSET);
	// ORVEK_JIT_HARNESS_SEED runs that one seed only; ORVEK_JIT_HARNESS_FAMILY restricts the draw
	// to one family ("Alu", "Move", ...); ORVEK_JIT_HARNESS_SHOW prints each stream before it runs,
	// ORVEK_JIT_HARNESS_CODE adds the translated code to a failure's report.
	struct HarnessRun
	{
		uint64_t firstSeed;
		uint64_t count;
		std::vector<JitOpFamily> families;
		static HarnessRun fromEnvironment(uint64_t _firstSeed, uint64_t _defaultCount);
	};
} // namespace dsp56k::test
