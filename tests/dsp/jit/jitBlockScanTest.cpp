#include "../a56Output.h"
#include "dsp/core/dsp.h"
#include "dsp/jit/jitBlockInfo.h"
#include "dsp/jit/jitOptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace dsp56k::test
{
	namespace
	{
		// The scan needs only the DSP's memory and decoder; this engine never runs anything.
		class IdleJit final : public IJit
		{
		public:
			explicit IdleJit(DSP& _dsp) : IJit(_dsp) {}
			static std::unique_ptr<IJit> create(DSP& _dsp) { return std::make_unique<IdleJit>(_dsp); }
			void selectChain() override { setCurrentChain(nullptr, nullptr, computeModeKey(getDSP().reg)); }
			void notifyProgramMemWrite(TWord) override {}
			void visitBlocks(const BlockVisitor&) const override {}
			void resolveOpCache(TWord) override {}
		};

		constexpr uint64_t bit(DspReg _r)
		{
			return 1ull << _r;
		}

		using Info = JitBlockInfo::Info;
	} // namespace

	class JitBlockScanTest : public ::testing::Test
	{
	protected:
		JitBlockScanTest() : dsp(memory, &periphX, &periphY, &IdleJit::create), entries(memory.areaSize(MemArea_P))
		{
			loadA56(ORVEK_A56_SCAN_BLOCKS);
		}

		void loadA56(const char* _file)
		{
			symbols = test::readA56(_file, [this](TWord _addr, TWord _word) { memory.p()[_addr] = _word; });
		}

		TWord at(const std::string& _label) const
		{
			const auto it = symbols.find(_label);
			EXPECT_NE(it, symbols.end()) << _label;
			return it == symbols.end() ? 0 : it->second;
		}

		// A block at a label starting with "vec" serves its interrupt.
		Info scanAt(TWord _pc, bool _servesInterrupt = false) const
		{
			Info info;
			info.scan(dsp, _pc, _servesInterrupt, options, entries, volatileAddresses, loops, loopEnds);
			return info;
		}
		Info scanAtLabel(const std::string& _label) const { return scanAt(at(_label), _label.rfind("vec", 0) == 0); }

		Memory memory{nullptr, false};
		PeripheralsNop periphX;
		PeripheralsNop periphY;
		DSP dsp;
		std::map<std::string, TWord> symbols;

		JitOptions options;
		JitCacheEntries entries;
		JitBlockInfo::VolatileAddresses volatileAddresses;
		JitBlockInfo::Loops loops;
		JitBlockInfo::LoopEnds loopEnds;
	};

	// Where each block of the program ends and why, with the hardware-loop and volatile tables
	// empty and no instruction limit.
	TEST_F(JitBlockScanTest, BlockEndsAndReasons)
	{
		struct Case
		{
			const char* label;
			uint32_t count;
			uint32_t words;
			int32_t reason;
			uint32_t flags;
		};
		const Case cases[] = {
			// Vectors: two words at most, whatever the instructions.
			{"vecNops", 2, 2, JitBlockInfo::EndReasonScanLimit, 0},
			{"vecLong", 1, 2, JitBlockInfo::EndReasonScanLimit, 0},
			// A subroutine call in a vector may turn the interrupt long: a mode change.
			// The stack write counts as an MR write, and nothing has read SR yet.
			{"vecJsr", 1, 2, JitBlockInfo::EndReasonBranch, JitBlockInfo::FlagModeChange | JitBlockInfo::FlagSrWrittenBeforeRead},
			// ADD writes CCR before JCC reads it.
			{"straight", 4, 5, JitBlockInfo::EndReasonBranch, JitBlockInfo::FlagSrWrittenBeforeRead},
			{"masks", 3, 3, JitBlockInfo::EndReasonReturn, 0},
			// SR is read before ADD writes CCR.
			{"srFirst", 3, 3, JitBlockInfo::EndReasonReturn, 0},
			{"andiMr", 1, 1, JitBlockInfo::EndReasonModeChange, JitBlockInfo::FlagModeChange},
			// MOVEC #,M0 and a move through R1 stay together; the move through R0 starts anew.
			{"mThenUse", 2, 2, JitBlockInfo::EndReasonModeChange, JitBlockInfo::FlagModeChange},
			// DO writes LA and LC, which is checked before its loop flag.
			{"doLoop", 1, 2, JitBlockInfo::EndReasonWritesLoopReg, 0},
			// REP, the repeated ASL and the nops run into the MOVEM that writes P; the MOVEM
			// reading P does not end the block. ASL writes CCR, nothing reads SR.
			{"repAt", 6, 6, JitBlockInfo::EndReasonProgramWrite, JitBlockInfo::FlagSrWrittenBeforeRead},
			// The move REP repeats reads M6, written in front of the REP: the block ends there.
			{"repAfterM", 1, 1, JitBlockInfo::EndReasonBeforeRepeat, JitBlockInfo::FlagModeChange},
			// Translated code cannot repeat an M write: the REP starts a block of its own.
			{"repOfMovec", 1, 1, JitBlockInfo::EndReasonBeforeRepeat, 0},
			{"pmem", 2, 2, JitBlockInfo::EndReasonProgramWrite, 0},
			{"regJump", 2, 2, JitBlockInfo::EndReasonBranch, 0},
			{"bitJump", 2, 3, JitBlockInfo::EndReasonBranch, 0},
		};
		for (const auto& c : cases)
		{
			SCOPED_TRACE(c.label);
			const Info info = scanAtLabel(c.label);
			EXPECT_EQ(info.scanPc, at(c.label));
			EXPECT_EQ(info.scanCount, c.count);
			EXPECT_EQ(info.scanWords, c.words);
			EXPECT_EQ(info.endReason, c.reason);
			EXPECT_EQ(info.flags, c.flags);
		}
	}

	// A vector block ends with its vector's pair: started at the pair's second word (where the
	// vector resumes after a first word that ended its block) it holds that word alone.
	TEST_F(JitBlockScanTest, AVectorBlockEndsWithItsPair)
	{
		const TWord v = at("vecNops");
		ASSERT_EQ(v & 1, 0u);
		const Info second = scanAt(v + 1, true);
		EXPECT_EQ(second.scanWords, 1u);
		EXPECT_EQ(second.endReason, JitBlockInfo::EndReasonScanLimit);
		EXPECT_EQ(scanAt(v + 2, true).scanWords, 2u);
	}

	// The same words below $100 reached as ordinary code, not to serve an interrupt: no two-word
	// limit, the instruction limit applies, and a subroutine call is just a branch.
	TEST_F(JitBlockScanTest, CodeBelowTheVectorsRunsAsOrdinaryCode)
	{
		const Info run = scanAt(at("vecNops"));
		EXPECT_EQ(run.scanCount, 7u); // four nops, the two-word move, a nop, the jsr
		EXPECT_EQ(run.endReason, JitBlockInfo::EndReasonBranch);
		EXPECT_EQ(run.flags, 0u);
		EXPECT_FALSE(run.writtenRegs & JitBlockInfo::MaskMR);

		options.maxInstructionsPerBlock = 3;
		const Info limited = scanAt(at("vecNops"));
		EXPECT_EQ(limited.scanCount, 3u);
		EXPECT_EQ(limited.endReason, JitBlockInfo::EndReasonInstructionLimit);
	}

	TEST_F(JitBlockScanTest, BranchTargets)
	{
		struct Case
		{
			const char* label;
			int32_t target;
			bool conditional;
		};
		const Case cases[] = {
			{"vecJsr", static_cast<int32_t>(at("handler")), false},
			{"straight", static_cast<int32_t>(at("straight")), true},
			{"regJump", static_cast<int32_t>(0xff000000), false},
			{"bitJump", static_cast<int32_t>(at("handler")), true},
		};
		for (const auto& c : cases)
		{
			SCOPED_TRACE(c.label);
			const Info info = scanAtLabel(c.label);
			EXPECT_EQ(info.branchTarget, c.target);
			EXPECT_EQ(info.branchIsConditional, c.conditional);
		}
		// Only a branch sets a target.
		EXPECT_EQ(scanAt(at("masks")).branchTarget, -1);
		EXPECT_FALSE(scanAt(at("masks")).branchIsConditional);
	}

	TEST_F(JitBlockScanTest, RegisterMasks)
	{
		// move #,r0 / move #,n1 / rts: RTS writes PC from the stack (SSH).
		const Info m = scanAt(at("masks"));
		EXPECT_EQ(m.writtenRegs, bit(DspR0) | bit(DspN1) | bit(DspPC));
		EXPECT_EQ(m.readRegs, bit(DspSSH));

		// The conditional jump reads CCR, ADD and TFR write it; the jump writes PC.
		const Info s = scanAt(at("straight"));
		EXPECT_EQ(s.readRegs & JitBlockInfo::MaskSR, JitBlockInfo::MaskCCR);
		EXPECT_EQ(s.writtenRegs & JitBlockInfo::MaskSR, JitBlockInfo::MaskCCR);
		EXPECT_TRUE(s.readRegs & bit(DspX0));
		EXPECT_TRUE(s.readRegs & bit(DspA1));
		EXPECT_TRUE(s.writtenRegs & bit(DspB1));
		EXPECT_TRUE(s.writtenRegs & bit(DspR0));
		EXPECT_TRUE(s.writtenRegs & bit(DspPC));

		// MOVEC SR,X0 reads all of SR.
		EXPECT_EQ(scanAt(at("srFirst")).readRegs & JitBlockInfo::MaskSR, JitBlockInfo::MaskSR);

		// The MOVEC of M0 is in the block, the move through R0 that reads M0 is not.
		const Info mu = scanAt(at("mThenUse"));
		EXPECT_TRUE(mu.writtenRegs & bit(DspM0));
		EXPECT_TRUE(mu.readRegs & bit(DspM1));
		EXPECT_FALSE(mu.readRegs & bit(DspM0));
		EXPECT_FALSE(mu.writtenRegs & bit(DspR0));

		// A vector's call: the stack write counts as an MR write.
		const Info v = scanAtLabel("vecJsr");
		EXPECT_TRUE(v.writtenRegs & JitBlockInfo::MaskSSL);
		EXPECT_TRUE(v.writtenRegs & JitBlockInfo::MaskMR);
	}

	TEST_F(JitBlockScanTest, DoLoopAndItsBody)
	{
		const TWord doAddr = at("doLoop");
		const Info d = scanAt(doAddr);
		EXPECT_EQ(d.loopStart, static_cast<int32_t>(doAddr));
		EXPECT_EQ(d.loopEnd, static_cast<int32_t>(at("loopEnd")));
		EXPECT_TRUE(d.writtenRegs & JitBlockInfo::MaskLA);
		EXPECT_TRUE(d.writtenRegs & JitBlockInfo::MaskLC);

		// What the chain registers when it installs the DO block.
		loops[doAddr] = at("loopEnd");
		loopEnds.insert(at("loopEnd"));

		const Info body = scanAt(doAddr + 2);
		EXPECT_EQ(body.flags & JitBlockInfo::FlagLoopBody, JitBlockInfo::FlagLoopBody);
		EXPECT_EQ(body.endReason, JitBlockInfo::EndReasonLoopEnd);
		EXPECT_EQ(body.scanCount, 2u);
		EXPECT_EQ(body.loopStart, -1);

		// Starting one word later is not right after the DO: no loop body, same end.
		const Info tail = scanAt(doAddr + 3);
		EXPECT_EQ(tail.flags & JitBlockInfo::FlagLoopBody, 0u);
		EXPECT_EQ(tail.endReason, JitBlockInfo::EndReasonLoopEnd);
		EXPECT_EQ(tail.scanCount, 1u);
	}

	TEST_F(JitBlockScanTest, AnyRegisteredLoopEndStopsABlock)
	{
		// A loop elsewhere ends at straight + 1.
		loops[0x400] = at("straight") + 1;
		loopEnds.insert(at("straight") + 1);
		const Info info = scanAt(at("straight"));
		EXPECT_EQ(info.endReason, JitBlockInfo::EndReasonLoopEnd);
		EXPECT_EQ(info.scanCount, 1u);
		EXPECT_EQ(info.flags, 0u);
	}

	TEST_F(JitBlockScanTest, InstructionLimit)
	{
		options.maxInstructionsPerBlock = 1;

		// REP never ends a block: the repeated ASL joins it, then the limit applies.
		const Info rep = scanAt(at("repAt"));
		EXPECT_EQ(rep.scanCount, 2u);
		EXPECT_EQ(rep.endReason, JitBlockInfo::EndReasonInstructionLimit);

		const Info one = scanAt(at("repAt") + 2);
		EXPECT_EQ(one.scanCount, 1u);
		EXPECT_EQ(one.endReason, JitBlockInfo::EndReasonInstructionLimit);

		// Vectors ignore the limit.
		const Info vec = scanAtLabel("vecNops");
		EXPECT_EQ(vec.scanCount, 2u);
		EXPECT_EQ(vec.endReason, JitBlockInfo::EndReasonScanLimit);

		options.maxInstructionsPerBlock = 3;
		const Info three = scanAt(at("straight"));
		EXPECT_EQ(three.scanCount, 3u);
		EXPECT_EQ(three.endReason, JitBlockInfo::EndReasonInstructionLimit);
	}

	TEST_F(JitBlockScanTest, VolatileAddresses)
	{
		// twoWord: nop / move x:$1234,a (two words) / nop. Only the extension word is volatile.
		const TWord a = at("twoWord");
		volatileAddresses.insert(a + 2);

		// The block stops in front of the instruction whose second word is volatile.
		const Info before = scanAt(a);
		EXPECT_EQ(before.scanCount, 1u);
		EXPECT_EQ(before.scanWords, 1u);
		EXPECT_EQ(before.endReason, JitBlockInfo::EndReasonVolatile);

		// As the first instruction it forms a block of its own.
		const Info alone = scanAt(a + 1);
		EXPECT_EQ(alone.scanCount, 1u);
		EXPECT_EQ(alone.scanWords, 2u);
		EXPECT_EQ(alone.endReason, JitBlockInfo::EndReasonVolatile);

		// A volatile first instruction that branches ends for the branch.
		volatileAddresses.insert(at("regJump") + 1);
		const Info jump = scanAt(at("regJump") + 1);
		EXPECT_EQ(jump.scanCount, 1u);
		EXPECT_EQ(jump.endReason, JitBlockInfo::EndReasonBranch);
	}

	// What would end a block in front of a repeated instruction ends it in front of its REP; a
	// block that starts with the REP takes the instruction whatever stands there, except a loop's
	// end between the two.
	TEST_F(JitBlockScanTest, ARepStaysWithItsInstruction)
	{
		const TWord late = at("repLate"); // nop / rep #2 / asl a / nop / rts
		const TWord repeated = late + 2;
		JitBlockInfo other;
		other.pc = repeated;
		struct Case
		{
			const char* what;
			std::function<void()> set;
			std::function<void()> unset;
			uint32_t firstWords; // the block from the REP
			int32_t firstReason;
		};
		const Case cases[] = {
			{"a block starts at the instruction", [&] { entries[repeated].block = &other; }, [&] { entries[repeated].block = nullptr; }, 4,
			 JitBlockInfo::EndReasonReturn},
			{"the instruction is volatile", [&] { volatileAddresses.insert(repeated); }, [&] { volatileAddresses.clear(); }, 2,
			 JitBlockInfo::EndReasonVolatile},
			{"a loop ends at the instruction",
			 [&]
			 {
				 loops[0x400] = repeated;
				 loopEnds.insert(repeated);
			 },
			 [&]
			 {
				 loops.clear();
				 loopEnds.clear();
			 },
			 0, JitBlockInfo::EndReasonBeforeRepeat},
		};
		for (const auto& c : cases)
		{
			SCOPED_TRACE(c.what);
			c.set();
			const Info before = scanAt(late);
			EXPECT_EQ(before.scanWords, 1u);
			EXPECT_EQ(before.endReason, JitBlockInfo::EndReasonBeforeRepeat);
			const Info first = scanAt(late + 1);
			EXPECT_EQ(first.scanWords, c.firstWords);
			EXPECT_EQ(first.endReason, c.firstReason);
			c.unset();
		}
		const Info free = scanAt(late);
		EXPECT_EQ(free.scanCount, 5u);
		EXPECT_EQ(free.endReason, JitBlockInfo::EndReasonReturn);
	}

	TEST_F(JitBlockScanTest, ExistingBlocksAndMemoryEnd)
	{
		JitBlockInfo other;
		const TWord s = at("straight");
		entries[s + 2].block = &other;

		const Info info = scanAt(s);
		EXPECT_EQ(info.scanCount, 2u);
		EXPECT_EQ(info.endReason, JitBlockInfo::EndReasonExistingBlock);

		// A covered start yields no instruction.
		const Info covered = scanAt(s + 2);
		EXPECT_EQ(covered.scanCount, 0u);
		EXPECT_EQ(covered.scanWords, 0u);
		EXPECT_EQ(covered.endReason, JitBlockInfo::EndReasonExistingBlock);

		const TWord pSize = memory.areaSize(MemArea_P);
		const Info beyond = scanAt(pSize);
		EXPECT_EQ(beyond.scanCount, 0u);
		EXPECT_EQ(beyond.endReason, JitBlockInfo::EndReasonScanLimit);

		memory.p()[pSize - 1] = 0;
		const Info last = scanAt(pSize - 1);
		EXPECT_EQ(last.scanCount, 1u);
		EXPECT_EQ(last.endReason, JitBlockInfo::EndReasonScanLimit);
	}

	// DSP56300 forms a56 cannot assemble, encoded here.
	TEST_F(JitBlockScanTest, EncodedRelativeForms)
	{
		TWord* p = memory.p();

		// DOR #5,end with displacement 3: the body ends at $300 + 3 + 1.
		p[0x300] = 0x060590;
		p[0x301] = 3;
		const Info dor = scanAt(0x300);
		EXPECT_EQ(dor.endReason, JitBlockInfo::EndReasonWritesLoopReg);
		EXPECT_EQ(dor.loopStart, 0x300);
		EXPECT_EQ(dor.loopEnd, 0x304);
		EXPECT_EQ(dor.scanWords, 2u);

		// BRA with a 24-bit displacement of -16.
		p[0x310] = 0x0d10c0;
		p[0x311] = 0xfffff0;
		const Info bra = scanAt(0x310);
		EXPECT_EQ(bra.endReason, JitBlockInfo::EndReasonBranch);
		EXPECT_EQ(bra.branchTarget, 0x300);
		EXPECT_FALSE(bra.branchIsConditional);
		EXPECT_EQ(bra.scanWords, 2u);
	}

	TEST_F(JitBlockScanTest, UndecodableWordIsOneWordWithoutEffect)
	{
		TWord* p = memory.p();
		const TWord junk = 0x000007;
		Instruction first, second;
		dsp.getOpcodes().getInstructionTypes(junk, first, second);
		ASSERT_EQ(first, InvalidInstruction);

		p[0x320] = junk;
		p[0x321] = 0x00000c; // rts
		const Info info = scanAt(0x320);
		EXPECT_EQ(info.scanCount, 2u);
		EXPECT_EQ(info.scanWords, 2u);
		EXPECT_EQ(info.endReason, JitBlockInfo::EndReasonReturn);
		EXPECT_EQ(info.writtenRegs, bit(DspPC));
		EXPECT_EQ(info.readRegs, bit(DspSSH));
	}

	TEST(JitBlockInfoTest, ResetRestoresInitialValues)
	{
		JitBlockInfo b;
		b.pc = 0x123;
		b.words = 4;
		b.instructionCount = 3;
		b.name = "x";
		b.firstChild = 0x200;
		b.secondChild = 0x201;
		b.codeBytes = 99;
		b.info.endReason = JitBlockInfo::EndReasonBranch;
		b.info.branchTarget = 5;
		b.info.loopStart = 1;
		b.info.loopEnd = 2;
		b.info.ccrWrittenBeforeRead = 3;
		// A parent linking twice (a conditional branch to its own fall-through) is one parent.
		JitBlockInfo p1, p2, child;
		p1.linkChild(&b);
		p1.linkChild(&b);
		p2.linkChild(&b);
		EXPECT_EQ(b.parents, (std::vector<JitBlockInfo*>{&p1, &p2}));
		b.linkChild(&child);
		p1.unlinkChildren();
		EXPECT_EQ(b.parents, (std::vector<JitBlockInfo*>{&p2}));
		b.beingEmitted = true;
		b.profilingRecords.emplace_back();

		b.reset();
		EXPECT_EQ(b.code, nullptr);
		EXPECT_EQ(b.pc, 0u);
		EXPECT_EQ(b.words, 0u);
		EXPECT_EQ(b.instructionCount, 0u);
		EXPECT_TRUE(b.name.empty());
		EXPECT_EQ(b.firstChild, -1);
		EXPECT_EQ(b.secondChild, -1);
		EXPECT_EQ(b.codeBytes, 0u);
		EXPECT_EQ(b.info.endReason, JitBlockInfo::EndReasonNone);
		EXPECT_EQ(b.info.branchTarget, -1);
		EXPECT_EQ(b.info.loopStart, -1);
		EXPECT_EQ(b.info.loopEnd, -1);
		EXPECT_EQ(b.info.ccrWrittenBeforeRead, 0u);
		EXPECT_TRUE(b.parents.empty());
		EXPECT_EQ(b.children[0], nullptr);
		EXPECT_FALSE(b.beingEmitted);
		EXPECT_TRUE(b.profilingRecords.empty());
	}
} // namespace dsp56k::test
