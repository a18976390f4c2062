#pragma once

// A DSP run by the interpreter-backed engine, with empty peripheral maps.

#include "../a56Output.h"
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

		// Loads a56's output into P memory.
		std::map<std::string, TWord> loadA56(const char* _file) { return test::loadA56(dsp, _file); }

		void setInterruptMask(TWord _level) { dsp.reg.sr = (dsp.reg.sr & ~(SR_I0 | SR_I1)) | (_level << SRB_I0); }

		Memory memory{nullptr, false};
		PeripheralsNop periphX;
		PeripheralsNop periphY;
		DSP dsp;
	};
} // namespace dsp56k::test
