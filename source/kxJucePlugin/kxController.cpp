/*
 * Translates between the instrument's SysEx and the plug-in's parameters in both directions. A
 * timer drains the device's output into parseSysexMessage, which sorts messages by packet name: a
 * global dump fills m_globalData and sets off the requests for singles, while singles and
 * parameter changes update parameters or stored patches. Outgoing edits pass through
 * sendParameterChange and played patches through sendSingle; both leave marks
 * (m_changedSinceAsked, m_replacedSinceAsked) by which parseSingle recognises an edit buffer
 * answer older than the edit. For a state restore, prepareRestore aligns the chunk's edit buffer
 * singles with the section's values, and onParametersRestored sends the changed bytes.
 */
#include "kxJucePlugin/kxController.h"

#include "kxJucePlugin/embeddedResources.h"
#include "kxJucePlugin/frontPanel.h"

#include "dsp/core/logging.h"
#include "pluginParams/processor.h"
#include "synth/os.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

namespace
{
	// Indexed directly by MidiPacketType, so the order must match the enum. A name missing at the
	// end would still compile and leave a null pointer there.
	constexpr const char* g_packetNames[Controller::PacketCount] = {
		"requestsingle", "requestmulti",	  "requestdrum",		   "requestsinglebank",		"requestmultibank", "requestdrumbank",
		"requestglobal", "requestallsingles", "singleparameterchange", "globalparameterchange", "singledump",		"globaldump",
		"emuRequestLcd", "emuRequestLeds",	  "emuSendButton",		   "emuSendRotary",
	};

	constexpr const char* g_descriptionsFile = "parameterDescriptions_kx.json";

	// An absent field reads as 0, so callers can't tell it from a field that really holds 0.
	uint8_t valueOf(const pluginLib::MidiPacket::Data& _data, const pluginLib::MidiDataType _type)
	{
		const auto it = _data.find(_type);
		return it == _data.end() ? 0 : it->second;
	}

	// The first global data byte of a global dump, and the bank and program bytes of a single.
	constexpr size_t globalDataOffset = 5;
	constexpr size_t singleBankOffset = 5;
	constexpr size_t singleProgramOffset = 6;
} // namespace

// The parameters must exist before the first answer is parsed, because answers are written into
// them. Only the global dump is requested here: whether the edit buffer or the 16 multi parts are
// needed is known once it has arrived.
Controller::Controller(pluginLib::Processor& _processor, const uint8_t _deviceId)
	: pluginLib::Controller(_processor, loadParameterDescriptions()), m_deviceId(_deviceId)
{
	registerParams(_processor);
	sendRequest(RequestGlobal);
	startTimer(50);
}

Controller::~Controller()
{
	// Stops the callbacks before the members they use, such as m_pendingMidi, are destroyed.
	stopTimer();
}

// Runs while the base class is being constructed, when no member of this class exists yet; being
// static keeps it from touching one.
std::string Controller::loadParameterDescriptions()
{
	const auto path = synthLib::getModulePath(true) + g_descriptionsFile;
	std::ifstream file(path, std::ios::binary);
	// A file that opens wins even if it is empty: the embedded copy is the fallback for a failed
	// open, not for bad content.
	if (file.is_open())
	{
		std::stringstream ss;
		ss << file.rdbuf();
		return ss.str();
	}

	uint32_t size = 0;
	const auto* data = kxJucePlugin::findEmbeddedResource(g_descriptionsFile, size);
	return data ? std::string(data, size) : std::string();
}

const char* Controller::midiPacketName(const MidiPacketType _type)
{
	// PacketCount and anything above it give an empty name instead of a read past the table.
	return _type < PacketCount ? g_packetNames[_type] : "";
}

bool Controller::isFrontPanelMessage(const synthLib::ByteView _msg)
{
	return _msg.size() > 4 && _msg[4] >= 'P' && _msg[4] <= 'S';
}

bool Controller::sendSysEx(const MidiPacketType _type, pluginLib::MidiPacket::Data _data) const
{
	_data.insert({pluginLib::MidiDataType::DeviceId, m_deviceId});
	return pluginLib::Controller::sendSysEx(midiPacketName(_type), _data);
}

bool Controller::sendRequest(const MidiPacketType _type) const
{
	return sendSysEx(_type, {});
}

// Program and part are added: bank bankMultiParts, program 0, part 5 asks for program 5. A request
// for the edit buffer also restarts the record of local changes. That happens before the message
// is sent, so what is marked afterwards is newer than the request.
bool Controller::requestSingle(const uint8_t _bank, const uint8_t _program, const uint8_t _part)
{
	if (_bank == bankEditBuffer && _program + _part == 0 && juce::MessageManager::existsAndIsCurrentThread())
	{
		m_changedSinceAsked.clear();
		m_replacedSinceAsked = false;
		m_restoreGenerationAsked = getRestoreGeneration();
	}
	return sendSysEx(RequestSingle,
					 {{pluginLib::MidiDataType::Bank, _bank}, {pluginLib::MidiDataType::Program, static_cast<uint8_t>(_program + _part)}});
}

// Events without SysEx data are dropped here; the others are parsed one by one in the order they
// were delivered.
void Controller::timerCallback()
{
	getPluginMidiOut(m_pendingMidi);
	for (const auto& ev : m_pendingMidi)
	{
		if (!ev.sysex.empty())
			parseSysexMessage({ev.sysex.begin(), ev.sysex.end()});
	}
	m_pendingMidi.clear();
}

void Controller::parseSysexMessage(const std::vector<uint8_t>& _msg)
{
	if (isFrontPanelMessage(_msg))
	{
		// Without a registered panel the message is dropped; it must not go on to the packet
		// parser below.
		if (m_frontPanel)
			m_frontPanel->processSysex(_msg);
		return;
	}

	LOG("Got sysex of size " << _msg.size());

	std::string name;
	pluginLib::MidiPacket::Data data;
	pluginLib::MidiPacket::ParamValues params;
	if (!parseMidiPacket(name, data, params, _msg))
		return;

	if (name == midiPacketName(SingleDump))
	{
		parseSingle(data, params, _msg);
	}
	else if (name == midiPacketName(GlobalDump))
	{
		// Bytes 5 to 204 of the message become the global data. They must be copied before
		// isMultiMode is asked, as it reads the multi mode byte from this copy.
		std::copy_n(_msg.begin() + globalDataOffset, globalDataSize, m_globalData.begin());

		if (isMultiMode())
		{
			// Each part's single comes back as its own message, which parseSingle files under its
			// program number, 0 to 15.
			for (uint8_t part = 0; part < 16; ++part)
				requestSingle(bankMultiParts, 0, part);
		}
		else
		{
			requestSingle(bankEditBuffer, 0, 0);
		}
	}
	else if (name == midiPacketName(SingleParameterChange))
	{
		parseSingleParameterChange(data);
	}
	else if (name == midiPacketName(GlobalParameterChange))
	{
		parseGlobalParameterChange(data);
	}
	else
	{
		LOG("Received unknown sysex of size " << _msg.size());
	}
}

// Program 0 of the edit buffer sets the parameters of part 0, while a multi part's single is only
// stored with its name. Singles of other banks or programs are ignored.
void Controller::parseSingle(const pluginLib::MidiPacket::Data& _data, const pluginLib::MidiPacket::ParamValues& _params,
							 const std::vector<uint8_t>& _msg)
{
	const auto bank = valueOf(_data, pluginLib::MidiDataType::Bank);
	const auto program = valueOf(_data, pluginLib::MidiDataType::Program);

	if (bank == bankEditBuffer && program == 0)
	{
		m_singleEditBuffer = {getSingleName(_params), _msg};
		// The answer to a request may be from before what was changed here since (a parameter, a
		// played single, a restore): the instrument has those, so the parameters keep them, and a
		// fresh answer settles the rest. Without such a change the single is what the instrument
		// holds; a program chosen on it, say.
		const auto* single = getMidiPacket(midiPacketName(SingleDump));
		bool askAgain = false;
		for (const auto& [key, value] : _params)
		{
			auto* p = getParameter(key.index, 0);
			if (!p)
				continue;
			// Only a differing value can be out of date. Say a parameter goes from 40 to 50 after
			// the request and the answer still says 40: the 50 stays and another single is
			// requested. That request clears the marks, so the next answer is taken in full unless
			// something changes again meanwhile.
			if (single && p->getUnnormalizedValue() != value && changedSinceAsked(*p, *single))
			{
				askAgain = true;
				continue;
			}
			p->setValueFromSynth(value, true, pluginLib::Parameter::ChangedBy::PresetChange);
		}
		if (askAgain)
			requestSingle(bankEditBuffer, 0, 0);
	}
	else if (bank == bankMultiParts && program < m_multiParts.size())
	{
		m_multiParts[program] = {getSingleName(_params), _msg};
	}
}

// Changes are recorded per byte, so a bit field also counts as changed when its neighbour in the
// same byte was. While sendSingle parses its own dump the answer is false, or the marks would hold
// back the very values being played.
bool Controller::changedSinceAsked(const pluginLib::Parameter& _p, const pluginLib::MidiPacket& _single) const
{
	// Off the message thread (a MIDI input's own) nothing is kept track of.
	if (!juce::MessageManager::existsAndIsCurrentThread() || m_playingSingle)
		return false;
	if (m_replacedSinceAsked || m_restoreGenerationAsked != getRestoreGeneration())
		return true;
	return m_changedSinceAsked.count(_single.getByteIndexForParameterName(_p.getDescription().name)) != 0;
}

// One message can concern several parameters, since findSynthParam returns every match for the
// part, page and index.
void Controller::parseSingleParameterChange(const pluginLib::MidiPacket::Data& _data)
{
	const auto part = valueOf(_data, pluginLib::MidiDataType::Part);
	const auto page = valueOf(_data, pluginLib::MidiDataType::Page);
	const auto index = valueOf(_data, pluginLib::MidiDataType::ParameterIndex);
	const auto value = valueOf(_data, pluginLib::MidiDataType::ParameterValue);

	const auto* single = getMidiPacket(midiPacketName(SingleDump));

	for (auto* p : findSynthParam(part, page, index))
	{
		// A bit field of the byte takes its own bits, as parsing a whole dump would give it.
		uint8_t share = value;
		if (single)
		{
			const auto byteIndex = single->getByteIndexForParameterName(p->getDescription().name);
			std::vector<const pluginLib::MidiDataDefinition*> definitions;
			if (byteIndex != pluginLib::MidiPacket::InvalidIndex && single->getDefinitionsForByteIndex(definitions, byteIndex))
			{
				for (const auto* d : definitions)
				{
					if (d->paramName == p->getDescription().name && d->getBits() != 0xff)
					{
						// With value 0x53, shift 4 and mask 0x07 the field gets 5. Parameters that
						// use the whole byte, or have no definition in the single, take the value
						// as it came.
						share = static_cast<uint8_t>((value >> d->paramShift) & d->paramMask);
						break;
					}
				}
			}
		}
		p->setValueFromSynth(share, true, pluginLib::Parameter::ChangedBy::ControlChange);
	}

	LOG("Single parameter " << static_cast<int>(index) << ", page " << static_cast<int>(page) << " for part " << static_cast<int>(part)
							<< " changed to value " << static_cast<int>(value));
}

void Controller::parseGlobalParameterChange(const pluginLib::MidiPacket::Data& _data)
{
	// The reverse of the split in sendGlobalParameterChange: page 1, index 22 is position 150.
	// Positions from 200 up are logged but not stored.
	const uint32_t position =
		valueOf(_data, pluginLib::MidiDataType::Page) * 128u + valueOf(_data, pluginLib::MidiDataType::ParameterIndex);
	const auto value = valueOf(_data, pluginLib::MidiDataType::ParameterValue);

	LOG("Global parameter " << position << " changed to value " << static_cast<int>(value));

	if (position < globalDataSize)
		m_globalData[position] = value;
}

void Controller::onStateLoaded()
{
	// The answer leads on to the requests for the singles, just as at start.
	sendRequest(RequestGlobal);
}

const pluginLib::Parameter& Controller::widestReading(const pluginLib::Parameter& _named) const
{
	const auto width = [](const pluginLib::Parameter& _p) { return _p.getDescription().max - _p.getDescription().min; };
	const pluginLib::Parameter* widest = &_named;
	for (const auto* d : _named.getDerivedParameters())
	{
		// The comparison is strict, so on a tie the reading found first stays, beginning with
		// _named itself. Derived parameters of other parts don't count.
		if (d->getPart() == _named.getPart() && width(*d) > width(*widest))
			widest = d;
	}
	return *widest;
}

// Works in two passes: first it collects the chunk's edit buffer singles with their offsets, then
// it either reads part 0 from the last one or writes the section's values into all of them. Chunk
// bytes are overwritten in place and the size never changes, so the offsets stay valid.
void Controller::prepareRestore(std::vector<uint8_t>& _chunk, pluginLib::RestoredValues& _values, const bool _fromSection)
{
	const auto* single = getMidiPacket(midiPacketName(SingleDump));
	if (!single)
		return;

	// The singles the parameters of part 0 follow: those of the edit buffer.
	std::vector<std::pair<size_t, pluginLib::MidiPacket::ParamValues>> editBuffers;
	for (size_t i = 2; i < _chunk.size(); ++i)
	{
		if (_chunk[i] != 0xF0)
			continue;
		const auto begin = _chunk.begin() + static_cast<std::ptrdiff_t>(i);
		// A message without its 0xF7 ends the scan; the singles found before it are still used.
		const auto end = std::find(begin, _chunk.end(), 0xF7);
		if (end == _chunk.end())
			break;
		const auto size = static_cast<size_t>(end + 1 - begin);
		// A big state is mostly other singles: only the edit buffer's are worth parsing.
		if (size == single->size() && begin[singleBankOffset] == bankEditBuffer && begin[singleProgramOffset] == 0)
		{
			const std::vector<uint8_t> message(begin, end + 1);
			pluginLib::MidiPacket::Data data;
			pluginLib::MidiPacket::ParamValues params;
			if (parseMidiPacket(*single, data, params, message) && valueOf(data, pluginLib::MidiDataType::Bank) == bankEditBuffer &&
				valueOf(data, pluginLib::MidiDataType::Program) == 0)
				editBuffers.emplace_back(i, std::move(params));
		}
		// Together with the loop's own increment this lands just behind the 0xF7: a message of 10
		// bytes at offset 2 continues the scan at 12.
		i += size - 1;
	}
	if (editBuffers.empty())
		return;

	if (!_fromSection)
	{
		// An older chunk: part 0 shows what the instrument will report from its edit buffer.
		for (const auto& entry : editBuffers.back().second)
		{
			const int value = entry.second;
			auto* p = getParameter(entry.first.index, 0);
			if (!p)
				continue;
			// Each reading of the byte gets the value clamped to its own range: 100 becomes 63 for
			// a reading of 0 to 63 and stays 100 for one of 0 to 127.
			const auto add = [&](pluginLib::Parameter* _p)
			{
				const auto& d = _p->getDescription();
				_values.push_back({_p, static_cast<uint8_t>(std::clamp(value, d.min, d.max)), true});
			};
			add(p);
			for (auto* derived : p->getDerivedParameters())
				add(derived);
		}
		return;
	}

	// Holds the section's values for those parameters of part 0 that have a place in the single.
	std::unordered_map<const pluginLib::Parameter*, uint8_t> restored;
	for (auto& v : _values)
	{
		if (v.parameter->getPart() != 0 || !getNamedReading(*single, *v.parameter))
			continue;
		restored[v.parameter] = v.value;
		v.carried = true;
	}
	// A field keeps its bits while every reading of it shows what the section holds: the byte may
	// be one a reading's range clamps, and the instrument keeps it as it is.
	const auto agrees = [&](const pluginLib::Parameter& _p, const int _field)
	{
		// A reading the section doesn't mention counts as agreeing. With a range of 0 to 63, a
		// section value of 63 agrees with a field of 100, so the 100 survives.
		const auto holds = [&](const pluginLib::Parameter& _r)
		{
			const auto it = restored.find(&_r);
			const auto& d = _r.getDescription();
			return it == restored.end() || it->second == std::clamp(_field, d.min, d.max);
		};
		return holds(_p) && std::all_of(_p.getDerivedParameters().begin(), _p.getDerivedParameters().end(),
										[&](const pluginLib::Parameter* _r) { return _r->getPart() != _p.getPart() || holds(*_r); });
	};

	for (const auto& editBuffer : editBuffers)
	{
		const auto begin = _chunk.begin() + static_cast<std::ptrdiff_t>(editBuffer.first);
		// The untouched copy is needed by followChecksum, which works from the difference between
		// the two.
		const std::vector<uint8_t> original(begin, begin + single->size());
		auto dump = original;
		for (const auto& d : single->getDefinitions())
		{
			const auto* p = d.type == pluginLib::MidiDataType::Parameter
								? getParameter(static_cast<uint32_t>(getParameterIndexByName(d.paramName)), 0)
								: nullptr;
			if (!p)
				continue;
			auto& byte = dump[single->getByteIndexForParameterName(d.paramName)];
			if (agrees(*p, (byte >> d.paramShift) & d.paramMask))
				continue;
			// The widest reading loses least to clamping. If the section has no value for it, the
			// value it shows now is used.
			const auto& reading = widestReading(*p);
			const auto it = restored.find(&reading);
			const auto value = static_cast<uint8_t>(it != restored.end() ? it->second : reading.getShownValue());
			// Clears and refills this field's bits only; other fields in the byte keep theirs.
			byte = static_cast<uint8_t>((byte & ~d.getBits()) | d.getMaskedValue(value));
		}
		followChecksum(dump, original);
		std::copy(dump.begin(), dump.end(), begin);
	}
}

void Controller::onParametersRestored(const std::vector<pluginLib::Parameter*>& _changed)
{
	const auto* single = getMidiPacket(midiPacketName(SingleDump));
	if (!single)
		return;
	// Keyed by part and byte: two changed fields of one byte cause one message, since
	// sendParameterChange puts the whole byte together.
	std::set<std::pair<uint8_t, uint32_t>> sent;
	for (const auto* p : _changed)
	{
		const auto* named = getNamedReading(*single, *p);
		if (!named || !sent.insert({p->getPart(), single->getByteIndexForParameterName(named->getDescription().name)}).second)
			continue;
		const auto& reading = widestReading(*named);
		sendParameterChange(reading, static_cast<uint8_t>(reading.getUnnormalizedValue()));
	}
}

void Controller::sendParameterChange(const pluginLib::Parameter& _parameter, const uint8_t _value)
{
	const auto& desc = _parameter.getDescription();
	// Parameters on pages from 100 up are not sent to the instrument.
	if (desc.page >= 100)
		return;

	// The instrument takes whole bytes, so _value has to be combined with the other fields that
	// share its byte.
	uint8_t byte;
	if (!combineParameterChange(byte, midiPacketName(SingleDump), _parameter, _value))
		return;

	if (!sendSysEx(SingleParameterChange, {{pluginLib::MidiDataType::Part, _parameter.getPart()},
										   {pluginLib::MidiDataType::Page, desc.page},
										   {pluginLib::MidiDataType::ParameterIndex, desc.index},
										   {pluginLib::MidiDataType::ParameterValue, byte}}))
		return;

	// Marked only after a successful send, and only for part 0, the part an edit buffer single
	// sets.
	if (_parameter.getPart() != 0 || !juce::MessageManager::existsAndIsCurrentThread())
		return;
	const auto* single = getMidiPacket(midiPacketName(SingleDump));
	if (const auto* named = single ? getNamedReading(*single, _parameter) : nullptr)
		m_changedSinceAsked.insert(single->getByteIndexForParameterName(named->getDescription().name));
}

std::string Controller::getSingleName(const pluginLib::MidiPacket::ParamValues& _values) const
{
	std::string name;
	for (uint32_t i = 0; i < 16; ++i)
	{
		char paramName[8];
		// The six characters and the terminator take 7 of the 8 bytes.
		std::snprintf(paramName, sizeof(paramName), "Name%02u", i);
		const int index = getParameterIndexByName(paramName);
		if (index < 0)
			break;
		const auto it = _values.find({pluginLib::MidiPacket::ParamIndex{0xff, static_cast<uint32_t>(index)}});
		if (it == _values.end())
			break;
		name += static_cast<char>(it->second);
	}
	return name;
}

// The dump's own bank and program are overwritten: the patch goes to the current part in multi
// mode and to the edit buffer otherwise. Dumps too short to hold both bytes are ignored.
void Controller::sendSingle(const std::vector<uint8_t>& _dump)
{
	if (_dump.size() <= singleProgramOffset)
		return;

	auto dump = _dump;
	if (isMultiMode())
	{
		dump[singleBankOffset] = bankMultiParts;
		dump[singleProgramOffset] = getCurrentPart();
	}
	else
	{
		dump[singleBankOffset] = bankEditBuffer;
		dump[singleProgramOffset] = 0;
	}
	followChecksum(dump, _dump);

	pluginLib::Controller::sendSysEx(dump);
	if (!isMultiMode() && juce::MessageManager::existsAndIsCurrentThread())
		m_replacedSinceAsked = true;
	// Set just for this parse, so that changedSinceAsked lets all the patch's values through
	// although m_replacedSinceAsked may be set.
	m_playingSingle = true;
	parseSysexMessage(dump);
	m_playingSingle = false;
}

void Controller::followChecksum(std::vector<uint8_t>& _dump, const std::vector<uint8_t>& _original) const
{
	const auto* packet = getMidiPacket(midiPacketName(SingleDump));
	// Anything that isn't the size of a single dump is left as it is.
	if (!packet || _dump.size() != packet->size() || _original.size() != _dump.size())
		return;
	const auto at = packet->getByteIndexForType(pluginLib::MidiDataType::Checksum);
	std::vector<const pluginLib::MidiDataDefinition*> definitions;
	if (at == pluginLib::MidiPacket::InvalidIndex || !packet->getDefinitionsForByteIndex(definitions, at))
		return;
	for (const auto* d : definitions)
	{
		if (d->type != pluginLib::MidiDataType::Checksum)
			continue;
		// The sum moves by what the changed bytes moved it: an intact patch stays intact, a
		// damaged one stays recognisably damaged.
		const int moved = d->calcChecksum(_dump) - d->calcChecksum(_original);
		// The mask wraps in both directions: 126 moved by 5 gives 3, and 2 moved by -5 gives 125.
		_dump[at] = static_cast<uint8_t>((_dump[at] + moved) & 0x7f);
		return;
	}
}

// An index from 200 up is sent without being stored. Index 150 goes out as page 1, index 22.
bool Controller::sendGlobalParameterChange(const uint8_t _index, const uint8_t _value)
{
	if (_index < globalDataSize)
		m_globalData[_index] = _value;

	return sendSysEx(GlobalParameterChange, {{pluginLib::MidiDataType::Page, static_cast<uint8_t>(_index >> 7)},
											 {pluginLib::MidiDataType::ParameterIndex, static_cast<uint8_t>(_index & 0x7f)},
											 {pluginLib::MidiDataType::ParameterValue, _value}});
}

void Controller::changePreset(const int32_t _step)
{
	const bool multi = isMultiMode();
	auto& p = multi ? m_multiPartPrograms[getCurrentPart() & 0x0f] : m_singleProgram;

	// One correction is enough while a step is smaller than programCount: 299 plus 1 wraps to 0,
	// and 0 minus 1 to 299.
	p += _step;
	if (p < 0)
		p += static_cast<int32_t>(programCount);
	else if (p >= static_cast<int32_t>(programCount))
		p -= static_cast<int32_t>(programCount);

	if (multi)
		return;

	sendMidiEvent(0xb0, 0, m_deviceId);
	// Splits the program into banks of 100: 299 gives controller value 66 and program change 99.
	sendMidiEvent(0xb0, 32, static_cast<uint8_t>(64 + p / 100));
	sendMidiEvent(0xc0, static_cast<uint8_t>(p % 100), 0);
}
