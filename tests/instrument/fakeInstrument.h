#pragma once

// A stand-in for the instrument facade: records what goes to the firmware, plays back scripted
// firmware output block by block, and holds a panel of its own.

#include "instrument/buttons.h"
#include "instrument/instrumentLink.h"
#include "instrument/leds.h"
#include "mcu/peripherals/port.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace kxTest
{
	class FakeInstrument : public kxLib::InstrumentLink
	{
	public:
		void sendMidi(const synthLib::ByteView _view) override
		{
			const std::vector<uint8_t> bytes(_view.begin(), _view.end());
			sent.push_back(bytes);
			if (onSend)
				onSend(bytes);
		}
		uint64_t getInstrumentSamples() const override { return samples; }
		void processNoAudio(uint32_t _frames, uint32_t _latency) override
		{
			++blocks;
			if (advancesTime)
				samples += _frames;
			lastFrames = _frames;
			lastLatency = _latency;
			if (!firmwareOutput.empty())
			{
				const auto& next = firmwareOutput.front();
				pendingOut.insert(pendingOut.end(), next.begin(), next.end());
				firmwareOutput.pop_front();
			}
		}
		void readMidiOut(std::vector<uint8_t>& _out) override
		{
			_out.swap(pendingOut);
			pendingOut.clear();
		}

		void readLcd(char _out[lcdTextSize]) override { std::memcpy(_out, lcd.data(), lcdTextSize); }
		bool getLedState(uint32_t _index) override { return _index < leds.size() && leds[_index]; }
		bool getButton(uint32_t _index) override { return panel.getButtonState(_index) != 0; }
		void setButton(uint32_t _index, bool _pressed) override
		{
			ASSERT_LT(_index, kxLib::Buttons::buttonCount);
			panel.setButton(_index, _pressed ? 1 : 0);
		}
		uint8_t getEncoder(uint32_t _index) override { return panel.getEncoderPosition(_index); }
		void rotateEncoder(uint32_t _index, int32_t _delta) override
		{
			ASSERT_LT(_index, kxLib::Buttons::encoderCount);
			rotations.emplace_back(_index, _delta);
			panel.rotate(_index, _delta);
		}

		// Everything sent to the firmware, one entry per call.
		std::vector<std::vector<uint8_t>> sent;
		std::function<void(const std::vector<uint8_t>&)> onSend;
		// What the firmware transmits in each following block without audio.
		std::deque<std::vector<uint8_t>> firmwareOutput;
		std::vector<uint8_t> pendingOut;
		uint32_t blocks = 0;
		uint64_t samples = 0;
		bool advancesTime = true; // false: like a DSP that produces no audio yet
		uint32_t lastFrames = 0;
		uint32_t lastLatency = 0;

		std::array<char, lcdTextSize> lcd{};
		std::array<bool, kxLib::Leds::ledCount> leds{};
		kxLib::Buttons panel;
		std::vector<std::pair<uint32_t, int32_t>> rotations;
	};
} // namespace kxTest
