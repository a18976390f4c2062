/*
 * Turns panel state into system-exclusive messages and panel messages into button and encoder
 * changes. receive filters with isCommand, then either appends a state message to the caller's
 * list or changes a control and appends nothing. sendDirty reaches the same LCD and LED builders
 * from change flags, without a request. Nothing is cached: each message reads the panel as it is
 * built.
 */
#include "instrument/frontPanelRemote.h"

#include "instrument/buttons.h"
#include "instrument/instrumentLink.h"
#include "instrument/leds.h"

namespace kxLib
{
	namespace
	{
		constexpr uint8_t manufacturer = 0x3E;
		constexpr uint8_t model = 0x10;
		constexpr uint8_t encoderCenter = 0x40;

		// The reference points into _out, so it holds only until the next message is appended.
		synthLib::SMidiEvent& appendMessage(std::vector<synthLib::SMidiEvent>& _out, uint8_t _command)
		{
			auto& ev = _out.emplace_back();
			FrontPanelRemote::writeHeader(ev.sysex, _command);
			return ev;
		}

		void appendBigEndian(synthLib::SysexBytes& _message, uint32_t _value, uint32_t _bytes)
		{
			// Counts down so the top byte goes first: three bytes of 0x010002 are shifted by 16, 8
			// and 0 and give 01 00 02.
			for (uint32_t i = _bytes; i-- > 0;)
				_message.push_back(static_cast<uint8_t>(_value >> (8 * i)));
		}
	} // namespace

	void FrontPanelRemote::writeHeader(synthLib::SysexBytes& _message, uint8_t _command)
	{
		_message.assign({0xF0, manufacturer, model, 0x00, _command});
	}

	bool FrontPanelRemote::isCommand(const synthLib::ByteView _message)
	{
		// The size test comes first because byte 4 is read below.
		if (_message.size() < 5 || _message[1] != manufacturer || _message[2] != model)
			return false;
		const uint8_t command = _message[4];
		return command == CommandLcd || command == CommandLeds || command == CommandButtons || command == CommandEncoders;
	}

	bool FrontPanelRemote::receive(std::vector<synthLib::SMidiEvent>& _out, const synthLib::ByteView _message) const
	{
		if (!isCommand(_message))
			return false;

		// Bytes 5 and 6 must both exist; a request closed by F7 has six bytes and stays a request.
		const bool hasValue = _message.size() >= 7;

		switch (_message[4])
		{
		case CommandLcd:
			sendLcd(_out);
			return true;
		case CommandLeds:
			sendLeds(_out);
			return true;
		case CommandButtons:
			// An index out of range changes nothing, yet the message still counts as taken.
			if (!hasValue)
				sendButtons(_out);
			else if (_message[5] < Buttons::buttonCount)
				instrument.setButton(_message[5], _message[6] != 0);
			return true;
		case CommandEncoders:
			// 0x43 turns by +3, 0x3F by -1; 0x40 means no movement.
			if (!hasValue)
				sendEncoders(_out);
			else if (_message[5] < Buttons::encoderCount && _message[6] != encoderCenter)
				instrument.rotateEncoder(_message[5], static_cast<int32_t>(_message[6]) - encoderCenter);
			return true;
		default:
			return false;
		}
	}

	void FrontPanelRemote::sendLcd(std::vector<synthLib::SMidiEvent>& _out) const
	{
		char text[InstrumentLink::lcdTextSize];
		instrument.readLcd(text);
		auto& msg = appendMessage(_out, CommandLcd).sysex;
		// Copied by length, so no terminator is needed.
		msg.insert(msg.end(), text, text + InstrumentLink::lcdTextSize);
	}

	void FrontPanelRemote::sendLeds(std::vector<synthLib::SMidiEvent>& _out) const
	{
		uint32_t mask = 0;
		for (uint32_t i = 0; i < Leds::ledCount; ++i)
		{
			if (instrument.getLedState(i))
				mask |= 1u << i;
		}
		appendBigEndian(appendMessage(_out, CommandLeds).sysex, mask, 4);
	}

	void FrontPanelRemote::sendButtons(std::vector<synthLib::SMidiEvent>& _out) const
	{
		uint32_t mask = 0;
		for (uint32_t i = 0; i < Buttons::buttonCount; ++i)
		{
			if (instrument.getButton(i))
				mask |= 1u << i;
		}
		appendBigEndian(appendMessage(_out, CommandButtons).sysex, mask, 3);
	}

	void FrontPanelRemote::sendEncoders(std::vector<synthLib::SMidiEvent>& _out) const
	{
		auto& msg = appendMessage(_out, CommandEncoders).sysex;
		for (uint32_t i = 0; i < Buttons::encoderCount; ++i)
			msg.push_back(instrument.getEncoder(i));
	}

	void FrontPanelRemote::sendDirty(std::vector<synthLib::SMidiEvent>& _out, uint32_t _flags) const
	{
		if (_flags & dirtyLcd)
			sendLcd(_out);
		if (_flags & dirtyLeds)
			sendLeds(_out);
	}
} // namespace kxLib
