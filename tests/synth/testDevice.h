#pragma once

// A small device for driving the framework: it echoes its inputs to its outputs delayed by its
// extra latency, records every call, and answers or emits MIDI as a test asks.

#include "synth/device.h"

#include "dsp/core/logging.h"

#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace synthLib::test
{
	struct DeviceCall
	{
		size_t frames = 0;
		std::vector<SMidiEvent> midiIn;
	};

	class EchoDevice : public Device
	{
	public:
		explicit EchoDevice(float _samplerate = 44100.0f, uint32_t _channelsIn = 2, uint32_t _channelsOut = 2)
			: m_samplerate(_samplerate), m_channelsIn(_channelsIn), m_channelsOut(_channelsOut)
		{
		}

		float getSamplerate() const override { return m_samplerate; }
		bool isValid() const override { return valid; }
		uint32_t getChannelCountIn() const override { return m_channelsIn; }
		uint32_t getChannelCountOut() const override { return m_channelsOut; }
		uint32_t getLatencyMidiToOutput() const override { return latencyMidiToOutput; }
		uint32_t getLatencyInputToOutput() const override { return latencyInputToOutput; }

		bool getState(std::vector<uint8_t>& _state, StateType _type) override
		{
			lastStateType = _type;
			_state.insert(_state.end(), state.begin(), state.end());
			return true;
		}

		bool setState(const std::vector<uint8_t>& _state, StateType _type) override
		{
			lastStateType = _type;
			restored = _state;
			restoredUnversioned = false;
			return true;
		}

		bool setStateUnversioned(const std::vector<uint8_t>& _state) override
		{
			restored = _state;
			restoredUnversioned = true;
			return true;
		}

		bool sendMidi(const SMidiEvent& _ev, std::vector<SMidiEvent>& _response) override
		{
			if (!record)
				return true;
			pendingCall.midiIn.push_back(_ev);
			log.push_back("sendMidi");
			// A program change is answered at once, the way a dump request would be.
			if (_ev.sysex.empty() && (_ev.a & 0xf0) == 0xc0)
				_response.emplace_back(0xb0, 0x20, _ev.b);
			return true;
		}

		// Takes events at once only when takesNow is set; answers a program change as sendMidi does.
		bool sendMidiNow(const SMidiEvent& _ev, std::vector<SMidiEvent>& _response) override
		{
			if (!takesNow)
				return false;
			takenNow.push_back(_ev);
			if (_ev.sysex.empty() && (_ev.a & 0xf0) == 0xc0)
				_response.emplace_back(0xb0, 0x21, _ev.b);
			return true;
		}

		void processAudio(const AudioInputs& _inputs, const AudioOutputs& _outputs, size_t _frames) override
		{
			if (record)
				log.push_back("processAudio");
			const uint32_t delay = getExtraLatencySamples();
			for (size_t i = 0; i < _frames; ++i)
			{
				for (uint32_t c = 0; c < m_channelsOut; ++c)
				{
					auto& ring = m_rings[c];
					ring[m_writePos & RingMask] = c < m_channelsIn ? _inputs[c][i] : 0.0f;
					_outputs[c][i] = ring[(m_writePos - delay) & RingMask];
				}
				++m_writePos;
			}
			totalFrames += _frames;
			if (!record)
				return;
			pendingCall.frames = _frames;
			calls.push_back(pendingCall);
			pendingCall = DeviceCall();
		}

		void readMidiOut(std::vector<SMidiEvent>& _midiOut) override
		{
			if (record)
				log.push_back("readMidiOut");
			_midiOut.insert(_midiOut.end(), ownOutput.begin(), ownOutput.end());
			ownOutput.clear();
		}

		// Everything a device call received, in call order.
		std::vector<SMidiEvent> allMidiIn() const
		{
			std::vector<SMidiEvent> all;
			for (const auto& c : calls)
				all.insert(all.end(), c.midiIn.begin(), c.midiIn.end());
			return all;
		}

		// Off: the device keeps no record of its calls (and allocates nothing for them).
		bool record = true;
		bool valid = true;
		bool takesNow = false;
		std::vector<SMidiEvent> takenNow;
		uint32_t latencyMidiToOutput = 0;
		uint32_t latencyInputToOutput = 0;
		std::vector<uint8_t> state;
		std::vector<uint8_t> restored;
		bool restoredUnversioned = false;
		StateType lastStateType = StateType::Global;
		std::vector<SMidiEvent> ownOutput;
		std::vector<DeviceCall> calls;
		std::vector<std::string> log;
		size_t totalFrames = 0;

	private:
		static constexpr uint32_t RingSize = 8192;
		static constexpr uint32_t RingMask = RingSize - 1;

		const float m_samplerate;
		const uint32_t m_channelsIn;
		const uint32_t m_channelsOut;
		std::array<std::array<float, RingSize>, 12> m_rings{};
		uint32_t m_writePos = 0;
		DeviceCall pendingCall;
	};

	// Collects the lines of the common log sink while it lives.
	class CapturedLog
	{
	public:
		CapturedLog()
		{
			dsp56k::setLogListener(
				[this](const std::string& _line)
				{
					std::lock_guard lock(m_mutex);
					m_lines.push_back(_line);
				});
		}
		~CapturedLog() { dsp56k::setLogListener({}); }

		std::vector<std::string> lines() const
		{
			std::lock_guard lock(m_mutex);
			return m_lines;
		}

		// Lines whose message (after "function@line: ") contains _text.
		size_t count(const std::string& _text) const
		{
			size_t n = 0;
			for (const auto& l : lines())
			{
				if (l.find(_text) != std::string::npos)
					++n;
			}
			return n;
		}

	private:
		mutable std::mutex m_mutex;
		std::vector<std::string> m_lines;
	};
} // namespace synthLib::test
