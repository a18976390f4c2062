/*
 * Checks the text converted from a56's output, and the decoder against a56 itself. One test
 * compares a small program's text with fixed lines; the other rebuilds the corpus, matches its
 * forms to a56's words by running address, and compares decoded ids and lengths. The readers
 * report no errors: an unreadable file gives an empty result, which the tests' own checks turn
 * into a failure.
 */
#include "a56/corpusForms.h"

#include "dsp/core/opcodes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace dsp56k
{
	namespace
	{
		std::vector<std::string> readLines(const char* _file)
		{
			std::ifstream in(_file);
			std::vector<std::string> lines;
			for (std::string l; std::getline(in, l);)
				lines.push_back(l);
			return lines;
		}

		// P words of a56's own output: "P <address> <word>".
		std::map<TWord, TWord> readA56Words(const char* _file)
		{
			std::map<TWord, TWord> words;
			for (const auto& l : readLines(_file))
			{
				std::istringstream in(l);
				char space;
				TWord addr, word;
				// The letter must be tested as well: a symbol line can parse this far when its
				// name starts with a hex digit.
				if (in >> space >> std::hex >> addr >> word && space == 'P')
					words[addr] = word;
			}
			return words;
		}

		// The data sections of a program text, by space: just enough reading to check the converter.
		std::map<char, std::map<TWord, TWord>> readProgramText(const std::vector<std::string>& _lines)
		{
			std::map<char, std::map<TWord, TWord>> data;
			char space = 0;
			TWord addr = 0;
			for (const auto& l : _lines)
			{
				// "_DATA P 000040" has the space at column 6 and six address digits from column 8.
				if (l.rfind("_DATA ", 0) == 0)
				{
					space = l[6];
					addr = static_cast<TWord>(std::stoul(l.substr(8, 6), nullptr, 16));
					continue;
				}
				if (!l.empty() && l[0] == '_')
				{
					// Stops the reading until the next data header; otherwise "coeffs I 000200"
					// would yield the word c.
					space = 0;
					continue;
				}
				if (!space)
					continue;
				std::istringstream in(l);
				TWord w;
				while (in >> std::hex >> w)
					data[space][addr++] = w;
			}
			return data;
		}
	} // namespace

	TEST(A56, ProgramTextHasDataSymbolsAndHeaders)
	{
		const auto lines = readLines(ORVEK_A56_SMALL_TEXT);
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(lines.front().rfind("_START smallProgram", 0), 0u);
		EXPECT_EQ(lines.back(), "_END 000000");

		const std::vector<std::string> expected = {
			"_DATA P 000040",	"44F400 123456 05FFA0 060A80 000045 F598D2 0AF080 000040",
			"_DATA X 000010",	"111111 222222 333333 444444 555555 666666 777777 888888",
			"999999",			"_DATA Y 000200",
			"ABCDEF",			"_SYMBOL P",
			"loopEnd I 000046", "start I 000040",
			"_SYMBOL X",		"table I 000010",
			"_SYMBOL Y",		"coeffs I 000200",
		};
		std::vector<std::string> body;
		for (size_t i = 1; i + 1 < lines.size(); ++i)
		{
			if (!lines[i].empty())
				body.push_back(lines[i]);
		}
		EXPECT_EQ(body, expected);

		// Every word sits in the columns the program text gives it: six digits and one separator.
		for (const auto& l : expected)
		{
			if (l[0] != '_' && l.find(" I ") == std::string::npos)
			{
				// Eight words make 55 characters, and 56 is 8 times 7.
				EXPECT_EQ((l.size() + 1) % 7, 0u) << l;
			}
		}
	}

	TEST(A56, CorpusDecodesToTheExpectedInstructions)
	{
		const auto forms = a56::makeCorpus();
		ASSERT_GE(forms.size(), 1000u);

		const auto a56Words = readA56Words(ORVEK_A56_CORPUS_OUT);
		auto text = readProgramText(readLines(ORVEK_A56_CORPUS_TEXT));
		ASSERT_FALSE(a56Words.empty());
		EXPECT_EQ(text['P'], a56Words) << "the program text holds exactly a56's words";

		const Opcodes opcodes;
		TWord addr = 0;
		size_t failures = 0;
		for (const auto& f : forms)
		{
			const auto it = a56Words.find(addr);
			ASSERT_NE(it, a56Words.end()) << "a56 emitted fewer words than expected, at " << f.text;
			const TWord word = it->second;

			Instruction first, second;
			// Decodes the opcode word alone; extension words are covered by the comparison of the
			// two word maps above.
			opcodes.getInstructionTypes(word, first, second);
			const uint32_t length = opcodes.getInstructionLength(word);
			if (first != f.first || second != f.second || length != f.words)
			{
				ADD_FAILURE() << f.text << " = " << std::hex << word << std::dec << ": decoded " << first << "/" << second << " length "
							  << length << ", expected " << f.first << "/" << f.second << " length " << f.words;
				if (++failures > 20)
					FAIL() << "too many mismatches";
			}
			// Advances by the expected length, not the decoded one, so one decoder error does not
			// shift the forms behind it.
			addr += f.words;
		}
		EXPECT_EQ(a56Words.size(), addr) << "a56 emitted more words than the forms take";
	}
} // namespace dsp56k
