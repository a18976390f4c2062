#pragma once

// A peripheral map that records every access; reads answer a value derived from the address.

#include "dsp/core/peripherals.h"

#include <vector>

namespace dsp56k::test
{
	struct Access
	{
		bool write;
		TWord address;
		TWord valueOrId;
		bool operator==(const Access& _o) const { return write == _o.write && address == _o.address && valueOrId == _o.valueOrId; }
	};

	class RecordingPeripherals final : public IPeripherals
	{
	public:
		TWord read(TWord _address, uint32_t _id) override
		{
			log.push_back({false, _address, _id});
			return (_address * 0x1357) & 0xffffff;
		}
		TWord* getRegisterPointer(TWord) override { return nullptr; }
		void write(TWord _address, TWord _value) override { log.push_back({true, _address, _value}); }
		void exec() override {}
		void reset() override {}
		void setSymbols(Disassembler&) override {}
		void terminate() override {}
		std::vector<Access> log;
	};
} // namespace dsp56k::test
