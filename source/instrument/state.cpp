#include "instrument/state.h"

#include "dsp/core/logging.h"
#include "instrument/instrumentLink.h"
#include "synth/midiBufferParser.h"
#include "synth/midiToSysex.h"
#include "synth/os.h"

#include <algorithm>

namespace kxLib
{
	namespace
	{
		constexpr uint8_t manufacturer = 0x3E;
		constexpr uint8_t model = 0x10;
		constexpr uint8_t deviceIdEmulator = 0x7F;

		constexpr uint8_t bankEditBuffer = 0x20;
		constexpr uint8_t bankParts = 0x30;
		constexpr uint8_t bankMultis = 80; // bank select value that addresses the multis

		constexpr uint32_t initialPatchMaxSize = 307200;

		enum CommandKind : uint8_t
		{
			KindRequest = 0,
			KindDump = 1,
			KindParameterChange = 2,
			KindParameterRequest = 3,
		};

		// The type whose commands share this low nibble.
		bool typeFromCommand(uint8_t _command, State::DumpType& _type)
		{
			for (const auto& d : State::dumps)
			{
				if ((d.cmdRequest & 0x0F) == (_command & 0x0F))
				{
					_type = d.type;
					return true;
				}
			}
			return false;
		}

		template <size_t N, size_t S> uint8_t* slot(std::array<std::array<uint8_t, S>, N>& _slots, uint32_t _index)
		{
			return _index < N ? _slots[_index].data() : nullptr;
		}
	} // namespace

	State::State(InstrumentLink& _instrument) : instrument(_instrument) {}

	bool State::receive(Responses& _responses, const synthLib::SMidiEvent& _event, uint32_t _source)
	{
		if (!_event.sysex.empty())
			return parseSysex(_responses, _event.sysex, _source);

		if (_source == sourceDevice)
			LOG_FIXED("Recv: %02x %02x %02x", _event.a, _event.b, _event.c);

		const uint8_t status = _event.a & 0xF0;

		if (status == 0xB0 && _event.b == 32)
		{
			lastBankSelectLsb = _event;
		}
		else if (status == 0xC0 && getGlobalParameter(globalMultiMode) == 0)
		{
			// The firmware changes its edit buffer on a program change without telling: ask for
			// it, so that the store follows.
			const uint8_t bank = lastBankSelectLsb.c;
			switch (bank)
			{
			case 0:
			case 1:
			case 2:
			case 64:
			case 65:
			case 66:
			{
				static constexpr uint8_t request[] = {0xF0, manufacturer, model, deviceIdEmulator, 0x00, bankEditBuffer, 0x00, 0xF7};
				instrument.sendMidi({request, sizeof(request)});
				awaitAnswer(getSingleDump(bankEditBuffer, 0));
				break;
			}
			case bankMultis:
			{
				static constexpr uint8_t request[] = {0xF0, manufacturer, model, deviceIdEmulator, 0x01, bankEditBuffer, 0x00, 0xF7};
				instrument.sendMidi({request, sizeof(request)});
				awaitAnswer(getMultiDump(bankEditBuffer, 0));
				break;
			}
			default:
				break;
			}
		}
		return false;
	}

	bool State::isInstrumentMessage(synthLib::ByteView _message)
	{
		if (_message.size() < 5 || _message.front() != 0xF0 || _message.back() != 0xF7 || _message[1] != manufacturer ||
			_message[2] != model)
			return false;
		// A status byte inside is no system-exclusive data: stored, it would go out in every later
		// answer and saved state as a message that no MIDI receiver reads whole.
		return std::none_of(_message.begin() + 1, _message.end() - 1, [](const uint8_t _b) { return _b >= 0x80; });
	}

	bool State::parseSysex(Responses& _responses, synthLib::ByteView _message, uint32_t _source)
	{
		if (!isInstrumentMessage(_message))
			return false;

		sender = _source;

		const uint8_t command = _message[4];
		DumpType type;
		if (!typeFromCommand(command, type))
			return false;

		switch (command >> 4)
		{
		case KindRequest:
			return requestDump(type, _responses, _message);
		case KindDump:
			return storeDump(type, _message);
		case KindParameterChange:
			return changeParameter(type, _message);
		case KindParameterRequest:
			return requestParameter(type, _responses, _message);
		default:
			return false;
		}
	}

	uint8_t* State::getSingleDump(uint8_t _bank, uint8_t _program)
	{
		switch (_bank)
		{
		case 0:
		case 64:
			return _program < 100 ? singles[_program].data() : nullptr;
		case 1:
		case 65:
			return _program < 100 ? singles[100 + _program].data() : nullptr;
		case 2:
		case 66:
			return _program < 100 ? singles[200 + _program].data() : nullptr;
		case bankEditBuffer:
			return slot(instrumentSingles, getGlobalParameter(globalInstrumentSelect));
		case bankParts:
			if (_program >= 16 && _program < 48)
				return drumPartSingles[_program - 16u].data();
			if (getGlobalParameter(globalMultiMode))
				return slot(multiPartSingles, _program);
			return slot(instrumentSingles, _program);
		default:
			return nullptr;
		}
	}

	uint8_t* State::getMultiDump(uint8_t _bank, uint8_t _program)
	{
		if (_bank == 0 || _bank == 64)
			return slot(multis, _program);
		if (_bank == bankEditBuffer)
			return multiEditBuffer.data();
		return nullptr;
	}

	uint8_t* State::getDrumDump(uint8_t _bank, uint8_t _program)
	{
		if (_bank == 0 || _bank == 64)
			return slot(drums, _program);
		if (_bank == bankEditBuffer)
			return drumEditBuffer.data();
		return nullptr;
	}

	uint8_t* State::getDump(DumpType _type, synthLib::ByteView _message)
	{
		switch (_type)
		{
		case DumpType::Global:
			return globalDump.data();
		case DumpType::Dump7:
			return dump7.data();
		default:
			break;
		}

		// Single, multi and drum messages carry bank and program ahead of their closing F7.
		if (_message.size() < 8)
			return nullptr;
		const uint8_t bank = _message[5];
		const uint8_t program = _message[6];
		switch (_type)
		{
		case DumpType::Single:
			return getSingleDump(bank, program);
		case DumpType::Multi:
			return getMultiDump(bank, program);
		case DumpType::Drum:
			return getDrumDump(bank, program);
		default:
			return nullptr;
		}
	}

	bool State::isValid(DumpType _type, const uint8_t* _dump)
	{
		// A slot that never received its dump may still have taken parameter changes, and a
		// single's presence mark (byte 7) is its first parameter: without the frame of a stored
		// message nothing counts as present.
		if (_dump[0] != 0xF0)
			return false;
		switch (_type)
		{
		case DumpType::Single:
			return _dump[7] == 1;
		case DumpType::Multi:
			return _dump[7] != 0;
		case DumpType::Drum:
			return _dump[12] >= 4;
		case DumpType::Global:
			return _dump[5] == 0x31;
		case DumpType::Dump7:
			return _dump[0] == 0xF0;
		default:
			return false;
		}
	}

	void State::updateChecksum(uint8_t* _dump, size_t _size)
	{
		uint8_t sum = 0;
		for (size_t i = 4; i + 2 < _size; ++i)
			sum = static_cast<uint8_t>(sum + _dump[i]);
		_dump[_size - 2] = sum & 0x7F;
	}

	bool State::requestDump(DumpType _type, Responses& _responses, synthLib::ByteView _message)
	{
		const uint8_t* dump = getDump(_type, _message);
		if (dump && isValid(_type, dump))
		{
			// Parameter changes have changed the stored bytes since the dump arrived: the answer
			// carries the sum of what it holds, as the firmware's own answer would.
			auto& answer = _responses.emplace_back(dump, dump + dumpOf(_type).dumpSize);
			if (hasChecksum(_type))
				updateChecksum(answer.data(), answer.size());
		}
		else
		{
			sendToDevice(_message);
			if (sender == sourceHost)
				awaitAnswer(getDump(_type, _message));
		}
		return true;
	}

	void State::awaitAnswer(uint8_t* _slot)
	{
		if (!_slot)
			return;
		if (auto* a = findAwaited(_slot))
			++a->requests;
		else
			awaited.push_back({_slot, 1, false, {}});
	}

	State::Awaited* State::findAwaited(const uint8_t* _slot)
	{
		const auto it = std::find_if(awaited.begin(), awaited.end(), [_slot](const Awaited& _a) { return _a.slot == _slot; });
		return it == awaited.end() ? nullptr : &*it;
	}

	bool State::storeDump(DumpType _type, synthLib::ByteView _message)
	{
		if (_message.size() != dumpOf(_type).dumpSize)
			return false;
		uint8_t* dump = getDump(_type, _message);
		if (!dump)
			return false;
		auto* a = findAwaited(dump);
		if (a && sender != sourceHost)
		{
			if (!a->replaced)
			{
				for (size_t i = 0; i < _message.size(); ++i)
				{
					if (i >= a->changed.size() || !a->changed[i])
						dump[i] = _message[i];
				}
			}
			if (--a->requests == 0)
				awaited.erase(awaited.begin() + (a - awaited.data()));
			return true;
		}
		if (a)
			a->replaced = true;
		std::copy(_message.begin(), _message.end(), dump);
		sendToDevice(_message);
		return true;
	}

	bool State::getParameterAddress(DumpType _type, synthLib::ByteView _message, uint8_t*& _dump, uint32_t& _address)
	{
		const Dump& d = dumpOf(_type);

		// The address bytes must come before the closing F7.
		const size_t payloadEnd = _message.size() - 1;
		if (d.pageIndex >= payloadEnd || d.idxIndex >= payloadEnd)
			return false;

		switch (_type)
		{
		case DumpType::Single:
			// Byte 5 is the part; bank 0x20 ignores it.
			_dump = getSingleDump(getGlobalParameter(globalMultiMode) ? bankEditBuffer : bankParts, _message[5]);
			break;
		case DumpType::Multi:
			_dump = multiEditBuffer.data();
			break;
		case DumpType::Drum:
			_dump = drumEditBuffer.data();
			break;
		case DumpType::Global:
			_dump = globalDump.data();
			break;
		case DumpType::Dump7:
			_dump = dump7.data();
			break;
		default:
			_dump = nullptr;
			break;
		}
		if (!_dump)
			return false;

		_address = ((static_cast<uint32_t>(_message[d.pageIndex]) << 7) | _message[d.idxIndex]) + d.firstParamIndex;
		// The closing F7 is no parameter: overwritten, it would cut the dump out of the state.
		return _address + 1 < d.dumpSize;
	}

	bool State::changeParameter(DumpType _type, synthLib::ByteView _message)
	{
		uint8_t* dump;
		uint32_t address;
		const uint32_t valueIndex = dumpOf(_type).valueIndex;
		if (!getParameterAddress(_type, _message, dump, address) || valueIndex + 1 >= _message.size())
			return false;
		// The closing F7 and the checksum are no parameters: a change there would leave a stored
		// message without its end, which every later answer and saved state would carry.
		const uint32_t dataEnd = dumpOf(_type).dumpSize - (hasChecksum(_type) ? 2 : 1);
		if (address >= dataEnd)
			return false;
		dump[address] = _message[valueIndex];
		if (sender == sourceHost)
		{
			if (auto* a = findAwaited(dump); a && !a->replaced)
			{
				a->changed.resize(dumpOf(_type).dumpSize);
				a->changed[address] = true;
			}
		}
		sendToDevice(_message);
		return true;
	}

	bool State::requestParameter(DumpType _type, Responses& _responses, synthLib::ByteView _message)
	{
		uint8_t* dump;
		uint32_t address;
		if (!getParameterAddress(_type, _message, dump, address))
			return false;
		auto& answer = _responses.emplace_back(_message.begin(), _message.end() - 1);
		answer.push_back(dump[address]);
		answer.push_back(0xF7);
		return true;
	}

	void State::sendToDevice(synthLib::ByteView _message) const
	{
		// What the firmware sent is stored, never echoed back to it.
		if (sender == sourceHost)
			instrument.sendMidi(_message);
	}

	bool State::getState(std::vector<uint8_t>& _out) const
	{
		auto append = [&](DumpType _type, const uint8_t* _dump)
		{
			if (!isValid(_type, _dump))
				return;
			const size_t size = dumpOf(_type).dumpSize;
			const size_t start = _out.size();
			_out.insert(_out.end(), _dump, _dump + size);
			updateChecksum(&_out[start], size);
		};
		// A part single goes out as it came, so it is kept only where its own bank and program
		// bring it back on restore: part numbers mean the multi parts or the instrument parts by
		// the global dump's mode, and the edit buffer the instrument part the global dump selects
		// now. Another would land on a part that is not its own.
		auto appendParts = [&](const auto& _singles)
		{
			for (const auto& single : _singles)
			{
				if (single[0] == 0xF0 && const_cast<State*>(this)->getSingleDump(single[5], single[6]) == single.data())
					append(DumpType::Single, single.data());
			}
		};

		append(DumpType::Global, globalDump.data());
		append(DumpType::Drum, drumEditBuffer.data());
		append(DumpType::Multi, multiEditBuffer.data());
		appendParts(multiPartSingles);
		appendParts(drumPartSingles);
		appendParts(instrumentSingles);

		return !_out.empty();
	}

	bool State::setState(const std::vector<uint8_t>& _state)
	{
		std::vector<std::vector<uint8_t>> messages;
		synthLib::MidiToSysex::splitMultipleSysex(messages, _state);
		if (messages.empty())
			return false;

		Responses discarded;
		for (const auto& m : messages)
		{
			parseSysex(discarded, m, sourceHost);
			discarded.clear();
		}
		return true;
	}

	bool State::restore(const std::vector<uint8_t>& _state)
	{
		std::vector<std::vector<uint8_t>> messages;
		synthLib::MidiToSysex::splitMultipleSysex(messages, _state);

		// What getState hands out, but the global dump.
		auto clear = [](auto& _singles)
		{
			for (auto& single : _singles)
				single.fill(0);
		};
		clear(multiPartSingles);
		clear(instrumentSingles);
		clear(drumPartSingles);
		multiEditBuffer.fill(0);
		drumEditBuffer.fill(0);
		// The firmware answers what it was asked before it takes the restored dumps.
		for (auto& a : awaited)
			a.replaced = true;

		// Stored in order, so that a global dump addresses the parts of the singles after it; each
		// slot remembers the last message it took.
		std::vector<std::pair<const uint8_t*, size_t>> lastBySlot;
		for (size_t i = 0; i < messages.size(); ++i)
		{
			const auto& m = messages[i];
			DumpType type;
			if (!isInstrumentMessage(m) || (m[4] >> 4) != KindDump || !typeFromCommand(m[4], type) || m.size() != dumpOf(type).dumpSize)
				continue;
			uint8_t* slot = getDump(type, m);
			if (!slot)
				continue;
			std::copy(m.begin(), m.end(), slot);
			const auto it = std::find_if(lastBySlot.begin(), lastBySlot.end(), [slot](const auto& _e) { return _e.first == slot; });
			if (it == lastBySlot.end())
				lastBySlot.emplace_back(slot, i);
			else
				it->second = i;
		}
		if (lastBySlot.empty())
			return false;

		std::vector<size_t> played;
		for (const auto& [slot, index] : lastBySlot)
			played.push_back(index);
		std::sort(played.begin(), played.end());
		sender = sourceHost;
		for (const auto index : played)
			sendToDevice(messages[index]);
		return true;
	}

	bool State::initialize(const WaitLimits& _limits)
	{
		return initialize(synthLib::findFile(".mid", 0, initialPatchMaxSize), _limits);
	}

	bool State::initialize(const std::string& _initialPatchFile, const WaitLimits& _limits)
	{
		static constexpr uint8_t request[] = {0xF0, manufacturer, model, deviceIdEmulator, dumpOf(DumpType::Global).cmdRequest, 0xF7};
		instrument.sendMidi({request, sizeof(request)});

		// The firmware's output of this phase is consumed here and never reaches the host.
		synthLib::MidiBufferParser parser;
		std::vector<uint8_t> bytes;
		std::vector<synthLib::SMidiEvent> events;
		Responses discarded;

		const auto wallStart = std::chrono::steady_clock::now();
		const uint64_t samplesStart = instrument.getInstrumentSamples();

		while (!isValid(DumpType::Global, globalDump.data()))
		{
			const uint64_t samples = instrument.getInstrumentSamples() - samplesStart;
			const auto wall = std::chrono::steady_clock::now() - wallStart;
			if (samples >= _limits.instrumentSamples || wall >= _limits.wallTime)
			{
				LOG("The firmware did not send its global dump within "
					<< samples << " samples of its time and " << std::chrono::duration_cast<std::chrono::milliseconds>(wall).count()
					<< " ms");
				return false;
			}

			instrument.processNoAudio(initializeBlockFrames, 0);
			instrument.readMidiOut(bytes);
			parser.write(bytes);
			events.clear();
			parser.getEvents(events);
			for (const auto& ev : events)
			{
				if (!ev.sysex.empty())
					parseSysex(discarded, ev.sysex, sourceDevice);
			}
			discarded.clear();
		}

		forceGlobalParameters();

		// Stored again and sent to the firmware; the forced parameters changed its sum.
		std::vector<uint8_t> global(globalDump.begin(), globalDump.end());
		updateChecksum(global.data(), global.size());
		parseSysex(discarded, global, sourceHost);

		if (!_initialPatchFile.empty())
		{
			std::vector<uint8_t> sysex;
			synthLib::MidiToSysex::readFile(sysex, _initialPatchFile);
			if (!sysex.empty())
				setState(sysex);
		}

		if (isValid(DumpType::Single, singles[0].data()))
		{
			std::vector<uint8_t> single(singles[0].begin(), singles[0].end());
			single[5] = bankEditBuffer;
			single[6] = 0;
			updateChecksum(single.data(), single.size());
			sendToDevice(single);
		}
		return true;
	}

	void State::forceGlobalParameters()
	{
		auto set = [this](uint32_t _param, uint8_t _value) { globalDump[dumpOf(DumpType::Global).firstParamIndex + _param] = _value; };

		set(20, 0);
		set(22, 0);
		for (uint8_t i = 0; i < 4; ++i)
		{
			set(9 + i, 0);
			set(1 + i, i);
		}
		set(5, 64);
		set(6, 64);
		set(7, 2);
		set(8, 1);
		set(15, 0);
		set(19, 2);
		set(24, 0);
		set(25, 0);
		set(26, 1);
		set(57, 2);
		set(74, 2);
		set(21, 0);
	}
} // namespace kxLib
