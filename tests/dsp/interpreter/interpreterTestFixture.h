#pragma once

// A DSP run by the interpreter-backed engine, with empty peripheral maps.

#include "../logCapture.h"
#include "dsp/core/dsp.h"
#include "dsp/interpreter/interpreterJit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace dsp56k::test
{
	class InterpreterTest : public ::testing::Test
	{
	protected:
		InterpreterTest() : dsp(memory, &periphX, &periphY, &InterpreterJit::create) {}

		// Loads a56's output ("P addr word" lines, "I addr name" symbols) into P memory.
		std::map<std::string, TWord> loadA56(const char* _file)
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
					dsp.memWriteP(addr, word);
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

		void setInterruptMask(TWord _level) { dsp.reg.sr = (dsp.reg.sr & ~(SR_I0 | SR_I1)) | (_level << SRB_I0); }

		Memory memory{nullptr, false};
		PeripheralsNop periphX;
		PeripheralsNop periphY;
		DSP dsp;
	};
} // namespace dsp56k::test
