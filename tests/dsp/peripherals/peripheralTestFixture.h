#pragma once

// A DSP over a tiny engine that runs one "instruction" per call and records which interrupt
// vectors were dispatched, so peripheral tests see the vectors a peripheral injected, in order.

#include "../logCapture.h"
#include "dsp/core/dsp.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dsp56k::test
{
	class VectorRecordingJit final : public IJit
	{
	public:
		explicit VectorRecordingJit(DSP& _dsp) : IJit(_dsp), m_entries(_dsp.memory().areaSize(MemArea_P), &entry) {}
		static std::unique_ptr<IJit> create(DSP& _dsp) { return std::make_unique<VectorRecordingJit>(_dsp); }

		void selectChain() override { setCurrentChain(m_entries.data(), m_entries.data(), computeModeKey(getDSP().reg)); }
		void notifyProgramMemWrite(TWord) override {}
		void visitBlocks(const BlockVisitor&) const override {}
		void resolveOpCache(TWord) override {}

		std::vector<TWord> vectors;

	private:
		static void DSP56K_JIT_ABI entry(IJit* _jit, TWord _pc)
		{
			auto& self = *static_cast<VectorRecordingJit*>(_jit);
			auto& dsp = self.getDSP();
			if (dsp.processingMode == DSP::ProcessingFastInterrupt)
			{
				self.vectors.push_back(_pc);
				return;
			}
			++dsp.reg.ictr;
			dsp.reg.pc = _pc + 1;
		}
		std::vector<Entry> m_entries;
	};

	// Holds a DSP built over the map type TMap (constructed on the heap: maps hold big rings) as
	// its X space, or its Y space when InY; the other space is empty.
	template <typename TMap, bool InY = false> class PeripheralTest : public ::testing::Test
	{
	protected:
		PeripheralTest()
			: map(std::make_unique<TMap>()),
			  dsp(std::make_unique<DSP>(memory, InY ? static_cast<IPeripherals*>(&otherSpace) : map.get(),
										InY ? static_cast<IPeripherals*>(map.get()) : &otherSpace, &VectorRecordingJit::create))
		{
			// Let level-2 interrupts through, and keep the program away from the vectors.
			dsp->reg.sr &= ~(SR_I0 | SR_I1);
			dsp->reg.pc = 0x100;
		}

		// Dispatches every pending interrupt and returns the vectors in the order they ran.
		std::vector<TWord> takeInterrupts()
		{
			auto& jit = static_cast<VectorRecordingJit&>(dsp->getJit());
			// The steps taken here are not DSP time the tests count.
			const uint32_t ictr = dsp->reg.ictr;
			for (int i = 0; i < 64 && dsp->getPendingInterruptCount(); ++i)
				dsp->exec();
			dsp->exec(); // leave the last interrupt
			dsp->reg.ictr = ictr;
			auto v = std::move(jit.vectors);
			jit.vectors.clear();
			return v;
		}

		Memory memory{nullptr, false};
		PeripheralsNop otherSpace;
		std::unique_ptr<TMap> map;
		std::unique_ptr<DSP> dsp;
	};
} // namespace dsp56k::test
