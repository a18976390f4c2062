#pragma once

// A DSP over a small fake engine and recording peripherals: the engine's "translated code" runs
// one instruction per call unless a test gives an address its own behaviour, so the core's step,
// hooks and interrupt machinery are seen without any instruction semantics.

#include "../logCapture.h"
#include "dsp/core/dsp.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace dsp56k::test
{
	// Captures every console log line while it lives.
	class RecordingPeripherals : public IPeripherals
	{
	public:
		RecordingPeripherals(std::vector<std::string>& _events, char _name) : m_events(_events), m_name(_name) {}

		TWord read(TWord _address, uint32_t _instructionId) override
		{
			reads.push_back({_address, _instructionId});
			const auto it = values.find(_address);
			return it == values.end() ? 0 : it->second;
		}
		TWord* getRegisterPointer(TWord) override { return nullptr; }
		void write(TWord _address, TWord _value) override
		{
			writes.push_back({_address, _value});
			values[_address] = _value;
		}
		void exec() override
		{
			++execs;
			event("exec");
		}
		void reset() override { event("reset"); }
		void setSymbols(Disassembler&) override { event("setSymbols"); }
		void terminate() override { event("terminate"); }

		std::vector<std::pair<TWord, uint32_t>> reads;
		std::vector<std::pair<TWord, TWord>> writes;
		std::map<TWord, TWord> values;
		uint32_t execs = 0;

	private:
		void event(const char* _what) { m_events.push_back(std::string(1, m_name) + ":" + _what); }
		std::vector<std::string>& m_events;
		char m_name;
	};

	class FakeJit final : public IJit
	{
	public:
		using Behaviour = std::function<void(DSP&, TWord _pc)>;

		explicit FakeJit(DSP& _dsp) : IJit(_dsp), m_entries(_dsp.memory().areaSize(MemArea_P), &FakeJit::entry) {}

		static std::unique_ptr<IJit> create(DSP& _dsp) { return std::make_unique<FakeJit>(_dsp); }

		void selectChain() override
		{
			++selects;
			setCurrentChain(m_entries.data(), m_entries.data(), computeModeKey(getDSP().reg));
		}
		void notifyProgramMemWrite(TWord _address) override { notified.push_back(_address); }
		void visitBlocks(const BlockVisitor& _visitor) const override
		{
			for (const auto& [key, block] : blocks)
				_visitor(key, block);
		}
		void resolveOpCache(TWord _op) override { resolved.push_back(_op); }

		// What the code at an address does; by default one instruction that moves on (or, at a
		// vector during a fast interrupt, leaves PC alone).
		std::map<TWord, Behaviour> behaviour;
		std::vector<TWord> calls;
		std::vector<TWord> notified;
		std::vector<TWord> resolved;
		std::vector<std::pair<uint32_t, const JitBlockInfo*>> blocks;
		int selects = 0;

	private:
		static void DSP56K_JIT_ABI entry(IJit* _jit, TWord _pc)
		{
			auto& self = *static_cast<FakeJit*>(_jit);
			auto& dsp = self.getDSP();
			self.calls.push_back(_pc);
			const auto it = self.behaviour.find(_pc);
			if (it != self.behaviour.end())
				return it->second(dsp, _pc);
			++dsp.reg.ictr;
			if (dsp.processingMode != DSP::ProcessingFastInterrupt)
				dsp.reg.pc = _pc + 1;
		}

		std::vector<Entry> m_entries;
	};

	class DspTest : public ::testing::Test
	{
	protected:
		DspTest() : dsp(memory, &periphX, &periphY, &FakeJit::create) {}

		FakeJit& jit() { return static_cast<FakeJit&>(dsp.getJit()); }

		void setInterruptMask(TWord _level) { dsp.reg.sr = (dsp.reg.sr & ~(SR_I0 | SR_I1)) | (_level << SRB_I0); }

		std::vector<std::string> events;
		Memory memory{nullptr, false};
		RecordingPeripherals periphX{events, 'X'};
		RecordingPeripherals periphY{events, 'Y'};
		DSP dsp;
	};
} // namespace dsp56k::test
