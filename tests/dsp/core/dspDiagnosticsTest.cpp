/*
 * Checks the text the DSP core writes for people: the not-implemented report, the core dump, the
 * register dump, the condition-code text and the stack log. The tests set registers and program
 * words directly on the fixture's DSP, call a reporting method without running any program, and
 * compare the captured log or a string stream with the expected layout. Where a disassembled
 * instruction belongs to the text, the expectation comes from the DSP's own disassembler, so the
 * layout is pinned and not the mnemonic's spelling.
 */
#include "dspTestFixture.h"

#include <algorithm>
#include <sstream>

namespace dsp56k::test
{
	namespace
	{
		using Diagnostics = DspTest;

		// A trailing newline adds no extra entry, but blank lines inside the text stay as empty
		// strings: "a\n\nb\n" gives "a", "", "b". The dump tests index lines by position and rely
		// on this.
		std::vector<std::string> splitLines(const std::string& _s)
		{
			std::vector<std::string> out;
			std::stringstream ss(_s);
			std::string l;
			while (std::getline(ss, l))
				out.push_back(l);
			return out;
		}

		TEST_F(Diagnostics, NotImplementedReportIsOneMessageWithTheCoreDump)
		{
			memory.p()[0x40] = 0x0c0123; // jmp $123
			dsp.pcCurrentInstruction = 0x40;
			CapturedLog log;
			dsp.errNotImplemented("JMP xxx");
			const auto lines = log.take();
			ASSERT_EQ(lines.size(), 1u);
			const auto text = splitLines(lines[0]);
			ASSERT_GE(text.size(), 4u);
			// The message starts with a newline: the first line is the prefix alone.
			EXPECT_EQ(text[0].rfind("dsp56k::DSP::errNotImplemented@", 0), 0u) << text[0];
			EXPECT_EQ(text[0].substr(text[0].size() - 2), ": ");
			EXPECT_EQ(text[1], "Not Implemented: JMP xxx");
			std::string jmp;
			dsp.getDisassembler().disassemble(jmp, 0x0c0123, 0, 0x40);
			EXPECT_EQ(text[2], "Current Instruction: " + jmp);
			EXPECT_EQ(text[3], "Current Opcode: $0c0123 ($0)");
		}

		// A program running through memory full of one unimplemented instruction reports it once a
		// second; another instruction, or a run after the hardware reset, reports at once.
		TEST_F(Diagnostics, NotImplementedReportsAreLimitedPerInstruction)
		{
			CapturedLog log;
			for (int i = 0; i < 1000; ++i)
				dsp.errNotImplemented("NORM");
			dsp.errNotImplemented("VSL");
			// The newline in the searched text ends the name, so a longer name that merely starts
			// with NORM would not be counted.
			EXPECT_EQ(log.count("Not Implemented: NORM\n"), 1u);
			EXPECT_EQ(log.count("Not Implemented: VSL\n"), 1u);
			dsp.resetHW();
			dsp.errNotImplemented("NORM");
			EXPECT_EQ(log.count("Not Implemented: NORM\n"), 2u);
		}

		TEST_F(Diagnostics, CoreDumpListsStackEntryZeroEvenWhenEmpty)
		{
			std::stringstream ss;
			dsp.writeCoreDump(ss);
			const auto text = splitLines(ss.str());
			const auto stack = std::find(text.begin(), text.end(), "Stack:");
			ASSERT_NE(stack, text.end());
			ASSERT_NE(stack + 1, text.end());
			// SP is 0 after the reset, so the section holds entry $00 alone. The empty line after
			// it closes the section; one more listed entry would shift this check and the next.
			EXPECT_EQ(stack[1].substr(0, 5), "$00: ");
			EXPECT_EQ(stack[2], "");
			EXPECT_EQ(stack[3], "Registers:");
		}

		TEST_F(Diagnostics, CoreDumpShowsTheCallThatPushedAReturnAddress)
		{
			memory.p()[0x40] = 0x0d0100; // jsr $100 (one word)
			// A return address points behind the call, so PC is 0x41 when it is pushed. The dump
			// has to look one word back to find the jsr at 0x40, and $c00300 is SR's reset value,
			// pushed along with PC.
			dsp.reg.pc = 0x41;
			dsp.pushPCSR();
			std::stringstream ss;
			dsp.writeCoreDump(ss);
			std::string jsr;
			dsp.getDisassembler().disassemble(jsr, 0x0d0100, 0, 0x40);
			EXPECT_NE(ss.str().find("$01: $000041:$c00300 - pc:$000040 - " + jsr + "\n"), std::string::npos) << ss.str();
		}

		TEST_F(Diagnostics, RegisterDumpMarksChangesUntilTheChangeScan)
		{
			// Moves the baseline to the reset values first; otherwise SR and the m registers,
			// which are not zero after reset, would count as changes too.
			dsp.saveRegisterChanges();
			dsp.reg.r[3] = 0x1234;
			std::stringstream first, second, third;
			dsp.dumpRegisters(first);
			dsp.dumpRegisters(second);
			// Dumping only compares with the baseline and does not move it, so r3 keeps its braces
			// until the next scan.
			EXPECT_EQ(first.str(), second.str());
			EXPECT_NE(first.str().find("r3={$001234}"), std::string::npos) << first.str();
			ASSERT_FALSE(dsp.getRegisterChanges().empty());

			const auto historyBefore = dsp.getRegisterChanges().size();
			dsp.saveRegisterChanges();
			// The scan appends one entry per changed register. Growth by exactly one shows that r3
			// was the only difference.
			EXPECT_EQ(dsp.getRegisterChanges().size(), historyBefore + 1);
			EXPECT_EQ(dsp.getRegisterChanges().back().id, static_cast<uint32_t>(Reg_R3));
			EXPECT_EQ(dsp.getRegisterChanges().back().newValue, 0x1234u);
			dsp.dumpRegisters(third);
			EXPECT_EQ(third.str().find('{'), std::string::npos) << third.str();

			const auto lines = splitLines(third.str());
			ASSERT_EQ(lines.size(), 16u);
			EXPECT_EQ(lines[0], "   x=       $000000000000    y=       $000000000000");
			EXPECT_EQ(lines[6], std::string(41, ' ') + "r3=$001234 n3=$000000 m3=$ffffff");
			EXPECT_EQ(lines[14], "  cyc=   000000   ictr=   000000");
		}

		TEST_F(Diagnostics, FirstDumpAfterConstructionMarksOnlyNonZeroRegisters)
		{
			// The previous values start at zero.
			std::stringstream ss;
			dsp.dumpRegisters(ss);
			const auto text = ss.str();
			EXPECT_NE(text.find("sr={$c00300}"), std::string::npos) << text;
			EXPECT_NE(text.find("m0={$ffffff}"), std::string::npos);
			EXPECT_NE(text.find("r0=$000000"), std::string::npos);
			EXPECT_NE(text.find("pc=$000000"), std::string::npos);
		}

		TEST_F(Diagnostics, ConditionTextsAndStackLog)
		{
			dsp.setCCR(SR_C | SR_N | SR_L);
			// An upper-case letter is a set flag and a lower-case one a clear flag, in the order S
			// L E U N Z V C.
			EXPECT_EQ(dsp.getCCRText(), "sLeuNzvC");

			CapturedLog log;
			dsp.logSC("DO ea");
			dsp.logSC("op_DOR");
			EXPECT_TRUE(log.take().empty());
			dsp.reg.sp = 2;
			dsp.reg.sc = 2;
			dsp.reg.pc = 0xab;
			dsp.logSC("op_Jsr_xxx");
			const auto lines = log.take();
			ASSERT_EQ(lines.size(), 1u);
			// No instruction has run, so pcOld still shows the reset value ffffff.
			EXPECT_NE(lines[0].find(": \t\t SC=000002 pcOld=ffffff pcNew=ab ictr=0 func=op_Jsr_xxx"), std::string::npos) << lines[0];

			dsp.setCCR(SR_Z);
			dsp.dumpCCCC();
			const auto cc = log.take();
			ASSERT_EQ(cc.size(), 16u);
			EXPECT_NE(cc[10].find(": CCCC ==                 4"), std::string::npos) << cc[10];
			EXPECT_NE(cc[2].find(": CCCC !=                 0"), std::string::npos) << cc[2];
			EXPECT_NE(cc[15].find(": CCCC <=                 1"), std::string::npos) << cc[15];
		}
	} // namespace
} // namespace dsp56k::test
