#pragma once

// The code generator of DSP instructions. The block builder makes one per instruction it
// translates; the emitter decodes the opcode word into one instruction id, or two for a parallel
// instruction (an ALU operation and a data move), and a table indexed by id calls the emitter of
// that id, which generates x86-64 code into the block. The instruction list (instructionList.h)
// names every id's family file and state; README.md beside the JIT's sources says how to add one.
//
// The shared helpers below are grouped by the file that defines them. Emitters read their operand
// fields with field<Id, Field>(op) (the opcode table's rows, fixed at build time), take host
// registers only through the scoped holders and DspValue, and report the CCR bits they read and
// write; a parallel instruction's move half sees A and B as they were before its ALU half.
//
// Compiling (DSP) thread only. Failures of the building blocks throw JitCompileError.

#include "dsp/core/memArea.h"
#include "dsp/core/opcodes.h"
#include "dsp/jit/jitBlockBuilder.h"
#include "dsp/jit/jitDspValue.h"
#include "dsp/jit/jitInstructionSet.h"

#include <asmjit/x86.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace dsp56k
{
	class JitDspRegs;

	// Code generators handed to the conditional constructs: a condition takes the label to jump to
	// when it does not hold (and falls through when it holds); a part emits code.
	using JitConditionGenerator = std::function<void(const asmjit::Label&)>;
	using JitCodeGenerator = std::function<void()>;

	// Which copy of a repeated instruction is being emitted (REP, jitOpsLoop.cpp): an instruction
	// alone, the first copy, one between the first and the last (what the loop forms go round in),
	// or the last.
	enum class JitRepeatCopy : uint8_t
	{
		None,
		First,
		Middle,
		Last,
	};

	class JitOpEmitter
	{
	public:
		using Gp = asmjit::x86::Gp;
		using Origin = DspValue::Origin;

		// CCR bits (SR bits 0-7).
		static constexpr uint32_t CcrC = 0x01, CcrV = 0x02, CcrZ = 0x04, CcrN = 0x08, CcrU = 0x10, CcrE = 0x20, CcrL = 0x40, CcrS = 0x80;

		JitOpEmitter(JitBlockBuilder& _builder, JitBlockInfo& _block);
		~JitOpEmitter();

		JitOpEmitter(const JitOpEmitter&) = delete;
		JitOpEmitter& operator=(const JitOpEmitter&) = delete;

		// --- Dispatch (jitOpsTable.cpp).
		// The instruction at _pc in P memory.
		void emit(TWord _pc);
		void emitOpcode(TWord _pc, TWord _op, TWord _next);
		void emitById(Instruction _id, TWord _op);
		void emitParallel(Instruction _move, Instruction _alu, TWord _op);
		// What the block builder collects after the instruction.
		JitInstructionResult result() const;

		// Whether the row of I has field F, at build time.
		template <Instruction I, Field F> static constexpr bool hasField() { return opcodeRows::fieldOf(I, F).width != 0; }

		// --- Lazy condition codes and SR bits (jitOpsCcr.cpp).
		// V, Z, N, U and E may stay pending with the ALU result in xmm0; C, L and S never do.
		void ccrDirty(const Gp& _value, uint32_t _mask);
		void updateDirtyCcr(uint32_t _mask);
		void updateDirtyCcr() { updateDirtyCcr(*m_dirtyCcr); }
		void computeCcr(const Gp& _value, uint32_t _mask);
		void setSrBits(uint32_t _mask);
		void clearSrBits(uint32_t _mask);
		// One CCR bit from the x86 condition _cc (processor numbering: 0 O ... 15 G) of the flags
		// left by the instruction emitted just before.
		void ccrBitFromFlags(uint32_t _bit, uint32_t _cc);
		// CCR bit _bit from the low byte of _r: from bit 0, or from bit _bit itself if _positioned.
		void ccrBitFromReg(const Gp& _r, uint32_t _bit, bool _positioned);
		void ccrBitFromBit(const Gp& _value, uint32_t _srcBit, uint32_t _bit);
		void ccrUpdateE(const Gp& _value);
		void ccrUpdateU(const Gp& _value);
		void ccrUpdateL();
		// SR bit _bit into bit 0 of _dst (for _bit above 0 only _dst's low byte is defined);
		// marks it read and computes it first when pending.
		void getSrBit(const Gp& _dst, uint32_t _bit);
		void getSrBitRaw(const Gp& _dst, uint32_t _bit);
		// SR read or written as a whole.
		void readsWholeSr();
		void writesWholeSr();

		// A pending V about to be replaced or dropped still reaches the sticky L: L |= V of the
		// pending value. Every path that drops a pending V without computing it calls this.
		// With a sticky-overflow witness set (the passes of a REP loop) it only ors the value's
		// witness into the witness register, and L is set once after the loop.
		void settlePendingV();
		// The same L |= V, V staying pending (a block end whose successors overwrite V).
		void settleLOfPendingV();
		void setStickyOverflow(JitStickyOverflow* _witness) { m_stickyOverflow = _witness; }
		// An instruction that writes L: the overflows collected so far no longer count.
		void forgetStickyOverflow();
		// With a witness set: ors the witness of _value (a 64-bit result that L must follow) into
		// it and returns true; without one does nothing and returns false.
		bool collectOverflow(const Gp& _value);
		// The V of ADDR, INC and DEC: cleared, except that with the saturation mode it is set when
		// the 56-bit result _result leaves 48 bits; leaves V (where it can be set), Z, N, U and E
		// pending with the result.
		void ccrDirtyBySaturation(const Gp& _result);
		// _code only where the saturation mode (SR.SM) is set: for the chain's mode key while
		// translating, else behind a run-time test of SR.
		void ifSaturationMode(const JitCodeGenerator& _code);
		// _r (a 64-bit value, replaced) becomes 0 when bits 55, 48 and 47 of the value are equal
		// (it fits the 48 bits the saturation mode works in) and a value of at least 2 otherwise;
		// the flags are those of that result (ZF: it fits).
		void saturationWitness(const Gp& _r);

		// --- Arithmetic (jitOpsAlu.cpp), shared with the multiplies.
		// The JJJ source in the accumulator layout: 0 and 1 the other accumulator (_other), 2/3
		// X/Y, 4/5 X0/Y0, 6/7 X1/Y1. getAluSource binds the other accumulator's slot for reading.
		void readAluSource(const Gp& _dst, TWord _jjj, uint32_t _other);
		DspValue getAluSource(TWord _jjj, uint32_t _other);
		// Absolute value of a 64-bit register in place (uses rax); the most negative stays.
		void aluAbs(const Gp& _r);
		// Rounds the accumulator value in _r at the scaling's bit, leaves V, Z, N, U, E pending
		// and cuts _r to 56 bits.
		void aluRound(const Gp& _r, bool _signExtendFirst);

		// --- Conditions and conditional code (jitOpsCondition.cpp).
		// Emits the test of DSP condition _cc (the CCCC field, 0-15) and returns the host
		// condition (always E, NE, PE or PO) that holds exactly when it does. Computes only the CCR
		// bits the condition reads. Between this code and the instruction that consumes the flags
		// only moves and stores may be emitted.
		asmjit::x86::CondCode checkCondition(TWord _cc);
		// The CCR bits condition _cc reads and brings up to date (for L also V, which L follows).
		static uint32_t conditionCcrBits(TWord _cc);
		// _then runs when _condition falls through, _else (with _withElse) when it jumps. At every
		// join, with _flush the pending CCR bits are computed and with _release every unlocked
		// cache slot is written back and released, so that all paths leave one state.
		void emitIfElse(const JitConditionGenerator& _condition, const JitCodeGenerator& _then, const JitCodeGenerator& _else,
						bool _withElse, bool _release, bool _flush);
		// Without an else part; release on.
		void emitIfElse(const JitConditionGenerator& _condition, const JitCodeGenerator& _then, bool _flush);
		// _then runs only when DSP condition _cc holds; SR stays locked in its host register
		// throughout. _alternative is accepted and never emitted (the construct has no else part).
		void emitConditionalBlock(TWord _cc, const JitCodeGenerator& _then, const JitCodeGenerator& _alternative, bool _flush);
		// Every unlocked cache slot written back when dirty and released (stores only: the host
		// flags survive).
		void releaseUnlockedSlots();

		// --- Operands (jitOpsOperands.cpp).
		// The register of a six-bit code (five-bit fields use codes 0-31). Unassigned codes emit
		// nothing: a read leaves _value as it was, a write is dropped.
		void getRegByField(DspValue& _value, TWord _code);
		void setRegByField(TWord _code, DspValue& _value, bool _shortImmediate = false);
		void getXY0(DspValue& _dst, uint32_t _xy, bool _signed);
		void getXY1(DspValue& _dst, uint32_t _xy, bool _signed);
		void getALU0(DspValue& _dst, uint32_t _ab);
		void getALU1(DspValue& _dst, uint32_t _ab);
		void getALU2signed(DspValue& _dst, uint32_t _ab);
		void setXY0(uint32_t _xy, DspValue& _value);
		void setXY1(uint32_t _xy, DspValue& _value);
		void setALU0(uint32_t _ab, DspValue& _value);
		void setALU1(uint32_t _ab, DspValue& _value);
		void setALU2(uint32_t _ab, DspValue& _value);
		// The effective address of an MMMRRR field. _writeBack: the updated Rn is stored;
		// _returnUpdated: the result is the address after the update. MMM 110 consumes the
		// extension word (an immediate result).
		void calcEffectiveAddress(DspValue& _result, TWord _mmm, TWord _rrr, bool _writeBack = true, bool _returnUpdated = false);
		void signExtend56(const Gp& _dst, const Gp& _src);
		void signExtend24(const Gp& _dst, const Gp& _src);

		// --- Accumulators on the data bus (jitOpsOperands.cpp).
		// A or B scaled by S1/S0 and limited to 0x7fffff / 0x800000, setting L when limited.
		void readAccumulatorLimited(DspValue& _dst, uint32_t _ab);
		void scaleAndLimit24(const Gp& _dst, const Gp& _src);
		// A 24-bit word into A2:A1 (sign-extended) with A0 cleared; a 56-bit value unchanged.
		void writeAccumulator(uint32_t _ab, DspValue& _value);

		// A or B as the 48-bit source of an L: move: scaled by S1/S0 and limited to
		// 0x7fffff:ffffff / 0x800000:000000, setting L when limited; bits 48-63 of _dst zero.
		void scaleAndLimit48(const Gp& _dst, const Gp& _src);

		// --- Memory operands of the data moves (jitOpsMove.cpp).
		// One word of X, Y or P at _address. A constant address decides at translation time:
		// X/Y from $FFFF80 on is a peripheral access (reads carry _id), anything else memory with
		// the range rule of constant addresses (no word there: reads 0, writes nothing). A register
		// address is a memory access, or with the option dynamicPeripheralAccess tested at run
		// time against $FFFF80.
		// _likely: see JitMemAccess::readDspMemOrPeriph.
		void readMemoryAt(DspValue& _dst, EMemArea _area, DspValue& _address, Instruction _id, TWord _likely = 0);
		void writeMemoryAt(EMemArea _area, DspValue& _address, DspValue& _value);
		// The operand of an MMMRRR field: immediate data (the extension word; a store writes
		// nothing), an absolute address (the extension word) or a register ea with its update.
		void readEaOperand(DspValue& _dst, TWord _mmm, TWord _rrr, EMemArea _area, Instruction _id);
		void writeEaOperand(TWord _mmm, TWord _rrr, EMemArea _area, DspValue& _value);
		template <Instruction I> void readEaOperand(DspValue& _dst, TWord _op, EMemArea _area)
		{
			readEaOperand(_dst, field<I, Field_MMM>(_op), field<I, Field_RRR>(_op), _area, I);
		}
		template <Instruction I> void writeEaOperand(TWord _op, EMemArea _area, DspValue& _value)
		{
			writeEaOperand(field<I, Field_MMM>(_op), field<I, Field_RRR>(_op), _area, _value);
		}
		// Register _code receives what _source emits into the value it is handed: R, N, LA and LC
		// directly in their cache slots (bound for reading too when _destinationRead), every other
		// register through a temporary of _kind and setRegByField.
		void moveToRegister(TWord _code, DspValue::TempKind _kind, const std::function<void(DspValue&)>& _source, bool _destinationRead);
		// Whether the instruction reads the register of _code as well (registers-read mask).
		bool readsRegisterOfCode(TWord _code) const;
		// The two words of an L: register (LLL code 0 A10 ... 7 BA): the X word and the Y word.
		void readLRegister(TWord _code, DspValue& _x, DspValue& _y);
		void writeLRegister(TWord _code, DspValue& _x, DspValue& _y);
		// One half of an X:Y move: mode 0 (Rn), 1 (Rn)+Nn, 2 (Rn)-, 3 (Rn)+, with the update
		// (_returnUpdated: the result is Rn after it).
		void xyEffectiveAddress(DspValue& _result, TWord _mode, TWord _n, bool _returnUpdated = false);
		// Rn + _offset by Rn's modifier arithmetic; Rn is not changed (an offset of 0: Rn's slot).
		void addressPlusOffset(DspValue& _result, TWord _n, int32_t _offset);

		// --- Address-register updates (jitOpsAgu.cpp). Rn by _offset (a register the update may
		// change) or by 1, in the mode the chain fixes for Mn.
		void updateAddressRegister(const Gp& _r, const Gp& _offset, uint32_t _n, bool _add);
		void updateAddressRegister(const Gp& _r, uint32_t _n, bool _add);
		void updateModulo(const Gp& _r, const Gp& _offset, uint32_t _n, bool _add);
		// A modulo step by 1 inside a REP: the wrap as a branch.
		void stepModuloInRepeat(const Gp& _r, uint32_t _n, bool _add);
		// The registers (bit n: Rn) that modulo steps by 1 emitted so far have moved.
		uint32_t moduloSteps() const { return m_moduloSteps; }
		// Modulo steps by 1 that take the modulus for a power of two (M equal to its mask): the
		// low bits count, the high bits stay, no compare. Only behind jumpIfModuloPowersOfTwo.
		void setModuloPowerOfTwo(bool _powerOfTwo) { m_moduloPowerOfTwo = _powerOfTwo; }
		// Modulo steps by 1 that the REP's caller has shown not to wrap in this pass: a bare inc or
		// dec. Only inside such a segment of the power-of-two loop.
		void setModuloNoWrap(bool _noWrap) { m_moduloNoWrap = _noWrap; }
		// Jumps to _yes where M equals its mask for every register of _regs and, for every register
		// of _inX (_inY), the whole buffer around Rn lies inside X (Y); the cache stays as it is.
		// False, and nothing emitted, where a register's M or mask is cached (not tested).
		bool jumpIfModuloPowersOfTwo(uint32_t _regs, uint32_t _inX, uint32_t _inY, const asmjit::Label& _yes);
		// _offset invalid: by 1.
		void updateMultipleWrap(const Gp& _r, const Gp& _offset, uint32_t _n, bool _add);
		void updateBitReverse(const Gp& _r, const Gp& _offset, bool _add);
		void bitReverse24(const Gp& _r);

		// --- System stack and jumps (jitOpsStack.cpp).
		void incSP();
		void decSP();
		void readSSH(DspValue& _dst);
		void readSSL(DspValue& _dst);
		void writeSSH(DspValue& _value);
		void writeSSL(DspValue& _value);
		// PC = an address known while translating.
		void jumpTo(TWord _address);
		// SP up, then the new top entry = _ssh << 24 | _ssl (24-bit values or immediates).
		void pushSS(DspValue& _ssh, DspValue& _ssl);
		// Pushes the return address (pc + words so far; in a fast interrupt the PC register) and
		// SR with every pending CCR bit computed.
		void pushPCSR();
		// pushPCSR, PC = _target; in a fast interrupt also the switch to a long interrupt.
		void jumpToSubroutine(DspValue& _target);
		void jumpToSubroutine(TWord _target);
		// PC = SSH of the top entry (popped).
		void popPC();
		// SR = SSL of the top entry (pending CCR bits dropped), then popPC.
		void popPCSR();
		// The DSP's processing mode; 1 also installs the post-interrupt hook, 3 the empty one.
		void setProcessingState(uint32_t _mode);

		// --- Branches (jitOpsBranch.cpp).
		// PC = pc + _displacement, wrapped to 24 bits (an immediate, or a register the add may
		// change); with _subroutine through jumpToSubroutine.
		void jumpOrBranch(DspValue& _displacement, bool _subroutine);
		// _displacement (a register) += pc, wrapped to 24 bits; changes the host flags.
		void addPcWrapped(DspValue& _displacement);
		// PC = _target (an absolute address) when condition _cc holds, by one cmov; PC keeps the
		// fall-through address otherwise.
		void conditionalJumpOrBranch(TWord _cc, DspValue& _target);
		// jumpToSubroutine to _target (with _relative a displacement from pc) when _cc holds.
		void conditionalSubroutine(TWord _cc, DspValue& _target, bool _relative);
		// An owned copy of Rn sign-extended from 24 to 32 bits.
		void displacementFromRn(DspValue& _dst, TWord _rrr);

		// --- Bit-test branches (jitOpsBitBranch.cpp): the body of all forty, and the ESAI wait's
		// fast-forward in front of BRCLR/BRSET #13,X:$FFFFB3,*.
		template <Instruction I, bool WhenSet, bool Relative, bool Subroutine> void bitTestBranch(TWord _op);
		template <Instruction I> void skipEsaiWait(TWord _op);

		// --- Bit manipulation (jitOpsBitManip.cpp): the body of each form; Op is the operation
		// (change, clear, set, test).
		template <Instruction I, uint32_t Op> void bitOp(TWord _op);

		// --- Program memory and control registers (jitOpsMoveControl.cpp). The store of _value
		// at the opcode's MMMRRR address, reported to the JIT when the word changes.
		template <Instruction I> void writeProgramWord(TWord _op, DspValue& _value);
		// The control register of a five-bit MOVEC code (M0-M7, EP, VBA, SC, SZ, SR, OMR, SP,
		// SSH, SSL, LA, LC); other codes read nothing and write nothing.
		void readControlRegister(DspValue& _dst, TWord _code);
		void writeControlRegister(TWord _code, DspValue& _value);

		// --- Hardware loops (jitOpsLoop.cpp).
		// The end of a DO loop whose count ran out (the block builder's loop end).
		void loopTermination(const Gp& _scratch);
		// Pops the loop state: LF from the saved SR, LA and LC from the outer entry. _t: a GP temporary.
		void loopEnd(const Gp& _t);
		// The pushes and register changes that start a loop whose last address is _lastAddress.
		void doLoopEnter(DspValue& _count, TWord _lastAddress);
		// The loop, or PC = _lastAddress + 1 when the count is 0 (decided at run time for a register).
		void doLoopSetup(DspValue& _count, TWord _lastAddress);
		// The instruction after the REP, _count times (once for 0); LC keeps its value.
		void repeatInstruction(DspValue& _count);
		// Jumps to _free when accumulator _ab, as a repeated multiply hands it on, is so far from
		// the 56-bit limits that _passes more products cannot take it past them.
		void repeatOverflowFree(uint32_t _ab, TWord _passes, const asmjit::Label& _free);
		// REP #_count followed by the DIV word _op: every step inside one host loop.
		struct DivRegs
		{
			Gp d; // the accumulator
			Gp s; // the aligned divisor
			Gp q; // scratch
			Gp c; // the carry into the next step (0 or 1)
		};
		void divRepeated(TWord _op, TWord _count);
		void divStep(const DivRegs& _r, bool _final);
		void divOverflow(const DivRegs& _r);

		// --- State of the instruction being emitted.
		JitBlockBuilder& builder() const { return m_builder; }
		JitBlockInfo& block() const { return m_block; }
		asmjit::x86::Builder& emitter() const { return m_builder.builder(); }
		JitDspRegs& regs() const { return m_builder.jitRegs(); }
		JitMemAccess& mem() const { return m_builder.mem(); }
		const Opcodes& opcodes() const { return m_opcodes; }
		TWord pc() const { return m_pc; }
		TWord opcode() const { return m_opcode; }
		TWord opWordB() const { return m_nextWord; }
		// The extension word, counted into the instruction's words.
		TWord consumeOpWordB();
		uint32_t words() const { return m_words; }
		Instruction instructionId() const { return m_instruction; }
		bool servesInterrupt() const { return m_block.servesInterrupt; }
		uint64_t registersRead() const { return m_registersRead; }
		uint64_t registersWritten() const { return m_registersWritten; }
		void addSpecialWrites(uint32_t _bits) { m_specialWrites |= _bits; }
		void markCcrRead(uint32_t _bits) { m_ccrRead |= _bits & 0xff; }
		void markCcrWritten(uint32_t _bits) { m_ccrWritten |= _bits & 0xff; }
		uint32_t& dirtyCcr() { return *m_dirtyCcr; }
		bool clearFirst() const { return m_clearFirst; }
		void setClearFirst(bool _clear) { m_clearFirst = _clear; }
		bool conditionalAlu() const { return m_conditionalAlu; }
		void setConditionalAlu(bool _conditional) { m_conditionalAlu = _conditional; }
		JitRepeatCopy repetitionPhase() const { return m_repetitionPhase; }
		void setRepetitionPhase(JitRepeatCopy _phase) { m_repetitionPhase = _phase; }
		std::vector<DspValue>& repetitionValues() { return m_repetitionValues; }
		// The copy before this one of a REP was a middle copy: an accumulating multiply
		// gets its accumulator from it sign-extended, not cut (jitOpsMul.cpp).
		bool accumulatorHandedOn() const { return m_accumulatorHandedOn; }
		void setAccumulatorHandedOn(bool _handedOn) { m_accumulatorHandedOn = _handedOn; }
		// The accumulator (0 A, 1 B) that the copy emitted last handed on sign-extended, -1 none.
		int handedOnAccumulator() const { return m_handedOnAccumulator; }
		void setHandedOnAccumulator(int _ab) { m_handedOnAccumulator = _ab; }
		// Inside the loop form of a REP of a multiply whose parallel move loads the X0 or Y0 it
		// multiplies next (_xy 0 X0, 1 Y0): the copies before the last load the word sign-extended
		// into _shadow instead of into X or Y, and the multiplies of the copies after the first
		// take it from there; the last copy's move writes the register. Null ends it.
		void setRepeatShadow(uint32_t _xy, DspValue* _shadow)
		{
			m_shadows[_xy] = _shadow;
			m_shadowLoaded[_xy] = false;
		}
		// The shadow of X0 (0) or Y0 (1) holding the word a copy before loaded, else null.
		const DspValue* repeatShadow(uint32_t _xy) const { return m_shadows[_xy] && m_shadowLoaded[_xy] ? m_shadows[_xy] : nullptr; }

		// --- The emitters, one per id that is Built or Empty in the instruction list.
#define DSP56K_JIT_DECLARE_Built(name) void op_##name(TWord _op);
#define DSP56K_JIT_DECLARE_Empty(name) void op_##name(TWord _op);
#define DSP56K_JIT_DECLARE_Pending(name)
#define DSP56K_JIT_DECLARE_None(name)
#define DSP56K_JIT_DECLARE(id, interpreter, handler, family, state, ...) DSP56K_JIT_DECLARE_##state(id)
		DSP56K_INSTRUCTIONS(DSP56K_JIT_DECLARE);
#undef DSP56K_JIT_DECLARE
#undef DSP56K_JIT_DECLARE_Built
#undef DSP56K_JIT_DECLARE_Empty
#undef DSP56K_JIT_DECLARE_Pending
#undef DSP56K_JIT_DECLARE_None
		// Every id still Pending: no code.
		void op_Pending(TWord _op);

	private:
		JitBlockBuilder& m_builder;
		JitBlockInfo& m_block;
		const Opcodes& m_opcodes;
		uint32_t* m_dirtyCcr;
		bool m_clearFirst = true;
		uint32_t m_ccrRead = 0;
		uint32_t m_ccrWritten = 0;
		TWord m_pc = 0;
		TWord m_opcode = 0;
		TWord m_nextWord = 0;
		uint32_t m_words = 1;
		Instruction m_instruction = InstructionCount;
		uint32_t m_specialWrites = 0;
		JitRepeatCopy m_repetitionPhase = JitRepeatCopy::None;
		std::vector<DspValue> m_repetitionValues;
		bool m_accumulatorHandedOn = false;
		int m_handedOnAccumulator = -1;
		DspValue* m_shadows[2] = {nullptr, nullptr};
		bool m_shadowLoaded[2] = {false, false};
		uint64_t m_registersWritten = 0;
		uint64_t m_registersRead = 0;
		bool m_conditionalAlu = false;
		JitStickyOverflow* m_stickyOverflow = nullptr;
		uint32_t m_moduloSteps = 0;
		bool m_moduloPowerOfTwo = false;
		bool m_moduloNoWrap = false;
	};

	// A label bound where the scope ends, also when it is left by an exception.
	class JitLabelScope
	{
	public:
		explicit JitLabelScope(JitOpEmitter& _emitter);
		~JitLabelScope();

		JitLabelScope(const JitLabelScope&) = delete;
		JitLabelScope& operator=(const JitLabelScope&) = delete;

		const asmjit::Label& get() const { return m_label; }
		operator const asmjit::Label&() const { return m_label; }

	private:
		JitOpEmitter& m_emitter;
		asmjit::Label m_label;
	};

	// The bits of _mask cleared together in SR: the single-bit writes inside only OR.
	class JitCcrClearScope
	{
	public:
		JitCcrClearScope(JitOpEmitter& _emitter, uint32_t _mask);
		~JitCcrClearScope();

		JitCcrClearScope(const JitCcrClearScope&) = delete;
		JitCcrClearScope& operator=(const JitCcrClearScope&) = delete;

	private:
		JitOpEmitter& m_emitter;
	};
} // namespace dsp56k
