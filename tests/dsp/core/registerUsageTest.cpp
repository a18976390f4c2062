/*
 * Checks which registers an instruction word writes and reads, expressed as 64-bit masks with one
 * bit per register part. The tests build up from the masks of single and composite registers,
 * through the register codes and fields found in a word, to the combined masks of whole
 * instruction words. A wrong mask or code in the first tests therefore also shows up in the last
 * one.
 */
#include "dsp/core/opcodes.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace dsp56k
{
	namespace
	{
		// Masks are joined by OR, so a register named twice, or one contained in another, changes
		// nothing.
		uint64_t mask(std::initializer_list<DspReg> _regs)
		{
			uint64_t m = 0;
			for (const auto r : _regs)
				m |= Opcodes::getRegisterMask(r);
			return m;
		}

		const Opcodes& opcodes()
		{
			static const Opcodes o;
			return o;
		}
	} // namespace

	TEST(RegisterUsage, CompositeMasks)
	{
		EXPECT_EQ(Opcodes::getRegisterMask(DspX0), 1ull << 6);
		EXPECT_EQ(Opcodes::getRegisterMask(DspCOM), 1ull << 48);
		EXPECT_EQ(Opcodes::getRegisterMask(DspSR), (1ull << 44) | (1ull << 45) | (1ull << 46));
		EXPECT_EQ(Opcodes::getRegisterMask(DspOMR), (1ull << 47) | (1ull << 48));
		// A fills bits 0-2 and B bits 3-5, so B10 is 0x18 and BA is 0x3f. A pair that names one
		// register twice, such as X0X0, collapses to that register's bit.
		EXPECT_EQ(Opcodes::getRegisterMask(DspA), 0x7ull);
		EXPECT_EQ(Opcodes::getRegisterMask(DspB10), 0x18ull);
		EXPECT_EQ(Opcodes::getRegisterMask(DspBA), 0x3full);
		EXPECT_EQ(Opcodes::getRegisterMask(DspY), mask({DspY0, DspY1}));
		EXPECT_EQ(Opcodes::getRegisterMask(DspX0X0), mask({DspX0}));
		EXPECT_EQ(Opcodes::getRegisterMask(DspY1X0), mask({DspY1, DspX0}));
		EXPECT_EQ(Opcodes::getRegisterMask(DspRegNone), 0u);
	}

	TEST(RegisterUsage, RegisterCodes)
	{
		EXPECT_EQ(Opcodes::registerFromCode(0), DspX0);
		EXPECT_EQ(Opcodes::registerFromCode(3), DspY1);
		EXPECT_EQ(Opcodes::registerFromCode(14), DspA);
		EXPECT_EQ(Opcodes::registerFromCode(23), DspR7);
		EXPECT_EQ(Opcodes::registerFromCode(24), DspN0);
		EXPECT_EQ(Opcodes::registerFromCode(39), DspM7);
		EXPECT_EQ(Opcodes::registerFromCode(42), DspEP);
		EXPECT_EQ(Opcodes::registerFromCode(57), DspSR);
		EXPECT_EQ(Opcodes::registerFromCode(63), DspLC);
		for (TWord code : {40u, 41u, 43u, 44u, 45u, 46u, 47u, 50u, 51u, 52u, 53u, 54u, 55u})
			EXPECT_EQ(Opcodes::registerFromCode(code), DspRegNone) << code;

		// MOVE(C) with a source code that names nothing adds only its destination.
		uint64_t written, read;
		// DDDDD has five bits and names the upper half of the codes: 32 + 0x1f = 63, which is LC.
		const TWord movecFrom40 = 0x04c0a0 | (40u << 8) | 0x1f; // W = 1, eeeeee = 40, DDDDD = LC
		Opcodes::getInstructionRegisters(Movec_S1D2, movecFrom40, written, read);
		EXPECT_EQ(written, mask({DspLC}));
		EXPECT_EQ(read, 0u);

		// The second register of an X:Y move lies in the other half of the register file.
		EXPECT_EQ(Opcodes::getFieldRegister(Move_XY, Field_rr, 0xf0ad00), DspR1); // RRR = 101
		// Both words have rr = 01. With RRR = 101 the first register is in the upper half, so 01
		// means R1; with RRR = 001 it is in the lower half, so 01 means R5.
		EXPECT_EQ(Opcodes::getFieldRegister(Move_XY, Field_rr, 0xf0a900), DspR5); // RRR = 001
		EXPECT_EQ(Opcodes::getFieldRegister(Abs, Field_JJJ, 0x200026), DspRegNone) << "ABS has no JJJ";
	}

	// Instruction words with the registers they write and read; parallel words count both halves.
	TEST(RegisterUsage, InstructionWords)
	{
		struct Case
		{
			const char* text;
			TWord word;
			uint64_t written, read;
		};
		// An address update puts Rn in both masks, while (r2+n2) leaves R2 unchanged and only
		// reads it. Mn is read even for a plain (Rn)+, and Nn just where the offset is used. An
		// accumulating instruction such as MAC also reads its destination. Memory operands
		// themselves have no bit.
		const Case cases[] = {
			{"asl b", 0x20003a, mask({DspB, DspCCR}), mask({DspB})},
			{"movec #$ff,lc", 0x05ffbf, mask({DspLC}), 0},
			{"dmac ss x0,x1,a", 0x01248a, mask({DspA, DspCCR}), mask({DspA, DspX0, DspX1})},
			{"move x:(r5)+n5,x0 y:(r1)+,y0", 0xf0ad00, mask({DspR5, DspR1, DspX0, DspY0}), mask({DspR5, DspN5, DspM5, DspR1, DspM1})},
			{"enddo", 0x00008c, mask({DspLA, DspLC, DspSP}), mask({DspSP, DspSSH, DspSSL})},
			{"jmp <$123", 0x0c0123, mask({DspPC}), 0},
			{"rep #5", 0x0605a0, mask({DspLC}), mask({DspLC})},
			{"do #10,expr", 0x060a80, mask({DspLA, DspLC, DspSSH, DspSSL}), mask({DspLA, DspLC})},
			{"bsr xxxx", 0x0d1080, mask({DspPC, DspSSH, DspSSL}), mask({DspPC})},
			{"rti", 0x000004, mask({DspPC, DspSR}), mask({DspSSH})},
			{"jscc (r3)-n3", 0x0bc3a0, mask({DspPC, DspSSH, DspSSL, DspR3}), mask({DspCCR, DspR3, DspN3, DspM3})},
			{"mac x0,y0,a x:(r0)+,x1 y:(r4)+,y1", 0xf598d2, mask({DspA, DspCCR, DspR0, DspR4, DspX1, DspY1}),
			 mask({DspA, DspX0, DspY0, DspR0, DspM0, DspR4, DspM4})},
			{"add x0,a x:(r0)+,x1 a,y0", 0x149840, mask({DspA, DspCCR, DspR0, DspY0, DspX1}), mask({DspX0, DspA, DspR0, DspM0})},
			{"move #$123456,x0", 0x44f400, mask({DspX0}), 0},
			{"move x0,x:(r1)+n1", 0x444900, mask({DspR1}), mask({DspX0, DspR1, DspN1, DspM1})},
			{"move y:(r2+n2),a", 0x5eea00, mask({DspA}), mask({DspR2, DspN2, DspM2})},
			{"normf x0,b", 0x0c1e29, mask({DspB, DspCCR}), mask({DspB, DspX0})},
			{"nop", 0x000000, 0, 0},
		};
		for (const auto& c : cases)
		{
			// Starting from all ones shows that both masks are overwritten, even for NOP, where
			// they must become zero and the result false.
			uint64_t written = ~0ull, read = ~0ull;
			const bool any = opcodes().getRegisters(c.word, written, read);
			EXPECT_EQ(written, c.written) << c.text << std::hex << " written " << written << " expected " << c.written;
			EXPECT_EQ(read, c.read) << c.text << std::hex << " read " << read << " expected " << c.read;
			EXPECT_EQ(any, c.written != 0 || c.read != 0) << c.text;
		}
	}
} // namespace dsp56k
