/*
 * Feeds program text to the loader, as line lists through LodLoader::parse and as files through
 * Memory::loadProgram, and checks the words and symbols that arrive in Memory. Data headers select
 * an area and a start address for the words that follow, while symbol headers select the area for
 * names. Failures are judged by the result, by the captured log text and by what stayed out of
 * memory. Within a test, parses share one Memory but each gets a new loader, so stored content
 * carries over and section state does not.
 */
#include "dsp/core/lodLoader.h"
#include "dsp/core/memory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace dsp56k
{
	namespace
	{
		// Collects log lines while it lives. The listener holds this object's address, so it must
		// not be copied or moved, and the destructor removes the listener before the lines go
		// away.
		struct CapturedLog
		{
			CapturedLog()
			{
				setLogListener([this](const std::string& _l) { lines.push_back(_l); });
			}
			~CapturedLog() { setLogListener({}); }
			bool contains(const std::string& _text) const
			{
				for (const auto& l : lines)
				{
					if (l.find(_text) != std::string::npos)
						return true;
				}
				return false;
			}
			std::vector<std::string> lines;
		};

		struct LodLoaderTest : testing::Test
		{
			Memory mem{nullptr, false};

			TWord get(EMemArea _area, TWord _addr) const { return mem.get(_area, _addr); }
			void set(EMemArea _area, TWord _addr, TWord _value) { mem.set(_area, _addr, _value); }
			bool parse(const std::vector<std::string>& _lines)
			{
				LodLoader loader;
				return loader.parse(_lines, mem);
			}
		};

		// a56's own output: "P 0040 44F400" words.
		std::map<std::pair<char, TWord>, TWord> readA56Words(const char* _file)
		{
			std::map<std::pair<char, TWord>, TWord> words;
			std::ifstream in(_file);
			for (std::string l; std::getline(in, l);)
			{
				std::istringstream s(l);
				char space;
				TWord addr, word;
				// Lines that don't read as a space letter and two hexadecimal numbers are skipped.
				// "P 0040 44F400" becomes key {P, 0x40} with the word 0x44f400, and a repeated
				// address keeps its last word.
				if (s >> space >> std::hex >> addr >> word && (space == 'P' || space == 'X' || space == 'Y'))
					words[{space, addr}] = word;
			}
			return words;
		}
	} // namespace

	TEST_F(LodLoaderTest, LoadsAnA56ProgramWithItsSymbols)
	{
		ASSERT_TRUE(mem.loadProgram(ORVEK_A56_SMALL_TEXT));

		const auto words = readA56Words(ORVEK_A56_SMALL_OUT);
		// The fixed count keeps the loop below from passing on an output file that is absent or
		// was read as empty.
		ASSERT_EQ(words.size(), 18u);
		for (const auto& [key, word] : words)
		{
			const EMemArea area = key.first == 'P' ? MemArea_P : key.first == 'X' ? MemArea_X : MemArea_Y;
			EXPECT_EQ(get(area, key.second), word) << key.first << ":" << std::hex << key.second;
		}
		EXPECT_EQ(get(MemArea_P, 0x48), 0u) << "nothing after the program";

		EXPECT_EQ(mem.getSymbol(MemArea_P, 0x40), "start");
		EXPECT_EQ(mem.getSymbol(MemArea_P, 0x46), "loopEnd");
		EXPECT_EQ(mem.getSymbol(MemArea_X, 0x10), "table");
		EXPECT_EQ(mem.getSymbol(MemArea_Y, 0x200), "coeffs");
		EXPECT_EQ(mem.getSymbol(MemArea_Y, 0x10), "");
	}

	TEST_F(LodLoaderTest, DataSections)
	{
		set(MemArea_P, 0x101, 0x777777);
		// Address 0x101 was preset to a nonzero value, so reading 0 there proves that the zero
		// word was stored and not skipped.
		EXPECT_TRUE(parse({"_DATA P 000100", "ABCDEF 000000"}));
		EXPECT_EQ(get(MemArea_P, 0x100), 0xabcdefu);
		EXPECT_EQ(get(MemArea_P, 0x101), 0u);

		// An L section takes words in pairs, X first and then Y, and moves on one address per
		// pair.
		EXPECT_TRUE(parse({"_DATA L 000010", "111111 222222 333333 444444"}));
		EXPECT_EQ(get(MemArea_X, 0x10), 0x111111u);
		EXPECT_EQ(get(MemArea_Y, 0x10), 0x222222u);
		EXPECT_EQ(get(MemArea_X, 0x11), 0x333333u);
		EXPECT_EQ(get(MemArea_Y, 0x11), 0x444444u);

		// Several lines continue the section; a carriage return ends a word like a blank.
		EXPECT_TRUE(parse({"_DATA Y 000020", "000001 000002\r", "000003\r", "_END 000000", "000004"}));
		EXPECT_EQ(get(MemArea_Y, 0x20), 1u);
		EXPECT_EQ(get(MemArea_Y, 0x21), 2u);
		EXPECT_EQ(get(MemArea_Y, 0x22), 3u);
		// 000004 would have gone here, the next address after the three stored words.
		EXPECT_EQ(get(MemArea_Y, 0x23), 0u) << "_END closes the section";

		// An unknown area opens no section; blank lines store nothing.
		EXPECT_TRUE(parse({"_DATA Q 000030", "123456", "_DATA X 000030", "", "  "}));
		EXPECT_EQ(get(MemArea_X, 0x30), 0u);

		// The external memory is one for all spaces.
		EXPECT_TRUE(parse({"_DATA X 080000", "5A5A5A"}));
		EXPECT_EQ(get(MemArea_Y, 0x80000), 0x5a5a5au);
	}

	TEST_F(LodLoaderTest, SymbolSections)
	{
		EXPECT_TRUE(parse({"_SYMBOL P", "START I 000040", "PI F 3.14159", "b I 000050", "a I 000050", "lonely"}));
		EXPECT_EQ(mem.getSymbol(MemArea_P, 0x40), "START");
		// The file gives b before a, so the name returned follows sorting and not file order.
		EXPECT_EQ(mem.getSymbol(MemArea_P, 0x50), "a") << "the first name in order";
		// Counts addresses, not names: 0x40 holds START, while a and b share 0x50.
		EXPECT_EQ(mem.getSymbols().at('P').size(), 2u) << "the F constant is no symbol";

		// Headers end data sections but keep the symbol area; an unknown data area lets symbol
		// lines through.
		EXPECT_TRUE(parse({"_SYMBOL X", "_START prog 0000 0000", "tbl I 000100", "_DATA Q 000000", "buf I 000200", "_DATA X 000000",
						   "000001", "_END 000000", "end I 000300"}));
		// All three names land in X, although a program header, an unknown data area and a
		// complete data section come between them.
		EXPECT_EQ(mem.getSymbol(MemArea_X, 0x100), "tbl");
		EXPECT_EQ(mem.getSymbol(MemArea_X, 0x200), "buf");
		EXPECT_EQ(mem.getSymbol(MemArea_X, 0x300), "end");
		EXPECT_EQ(get(MemArea_X, 0), 1u);

		// Letters are kept as the file gives them.
		EXPECT_TRUE(parse({"_SYMBOL N", "COUNT I 1F"}));
		// Symbol addresses may have fewer than six digits, unlike those in data headers, and the
		// area letter need not name a memory space.
		EXPECT_EQ(mem.getSymbols().at('N').at(0x1f).count("COUNT"), 1u);
	}

	TEST_F(LodLoaderTest, MalformedLinesFailCleanly)
	{
		// One malformed input. The reason is a part of the log message to look for, not the whole
		// line.
		struct Case
		{
			const char* name;
			std::vector<std::string> lines;
			const char* reason;
		};
		const Case cases[] = {
			{"short data header", {"_DATA P", "123456"}, "data header without"},
			{"header address not hexadecimal", {"_DATA P 00Z100", "123456"}, "data header without"},
			{"header address too short", {"_DATA P 0001", "123456"}, "data header without"},
			{"word not hexadecimal", {"_DATA P 000100", "12345G 654321"}, "not six hexadecimal digits"},
			{"words not separated", {"_DATA P 000100", "123456-654321"}, "separated by a blank"},
			{"incomplete last word", {"_DATA P 000100", "123456 6543"}, "incomplete data word"},
			{"short line with text", {"_DATA P 000100", "1234"}, "incomplete data word"},
			{"incomplete pair", {"_DATA L 000100", "123456 654321 1111"}, "incomplete data word"},
			{"pair not hexadecimal", {"_DATA L 000100", "123456 6543x1"}, "not six hexadecimal digits"},
			{"short symbol header", {"_SYMBOL ", "name I 000100"}, "symbol header without"},
			{"symbol address not hexadecimal", {"_SYMBOL P", "name I 00zz"}, "without a hexadecimal address"},
			{"symbol address missing", {"_SYMBOL P", "name I "}, "without a hexadecimal address"},
		};
		for (const auto& c : cases)
		{
			// Every case gets its own memory, so a word stored by one cannot hide or cause a
			// failure in another.
			Memory m(nullptr, false);
			CapturedLog log;
			LodLoader loader;
			EXPECT_FALSE(loader.parse(c.lines, m)) << c.name;
			EXPECT_TRUE(log.contains(c.reason)) << c.name;
			EXPECT_TRUE(log.contains("line 2") || log.contains("line 1")) << c.name << ": the line is named";
			// In "123456 6543" the first word is well formed, yet it must not be stored either: a
			// line counts as a whole.
			EXPECT_EQ(m.get(MemArea_P, 0x100), 0u) << c.name << ": nothing of a malformed line is stored";
			// Catches words that would be stored from address 0 after a header whose address was
			// rejected.
			EXPECT_EQ(m.get(MemArea_P, 0), 0u) << c.name;
			EXPECT_EQ(m.get(MemArea_X, 0x100), 0u) << c.name;
			// A valid symbol header may leave an empty entry for its area, so both forms of having
			// no symbols pass.
			EXPECT_TRUE(m.getSymbols().empty() || m.getSymbols().begin()->second.empty()) << c.name;
		}
	}

	TEST_F(LodLoaderTest, WordsOutsideMemoryAreDropped)
	{
		CapturedLog log;
		// Unlike a malformed line, a section that runs over the end keeps the words that fit, and
		// the next section still loads. The result is false all the same.
		EXPECT_FALSE(parse({"_DATA P 001FFE", "111111 222222 333333", "_DATA X 7FFFFF", "444444 555555"}));
		EXPECT_TRUE(log.contains("outside memory"));
		EXPECT_EQ(get(MemArea_P, 0x1ffe), 0x111111u);
		EXPECT_EQ(get(MemArea_P, 0x1fff), 0x222222u);
		// 333333 is the third word from 0x1ffe, so it would have landed at 0x2000, one past the
		// last P address.
		EXPECT_EQ(mem.p()[0x2000], 0u) << "no write past the end of P";
		EXPECT_EQ(get(MemArea_X, 0x7fffff), 0x444444u);
	}

	TEST_F(LodLoaderTest, Files)
	{
		EXPECT_FALSE(mem.loadProgram(testing::TempDir() + "/does/not/exist.lod"));

		const std::string file = testing::TempDir() + "/crlf.lod";
		{
			// Binary mode keeps the carriage returns as written, and the enclosing block closes
			// the stream so that the file is complete before it is loaded.
			std::ofstream out(file, std::ios::binary | std::ios::trunc);
			out << "_START crlf 0000 0000 0000\r\n\r\n_DATA P 000000\r\n0C0040 000000\r\n_SYMBOL P\r\nmain I 000040\r\n_END 000000\r\n";
		}
		EXPECT_TRUE(mem.loadProgram(file));
		EXPECT_EQ(get(MemArea_P, 0), 0x0c0040u);
		EXPECT_EQ(mem.getSymbol(MemArea_P, 0x40), "main");
		std::remove(file.c_str());

		EXPECT_EQ(LodLoader::parseHex("abcdef"), 0xabcdefu);
		EXPECT_EQ(LodLoader::parseHex("00FF10"), 0x00ff10u);
	}
} // namespace dsp56k
