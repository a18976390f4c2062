#pragma once

// A DSP run by the interpreter-backed engine over peripheral maps that remember what was read
// and written (and with which instruction id), for the program-control and bit tests.

#include "../a56Output.h"
#include "interpreterTestFixture.h"

#include "dsp/interpreter/jumptable.h"

#include <initializer_list>

namespace dsp56k::test
{
	// 128 plain registers at $FFFF80-$FFFFFF; every access is recorded.
	class StoringPeripherals final : public IPeripherals
	{
	public:
		struct Access
		{
			TWord address;
			uint32_t instructionId; // reads only
		};

		TWord read(TWord _address, uint32_t _instructionId) override
		{
			reads.push_back({_address, _instructionId});
			return regs[_address & 0x7f];
		}
		TWord* getRegisterPointer(TWord) override { return nullptr; }
		void write(TWord _address, TWord _value) override
		{
			writes.push_back({_address, 0});
			regs[_address & 0x7f] = _value;
		}
		void exec() override {}
		void reset() override { ++resets; }
		void setSymbols(Disassembler&) override {}
		void terminate() override {}

		TWord regs[128] = {};
		std::vector<Access> reads;
		std::vector<Access> writes;
		int resets = 0;
	};

	class FlowTest : public ::testing::Test
	{
	protected:
		FlowTest() : dsp(memory, &periphX, &periphY, &InterpreterJit::create) {}

		std::map<std::string, TWord> loadA56(const char* _file) { return test::loadA56(dsp, _file); }

		// Steps until PC = _pc; the number of steps taken, or -1 after _maxSteps.
		int runUntil(TWord _pc, int _maxSteps = 100000)
		{
			for (int steps = 0; steps < _maxSteps; ++steps)
			{
				if (dsp.reg.pc == _pc)
					return steps;
				dsp.exec();
			}
			return dsp.reg.pc == _pc ? _maxSteps : -1;
		}

		// Places the words at _address and executes one step there.
		void execAt(TWord _address, std::initializer_list<TWord> _words)
		{
			TWord a = _address;
			for (const TWord w : _words)
				dsp.memWriteP(a++, w);
			dsp.reg.pc = _address;
			dsp.exec();
		}

		Memory memory{nullptr, false};
		StoringPeripherals periphX;
		StoringPeripherals periphY;
		DSP dsp;
	};

	// Whether the handler of an instruction still only reports itself: a test program that needs
	// it fails then, naming it.
	inline bool isPendingHandler(Instruction _id)
	{
		Memory mem{nullptr, false};
		PeripheralsNop nop;
		DSP scratch(mem, &nop, &nop, &InterpreterJit::create);
		CapturedLog log;
		const auto handler = Jumptable::instance().getHandlers()[_id];
		if (!handler)
			return false;
		scratch.pcCurrentInstruction = 0x100;
		handler(scratch, Opcodes::getOpcodeInfo(_id).mask1);
		return log.count(std::string("Not Implemented: ") + Opcodes::getOpcodeInfo(_id).syntax) > 0;
	}

#define ORVEK_ASSERT_IMPLEMENTED(id)                                                                                                       \
	ASSERT_FALSE(isPendingHandler(id)) << "handler of " << Opcodes::getOpcodeInfo(id).syntax << " not implemented"
} // namespace dsp56k::test
