#pragma once

// The instrument's controller for the plug-in-side targets, on the parameter framework's test
// processor, and the promise every message the controller sends must keep.

#include "fuzzSkin.h"

#include "kxJucePlugin/kxController.h"

#include "pluginFixture.h"

#include <vector>

namespace orvekFuzz
{
	// The instrument's controller with the shipped descriptions, on a processor without the
	// instrument: the device records what the controller sends it.
	class KxProcessor final : public pluginLib::test::TestProcessor
	{
	public:
		KxProcessor() : TestProcessor("") {}
		Controller& kx() { return static_cast<Controller&>(getController()); }

	protected:
		pluginLib::Controller* createController() override { return new Controller(*this, 0); }
	};

	// Runs a block, so that everything the controller queued reaches the device, and checks it:
	// whole system-exclusive messages, with 7-bit data where the controller made them (a patch from
	// a file goes as the file has it), short messages with a status byte.
	inline void checkSentToDevice(KxProcessor& _processor, const bool _sevenBit = true)
	{
		_processor.device.received.clear();
		_processor.runBlock();
		for (const auto& ev : _processor.device.received)
		{
			if (ev.sysex.empty())
			{
				FUZZ_CHECK(ev.a & 0x80, "a short message starts with a status byte");
				continue;
			}
			FUZZ_CHECK(ev.sysex.size() >= 2 && ev.sysex.front() == 0xF0 && ev.sysex.back() == 0xF7, "sysex to the device is framed");
			for (size_t i = 1; _sevenBit && i + 1 < ev.sysex.size(); ++i)
				FUZZ_CHECK(ev.sysex[i] < 0x80, "sysex to the device carries 7-bit data");
		}
		_processor.device.received.clear();
	}
} // namespace orvekFuzz
