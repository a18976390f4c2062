// The device's message handling without the chips: messages from the host pass the front-panel
// remote and then the patch state store, the firmware's output bytes pass the MIDI parser and the
// store, and the stored state is taken and restored into a second store, in any order the input
// gives. Answers are whole messages, panel indices stay on the panel, the state is a row of whole
// dumps, and a state that holds the global dump restores to itself.
//
// Input: a row of records, each a kind byte and its bytes. The kind's low two bits: 0 a system-
// exclusive message from the host, 1 a short message from the host (three bytes), 2 bytes the
// firmware transmitted, 3 the state taken and restored into a second store. Kinds 0 and 2 carry a
// length (two bytes, most significant first) and that many bytes; with bit 4 of the kind set they
// are framed as the instrument's message (F0 3E 10 00 before, F7 after).

#include "fuzzSupport.h"

#include "instrument/buttons.h"
#include "instrument/frontPanelRemote.h"
#include "instrument/instrumentLink.h"
#include "instrument/leds.h"
#include "instrument/state.h"
#include "synth/midiBufferParser.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
	using kxLib::State;

	// The instrument as the store and the remote see it: the firmware takes whatever is sent,
	// and the panel checks that every index it is given lies on it.
	class PanelLink final : public kxLib::InstrumentLink
	{
	public:
		void sendMidi(const synthLib::ByteView _bytes) override { FUZZ_CHECK(!_bytes.empty(), "nothing empty goes to the firmware"); }
		void processNoAudio(uint32_t, uint32_t) override {}
		void readMidiOut(std::vector<uint8_t>& _out) override { _out.clear(); }
		uint64_t getInstrumentSamples() const override { return 0; }

		void readLcd(char _out[lcdTextSize]) override { std::memset(_out, 'x', lcdTextSize); }
		bool getLedState(uint32_t _index) override
		{
			FUZZ_CHECK(_index < kxLib::Leds::ledCount, "an LED on the panel");
			return _index & 1;
		}
		bool getButton(uint32_t _index) override
		{
			FUZZ_CHECK(_index < kxLib::Buttons::buttonCount, "a button on the panel");
			return panel.getButtonState(_index) != 0;
		}
		void setButton(uint32_t _index, bool _pressed) override
		{
			FUZZ_CHECK(_index < kxLib::Buttons::buttonCount, "a button on the panel");
			panel.setButton(_index, _pressed ? 1 : 0);
		}
		uint8_t getEncoder(uint32_t _index) override
		{
			FUZZ_CHECK(_index < kxLib::Buttons::encoderCount, "an encoder on the panel");
			return panel.getEncoderPosition(_index);
		}
		void rotateEncoder(uint32_t _index, int32_t _delta) override
		{
			FUZZ_CHECK(_index < kxLib::Buttons::encoderCount, "an encoder on the panel");
			panel.rotate(_index, _delta);
		}

	private:
		kxLib::Buttons panel;
	};

	// Bytes of the input, front to back; what is not there reads as nothing.
	class Records
	{
	public:
		Records(const uint8_t* _data, size_t _size) : m_data(_data), m_size(_size) {}

		bool empty() const { return m_pos >= m_size; }
		uint8_t byte() { return empty() ? 0 : m_data[m_pos++]; }

		std::vector<uint8_t> bytes(size_t _count)
		{
			const size_t n = std::min(_count, m_size - std::min(m_pos, m_size));
			std::vector<uint8_t> b(m_data + m_pos, m_data + m_pos + n);
			m_pos += n;
			return b;
		}

		std::vector<uint8_t> message(bool _framed)
		{
			const size_t length = (size_t{byte()} << 8) | byte();
			auto body = bytes(length);
			if (!_framed)
				return body;
			std::vector<uint8_t> m{0xF0, 0x3E, 0x10, 0x00};
			m.insert(m.end(), body.begin(), body.end());
			m.push_back(0xF7);
			return m;
		}

	private:
		const uint8_t* m_data;
		size_t m_size;
		size_t m_pos = 0;
	};

	void checkAnswers(const State::Responses& _responses)
	{
		for (const auto& r : _responses)
			FUZZ_CHECK(r.size() >= 2 && r.front() == 0xF0 && r.back() == 0xF7, "an answer is a whole message");
	}

	// The state is a row of whole dumps, each as long as its command byte says.
	void checkState(const std::vector<uint8_t>& _state)
	{
		for (size_t p = 0; p < _state.size();)
		{
			FUZZ_CHECK(_state[p] == 0xF0 && p + 4 < _state.size(), "a dump starts the state's next message");
			size_t size = 0;
			for (const auto& d : State::dumps)
			{
				if (d.cmdDump == _state[p + 4])
					size = d.dumpSize;
			}
			FUZZ_CHECK(size != 0, "the state holds dumps only");
			FUZZ_CHECK(p + size <= _state.size() && _state[p + size - 1] == 0xF7, "a dump of the state ends in F7");
			p += size;
		}
	}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	Records in(_data, _size);

	PanelLink link;
	const auto state = std::make_unique<State>(link);
	const auto restored = std::make_unique<State>(link);
	const kxLib::FrontPanelRemote remote(link);
	synthLib::MidiBufferParser firmwareOut;

	State::Responses responses;
	std::vector<synthLib::SMidiEvent> events;

	while (!in.empty())
	{
		const auto kind = in.byte();
		const bool framed = kind & 0x10;
		responses.clear();
		events.clear();

		switch (kind % 4)
		{
		case 0: // a system-exclusive message from the host
		{
			synthLib::SMidiEvent ev;
			const auto message = in.message(framed);
			ev.sysex.assign(message.begin(), message.end());
			if (!ev.sysex.empty() && remote.receive(events, ev.sysex))
				break;
			state->receive(responses, ev, State::sourceHost);
			break;
		}
		case 1: // a short message from the host
		{
			const uint8_t a = in.byte(), b = in.byte(), c = in.byte();
			const synthLib::SMidiEvent ev(a, b, c);
			state->receive(responses, ev, State::sourceHost);
			break;
		}
		case 2: // bytes the firmware transmitted
			firmwareOut.write(in.message(framed));
			firmwareOut.getEvents(events);
			for (const auto& ev : events)
				state->receive(responses, ev, State::sourceDevice);
			break;
		default: // the state taken and applied
		{
			std::vector<uint8_t> saved;
			state->getState(saved);
			checkState(saved);
			restored->restore(saved);
			// The global dump comes first and addresses the parts as it did when they were saved.
			std::vector<uint8_t> again;
			restored->getState(again);
			FUZZ_CHECK(saved.size() < 5 || saved[4] != 0x14 || again == saved, "a restored state saves back as it was");
			break;
		}
		}
		checkAnswers(responses);
	}
	return 0;
}
