#pragma once

// A DSP on the translator, entered through the calling-convention checker, with helpers to put
// code into P memory and to step until PC reaches an address.

#include "../a56Output.h"
#include "../logCapture.h"
#include "dsp/core/dsp.h"
#include "dsp/jit/jit.h"
#include "dsp/jit/jitBlockChain.h"
#include "dsp/jitops/jitOps.h"
#include "jitCallChecker.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>

namespace dsp56k::test
{
	// The word of instruction _id with the given field values, placed as its row says.
	inline TWord encode(Instruction _id, std::initializer_list<std::pair<Field, TWord>> _fields = {})
	{
		TWord w = g_opcodes[_id].mask1;
		for (const auto& [f, v] : _fields)
		{
			const auto& fi = Opcodes::getFieldInfo(_id, f);
			w = (w & ~(fi.mask << fi.shift)) | ((v & fi.mask) << fi.shift);
		}
		return w;
	}

	class JitDsp
	{
	public:
		explicit JitDsp(bool _sharedMemory = false, JitFactory _factory = &createJit)
			: memory(std::make_unique<Memory>(nullptr, _sharedMemory)), dsp(std::make_unique<DSP>(*memory, &periphX, &periphY, _factory))
		{
		}

		Jit& jit() const { return static_cast<Jit&>(dsp->getJit()); }
		JitBlockChain& chain() const { return *jit().getCurrentChain(); }

		// An a56 program straight into P memory; its symbols.
		std::map<std::string, TWord> load(const char* _file)
		{
			symbols = readA56(_file, [&](TWord _a, TWord _w) { memory->p()[_a] = _w; });
			return symbols;
		}
		TWord at(const std::string& _label) const
		{
			const auto it = symbols.find(_label);
			EXPECT_NE(it, symbols.end()) << _label;
			return it == symbols.end() ? 0 : it->second;
		}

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
		std::map<std::string, TWord> symbols;
		std::unique_ptr<Memory> memory;
		PeripheralsNop periphX;
		PeripheralsNop periphY;
		std::unique_ptr<DSP> dsp;
	};
} // namespace dsp56k::test
