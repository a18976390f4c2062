#include "dsp/jit/jitBlockInfo.h"

#include "dsp/core/dsp.h"
#include "dsp/jit/jitOptions.h"

#include <algorithm>

namespace dsp56k
{
	namespace
	{
		// The DO and DOR forms that start a loop in translated code. DO FOREVER, DOR FOREVER and
		// DOR aa have no code: a loop end registered for them would make a later block end a loop
		// that never started (and decrement an outer loop's LC).
		bool startsLoop(Instruction _i)
		{
			switch (_i)
			{
			case Do_ea:
			case Do_aa:
			case Do_xxx:
			case Do_S:
			case Dor_ea:
			case Dor_xxx:
			case Dor_S:
				return true;
			default:
				return false;
			}
		}

		bool isDor(Instruction _i)
		{
			return _i >= Dor_ea && _i <= Dor_Forever;
		}
	} // namespace

	void JitBlockInfo::reset()
	{
		code = nullptr;
		pc = 0;
		words = 0;
		lastInstructionWords = 0;
		lastOpcode = 0;
		lastNextWord = 0;
		instructionCount = 0;
		name.clear();
		firstChild = -1;
		secondChild = -1;
		codeBytes = 0;
		info.reset();
		parents.clear();
		children[0] = children[1] = nullptr;
		beingEmitted = false;
		profilingRecords.clear();
		servesInterrupt = false;
		callDepth = 1;
		displaced = false;
		cached = false;
	}

	void JitBlockInfo::linkChild(JitBlockInfo* _child)
	{
		auto& slot = children[0] ? children[1] : children[0];
		slot = _child;
		if (std::find(_child->parents.begin(), _child->parents.end(), this) == _child->parents.end())
			_child->parents.push_back(this);
	}

	void JitBlockInfo::unlinkChildren()
	{
		for (auto*& c : children)
		{
			if (!c)
				continue;
			auto& p = c->parents;
			p.erase(std::remove(p.begin(), p.end(), this), p.end());
			c = nullptr;
		}
	}

	namespace
	{
		// What the scan needs to know of the instruction at one address.
		struct ScannedWord
		{
			TWord op = 0;
			TWord next = 0;
			Instruction primary = InvalidInstruction;
			Instruction secondary = InvalidInstruction;
			uint64_t written = 0;
			uint64_t read = 0;
			uint32_t flags = 0;
			uint32_t length = 1;

			bool isRep() const { return (flags & (OpcodeInfo::RepImmediate | OpcodeInfo::RepOperand)) != 0; }
		};

		ScannedWord scanWord(const Opcodes& _opcodes, const TWord* _p, TWord _a, bool _vector)
		{
			ScannedWord w;
			w.op = _p[_a];
			w.next = _p[_a + 1];
			_opcodes.getInstructionTypes(w.op, w.primary, w.secondary);
			_opcodes.getRegisters(w.op, w.written, w.read);
			w.flags = Opcodes::getFlags(w.primary, w.secondary);
			// A vector's SSL write (a subroutine call) may turn the interrupt long, which changes SR.
			if (_vector && (w.written & JitBlockInfo::MaskSSL))
				w.written |= JitBlockInfo::MaskMR;
			// Undecodable words have no length of their own: they are taken as one word.
			w.length = w.op == 0 ? 1 : std::max(1u, Opcodes::getInstructionLength(w.primary, w.secondary, w.op));
			return w;
		}

		// What translated code cannot repeat: control flow, loops, LA or LC, the modes (M, MR,
		// EMR) and program memory each end a block, which cannot happen between two repetitions.
		bool repeatable(const Opcodes& _opcodes, const ScannedWord& _w)
		{
			constexpr uint32_t controlFlow =
				OpcodeInfo::Branch | OpcodeInfo::Loop | OpcodeInfo::Return | OpcodeInfo::RepImmediate | OpcodeInfo::RepOperand;
			constexpr uint64_t registers =
				JitBlockInfo::MaskLA | JitBlockInfo::MaskLC | JitBlockInfo::MaskM | JitBlockInfo::MaskMR | JitBlockInfo::MaskEMR;
			return !(_w.flags & controlFlow) && !(_w.written & registers) && !(_w.op != 0 && _opcodes.writesProgramMemory(_w.op));
		}
	} // namespace

	void JitBlockInfo::Info::scan(const DSP& _dsp, const TWord _pc, const bool _servesInterrupt, const JitOptions& _options,
								  const JitCacheEntries& _entries, const VolatileAddresses& _volatile, const Loops& _loops,
								  const LoopEnds& _loopEnds, const JitBlockInfo* _overlapped)
	{
		const Opcodes& opcodes = _dsp.getOpcodes();
		const TWord* p = _dsp.memory().p();
		const TWord pSize = _dsp.memory().areaSize(MemArea_P);

		// The scan's own results start over; the CCR bits belong to the builder.
		endReason = EndReasonNone;
		flags = 0;
		scanWords = 0;
		scanCount = 0;
		readRegs = 0;
		writtenRegs = 0;
		branchTarget = -1;
		branchIsConditional = false;
		loopStart = -1;
		loopEnd = -1;

		// An interrupt vector holds two words: a block serving one ends with its pair, so that a
		// block starting at the second word (after a first word that ended its own block) is
		// that word alone.
		const bool vector = _servesInterrupt;
		const TWord limit = vector ? (_pc | 1) + 1 : pSize;
		scanPc = _pc;

		// Right behind a two-word DO or DOR: this block is the loop's body.
		if (_loops.find(_pc - 2) != _loops.end())
			flags |= FlagLoopBody;

		const auto covered = [&](TWord _a) { return _a < _entries.size() && _entries[_a].block && _entries[_a].block != _overlapped; };
		const auto isVolatile = [&](TWord _a, uint32_t _length)
		{ return _volatile.count(_a) || (_length == 2 && _volatile.count(_a + 1)); };

		uint64_t mWritten = 0;
		uint64_t mReadAfterWrite = 0;
		bool srRead = false;
		bool srWritten = false;
		bool more = true;
		// The instruction a REP of this block repeats: it joins the block whatever stands there.
		bool repeated = false;

		while (true)
		{
			const TWord a = _pc + scanWords;
			if (a >= pSize || (a >= limit && !repeated))
			{
				endReason = EndReasonScanLimit;
				return;
			}
			if (covered(a) && !repeated)
			{
				endReason = EndReasonExistingBlock;
				return;
			}

			const ScannedWord w = scanWord(opcodes, p, a, vector);

			// A REP and the instruction it repeats are one: where that instruction could not join
			// this block (it would end the block in front of itself, or it cannot be repeated in
			// translated code), the block ends in front of the REP. A block that starts with the
			// REP takes the instruction whatever stands there (the emitter refuses what it cannot
			// repeat); only a loop end right behind the REP leaves that block empty, since the
			// loop's end would fall between the two.
			if (w.isRep() && !repeated)
			{
				const TWord r = a + w.length;
				const bool loopEndBetween = _loopEnds.count(r) != 0;
				if (scanCount)
				{
					bool joins = r < limit && !loopEndBetween && !covered(r);
					if (joins)
					{
						const ScannedWord rw = scanWord(opcodes, p, r, vector);
						joins = !isVolatile(r, rw.length) && !(rw.read & MaskM & mWritten) && repeatable(opcodes, rw);
					}
					if (!joins)
					{
						endReason = EndReasonBeforeRepeat;
						return;
					}
				}
				else if (loopEndBetween)
				{
					endReason = EndReasonBeforeRepeat;
					return;
				}
			}

			if (w.written & (MaskMR | MaskEMR))
				flags |= FlagModeChange;
			if (w.written & MaskM)
			{
				flags |= FlagModeChange;
				mWritten |= w.written & MaskM;
			}
			mReadAfterWrite |= w.read & MaskM & mWritten;
			// The new M value changes the addressing mode that the chain fixed at translation time.
			if ((mWritten & mReadAfterWrite) && scanCount && !repeated)
			{
				endReason = EndReasonModeChange;
				return;
			}

			if (isVolatile(a, w.length))
			{
				endReason = EndReasonVolatile;
				if (scanCount && !repeated)
					return;
				more = false;
			}

			readRegs |= w.read;
			writtenRegs |= w.written;
			srRead |= (readRegs & MaskSR) != 0;
			srWritten |= (writtenRegs & MaskSR) != 0;
			if (srWritten && !srRead)
				flags |= FlagSrWrittenBeforeRead;

			scanWords += w.length;
			++scanCount;

			if (startsLoop(w.primary))
			{
				// LA + 1 as the emitter computes LA: DOR's displacement is a signed 24-bit value.
				const TWord la = isDor(w.primary) ? static_cast<TWord>(static_cast<int32_t>(a) + signextend24(w.next)) : w.next;
				loopStart = static_cast<int32_t>(a);
				loopEnd = static_cast<int32_t>((la & WordMask) + 1);
			}

			const bool rep = w.isRep() && !repeated;
			repeated = rep;
			// The repeated instruction is scanned next, as part of this block.
			if (rep)
				continue;

			if (w.flags & OpcodeInfo::Branch)
			{
				endReason = EndReasonBranch;
				branchTarget = static_cast<int32_t>(Opcodes::getBranchTarget(w.primary, w.op, w.next, a));
				branchIsConditional = Opcodes::hasField(w.primary, Field_CCCC) || Opcodes::hasField(w.primary, Field_bbbbb);
				return;
			}
			if (w.flags & OpcodeInfo::Return)
			{
				endReason = EndReasonReturn;
				return;
			}
			if (w.written & (MaskLA | MaskLC))
			{
				endReason = EndReasonWritesLoopReg;
				return;
			}
			if (w.flags & OpcodeInfo::Loop)
			{
				endReason = EndReasonLoop;
				return;
			}

			if (_loopEnds.count(_pc + scanWords))
			{
				endReason = EndReasonLoopEnd;
				return;
			}

			if (w.op != 0 && opcodes.writesProgramMemory(w.op))
			{
				endReason = EndReasonProgramWrite;
				return;
			}

			if (w.written & (MaskMR | MaskEMR))
			{
				endReason = EndReasonModeChange;
				return;
			}

			if (!vector && _options.maxInstructionsPerBlock && scanCount >= _options.maxInstructionsPerBlock)
			{
				endReason = EndReasonInstructionLimit;
				return;
			}

			if (!more)
				return;
		}
	}
} // namespace dsp56k
