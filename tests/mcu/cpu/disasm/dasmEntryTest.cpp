// Entry points: model handling, the default memory hook, caller buffers and concurrent callers.

#include "dasmTestMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
	using cpu68kTest::TestMemory;

	TEST(DasmEntry, refusedModelsLeaveTheTextAlone)
	{
		TestMemory memory(0x1000, {0x4E71});
		for (uint32_t model : {0u, 10u, 11u, 0xFFFFFFFFu})
		{
			char text[cpu68k::dasmTextCapacity] = "untouched";
			EXPECT_EQ(cpu68k::disassemble(text, 0x1000, model, memory), 0u);
			EXPECT_STREQ(text, "untouched");
			const uint8_t nop[2] = {0x4E, 0x71};
			EXPECT_EQ(cpu68k::disassembleRaw(text, 0x1000, nop, sizeof(nop), model), 0u);
			EXPECT_STREQ(text, "untouched");
		}
		EXPECT_TRUE(memory.reads().empty());
	}

	TEST(DasmEntry, nothingOfAnEarlierCallSurvives)
	{
		TestMemory memory(0x1000, {0x67FF, 0x0000, 0x0010, 0x41FA, 0x0010});
		char text[cpu68k::dasmTextCapacity];
		EXPECT_EQ(cpu68k::disassemble(text, 0x1000, 1, memory), 2u);
		EXPECT_STREQ(text, "dc.w $67ff; ILLEGAL");
		EXPECT_EQ(cpu68k::disassemble(text, 0x1000, 4, memory), 6u);
		EXPECT_STREQ(text, "beq     $1012; (2+)");

		// A comment belongs to its own line only.
		EXPECT_EQ(cpu68k::disassemble(text, 0x1006, 4, memory), 4u);
		EXPECT_STREQ(text, "lea     ($10,PC), A0; ($1018)");
		TestMemory nop(0x1000, {0x4E71});
		EXPECT_EQ(cpu68k::disassemble(text, 0x1000, 4, nop), 2u);
		EXPECT_STREQ(text, "nop");
	}

	TEST(DasmEntry, addressMaskAppliesToReadsNotToPrintedTargets)
	{
		TestMemory memory(0, {0x6704});
		char text[cpu68k::dasmTextCapacity];
		EXPECT_EQ(cpu68k::disassemble(text, 0x01000000, 1, memory), 2u);
		EXPECT_STREQ(text, "beq     $1000006");
		ASSERT_EQ(memory.reads().size(), 1u);
		EXPECT_EQ(memory.reads()[0], 0u);

		// The 68EC020 has the 24-bit bus too, the 68020 not.
		EXPECT_EQ(cpu68k::disassemble(text, 0x01000000, 3, memory), 2u);
		EXPECT_STREQ(text, "beq     $1000006");
		EXPECT_EQ(cpu68k::disassemble(text, 0x01000000, 4, memory), 4u); // nothing there: words read as 0
		EXPECT_STREQ(text, "ori.b   #$0, D0");
		EXPECT_EQ(memory.reads().back(), 0x01000002u);
	}

	TEST(DasmEntry, wordsAndLongsAreReadAtTheirAddresses)
	{
		// ADDI.L #imm,(xxx).L: one word read for the opcode, longs for the immediate and the address.
		TestMemory memory(0x2000, {0x06B9, 0x0000, 0x0001, 0x0012, 0x3456});
		char text[cpu68k::dasmTextCapacity];
		EXPECT_EQ(cpu68k::disassemble(text, 0x2000, 4, memory), 10u);
		EXPECT_STREQ(text, "addi.l  #$1, $123456.l");
		EXPECT_EQ(memory.reads(), (std::vector<uint32_t>{0x2000, 0x2002, 0x2006}));
	}

	TEST(DasmEntry, bufferShorterThanTheInstructionIsNeverOverread)
	{
		// An exactly sized heap copy: any read past its end is caught by the address sanitizer.
		const uint8_t full[] = {0x06, 0xB9, 0x00, 0x00, 0x00, 0x01, 0x00, 0x12, 0x34, 0x56};
		for (size_t length = 0; length < sizeof(full); ++length)
		{
			std::unique_ptr<uint8_t[]> bytes(new uint8_t[length ? length : 1]);
			memcpy(bytes.get(), full, length);
			char text[cpu68k::dasmTextCapacity] = "untouched";
			EXPECT_EQ(cpu68k::disassembleRaw(text, 0x2000, bytes.get(), length, 4), 0u) << length;
			EXPECT_STREQ(text, "untouched");
		}
		char text[cpu68k::dasmTextCapacity];
		EXPECT_EQ(cpu68k::disassembleRaw(text, 0x2000, full, sizeof(full), 4), 10u);
		EXPECT_EQ(cpu68k::disassembleRaw(text, 0x2000, nullptr, 8, 4), 0u);

		// A failed model test fetches nothing, so a lone opcode is enough for its placeholder.
		const uint8_t braLong[] = {0x60, 0xFF};
		EXPECT_EQ(cpu68k::disassembleRaw(text, 0, braLong, sizeof(braLong), 1), 2u);
		EXPECT_STREQ(text, "dc.w $60ff; ILLEGAL");
	}

	TEST(DasmEntry, defaultMemoryHook)
	{
		static TestMemory memory(0x1000, {0x4E75});
		static std::atomic<bool> available{false};

		cpu68k::setDasmMemoryProvider(nullptr);
		char text[cpu68k::dasmTextCapacity] = "untouched";
		EXPECT_EQ(cpu68k::disassemble(text, 0x1000, 4), 0u);
		EXPECT_STREQ(text, "untouched");
		EXPECT_STREQ(cpu68k::disassembleToStatic(0x1000, 4), "");

		cpu68k::setDasmMemoryProvider([]() -> const cpu68k::DasmMemory* { return available ? &memory : nullptr; });
		EXPECT_EQ(cpu68k::disassemble(text, 0x1000, 4), 0u); // the provider has no memory yet
		EXPECT_STREQ(text, "untouched");

		available = true;
		EXPECT_EQ(cpu68k::disassemble(text, 0x1000, 4), 2u);
		EXPECT_STREQ(text, "rts");
		EXPECT_STREQ(cpu68k::disassembleToStatic(0x1000, 4), "rts");
		EXPECT_STREQ(cpu68k::disassembleToStatic(0x1000, 10), "");

		cpu68k::setDasmMemoryProvider(nullptr);
		EXPECT_EQ(cpu68k::getDasmMemoryProvider(), nullptr);
	}

	// Two dumps at once must not garble each other's lines.
	TEST(DasmEntry, concurrentCallersKeepTheirOwnState)
	{
		const TestMemory a(0x1000, {0x41F2, 0x0122, 0x0010, 0xFFF0});
		const TestMemory b(0x8000, {0x48E7, 0xFFFE});
		std::atomic<int> failures{0};
		auto worker = [&failures](const TestMemory& memory, uint32_t pc, const char* expected, uint32_t length)
		{
			char text[cpu68k::dasmTextCapacity];
			for (int i = 0; i < 20000; ++i)
			{
				if (cpu68k::disassemble(text, pc, 4, memory) != length || strcmp(text, expected) != 0)
					++failures;
			}
		};
		// Reads are recorded by the test memory; give each thread its own copy.
		const TestMemory aCopy = a;
		const TestMemory bCopy = b;
		std::thread t1(worker, std::cref(aCopy), 0x1000, "lea     ([$10,A2,D0.w],-$10), A0", 8);
		std::thread t2(worker, std::cref(bCopy), 0x8000, "movem.l D0-D7/A0-A6, -(A7)", 4);
		t1.join();
		t2.join();
		EXPECT_EQ(failures, 0);
	}
} // namespace
