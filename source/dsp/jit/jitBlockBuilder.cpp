#include "dsp/jit/jitBlockBuilder.h"

#include "dsp/core/assert.h"
#include "dsp/core/dsp.h"
#include "dsp/core/registerMask.h"
#include "dsp/jit/jit.h"
#include "dsp/jit/jitBlockChain.h"
#include "dsp/jit/jitDspValue.h"
#include "dsp/jit/jitInstructionSet.h"
#include "dsp/jit/jitOptions.h"
#include "dsp/jit/jitRuntimeData.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <tuple>

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	namespace
	{
		// The words of the instruction at _op as the scan counts them (an undecodable word is one).
		uint32_t expectedWords(Instruction _first, Instruction _second, TWord _op)
		{
			return _op == 0 ? 1 : std::max(1u, Opcodes::getInstructionLength(_first, _second, _op));
		}

		// How the instructions of a DO body use X0 (_xy 0) or Y0 (1) and the other half of the
		// register: whether its repeated passes may keep X0 or Y0 apart (see loopShadow).
		struct ShadowUse
		{
			bool reads = false;
			bool writes = false;
			bool otherHalf = false; // X1 or Y1, or the whole register
			bool repeats = false;	// a REP, whose copies keep shadows of their own
			// An instruction other than a multiply of a register pair or an X:Y move (with one,
			// without one): a body of those alone leaves room in the cache for the shadows,
			// whatever else of the chip it uses.
			bool other = false;
		};

		// Whether every instruction of a DO body that uses accumulator _ab is a MAC of a register
		// pair into it whose parallel move leaves both accumulators alone, and one is.
		bool onlyAccumulatedBy(const DSP& _dsp, TWord _pc, uint32_t _words, uint32_t _ab)
		{
			const TWord* p = _dsp.memory().p();
			const auto& opcodes = _dsp.getOpcodes();
			const uint64_t acc = Opcodes::getRegisterMask(_ab ? DspB : DspA);
			const uint64_t both = Opcodes::getRegisterMask(DspA) | Opcodes::getRegisterMask(DspB);
			bool accumulates = false;
			for (uint32_t w = 0; w < _words;)
			{
				const TWord op = p[_pc + w];
				Instruction first, second;
				opcodes.getInstructionTypes(op, first, second);
				uint64_t written = 0, read = 0;
				opcodes.getRegisters(op, written, read);
				if ((written | read) & acc)
				{
					if (first != Mac_S1S2 || Opcodes::getFieldValue(Mac_S1S2, Field_d, op) != _ab)
						return false;
					uint64_t moveWritten = 0, moveRead = 0;
					Opcodes::getInstructionRegisters(second, op, moveWritten, moveRead);
					if ((moveWritten | moveRead) & both)
						return false;
					accumulates = true;
				}
				w += expectedWords(first, second, op);
			}
			return accumulates;
		}

		// The MACs of a DO body into accumulator _ab where every instruction is one of those (with an
		// X:Y move or none) or an X:Y move alone; 0 for any other body.
		uint32_t macsIntoAlone(const DSP& _dsp, TWord _pc, uint32_t _words, uint32_t _ab)
		{
			const TWord* p = _dsp.memory().p();
			const auto& opcodes = _dsp.getOpcodes();
			uint32_t macs = 0;
			for (uint32_t w = 0; w < _words;)
			{
				const TWord op = p[_pc + w];
				Instruction first, second;
				opcodes.getInstructionTypes(op, first, second);
				if (first == Mac_S1S2 && (second == Move_XY || second == Move_Nop) && Opcodes::getFieldValue(Mac_S1S2, Field_d, op) == _ab)
					++macs;
				else if (first != Move_XY || second != InvalidInstruction)
					return 0;
				w += expectedWords(first, second, op);
			}
			return macs;
		}

		ShadowUse shadowUse(const DSP& _dsp, TWord _pc, uint32_t _words, uint32_t _xy)
		{
			ShadowUse u;
			const TWord* p = _dsp.memory().p();
			const auto& opcodes = _dsp.getOpcodes();
			const uint64_t low = Opcodes::getRegisterMask(_xy ? DspY0 : DspX0);
			const uint64_t high = Opcodes::getRegisterMask(_xy ? DspY1 : DspX1);
			for (uint32_t w = 0; w < _words;)
			{
				const TWord op = p[_pc + w];
				Instruction first, second;
				opcodes.getInstructionTypes(op, first, second);
				if (Opcodes::getFlags(first, second) & (OpcodeInfo::RepImmediate | OpcodeInfo::RepOperand))
					u.repeats = true;
				const bool multiply = first == Mpy_S1S2 || first == Mac_S1S2 || first == Mpyr_S1S2 || first == Macr_S1S2;
				const bool xyMove = first == Move_XY && second == InvalidInstruction;
				if (!xyMove && !(multiply && (second == Move_XY || second == Move_Nop)))
					u.other = true;
				uint64_t written = 0, read = 0;
				opcodes.getRegisters(op, written, read);
				u.reads |= (read & low) != 0;
				u.writes |= (written & low) != 0;
				u.otherHalf |= ((read | written) & high) != 0;
				w += expectedWords(first, second, op);
			}
			return u;
		}
	} // namespace

	JitBlockBuilder::JitBlockBuilder(x86::Builder& _emitter, DSP& _dsp, JitRuntimeData* _runtimeData, const JitOptions* _options,
									 const JitInstructionSet& _instructions)
		: JitEmitContext(_emitter, _dsp.reg), m_dsp(_dsp), m_runtimeData(_runtimeData), m_options(_options), m_instructions(_instructions),
		  m_mem(*this)
	{
		// DSP memory is addressed from X's words where r8 does not reach it (JitSlot_MemBase).
		cache().setMemoryBase(_dsp.memory().getMemAreaPtr(MemArea_X));
	}

	void JitBlockBuilder::reset()
	{
		JitEmitContext::reset();
		m_dirtyCcr = 0;
		m_block = nullptr;
		m_profiling = false;
		m_loopsOnItself = false;
		m_loopOverflow = nullptr;
		m_loopShadows[0] = m_loopShadows[1] = nullptr;
		m_loopAccumulator = -1;
		m_mem.setChain(nullptr);
	}

	void JitBlockBuilder::addInstructionCount(uint32_t _count)
	{
		builder().add(cache().memOperand(&m_dsp.reg.ictr, 4), asmjit::imm(_count));
	}

	void JitBlockBuilder::addInstructionCount(const x86::Gp& _count)
	{
		builder().add(cache().memOperand(&m_dsp.reg.ictr, 4), _count.r32());
	}

	asmjit::Label JitBlockBuilder::newProfilingLabel(const std::string& _name)
	{
		if (!m_profiling || !m_block)
			return {};
		auto& b = builder();
		JitProfilingRecord r;
		r.name = _name;
		r.beginLabel = b.newLabel();
		r.endLabel = b.newLabel();
		b.bind(r.beginLabel);
		m_block->profilingRecords.push_back(r);
		return r.endLabel;
	}

	int JitBlockBuilder::getAddressingMode(uint32_t _i) const
	{
		const auto* chain = m_mem.getChain();
		if (!chain)
			return -1;
		return static_cast<int>((chain->getModeKey() >> (2 * _i)) & 3);
	}

	bool JitBlockBuilder::getFixedSrModes(uint32_t& _srBits) const
	{
		const auto* chain = m_mem.getChain();
		if (!chain)
			return false;
		_srBits = (chain->getModeKey() >> 8) & 0x300c00;
		return true;
	}

	void JitBlockBuilder::emitLoopEnd(JitBlockInfo& _block, bool _repeatedPass)
	{
		auto& b = builder();
		const auto end = newProfilingLabel("loop");
		// In the pass a loop block repeats, LF and LA are what the first pass found (a block that
		// writes LA, LC or MR ends before its loop's end), and so is the top stack entry's SSH,
		// the loop's start, unless the body writes the stack.
		const uint64_t stack = (1ull << DspSSH) | (1ull << DspSSL) | (1ull << DspSP);
		const bool startKnown = _repeatedPass && !(_block.info.writtenRegs & stack);
		{
			JitGpTemp t(*this);
			JitDspRegLock sr(*this, JitSlot_SR, JitAccess::ReadWrite);
			JitDspRegLock lc(*this, JitSlot_LC, JitAccess::ReadWrite);
			// LA is held on both paths: the termination writes it.
			JitDspRegLock la(*this, JitSlot_LA, JitAccess::ReadWrite);
			JitDspRegLock pc(*this, JitSlot_PC, JitAccess::ReadWrite);

			const auto done = b.newLabel();
			const auto finish = b.newLabel();
			if (!_repeatedPass)
			{
				b.test(sr.get().r32(), asmjit::imm(SR_LF));
				b.jz(done);
				// Only the loop whose last address this is: after an ENDDO (or a jump out of an inner
				// loop) LF belongs to an outer loop, whose LC must not count here.
				b.cmp(la.get().r32(), asmjit::imm(_block.pc + _block.words - 1));
				b.jnz(done);
			}
			b.cmp(lc.get().r32(), asmjit::imm(1));
			b.jle(finish);
			b.dec(lc.get().r32());
			// Another pass: PC = SSH of the top entry, the loop's start.
			if (startKnown)
			{
				b.mov(pc.get().r32(), asmjit::imm(_block.pc));
			}
			else
			{
				jitRegs().getSS(pc.get());
				b.shr(pc.get(), asmjit::imm(24));
			}
			b.jmp(done);
			b.bind(finish);
			m_instructions.emitLoopTermination(*this, _block, t.get());
			b.bind(done);
		}
		if (end.isValid())
			b.bind(end);
	}

	uint32_t JitBlockBuilder::emitCcrFlush(JitBlockInfo& _block, uint32_t _keep, bool _isLoopBlock)
	{
		// Also with nothing to compute: the bits left pending settle what they owe the sticky L.
		if (!m_dirtyCcr)
			return 0;
		const uint32_t u = m_dirtyCcr & ~_keep;
		auto& b = builder();
		const auto end = newProfilingLabel("ccrUpdate");
		if (_isLoopBlock)
		{
			// While the loop goes on, the next pass writes these bits before it reads them: they
			// are computed only when the loop is left. The others are computed in every pass.
			const uint32_t skippable = u & _block.info.ccrWrittenBeforeRead;
			const uint32_t always = u & ~skippable;
			m_instructions.emitCcrUpdate(*this, _block, always);
			if (skippable)
			{
				const auto skip = b.newLabel();
				{
					JitDspRegLock pc(*this, JitSlot_PC, JitAccess::Read);
					b.cmp(pc.get().r32(), asmjit::imm(_block.pc));
				}
				b.jz(skip);
				m_instructions.emitCcrUpdate(*this, _block, skippable);
				b.bind(skip);
			}
			if (end.isValid())
				b.bind(end);
			return skippable;
		}
		m_instructions.emitCcrUpdate(*this, _block, u);
		if (end.isValid())
			b.bind(end);
		return 0;
	}

	x86::Gp JitBlockBuilder::pcForChildSelection()
	{
		auto r = cache().acquire(JitSlot_PC, JitAccess::Read);
		if (JitRegSaveStack::isNonVolatileGp(r))
		{
			// The epilogue restores that register before the children are called.
			builder().mov(x86::eax, r.r32());
			r = x86::rax;
		}
		return r;
	}

	x86::Mem JitBlockBuilder::dspField(const void* _field, uint32_t _size)
	{
		// r8 holds the register block wherever this is used, also after the cache has let go.
		if (!cache().isReachable(_field))
			throw JitCompileError("a DSP field is out of reach of the register block");
		const auto d = reinterpret_cast<intptr_t>(_field) - reinterpret_cast<intptr_t>(&m_dsp.reg);
		return x86::ptr(x86::r8, static_cast<int32_t>(d), _size);
	}

	void JitBlockBuilder::emitIdleTest(const asmjit::Label& _busy)
	{
		// What DSP::exec does before it calls the entry, when it would do nothing else: the hook
		// is the plain peripheral hook and no tick is due (DSP::isPeripheralTickDue), or a quiet
		// one, which is made here. Uses rax.
		auto& b = builder();
		emitHookTest(_busy);
		b.mov(x86::eax, dspField(&m_dsp.nextPeripheralTick, 4));
		b.sub(x86::eax, dspField(&m_dsp.reg.ictr, 4));
		b.sub(x86::eax, asmjit::imm(1));
		b.cmp(x86::eax, asmjit::imm(DSP::PeripheralTickInstructions - 2));
		const auto idle = b.newLabel();
		b.jbe(idle);
		emitQuietTick(_busy, idle);
		b.bind(idle);
	}

	void JitBlockBuilder::emitHookTest(const asmjit::Label& _busy)
	{
		// The hook is one of the DSP's own exec hooks, functions of one image far smaller than
		// 4 GiB, so their addresses differ in the low 32 bits: those alone tell the plain hook from
		// the others, without an immediate of 64 bits to compare with.
		const auto low = [](const DSP::ExecHook _hook) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(_hook)); };
		const uint32_t plain = low(&DSP::execPeripheralsIfDue);
		for ([[maybe_unused]] const auto other :
			 {&DSP::execPendingInterrupts, &DSP::execInterrupts, &DSP::execPostInterrupt, &DSP::execIdle})
			ORVEK_ASSERT(low(other) != plain, "two exec hooks share the low half of their address");
		auto& b = builder();
		b.cmp(dspField(m_dsp.execHookField(), 4), asmjit::imm(static_cast<int32_t>(plain)));
		b.jne(_busy);
	}

	void JitBlockBuilder::emitQuietTick(const asmjit::Label& _busy, const asmjit::Label& _idle)
	{
		// What DSP::execPeripheralsIfDue does for a quiet tick, so that the step's hook has nothing
		// to do and the block may go on as the step would start it. The quiet ticks the block may
		// make before it hands a tick to the step are counted down. Uses rax.
		auto& b = builder();
		b.mov(x86::eax, dspField(&m_dsp.reg.ictr, 4));
		b.sub(x86::eax, dspField(&m_dsp.quietUntil, 4));
		b.jns(_busy);
		b.mov(x86::eax, dspField(&m_dsp.quietEnds, 4));
		b.cmp(x86::eax, dspField(&m_dsp.quietEndsSeen, 4));
		b.jne(_busy);
		b.cmp(dspField(&m_dsp.quietTicksInBlocks, 4), asmjit::imm(0));
		b.je(_busy);
		b.dec(dspField(&m_dsp.quietTicksInBlocks, 4));
		b.add(dspField(&m_dsp.nextPeripheralTick, 4), asmjit::imm(DSP::PeripheralTickInstructions));
		b.mov(x86::eax, dspField(&m_dsp.reg.ictr, 4));
		b.mov(dspField(&m_dsp.lastTickIctr, 4), x86::eax);
		b.mov(dspField(&m_dsp.quietTicksSkipped, 1), asmjit::imm(1));
		b.jmp(_idle);
	}

	void JitBlockBuilder::emitDispatchWhileIdle()
	{
		// Registers are restored and the stack is as the caller left it: only volatile registers
		// are free.
		auto& b = builder();
		auto& jit = m_dsp.getJit();
		const auto done = b.newLabel();
		emitIdleTest(done);
		b.mov(x86::edx, dspField(&m_dsp.reg.pc, 4));
		b.cmp(x86::edx, asmjit::imm(m_dsp.getPSize()));
		b.jae(done);
		b.mov(x86::rax, asmjit::imm(reinterpret_cast<const void*>(jit.entriesField())));
		b.mov(x86::rax, x86::qword_ptr(x86::rax));
		b.mov(x86::rax, x86::qword_ptr(x86::rax, x86::rdx, 3));
		// Compiling is left to the step, so a compile never nests in a run of blocks (and a caller
		// that stops at an address it has not run yet gets control back there).
		b.mov(x86::rcx, asmjit::imm(reinterpret_cast<const void*>(&Jit::entryCompileAndRun<false>)));
		b.cmp(x86::rax, x86::rcx);
		b.je(done);
		b.mov(x86::rcx, asmjit::imm(reinterpret_cast<const void*>(&jit)));
		b.jmp(x86::rax);
		b.bind(done);
	}

	// What the steps of one emit share.
	struct JitBlockBuilder::Emission
	{
		Emission(JitBlockInfo& _block, JitBlockChain* _chain, TWord _pc, bool _servesInterrupt)
			: block(_block), chain(_chain), pc(_pc), servesInterrupt(_servesInterrupt)
		{
		}

		JitBlockInfo& block;
		JitBlockChain* chain;
		TWord pc;
		bool servesInterrupt;
		// Where the entry pushes and the instruction count go; the native loops' target.
		asmjit::BaseNode* entryPoint = nullptr;
		asmjit::BaseNode* countPoint = nullptr;
		asmjit::Label loopBegin;
		// What the scan made of the block.
		bool isLoopBlock = false; // the whole body of a DO loop, going round inside itself
		bool modeChange = false;
		bool mayDispatch = false; // may enter the next PC's entry itself (dispatchWhileIdle)
		bool selfLoop = false;	  // branches to its own start and goes round natively
		uint32_t specialWrites = 0;
		// A block going round inside itself emitted twice (emitRepeatedPass): the place of the
		// repeated pass's instruction count.
		bool peel = false;
		asmjit::BaseNode* repeatCountPoint = nullptr;
		// The same for the copy of the repeated pass that cannot overflow (emitOverflowFreeTest).
		asmjit::BaseNode* freeCountPoint = nullptr;
		// The CCR bits the flush left to the next pass (emitCcrFlush).
		uint32_t skippedCcr = 0;
		// The children it enters.
		JitBlockInfo* branchChild = nullptr;
		JitBlockInfo* fallChild = nullptr;
		bool conditional = false;
		TWord branchTarget = 0;
		// The fall child is entered only where PC is fallTarget (a loop end's third way: PC from
		// the stack), and every pending bit is stored.
		bool fallTested = false;
		TWord fallTarget = 0;
		// PC after the write-back, where a child or a back-edge is chosen by it.
		x86::Gp pcReg;
		// The shadows of X0 and Y0 in a DO body (loopShadow); whether the body writes each.
		std::optional<DspValue> shadows[2];
		bool shadowWritten[2] = {false, false};
		bool shadowsAny() const { return shadows[0] || shadows[1]; }
	};

	bool JitBlockBuilder::emit(JitBlockInfo& _block, JitBlockChain* _chain, TWord _pc, bool _servesInterrupt,
							   const JitCacheEntries& _entries, const JitBlockInfo::VolatileAddresses& _volatile,
							   const JitBlockInfo::Loops& _loops, const JitBlockInfo::LoopEnds& _loopEnds, bool _profiling,
							   const JitBlockInfo* _overlapped)
	{
		Emission e(_block, _chain, _pc, _servesInterrupt);
		beginBlock(e, _profiling);
		scanBlock(e, _entries, _volatile, _loops, _loopEnds, _overlapped);
		writeFallThroughPc(e);
		if (e.isLoopBlock && !m_profiling)
			beginLoopShadows(e);
		emitInstructions(e);
		e.peel = (e.isLoopBlock || e.selfLoop) && !m_profiling && fitsRepeatedPass();
		if (e.peel)
			emitRepeatedPass(e);
		linkChildren(e);
		insertInstructionCount(e);
		// A loop emitted twice has its loop ends already.
		if (_block.info.endReason == JitBlockInfo::EndReasonLoopEnd && !e.peel)
			emitLoopEnd(_block, false);
		endLoopShadows(e);
		flushPendingCcr(e);
		const auto releaseEnd = newProfilingLabel("release");
		writeBackAndRestore(e);
		if (_block.words)
			enterChildren(e);
		if (releaseEnd.isValid())
			builder().bind(releaseEnd);
		_block.beingEmitted = false;
		return _block.words != 0;
	}

	void JitBlockBuilder::beginBlock(Emission& _e, bool _profiling)
	{
		auto& b = builder();
		m_block = &_e.block;
		m_profiling = _profiling;
		_e.block.beingEmitted = true;
		m_mem.setChain(_e.chain);
		_e.block.pc = _e.pc;
		_e.block.words = 0;
		_e.block.name.clear();
		_e.block.servesInterrupt = _e.servesInterrupt;

		// The first register-block access loads r8; the entry pushes go right after it.
		cache().memOperand(&m_dsp.reg.ictr, 4);
		_e.entryPoint = b.cursor();
		_e.loopBegin = b.newNamedLabel("loopBegin");
		b.bind(_e.loopBegin);
		_e.countPoint = b.cursor();
	}

	void JitBlockBuilder::scanBlock(Emission& _e, const JitCacheEntries& _entries, const JitBlockInfo::VolatileAddresses& _volatile,
									const JitBlockInfo::Loops& _loops, const JitBlockInfo::LoopEnds& _loopEnds,
									const JitBlockInfo* _overlapped)
	{
		auto& info = _e.block.info;
		info.scan(m_dsp, _e.pc, _e.servesInterrupt, *m_options, _entries, _volatile, _loops, _loopEnds, _overlapped);
		_e.isLoopBlock = (info.flags & JitBlockInfo::FlagLoopBody) && info.endReason == JitBlockInfo::EndReasonLoopEnd;
		_e.modeChange = (info.flags & JitBlockInfo::FlagModeChange) != 0;
		// A block may go on to the next PC's entry itself where the DSP's step need not see it
		// return: not an interrupt's vector, nor a block entered through a wrapper that works
		// after it. A block that branches to itself (a polling loop) goes round natively: its
		// target lies inside it, so it links to no child.
		_e.mayDispatch =
			m_options->dispatchWhileIdle && !_e.servesInterrupt && !_e.modeChange && info.endReason != JitBlockInfo::EndReasonProgramWrite;
		_e.selfLoop = _e.mayDispatch && !_e.isLoopBlock && info.endReason == JitBlockInfo::EndReasonBranch &&
					  info.branchTarget == static_cast<int32_t>(_e.pc);
		m_loopsOnItself = _e.isLoopBlock || _e.selfLoop;
	}

	void JitBlockBuilder::writeFallThroughPc(Emission& _e)
	{
		// Overwritten where the program branches.
		const auto& info = _e.block.info;
		if (!_e.servesInterrupt && info.endReason != JitBlockInfo::EndReasonReturn && (info.branchTarget == -1 || info.branchIsConditional))
		{
			const DspValue next(*this, _e.pc + info.scanWords, DspValue::Origin::Immediate24);
			cache().write(JitSlot_PC, next);
		}
	}

	void JitBlockBuilder::emitInstructions(Emission& _e)
	{
		auto& b = builder();
		auto& block = _e.block;
		auto& info = block.info;
		const TWord* p = m_dsp.memory().p();
		const auto& opcodes = m_dsp.getOpcodes();
		while (block.words < info.scanWords)
		{
			const TWord a = _e.pc + block.words;
			const TWord op = p[a];
			const TWord next = p[a + 1];

			const size_t record = block.profilingRecords.size();
			if (m_profiling)
			{
				JitProfilingRecord r;
				r.address = static_cast<int32_t>(a);
				r.opcode = op;
				r.nextWord = next;
				r.beginLabel = b.newLabel();
				r.endLabel = b.newLabel();
				b.bind(r.beginLabel);
				block.profilingRecords.push_back(r);
			}

			if (m_options->nopBetweenInstructions)
				b.nop();
			const auto result = m_instructions.emitInstruction(*this, block, a, op, next);
			if (m_options->nopBetweenInstructions)
				b.nop();

			Instruction first, second;
			opcodes.getInstructionTypes(op, first, second);
			const bool rep = (Opcodes::getFlags(first, second) & (OpcodeInfo::RepImmediate | OpcodeInfo::RepOperand)) != 0;
			const uint32_t expected = expectedWords(first, second, op);
			if (result.words == 0 || block.words + result.words > info.scanWords || (!rep && result.words != expected))
			{
				std::stringstream ss;
				ss << "the code of the instruction at P:$" << std::hex << a << " took " << result.words << " words, the scan counted "
				   << expected;
				throw JitCompileError(ss.str());
			}

			if (m_profiling)
			{
				auto& r = block.profilingRecords[record];
				r.words = result.words;
				r.instructions = rep ? 2 : 1;
				b.bind(r.endLabel);
			}

			_e.specialWrites |= result.specialWrites;
			block.lastOpcode = op;
			block.lastNextWord = next;
			block.words += result.words;
			++block.instructionCount;
			block.lastInstructionWords = result.words;
			info.ccrRead |= result.ccrRead;
			info.ccrWritten |= result.ccrWritten;
			info.ccrWrittenBeforeRead |= result.ccrWritten & ~info.ccrRead;
		}
	}

	void JitBlockBuilder::emitPassIdleTest(const asmjit::Label& _busy, const asmjit::Label& _again)
	{
		// Between two passes of a native loop that passed emitIdleTest before its first repeated
		// pass: since then only the loop's own passes have moved ICTR, forward, so the tick is due
		// exactly when ICTR has reached it. The hook is tested again: another thread may raise an
		// interrupt meanwhile. Uses rax.
		auto& b = builder();
		emitHookTest(_busy);
		b.mov(x86::eax, dspField(&m_dsp.reg.ictr, 4));
		b.sub(x86::eax, dspField(&m_dsp.nextPeripheralTick, 4));
		const auto idle = _again.isValid() ? _again : b.newLabel();
		b.js(idle);
		emitQuietTick(_busy, idle);
		if (!_again.isValid())
			b.bind(idle);
	}

	void JitBlockBuilder::emitBackEdgeTest(TWord _pc, const asmjit::Label& _leave, bool _betweenPasses)
	{
		// PC read without changing where the cache holds anything: both ends of the loop must
		// leave the cache alike.
		auto& b = builder();
		auto& c = cache();
		if (c.isInGp(JitSlot_PC))
		{
			b.cmp(c.gpReg(JitSlot_PC).r32(), asmjit::imm(_pc));
		}
		else if (c.isInXmm(JitSlot_PC))
		{
			b.movd(x86::eax, c.xmmReg(JitSlot_PC));
			b.cmp(x86::eax, asmjit::imm(_pc));
		}
		else
		{
			b.cmp(dspField(&m_dsp.reg.pc, 4), asmjit::imm(_pc));
		}
		b.jnz(_leave);
		if (_betweenPasses)
			emitPassIdleTest(_leave, {});
		else
			emitIdleTest(_leave);
	}

	bool JitBlockBuilder::fitsCountedBackEdge(const JitBlockInfo& _block)
	{
		if (_block.info.endReason != JitBlockInfo::EndReasonLoopEnd || _block.servesInterrupt)
			return false;
		const uint64_t stack = (1ull << DspSSH) | (1ull << DspSSL) | (1ull << DspSP);
		if (_block.info.writtenRegs & stack)
			return false;
		// A cached LC or PC is changed in its host register, which the exits then store: it must
		// be a dirty GP slot.
		const auto& c = cache();
		for (const auto slot : {JitSlot_LC, JitSlot_PC})
		{
			if (c.isInXmm(slot) || (c.isInGp(slot) && !c.isDirty(slot)))
				return false;
		}
		return true;
	}

	void JitBlockBuilder::emitCountedBackEdge(JitBlockInfo& _block, TWord _pc, const asmjit::Label& _repeat, const asmjit::Label& _exit,
											  const JitDspRegCache::Placement& _entry)
	{
		auto& b = builder();
		auto& c = cache();
		const auto operand = [&](JitDspRegSlot _slot, const void* _field) -> asmjit::Operand
		{
			if (c.isInGp(_slot))
				return c.gpReg(_slot).r32();
			return dspField(_field, 4);
		};
		const auto lc = operand(JitSlot_LC, &m_dsp.reg.lc);
		const auto pc = operand(JitSlot_PC, &m_dsp.reg.pc);
		const auto finish = b.newLabel();

		// LC counts down and the loop ends where it was 1 (or less); the termination then takes LC
		// from the stack.
		b.emit(x86::Inst::kIdDec, lc);
		b.jle(finish);
		// To the step with the next pass due, PC at the loop's start as the entry left it (the
		// repeated pass does not write it).
		emitPassIdleTest(_exit, _repeat);

		// The last pass: PC is the address after the body.
		b.bind(finish);
		b.emit(x86::Inst::kIdMov, pc, asmjit::imm((_pc + _block.info.scanWords) & WordMask));
		{
			JitGpTemp t(*this);
			m_instructions.emitLoopTermination(*this, _block, t.get());
		}
		c.reconcileRepeat(_entry, &_entry);
		b.jmp(_exit);
	}

	bool JitBlockBuilder::fitsRepeatedPass()
	{
		// A repeated pass starts with what the first one left cached: a body that leaves no room
		// for the loop's own registers (SR, LC) and a temporary would spill and reload in every
		// repeated pass, at more cost than loading its registers anew (measured: a body of 14
		// moves and multiplies filling the cache ran 4 % slower repeated than reloaded).
		// (The memory base counts as free: it makes way first.)
		const auto p = cache().placement();
		const size_t free = p.gp.freeList().size() + (p.gp.has(JitSlot_MemBase) ? 1 : 0);
		return p.xmm.order().empty() && free >= 3;
	}

	void JitBlockBuilder::beginLoopShadows(Emission& _e)
	{
		auto& b = builder();
		for (uint32_t xy = 0; xy < 2; ++xy)
		{
			// Only where nothing else of the body uses the register: the shadow then takes the
			// place in the cache that the register would, and the register stays in memory.
			const auto use = shadowUse(m_dsp, _e.pc, _e.block.info.scanWords, xy);
			const JitDspRegSlot slot = jitSlot(JitSlot_X, xy);
			if (!use.reads || use.repeats || use.other || use.otherHalf || cache().isCached(slot))
				continue;
			auto& s = _e.shadows[xy].emplace(*this, DspValue::TempKind::CacheSlot);
			s.temp(DspValue::Origin::Temp56);
			const auto r = s.get().r64();
			b.mov(r, dspField(cache().homeField(slot), 8));
			b.shl(r, asmjit::imm(40));
			b.sar(r, asmjit::imm(40));
			_e.shadowWritten[xy] = use.writes;
			m_loopShadows[xy] = &s;
		}
		// An accumulator that only MACs use stays sign-extended from pass to pass: each adds to it
		// at once and extends its sum instead of cutting it, and it is cut where the body is left.
		for (uint32_t ab = 0; ab < 2; ++ab)
		{
			if (_e.shadowsAny() && onlyAccumulatedBy(m_dsp, _e.pc, _e.block.info.scanWords, ab))
			{
				const JitDspRegLock a(*this, jitSlot(JitSlot_A, ab), JitAccess::ReadWrite);
				b.shl(a.get(), asmjit::imm(8));
				b.sar(a.get(), asmjit::imm(8));
				m_loopAccumulator = static_cast<int>(ab);
				break;
			}
		}
	}

	void JitBlockBuilder::endLoopShadows(Emission& _e)
	{
		auto& b = builder();
		if (m_loopAccumulator >= 0)
		{
			const JitDspRegLock a(*this, jitSlot(JitSlot_A, static_cast<uint32_t>(m_loopAccumulator)), JitAccess::ReadWrite);
			b.shl(a.get(), asmjit::imm(8));
			b.shr(a.get(), asmjit::imm(8));
			m_loopAccumulator = -1;
		}
		for (uint32_t xy = 0; xy < 2; ++xy)
		{
			auto& s = _e.shadows[xy];
			if (!s)
				continue;
			m_loopShadows[xy] = nullptr;
			const JitDspRegSlot slot = jitSlot(JitSlot_X, xy);
			if (_e.shadowWritten[xy])
			{
				// The shadow is let go here: its register serves as the temporary (a native
				// back-edge to the block's start loads it again).
				const auto t = s->get();
				if (cache().isCached(slot))
				{
					const JitDspRegLock r(*this, slot, JitAccess::ReadWrite);
					b.and_(t.r32(), asmjit::imm(0xffffff));
					b.and_(r.get(), asmjit::imm(-0x1000000));
					b.or_(r.get(), t.r64());
				}
				else
				{
					// The low three bytes of the register's field.
					const auto field = static_cast<const uint8_t*>(cache().homeField(slot));
					b.mov(dspField(field, 2), t.r16());
					b.shr(t.r32(), asmjit::imm(16));
					b.mov(dspField(field + 2, 1), t.r8());
				}
			}
			s->release();
			s.reset();
		}
	}

	uint32_t JitBlockBuilder::endLoopPass(JitBlockInfo& _block, bool _repeatedPass)
	{
		// What the next pass writes before reading stays pending while the loop goes round; the
		// rest is computed now. A block that branches to itself has no loop end.
		if (_block.info.endReason == JitBlockInfo::EndReasonLoopEnd)
			emitLoopEnd(_block, _repeatedPass);
		const uint32_t pending = m_dirtyCcr & _block.info.ccrWrittenBeforeRead;
		if (m_dirtyCcr & ~pending)
			m_instructions.emitCcrUpdate(*this, _block, m_dirtyCcr & ~pending);
		return pending;
	}

	void JitBlockBuilder::emitRepeatedPass(Emission& _e)
	{
		auto& b = builder();
		auto& block = _e.block;
		const auto repeat = b.newNamedLabel("repeat");
		const auto exit = b.newLabel();

		const uint32_t pending = endLoopPass(block, false);
		// The repeated passes collect their overflows in a witness, set into L where the loop is
		// left, unless the body reads L (it would have to see it on time). Zeroed here, where the
		// first pass has set L itself, once it is known to be used.
		std::optional<JitStickyOverflow> overflow;
		asmjit::BaseNode* overflowPoint = nullptr;
		if (!(block.info.ccrRead & (1u << SRB_L)) && cache().isReachable(&m_dsp.reg.jitLoopScratch))
		{
			overflow.emplace();
			overflow->word = dspField(&m_dsp.reg.jitLoopScratch, 8);
			overflowPoint = b.cursor();
		}
		// LA is only read once a pass, and PC written: where the body leaves few registers free,
		// they are worth more to it.
		cache().release(JitSlot_LA);
		const auto p = cache().placement();
		if (p.gp.freeList().size() + (p.gp.has(JitSlot_MemBase) ? 1 : 0) < 3)
			cache().release(JitSlot_PC);
		emitBackEdgeTest(_e.pc, exit);
		const auto entry = cache().placement();

		// The repeated pass counts for nothing in the block record: its instructions are the first
		// pass's once more.
		const auto words = block.words;
		const auto count = block.instructionCount;
		const auto lastWords = block.lastInstructionWords;
		const auto lastOpcode = block.lastOpcode;
		const auto lastNext = block.lastNextWord;
		const auto ccr = std::make_tuple(block.info.ccrRead, block.info.ccrWritten, block.info.ccrWrittenBeforeRead);

		// Where no pass can overflow, a copy of the pass that collects no overflow goes round
		// instead (emitOverflowFreeTest).
		const uint32_t macs = overflowFreeMacs(_e, pending, overflow.has_value());
		const auto free = macs ? b.newNamedLabel("repeatFree") : asmjit::Label();
		if (macs)
			emitOverflowFreeTest(free, macs);

		const auto emitPass = [&](const asmjit::Label& _again, asmjit::BaseNode*& _countPoint)
		{
			b.bind(_again);
			_countPoint = b.cursor();
			block.words = 0;
			block.instructionCount = 0;
			const bool counted = fitsCountedBackEdge(block);
			m_loopOverflow = overflow ? &*overflow : nullptr;
			// A counted back-edge writes PC itself where the loop is left; in the passes between, PC
			// keeps the loop's start that the first pass's loop end wrote.
			if (!counted)
				writeFallThroughPc(_e);
			emitInstructions(_e);
			uint32_t repeatPending;
			if (counted)
			{
				// The loop end comes after the cache is back as the entry had it.
				repeatPending = m_dirtyCcr & block.info.ccrWrittenBeforeRead;
				if (m_dirtyCcr & ~repeatPending)
					m_instructions.emitCcrUpdate(*this, block, m_dirtyCcr & ~repeatPending);
			}
			else
			{
				repeatPending = endLoopPass(block, true);
			}
			// Both ends of the loop meet at the exit with one set of pending bits.
			if (repeatPending & ~pending)
				m_instructions.emitCcrUpdate(*this, block, repeatPending & ~pending);
			if (m_dirtyCcr != pending)
				throw JitCompileError("the passes of a loop leave different condition codes pending");
			cache().reconcileRepeat(entry, &entry);
			if (counted)
			{
				emitCountedBackEdge(block, _e.pc, _again, exit, entry);
			}
			else
			{
				emitBackEdgeTest(_e.pc, exit, true);
				b.jmp(_again);
			}
		};
		emitPass(repeat, _e.repeatCountPoint);
		if (macs)
		{
			// It starts from the cache and the pending bits the other copy starts from and leaves
			// with.
			overflow->impossible = true;
			emitPass(free, _e.freeCountPoint);
			overflow->impossible = false;
		}

		block.words = words;
		block.instructionCount = count;
		block.lastInstructionWords = lastWords;
		block.lastOpcode = lastOpcode;
		block.lastNextWord = lastNext;
		std::tie(block.info.ccrRead, block.info.ccrWritten, block.info.ccrWrittenBeforeRead) = ccr;
		m_loopOverflow = nullptr;
		b.bind(exit);
		if (overflow && overflow->used)
		{
			b.setCursor(overflowPoint);
			b.mov(overflow->word, asmjit::imm(0));
			b.setCursor(b.lastNode());
			JitGpTemp t(*this);
			const JitDspRegLock sr(*this, JitSlot_SR, JitAccess::ReadWrite);
			b.cmp(overflow->word, asmjit::imm(1));
			b.seta(t.get().r8());
			b.shl(t.get().r8(), asmjit::imm(SRB_L));
			b.or_(sr.get().r8(), t.get().r8());
		}
	}

	uint32_t JitBlockBuilder::overflowFreeMacs(const Emission& _e, uint32_t _pending, bool _collects) const
	{
		// The sum must be pending in xmm0 (V left to the next pass), the saturation mode known to
		// be off (it would overflow at 48 bits).
		uint32_t sr = 0;
		if (!_collects || m_loopAccumulator < 0 || !(_pending & (1u << SRB_V)) || !getFixedSrModes(sr) || (sr & SR_SM))
			return 0;
		const uint32_t macs = macsIntoAlone(m_dsp, _e.pc, _e.block.info.scanWords, static_cast<uint32_t>(m_loopAccumulator));
		return macs <= 128 ? macs : 0;
	}

	void JitBlockBuilder::emitOverflowFreeTest(const asmjit::Label& _free, uint32_t _macs)
	{
		// A MAC adds at most 2^47 in magnitude (twice a product of two 24-bit fractions): from a
		// sum in [-2^54, 2^54), which the first pass left pending in xmm0 (so it did not overflow
		// either), the LC passes still to come, of _macs each, stay inside 56 bits while
		// LC * _macs <= 128. The cache stays as it is.
		auto& b = builder();
		auto& c = cache();
		const JitScratchLock rax(*this);
		const auto overflows = b.newLabel();
		b.movq(x86::rax, x86::xmm0);
		b.sar(x86::rax, asmjit::imm(54));
		b.inc(x86::rax);
		b.cmp(x86::rax, asmjit::imm(1));
		b.ja(overflows);
		const auto bound = asmjit::imm(128 / _macs);
		if (c.isInGp(JitSlot_LC))
		{
			b.cmp(c.gpReg(JitSlot_LC).r32(), bound);
		}
		else if (c.isInXmm(JitSlot_LC))
		{
			b.movd(x86::eax, c.xmmReg(JitSlot_LC));
			b.cmp(x86::eax, bound);
		}
		else
		{
			b.cmp(dspField(&m_dsp.reg.lc, 4), bound);
		}
		b.jbe(_free);
		b.bind(overflows);
	}

	void JitBlockBuilder::linkChildren(Emission& _e)
	{
		// A block serving an interrupt links nothing: what it jumps to runs as the interrupted
		// program's next step, as without translation.
		auto& block = _e.block;
		const auto& info = block.info;
		auto* chain = _e.chain;
		if (chain && !_e.servesInterrupt && !_e.modeChange)
		{
			const TWord end = _e.pc + block.words;
			if (info.endReason == JitBlockInfo::EndReasonBranch && info.branchTarget != -1)
			{
				_e.conditional = info.branchIsConditional;
				if (info.branchTarget == static_cast<int32_t>(0xff000000))
				{
					block.firstChild = static_cast<int32_t>(0xff000000);
				}
				else if (static_cast<TWord>(info.branchTarget) < _e.pc || static_cast<TWord>(info.branchTarget) >= end)
				{
					_e.branchTarget = static_cast<TWord>(info.branchTarget);
					_e.branchChild = chain->getChildBlock(&block, _e.branchTarget, true);
					if (_e.branchChild)
					{
						block.linkChild(_e.branchChild);
						block.firstChild = info.branchTarget;
						// Without the branch child the not-taken path could not be told apart.
						if (_e.conditional)
						{
							_e.fallChild = chain->getChildBlock(&block, end, true);
							if (_e.fallChild)
							{
								block.linkChild(_e.fallChild);
								block.secondChild = static_cast<int32_t>(end);
							}
						}
					}
				}
			}
			else if (const auto target = loopLinkTarget(_e); target != -1)
			{
				// One way only, tested by PC: the other (a loop going round through its stack, or a
				// block leaving for the step at its loop's start) goes through the dispatch.
				_e.conditional = true;
				_e.branchTarget = static_cast<TWord>(target);
				_e.branchChild = chain->getChildBlock(&block, _e.branchTarget, true);
				if (_e.branchChild)
				{
					block.linkChild(_e.branchChild);
					block.firstChild = target;
					// A loop end that is not the whole body goes round through the body's start,
					// the one loop ending here: entered only where PC is that address.
					const auto round = loopRoundTarget(_e);
					if (round != -1)
					{
						_e.fallChild = chain->getChildBlock(&block, static_cast<TWord>(round), true);
						if (_e.fallChild)
						{
							block.linkChild(_e.fallChild);
							block.secondChild = round;
							_e.fallTarget = static_cast<TWord>(round);
							_e.fallTested = true;
						}
					}
				}
			}
			else if (!_e.isLoopBlock &&
					 (info.endReason == JitBlockInfo::EndReasonExistingBlock || info.endReason == JitBlockInfo::EndReasonVolatile ||
					  info.endReason == JitBlockInfo::EndReasonBeforeRepeat) &&
					 !_e.specialWrites)
			{
				_e.fallChild = chain->getChildBlock(&block, end, false);
				if (_e.fallChild)
				{
					block.firstChild = static_cast<int32_t>(end);
					block.linkChild(_e.fallChild);
				}
			}
		}
		block.callDepth = 1 + std::max(_e.branchChild ? _e.branchChild->callDepth : 0, _e.fallChild ? _e.fallChild->callDepth : 0);
	}

	int32_t JitBlockBuilder::loopLinkTarget(const Emission& _e)
	{
		// A loop end: where the loop is done (or is not this block's loop), PC is the address
		// after the block. (A DO is not linked to its body: the control benchmark ran slower with
		// that link, with or without the idle test in front of it.)
		// A loop body emitted once has its back-edge after the write-back, whose idle test takes
		// the register the children are chosen by: not linked.
		const auto& block = _e.block;
		if (block.info.endReason == JitBlockInfo::EndReasonLoopEnd && (!_e.isLoopBlock || _e.peel))
			return static_cast<int32_t>(_e.pc + block.words);
		return -1;
	}

	int32_t JitBlockBuilder::loopRoundTarget(const Emission& _e)
	{
		const auto& info = _e.block.info;
		if (info.endReason != JitBlockInfo::EndReasonLoopEnd || _e.isLoopBlock)
			return -1;
		const TWord end = _e.pc + _e.block.words;
		int32_t start = -1;
		for (const auto& [doAt, loopEnd] : _e.chain->getJit().getLoops())
		{
			if (loopEnd != end)
				continue;
			// Two loops ending here: the stack says which one goes round.
			if (start != -1)
				return -1;
			start = static_cast<int32_t>((doAt + 2) & WordMask);
		}
		return start;
	}

	void JitBlockBuilder::insertInstructionCount(Emission& _e)
	{
		auto& b = builder();
		for (auto* point : {_e.countPoint, _e.repeatCountPoint, _e.freeCountPoint})
		{
			if (!point)
				continue;
			b.setCursor(point);
			addInstructionCount(_e.block.instructionCount);
			b.setCursor(b.lastNode());
		}
	}

	void JitBlockBuilder::flushPendingCcr(Emission& _e)
	{
		// Every pending bit, except those every path into a linked child writes before reading. A
		// conditional branch with only its branch child linked returns on the other path, where
		// anything may read them.
		uint32_t keep = 0;
		if (_e.branchChild && _e.fallChild)
			keep = _e.branchChild->info.ccrWrittenBeforeRead & _e.fallChild->info.ccrWrittenBeforeRead;
		else if (_e.branchChild && !_e.conditional)
			keep = _e.branchChild->info.ccrWrittenBeforeRead;
		else if (_e.fallChild && !_e.fallTested)
			keep = _e.fallChild->info.ccrWrittenBeforeRead;
		if (_e.fallTested)
			keep = 0;
		_e.skippedCcr = emitCcrFlush(_e.block, keep, _e.isLoopBlock && !_e.peel);
	}

	void JitBlockBuilder::writeBackAndRestore(Emission& _e)
	{
		auto& b = builder();
		// A block emitted twice has its back-edges in its repeated pass already.
		const bool backEdge = (_e.isLoopBlock || _e.selfLoop) && !_e.peel;
		if ((_e.branchChild && _e.conditional) || backEdge)
			_e.pcReg = pcForChildSelection();

		endBlock(_e.entryPoint,
				 [&]()
				 {
					 if (!backEdge)
						 return;
					 // Another pass only where the step would start one at once: a tick that falls
					 // due or an interrupt raised meanwhile (a hook other than the plain one) hands
					 // the next pass to the step, which serves it first, as the interpreter does
					 // between the passes of a loop. So a loop's step ends within a tick, and the
					 // thread stepping it sees a stop request in time.
					 const auto leave = b.newLabel();
					 const auto leaveAtStart = b.newLabel();
					 b.cmp(_e.pcReg.r32(), asmjit::imm(_e.pc));
					 b.jnz(leave);
					 emitIdleTest(_e.skippedCcr ? leaveAtStart : leave);
					 b.jmp(_e.loopBegin);
					 if (_e.skippedCcr)
					 {
						 // The flush left to the next pass what it writes before reading; the step
						 // starts that pass, but the block must store them like any exit. The entry
						 // pushes are in place already: this may use volatile host registers only
						 // (the cache and the pool hand those out first).
						 b.bind(leaveAtStart);
						 const size_t used = stack().usedRegs().size();
						 m_dirtyCcr = _e.skippedCcr;
						 m_instructions.emitCcrUpdate(*this, _e.block, _e.skippedCcr);
						 cache().releaseAll();
						 cache().reset();
						 const auto& regs = stack().usedRegs();
						 if (std::any_of(regs.begin() + static_cast<std::ptrdiff_t>(used), regs.end(),
										 [](const x86::Reg& _r) { return JitRegSaveStack::isNonVolatile(_r); }))
							 throw JitCompileError("the condition codes of a loop's exit need a callee-saved register");
					 }
					 b.bind(leave);
				 });
	}

	void JitBlockBuilder::enterChildren(Emission& _e)
	{
		// The children are entered with a jump: the registers are restored and the stack is as the
		// caller left it, so a child returns straight to this block's caller, as it would after a
		// call followed by this block's return, without growing the stack along a path of links.
		// Where no child runs, the block may go on to the next PC's entry itself.
		auto& b = builder();
		const auto jumpTo = [&](const JitBlockInfo* _child) { b.jmp(asmjit::imm(reinterpret_cast<const void*>(_child->code))); };
		if (_e.branchChild && _e.conditional)
		{
			const auto notTaken = b.newLabel();
			b.cmp(_e.pcReg.r32(), asmjit::imm(_e.branchTarget));
			b.jnz(notTaken);
			jumpTo(_e.branchChild);
			b.bind(notTaken);
			if (_e.fallChild && _e.fallTested)
			{
				const auto other = b.newLabel();
				b.cmp(_e.pcReg.r32(), asmjit::imm(_e.fallTarget));
				b.jnz(other);
				jumpTo(_e.fallChild);
				b.bind(other);
				if (_e.mayDispatch)
					emitDispatchWhileIdle();
			}
			else if (_e.fallChild)
			{
				jumpTo(_e.fallChild);
			}
			else if (_e.mayDispatch)
			{
				emitDispatchWhileIdle();
			}
		}
		else if (_e.branchChild || _e.fallChild)
		{
			jumpTo(_e.branchChild ? _e.branchChild : _e.fallChild);
		}
		else if (_e.mayDispatch)
		{
			emitDispatchWhileIdle();
		}
	}
} // namespace dsp56k
