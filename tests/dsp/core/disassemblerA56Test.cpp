// The disassembler against a56: every word of the a56 corpus is disassembled, the text is moved
// to a56's DSP56000 dialect by the rules below, assembled again, and must give the same words.

#include "a56/corpusForms.h"

#include "dsp/core/disassembler.h"
#include "dsp/core/opcodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace dsp56k
{
	namespace
	{
		std::map<TWord, TWord> readA56Words(const std::string& _file)
		{
			std::map<TWord, TWord> words;
			std::ifstream in(_file);
			for (std::string l; std::getline(in, l);)
			{
				std::istringstream s(l);
				char space;
				TWord addr, word;
				if (s >> space >> std::hex >> addr >> word && space == 'P')
					words[addr] = word;
			}
			return words;
		}

		// The differences between our DSP56300 text and what a56 reads. Each rule is a
		// difference of dialect, not of meaning.
		std::string toA56(const Disassembler::Line& _line)
		{
			Disassembler::Line l = _line;

			// a56 spells the control and program-memory moves out.
			if (l.inst >= Movec_ea && l.inst <= Movec_xx)
				l.mnemonic = "movec";
			else if (l.inst == Movem_ea || l.inst == Movem_aa)
				l.mnemonic = "movem";
			// The software interrupt of the DSP56000 is TRAP of the DSP56300.
			else if (l.inst == Trap)
				l.mnemonic = "swi";

			// The bit-branch and repeat forms with a 6-bit address print it without its space;
			// a56 needs the space and the short mark.
			const bool bareAddress = l.inst == Jclr_aa || l.inst == Jset_aa || l.inst == Jsclr_aa || l.inst == Jsset_aa || l.inst == Rep_aa;
			if (bareAddress)
			{
				const std::string space = (l.opA >> 6) & 1 ? "y:<" : "x:<";
				const auto at = l.aluOperands.find(l.inst == Rep_aa ? "$" : ",$");
				l.aluOperands.insert(at + (l.inst == Rep_aa ? 0 : 1), space);
			}

			// a56 takes the loop end of DO ea as a P address without its space.
			if (l.inst == Do_ea)
				l.aluOperands = std::regex_replace(l.aluOperands, std::regex(",p:"), ",");

			// The 12-bit jump targets need the short mark, or a56 takes the two-word form.
			if (l.inst == Jcc_xxx || l.inst == Jscc_xxx || l.inst == Jmp_xxx || l.inst == Jsr_xxx)
				l.aluOperands = "<" + l.aluOperands;

			std::string s = l.toString();
			const std::pair<std::regex, const char*> rules[] = {
				// Generated program labels are plain addresses.
				{std::regex("(int|func)_([0-9a-f]{6})"), "$$$2"},
				// a56 has 16-bit addresses: the I/O range is $ffc0-$ffff, not $ffffc0-$ffffff.
				{std::regex("<<\\$ffff([0-9a-f]{2})"), "<<$$ff$1"},
				// a56 takes no long mark on addresses and immediates (it picks the long form by
				// itself; the corpus's long immediates do not fit 8 bits).
				{std::regex("([:,#])>\\$"), "$1$$"},
				// a56 reads "#<" as an 8-bit value; the 12-bit loop counts go without the mark.
				{std::regex("#<\\$"), "#$$"},
				// Short (6-bit) absolute addresses carry the short mark in a56 syntax.
				{std::regex("([xy]):\\$([0-9a-f]{1,2})(,|$| )"), "$1:<$$$2$3"},
			};
			for (const auto& [re, replacement] : rules)
				s = std::regex_replace(s, re, replacement);
			return s;
		}
	} // namespace

	TEST(DisassemblerA56, CorpusRoundTrip)
	{
		const auto forms = a56::makeCorpus();
		const auto words = readA56Words(ORVEK_A56_CORPUS_OUT);
		ASSERT_FALSE(words.empty());

		const Opcodes opcodes;
		Disassembler d(opcodes);

		std::vector<std::pair<TWord, std::string>> lines; // address, a56 text
		TWord addr = 0;
		for (const auto& f : forms)
		{
			const auto it = words.find(addr);
			ASSERT_NE(it, words.end()) << f.text;
			const auto next = words.find(addr + 1);
			Disassembler::Line line;
			const uint32_t n = d.disassembleLine(line, it->second, next != words.end() ? next->second : 0, addr);
			EXPECT_EQ(n, f.words) << f.text << " became " << line.toString();
			lines.emplace_back(addr, toA56(line));
			addr += f.words;
		}

		const std::string dir = ORVEK_A56_ROUNDTRIP_DIR;
		const std::string src = dir + "/roundTrip.asm";
		const std::string out = dir + "/roundTrip.out";
		const std::string listing = dir + "/roundTrip.lst";
		{
			std::ofstream asmFile(src, std::ios::trunc);
			asmFile << "\torg p:$0\n";
			for (const auto& [a, text] : lines)
				asmFile << "\t" << text << "\n";
		}
		std::remove(out.c_str());
		const std::string cmd = "a56 -b -o '" + out + "' '" + src + "' > '" + listing + "' 2>&1";
		ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << listing;

		// a56's complaints, with the line they are about.
		{
			std::ifstream in(listing);
			size_t errors = 0;
			for (std::string l; std::getline(in, l);)
			{
				if (l.find(": line ") != std::string::npos && l.find("warning") == std::string::npos)
				{
					ADD_FAILURE() << l;
					if (++errors > 20)
						break;
				}
			}
		}

		const auto again = readA56Words(out);
		size_t mismatches = 0;
		for (size_t i = 0; i < lines.size() && mismatches < 30; ++i)
		{
			const TWord a = lines[i].first;
			const TWord end = i + 1 < lines.size() ? lines[i + 1].first : addr;
			for (TWord w = a; w < end; ++w)
			{
				const auto expected = words.find(w);
				const auto got = again.find(w);
				if (got == again.end() || got->second != expected->second)
				{
					ADD_FAILURE() << forms[i].text << " -> " << lines[i].second << ": word " << (w - a) << " is " << std::hex
								  << (got == again.end() ? 0xffffffffu : got->second) << ", a56 first gave " << expected->second;
					++mismatches;
					break;
				}
			}
		}
		EXPECT_EQ(again.size(), words.size());
	}
} // namespace dsp56k
