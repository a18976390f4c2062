/*
 * Writes memory out as binary images, text dumps and assembly listings, then reads the files back
 * and compares them with the words set before. Each test fills its own Memory, saves into a folder
 * named after the process and removes its files. Each kind of dump must also return false for a
 * path that cannot be created.
 */
#include "dsp/core/disassembler.h"
#include "dsp/core/memory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>
#include <iterator>

namespace dsp56k
{
	namespace
	{
		// A file that cannot be opened reads as an empty string, so the size and content checks
		// fail instead of the helper.
		std::string readFile(const std::string& _file)
		{
			std::ifstream in(_file, std::ios::binary);
			return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
		}

		// Offers the one method the listing needs from peripherals. It names vector 0x10 and
		// counts its calls, so the test can tell that it was asked exactly once.
		struct FakePeripherals
		{
			int calls = 0;
			void setSymbols(Disassembler& _d)
			{
				++calls;
				_d.addSymbol(Disassembler::SymbolP, 0x10, "int_host");
			}
		};

		// The parent folder is absent rather than write-protected, so opening fails even for a
		// user who may write anywhere.
		const std::string g_unwritable = "/nonexistent-folder/dump.bin";

		// A folder of this process's own: test runs of several build trees share the temp folder.
		std::string dumpDir()
		{
			const auto dir = std::filesystem::path(testing::TempDir()) / ("orvek-dumps-" + std::to_string(::getpid()));
			std::filesystem::create_directories(dir);
			return dir.string();
		}
	} // namespace

	TEST(MemoryDumps, BinaryImagesIncludeTheSharedExternalMemory)
	{
		Memory mem(nullptr, false);
		EMemArea x = MemArea_X, y = MemArea_Y, p = MemArea_P;
		mem.set(x, 0x000001, 0x123456);
		mem.set(y, 0x000001, 0x654321);
		mem.set(x, 0x080000, 0xa1b2c3); // external: seen through every space
		mem.set(p, 0x001fff, 0x0abcde);

		const std::string dir = dumpDir();
		ASSERT_TRUE(mem.saveAsBinary(dir + "/y.bin", MemArea_Y));
		ASSERT_TRUE(mem.saveAsBinary(dir + "/x.bin", MemArea_X));
		ASSERT_TRUE(mem.saveAsBinary(dir + "/p.bin", MemArea_P));
		const auto yImage = readFile(dir + "/y.bin");
		const auto xImage = readFile(dir + "/x.bin");
		const auto pImage = readFile(dir + "/p.bin");

		// The X and Y images cover 0x800000 words of three bytes each: 8388608 * 3 = 25165824.
		ASSERT_EQ(yImage.size(), 25165824u);
		ASSERT_EQ(xImage.size(), 25165824u);
		ASSERT_EQ(pImage.size(), 3u * 0x2000);
		// Address 1 starts at byte 3, and each word is stored with its high byte first.
		EXPECT_EQ(yImage.substr(3, 3), "\x65\x43\x21");
		EXPECT_EQ(xImage.substr(3, 3), "\x12\x34\x56");
		// The word was set through X only, yet it appears in both images at byte offset 3 *
		// 0x80000.
		EXPECT_EQ(yImage.substr(3 * 0x80000, 3), "\xa1\xb2\xc3");
		EXPECT_EQ(xImage.substr(3 * 0x80000, 3), "\xa1\xb2\xc3");
		EXPECT_EQ(pImage.substr(3 * 0x1fff, 3), "\x0a\xbc\xde");
		std::remove((dir + "/y.bin").c_str());
		std::remove((dir + "/x.bin").c_str());
		std::remove((dir + "/p.bin").c_str());

		EXPECT_FALSE(mem.saveAsBinary(g_unwritable, MemArea_P));
	}

	TEST(MemoryDumps, TextDumpEightWordsALine)
	{
		Memory mem(nullptr, false);
		for (TWord i = 0; i < 10; ++i)
		{
			EMemArea x = MemArea_X;
			mem.set(x, 0x10 + i, 0x100 * i + 1);
		}
		const std::string file = dumpDir() + "/x.txt";
		// Ten words make one full line of eight and a second line of two, which starts at 0x10 + 8
		// = 0x18.
		ASSERT_TRUE(mem.saveAsText(file, MemArea_X, 0x10, 10));
		EXPECT_EQ(readFile(file), "0x000010: 000001 000101 000201 000301 000401 000501 000601 000701\n"
								  "0x000018: 000801 000901\n");
		// A count of zero succeeds and leaves an empty file, replacing the ten words of the dump
		// before.
		ASSERT_TRUE(mem.saveAsText(file, MemArea_X, 0x10, 0));
		EXPECT_EQ(readFile(file), "");
		std::remove(file.c_str());

		EXPECT_FALSE(mem.saveAsText(g_unwritable, MemArea_X, 0, 8));
		EXPECT_EQ(Memory::toHex6(0xabc), "000abc");
	}

	TEST(MemoryDumps, AssemblyListingWithLoaderAndPeripheralNames)
	{
		Memory mem(nullptr, false);
		EMemArea p = MemArea_P;
		// This jump takes two words, and the second is its target, 0x40. The listing shows the
		// symbol main there and names address 0 as its caller.
		mem.set(p, 0x00, 0x0af080); // jmp main
		mem.set(p, 0x01, 0x000040);
		mem.set(p, 0x10, 0x000084); // reset: an instruction at a vector named by the peripherals
		mem.set(p, 0x40, 0x0c0000); // jmp <$0
		mem.setSymbol('P', 0x40, "main");

		const std::string file = dumpDir() + "/p.asm";
		FakePeripherals periph;
		ASSERT_TRUE(mem.saveAssembly(file, &periph));
		EXPECT_EQ(periph.calls, 1);
		const auto listing = readFile(file);
		EXPECT_NE(listing.find("000000: jmp     main"), std::string::npos) << listing;
		EXPECT_NE(listing.find("\nint_host:\n000010: reset"), std::string::npos) << listing;
		EXPECT_NE(listing.find("\nmain:"), std::string::npos) << listing;
		EXPECT_NE(listing.find("; (callers: $000000)"), std::string::npos) << listing;

		// Without peripherals the vector at 0x10 gets a name made from its address. Both a typed
		// null pointer and a plain nullptr must be accepted.
		ASSERT_TRUE(mem.saveAssembly(file, static_cast<FakePeripherals*>(nullptr)));
		EXPECT_NE(readFile(file).find("\nint_000010:\n000010: reset"), std::string::npos);
		ASSERT_TRUE(mem.saveAssembly(file, nullptr));
		std::remove(file.c_str());

		EXPECT_FALSE(mem.saveAssembly(g_unwritable, nullptr));
	}
} // namespace dsp56k
