#pragma once

// The editor's mirror of the instrument's front panel, as far as the controller meets it: the
// controller hands it every front-panel message that comes from the emulator (LCD, LEDs).
// The editor provides the panel itself and registers it with Controller::setFrontPanel.
//
// Threads: the message thread.

#include <cstdint>
#include <vector>

namespace kxJucePlugin
{
	class FrontPanel
	{
	public:
		virtual ~FrontPanel() = default;
		virtual void processSysex(const std::vector<uint8_t>& _msg) = 0;
	};
} // namespace kxJucePlugin
