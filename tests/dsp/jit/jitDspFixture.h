#pragma once

// A DSP on the translator, entered through the calling-convention checker, with helpers to put
// code into P memory and to step until PC reaches an address.

#include "../logCapture.h"
#include "dsp/core/dsp.h"
#include "dsp/jit/jit.h"
#include "dsp/jit/jitBlockChain.h"
#include "dsp/jitops/jitOps.h"
#include "jitCallChecker.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace dsp56k::test
{
	class JitDsp
	{
	public:
		explicit JitDsp(bool _sharedMemory = false)
			: memory(std::make_unique<Memory>(nullptr, _sharedMemory)), dsp(std::make_unique<DSP>(*memory, &periphX, &periphY, &createJit))
		{
		}

		Jit& jit() const { return static_cast<Jit&>(dsp->getJit()); }
		JitBlockChain& chain() const { return *jit().getCurrentChain(); }

		// Words at _address through P memory directly (no invalidation).
		void put(TWord _address, std::initializer_list<TWord> _words)
		{
			for (const TWord w : _words)
				memory->p()[_address++] = w;
		}

		// Steps until PC is _pc; false when _maxSteps run out first.
		bool runUntil(TWord _pc, uint32_t _maxSteps = 1000)
		{
			for (uint32_t i = 0; i < _maxSteps; ++i)
			{
				if (dsp->reg.pc == _pc)
					return true;
				dsp->exec();
			}
			return dsp->reg.pc == _pc;
		}

		JitCallChecker::Installed checker;
		std::unique_ptr<Memory> memory;
		PeripheralsNop periphX;
		PeripheralsNop periphY;
		std::unique_ptr<DSP> dsp;
	};
} // namespace dsp56k::test
