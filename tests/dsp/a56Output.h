#pragma once

// Reads a56's own output for the DSP tests: "P addr word" lines and "I addr name" symbols.

#include "dsp/core/types.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace dsp56k::test
{
	// Hands every P word to _write and returns the symbols; a file that cannot be read fails the test.
	inline std::map<std::string, TWord> readA56(const char* _file, const std::function<void(TWord, TWord)>& _write)
	{
		std::ifstream in(_file);
		EXPECT_TRUE(in.good()) << _file;
		std::map<std::string, TWord> symbols;
		std::string line;
		while (std::getline(in, line))
		{
			std::stringstream ss(line);
			std::string kind;
			TWord addr = 0;
			ss >> kind >> std::hex >> addr;
			if (kind == "P")
			{
				TWord word = 0;
				ss >> std::hex >> word;
				_write(addr, word);
			}
			else if (kind == "I")
			{
				std::string name;
				ss >> name;
				symbols[name] = addr;
			}
		}
		return symbols;
	}

	// Loads the program's words into P memory through the DSP's program-memory write.
	template <typename Dsp> std::map<std::string, TWord> loadA56(Dsp& _dsp, const char* _file)
	{
		return readA56(_file, [&](TWord _addr, TWord _word) { _dsp.memWriteP(_addr, _word); });
	}
} // namespace dsp56k::test
