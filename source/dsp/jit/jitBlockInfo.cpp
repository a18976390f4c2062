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
		beingEmitted = false;
		profilingRecords.clear();
		servesInterrupt = false;
		callDepth = 1;
	}

	void JitBlockInfo::Info::scan(const DSP& _dsp, const TWord _pc, const bool _servesInterrupt, const JitOptions& _options,
								  const JitCacheEntries& _entries, const VolatileAddresses& _volatile, const Loops& _loops,
								  const LoopEnds& _loopEnds)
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

		uint64_t mWritten = 0;
		uint64_t mReadAfterWrite = 0;
		bool srRead = false;
		bool srWritten = false;
		bool more = true;

		while (true)
		{
			const TWord a = _pc + scanWords;
			if (a >= limit || a >= pSize)
			{
				endReason = EndReasonScanLimit;
				return;
			}
			if (a < _entries.size() && _entries[a].block)
			{
				endReason = EndReasonExistingBlock;
				return;
			}

			const TWord op = p[a];
			const TWord next = p[a + 1];

			Instruction primary, secondary;
			opcodes.getInstructionTypes(op, primary, secondary);

			uint64_t written = 0, read = 0;
			opcodes.getRegisters(op, written, read);
			const uint32_t opFlags = Opcodes::getFlags(primary, secondary);
			const bool rep = (opFlags & (OpcodeInfo::RepImmediate | OpcodeInfo::RepOperand)) != 0;

			// A vector's SSL write (a subroutine call) may turn the interrupt long, which changes SR.
			if (vector && (written & MaskSSL))
				written |= MaskMR;

			if (written & (MaskMR | MaskEMR))
				flags |= FlagModeChange;
			if (written & MaskM)
			{
				flags |= FlagModeChange;
				mWritten |= written & MaskM;
			}
			mReadAfterWrite |= read & MaskM & mWritten;
			// The new M value changes the addressing mode that the chain fixed at translation time.
			if ((mWritten & mReadAfterWrite) && scanCount)
			{
				endReason = EndReasonModeChange;
				return;
			}

			// Undecodable words have no length of their own: they are taken as one word.
			const uint32_t length = op == 0 ? 1 : std::max(1u, Opcodes::getInstructionLength(primary, secondary, op));

			if (_volatile.count(a) || (length == 2 && _volatile.count(a + 1)))
			{
				endReason = EndReasonVolatile;
				if (scanCount)
					return;
				more = false;
			}

			readRegs |= read;
			writtenRegs |= written;
			srRead |= (readRegs & MaskSR) != 0;
			srWritten |= (writtenRegs & MaskSR) != 0;
			if (srWritten && !srRead)
				flags |= FlagSrWrittenBeforeRead;

			scanWords += length;
			++scanCount;

			if (startsLoop(primary))
			{
				// LA + 1 as the emitter computes LA: DOR's displacement is a signed 24-bit value.
				const TWord la = isDor(primary) ? static_cast<TWord>(static_cast<int32_t>(a) + signextend24(next)) : next;
				loopStart = static_cast<int32_t>(a);
				loopEnd = static_cast<int32_t>((la & WordMask) + 1);
			}

			if (!rep)
			{
				if (opFlags & OpcodeInfo::Branch)
				{
					endReason = EndReasonBranch;
					branchTarget = static_cast<int32_t>(Opcodes::getBranchTarget(primary, op, next, a));
					branchIsConditional = Opcodes::hasField(primary, Field_CCCC) || Opcodes::hasField(primary, Field_bbbbb);
					return;
				}
				if (opFlags & OpcodeInfo::Return)
				{
					endReason = EndReasonReturn;
					return;
				}
				if (written & (MaskLA | MaskLC))
				{
					endReason = EndReasonWritesLoopReg;
					return;
				}
				if (opFlags & OpcodeInfo::Loop)
				{
					endReason = EndReasonLoop;
					return;
				}
			}

			if (_loopEnds.count(_pc + scanWords))
			{
				endReason = EndReasonLoopEnd;
				return;
			}

			if (op != 0 && opcodes.writesProgramMemory(op))
			{
				endReason = EndReasonProgramWrite;
				return;
			}

			if (written & (MaskMR | MaskEMR))
			{
				endReason = EndReasonModeChange;
				return;
			}

			if (!rep && !vector && _options.maxInstructionsPerBlock && scanCount >= _options.maxInstructionsPerBlock)
			{
				endReason = EndReasonInstructionLimit;
				return;
			}

			if (!more)
				return;
		}
	}
} // namespace dsp56k
