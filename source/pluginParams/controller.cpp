/*
 * Creates the parameters of the parts and moves their values between host, editor, instrument and
 * restored states. Host values wait in m_hostCalls until the timer applies them; the resulting
 * changes wait in m_unsentChanges until the core's MIDI input has room. beginRestore and
 * endRestore keep a running count and a generation by which both steps notice a restore and hold
 * older values back. In the other direction, the device's MIDI output collects in a locked list
 * that getPluginMidiOut swaps out.
 */
#include "pluginParams/controller.h"

#include "pluginParams/processor.h"
#include "pluginParams/roundToInt.h"

#include "dsp/core/logging.h"
#include "synth/pluginCore.h"

#include <algorithm>

namespace pluginLib
{
	namespace
	{
		// findSynthParam returns a reference, so a miss needs an empty list that outlives the
		// call.
		const Controller::ParameterList g_noParameters;

		bool onMessageThread()
		{
			// Asks without creating a message manager, as a new one would belong to whatever
			// thread happened to call. Without one the answer is false.
			const auto* mm = juce::MessageManager::getInstanceWithoutCreating();
			return mm && mm->isThisTheMessageThread();
		}

		std::unique_ptr<juce::AudioProcessorParameterGroup> createGroup(const juce::String& _id, const juce::String& _name)
		{
			return std::make_unique<juce::AudioProcessorParameterGroup>(_id, _name, "|");
		}
	} // namespace

	Controller::Controller(Processor& _processor, const std::string& _parameterDescJson)
		: m_processor(_processor), m_descriptions(_parameterDescJson)
	{
		// Made elsewhere, the controller learns the message thread at the timer's first call.
		if (const auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm && mm->isThisTheMessageThread())
			m_hostCalls.messageThread = currentThreadTag();
		m_midiMessages.reserve(reservedPluginMidiOut);
		m_pump.startTimer(pumpIntervalMs);
	}

	Controller::~Controller() = default;

	Parameter* Controller::createParameter(Controller& _controller, const Description& _desc, const uint8_t _part, const int _uniqueId)
	{
		// A raw pointer whose ownership the caller takes over; registerParams passes it on to a
		// host group or to the private list.
		return new Parameter(_controller, _desc, _part, _uniqueId);
	}

	std::unique_ptr<juce::AudioProcessorParameterGroup> Controller::createGlobalParameterGroup()
	{
		return createGroup("global", "Global");
	}

	bool Controller::isBitField(const std::string& _paramName) const
	{
		// A field that owns only some bits of its byte has its own value; alternative readings
		// of a whole byte follow one another instead.
		for (const auto& [name, packet] : m_descriptions.getMidiPackets())
		{
			for (const auto& d : packet.getDefinitions())
			{
				// Bits of 0xff mean that the parameter fills the whole byte; one with 0x0f, for
				// example, shares it and counts as a bit field.
				if (d.type == MidiDataType::Parameter && d.paramName == _paramName && d.getBits() != 0xff)
					return true;
			}
		}
		return false;
	}

	void Controller::registerParams(juce::AudioProcessor& _processor)
	{
		auto globalGroup = createGlobalParameterGroup();

		std::map<ParamIndex, int> counts;

		const auto& descriptions = m_descriptions.getDescriptions();

		// Worked out once per description, because isBitField walks through the packets and its
		// answer does not depend on the part.
		std::vector<bool> bitFields;
		bitFields.reserve(descriptions.size());
		for (const auto& d : descriptions)
			bitFields.push_back(isBitField(d.name));

		for (uint8_t part = 0; part < PartCount; ++part)
		{
			m_paramsByPart[part].reserve(descriptions.size());

			const auto partName = juce::String(part + 1);
			auto group = createGroup("ch" + partName, "Ch " + partName);

			for (uint32_t i = 0; i < descriptions.size(); ++i)
			{
				const auto& desc = descriptions[i];
				const ParamIndex key{desc.page, part, desc.index};

				const auto itCount = counts.find(key);
				// Numbers the parameters that share an address: three descriptions with the same
				// page and index get 0, 1 and 2 within a part.
				const int uniqueId = itCount == counts.end() ? 0 : itCount->second + 1;
				counts[key] = uniqueId;

				const bool shared = desc.hasClass(ParameterClass::Global) || desc.hasClass(ParameterClass::NonPartSensitive);

				if (shared && part != 0)
				{
					// Global and part-independent parameters exist once. The other parts refer to
					// the object of part 0, which the outer loop has completed first, and the
					// entry keeps position i equal to the description index, as getParameter
					// expects.
					m_paramsByPart[part].push_back(m_paramsByPart[0][i]);
					continue;
				}

				auto* p = createParameter(*this, desc, part, uniqueId);
				// The slot is the position the parameter is about to take in m_slots, so it has to
				// be set before the push. The same number indexes the waiting host values and the
				// m_unsent flags.
				p->setSlot(static_cast<uint32_t>(m_slots.size()));
				m_slots.push_back(p);

				// A later whole-byte reading of an address is linked to the earlier ones, so that
				// they follow one another. Bit fields on either side are left out, as a change of
				// one must not alter its neighbours.
				if (uniqueId > 0 && !bitFields[i])
				{
					// The new parameter is entered under its key further down, so this list holds
					// earlier ones and it cannot be linked to itself.
					for (auto* existing : findSynthParam(key))
					{
						uint32_t existingIndex;
						if (m_descriptions.getIndexByName(existingIndex, existing->getDescription().name) && bitFields[existingIndex])
							continue;
						existing->addDerivedParameter(p);
					}
				}

				m_paramsByPart[part].push_back(p);

				// A public parameter passes to a host group, which owns it from then on; a private
				// one is invisible to the host and is kept in m_privateParameterList. The lists by
				// part and by slot merely point at them.
				if (desc.isPublic)
				{
					m_publicParams[key].push_back(p);
					if (shared)
						globalGroup->addChild(std::unique_ptr<juce::AudioProcessorParameter>(p));
					else
						group->addChild(std::unique_ptr<juce::AudioProcessorParameter>(p));
				}
				else
				{
					m_privateParams[key].push_back(p);
					m_privateParameterList.emplace_back(p);
				}
			}

			_processor.addParameterGroup(std::move(group));
		}

		// Added after the parts. The order in which groups are added sets the order of the host's
		// parameters, so moving this would renumber them.
		_processor.addParameterGroup(std::move(globalGroup));

		// Sized once the number of slots is final, because both containers are indexed by slot.
		m_hostCalls.values.resize(m_slots.size());
		m_unsent.assign(m_slots.size(), false);
	}

	void Controller::applyHostValues()
	{
		// A value read while a restore runs, or since one began, may be one the restore drops: it
		// waits, and is gone by the time none runs unless the host set it again after the restore.
		// What one applied just before a restore changes reaches the instrument through the queue
		// of changes, which holds it back (sendPendingParameterChanges).
		m_hostCalls.values.take(
			[this](const uint32_t _slot, const float _value)
			{
				const auto generation = m_restoreGeneration.load();
				std::atomic_thread_fence(std::memory_order_seq_cst);
				// The count alone would miss a restore that began and ended between the two looks:
				// it is back at 0, but the generation has moved from, say, 4 to at least 6.
				// Returning false leaves the value waiting for a later call.
				if (m_restoresRunning.load() != 0 || m_restoreGeneration.load() != generation)
					return false;
				// Read before the generation: the value taken may be from before a restore that began
				// since. The slot is read again so that it is one the restore has not cleared.
				if (m_hostCalls.values.pending(_slot) != _value)
					return false;
				m_slots[_slot]->applyWaitingHostValue(_value);
				return true;
			});
	}

	void Controller::parameterChanged(Parameter& _parameter)
	{
		const auto slot = _parameter.getSlot();
		if (slot >= m_unsent.size())
		{
			// Not made here: nothing to wait in.
			sendParameterChange(_parameter, static_cast<uint8_t>(_parameter.getUnnormalizedValue()));
			return;
		}
		// A parameter is queued once however often it changes while it waits. Its value is read at
		// sending time, so moves from 10 over 20 to 30 during a full backlog go out as a single
		// 30.
		if (!m_unsent[slot])
		{
			m_unsent[slot] = true;
			m_unsentChanges.push_back(&_parameter);
		}
		// Tried at once, so that a change need not wait for the timer when the core has room.
		sendPendingParameterChanges();
	}

	void Controller::sendPendingParameterChanges()
	{
		auto& core = m_processor.getPlugin();
		// A change from before a restore goes out once it has been applied, or not at all.
		if (isRestoring())
			return;
		// Stops when the core has too many bytes still to process. What remains keeps its order
		// and goes out with a later change or timer call.
		while (!m_unsentChanges.empty() && core.getMidiInBacklogBytes() < maxParameterBacklogBytes)
		{
			auto* p = m_unsentChanges.front();
			m_unsentChanges.pop_front();
			// Cleared before the value is read and sent, so that a change made in the course of
			// sending is queued again instead of being lost.
			m_unsent[p->getSlot()] = false;
			if (p->hasStateValue())
			{
				// The restored value replaces the one that waited; applying it sends it if the
				// restored state does not bring it to the instrument.
				p->markOvertakenByRestore();
				continue;
			}
			sendParameterChange(*p, static_cast<uint8_t>(p->getUnnormalizedValue()));
		}
	}

	void Controller::Pump::timerCallback()
	{
		const void* const thisThread = currentThreadTag();
		auto& messageThread = m_controller.m_hostCalls.messageThread;
		// JUCE runs timer callbacks on the message thread, so the tag found here is the right one,
		// even if the controller was made on another thread.
		if (messageThread.load(std::memory_order_relaxed) != thisThread)
			messageThread.store(thisThread, std::memory_order_relaxed);
		// Host values come first: the changes they cause enter the queue and can leave with the
		// very next call, not a timer interval later.
		m_controller.applyHostValues();
		m_controller.sendPendingParameterChanges();
	}

	void Controller::sendSysEx(const std::vector<uint8_t>& _msg) const
	{
		synthLib::SMidiEvent ev(0, 0, 0, 0, synthLib::MidiEventSourceEditor);
		ev.sysex.assign(_msg.begin(), _msg.end());
		m_processor.sendMidiNow(ev);
	}

	bool Controller::sendSysEx(const std::string& _packetName) const
	{
		return sendSysEx(_packetName, {});
	}

	bool Controller::sendSysEx(const std::string& _packetName, const MidiPacket::Data& _data) const
	{
		std::vector<uint8_t> sysex;
		// When the packet is unknown or cannot be built, nothing is sent and the caller gets
		// false.
		if (!createMidiDataFromPacket(sysex, _packetName, _data))
			return false;
		sendSysEx(sysex);
		return true;
	}

	void Controller::sendMidiEvent(const uint8_t _a, const uint8_t _b, const uint8_t _c, const int32_t _offset, const int32_t _source) const
	{
		sendMidiEvent(synthLib::SMidiEvent(_a, _b, _c, _offset, _source));
	}

	void Controller::sendMidiEvent(const synthLib::SMidiEvent& _ev) const
	{
		m_processor.sendMidiNow(_ev);
	}

	// Prefers the parameter itself, then takes the first derived one of the same part whose name
	// occurs in the packet. The result is null when the packet names none of them.
	const Parameter* Controller::getNamedReading(const MidiPacket& _packet, const Parameter& _parameter) const
	{
		if (_packet.getByteIndexForParameterName(_parameter.getDescription().name) != MidiPacket::InvalidIndex)
			return &_parameter;
		for (const auto* d : _parameter.getDerivedParameters())
		{
			if (d->getPart() == _parameter.getPart() &&
				_packet.getByteIndexForParameterName(d->getDescription().name) != MidiPacket::InvalidIndex)
				return d;
		}
		return nullptr;
	}

	bool Controller::combineParameterChange(uint8_t& _result, const std::string& _packetName, const Parameter& _parameter,
											const uint8_t _value) const
	{
		const auto* packet = getMidiPacket(_packetName);
		if (!packet)
		{
			LOG("Failed to find midi packet " << _packetName);
			return false;
		}

		// A second reading of a byte travels as the reading the packet names, with the value of
		// the changed one (limited by its own range, not by the named one's).
		const auto* named = getNamedReading(*packet, _parameter);
		if (!named)
		{
			LOG("Failed to find byte index for parameter " << _parameter.getDescription().name);
			return false;
		}
		const auto& d = _parameter.getDescription();
		// The inner max keeps the upper bound from falling below the lower one, which std::clamp
		// requires. With a range of 0 to 100, a value of 120 becomes 100.
		const auto value = static_cast<uint8_t>(std::clamp<int>(_value, d.min, std::max(d.min, d.max)));

		// Only the named reading gets the new value; other parameters in the same byte contribute
		// what they hold now, so that their bits are kept.
		return combineParameterByte(
			_result, *packet, packet->getByteIndexForParameterName(named->getDescription().name), _parameter.getPart(),
			[&](const Parameter& _p) { return &_p == named ? value : static_cast<uint8_t>(roundToInt(_p.getValueObject().getValue())); });
	}

	bool Controller::combineParameterByte(uint8_t& _result, const MidiPacket& _packet, const uint32_t _byteIndex, const uint8_t _part,
										  const std::function<uint8_t(const Parameter&)>& _valueOf) const
	{
		std::vector<const MidiDataDefinition*> definitions;
		_packet.getDefinitionsForByteIndex(definitions, _byteIndex);

		uint8_t result = 0;
		for (const auto* d : definitions)
		{
			// Definitions of other types add nothing to the combined byte.
			if (d->type != MidiDataType::Parameter)
				continue;
			uint32_t index;
			const auto* p = m_descriptions.getIndexByName(index, d->paramName) ? getParameter(index, _part) : nullptr;
			if (!p)
			{
				LOG("Failed to find index for parameter " << d->paramName);
				return false;
			}
			// The masked parts are joined by OR: contributions of 0x05 and 0x40 give 0x45.
			result |= d->getMaskedValue(_valueOf(*p));
		}

		// Written on success alone; after a failure the caller's byte is unchanged.
		_result = result;
		return true;
	}

	bool Controller::createMidiDataFromPacket(std::vector<uint8_t>& _sysex, const std::string& _packetName,
											  const MidiPacket::Data& _data) const
	{
		const auto* packet = getMidiPacket(_packetName);
		if (!packet)
			return false;

		MidiPacket::ParamIndices indices;
		if (!packet->getParameterIndices(indices, m_descriptions))
			return false;

		MidiPacket::NamedParamValues values;
		for (const auto& i : indices)
		{
			const auto* p = getParameter(i.index, 0);
			if (!p)
				return false;
			values.insert({MidiPacket::NamedParam{i.part, p->getDescription().name},
						   static_cast<uint8_t>(roundToInt(p->getValueObject().getValue()))});
		}

		if (!packet->create(_sysex, _data, values))
		{
			// A failed build may have left part of a message behind, which must not look like a
			// usable one.
			_sysex.clear();
			return false;
		}
		return true;
	}

	bool Controller::parseMidiPacket(const MidiPacket& _packet, MidiPacket::Data& _data, MidiPacket::ParamValues& _params,
									 const std::vector<uint8_t>& _sysex) const
	{
		_data.clear();
		_params.clear();
		return _packet.parse(_data, _params, m_descriptions, _sysex);
	}

	bool Controller::parseMidiPacket(const std::string& _name, MidiPacket::Data& _data, MidiPacket::ParamValues& _params,
									 const std::vector<uint8_t>& _sysex) const
	{
		const auto* packet = getMidiPacket(_name);
		return packet && parseMidiPacket(*packet, _data, _params, _sysex);
	}

	bool Controller::parseMidiPacket(std::string& _name, MidiPacket::Data& _data, MidiPacket::ParamValues& _params,
									 const std::vector<uint8_t>& _sysex) const
	{
		// Tries the packets in the order of their container and takes the first that parses, so
		// _name is set on a match and otherwise keeps its old content.
		for (const auto& [name, packet] : m_descriptions.getMidiPackets())
		{
			if (parseMidiPacket(packet, _data, _params, _sysex))
			{
				_name = name;
				return true;
			}
		}
		// The last failed attempt may have left partial results.
		_data.clear();
		_params.clear();
		return false;
	}

	const Controller::ParameterList& Controller::findSynthParam(const uint8_t _part, const uint8_t _page, const uint8_t _paramIndex) const
	{
		// The key starts with the page, while this overload takes the part first.
		return findSynthParam(ParamIndex{_page, _part, _paramIndex});
	}

	const Controller::ParameterList& Controller::findSynthParam(const ParamIndex& _paramIndex) const
	{
		// Public and private parameters live in separate maps; where an address has public ones,
		// just those are returned.
		const auto itPublic = m_publicParams.find(_paramIndex);
		if (itPublic != m_publicParams.end())
			return itPublic->second;
		const auto itPrivate = m_privateParams.find(_paramIndex);
		if (itPrivate != m_privateParams.end())
			return itPrivate->second;
		return g_noParameters;
	}

	Parameter* Controller::getParameter(const uint32_t _index, const uint8_t _part) const
	{
		// The part is tested first because it indexes the array of lists. Before registerParams
		// has run the lists are empty and the answer is null as well.
		if (_part >= PartCount || _index >= m_paramsByPart[_part].size())
			return nullptr;
		return m_paramsByPart[_part][_index];
	}

	juce::Value* Controller::getParamValueObject(const uint32_t _index, const uint8_t _part) const
	{
		auto* p = getParameter(_index, _part);
		return p ? &p->getValueObject() : nullptr;
	}

	int Controller::getParameterIndexByName(const std::string& _name) const
	{
		uint32_t index;
		return m_descriptions.getIndexByName(index, _name) ? static_cast<int>(index) : -1;
	}

	const MidiPacket* Controller::getMidiPacket(const std::string& _name) const
	{
		return m_descriptions.getMidiPacket(_name);
	}

	void Controller::addPluginMidiOut(const std::vector<synthLib::SMidiEvent>& _events)
	{
		const std::lock_guard lock(m_midiMessagesLock);
		// Example with a limit of 1000: 900 stored and 200 new events exceed it, so the newest 500
		// stored ones stay, 400 are dropped, and 700 remain after the insert.
		if (m_midiMessages.size() + _events.size() > maxPluginMidiOut)
		{
			// Halving, not trimming to the limit, keeps the erase rare while the message thread
			// stays away.
			const size_t keep = _events.size() >= maxPluginMidiOut ? 0 : std::min(m_midiMessages.size(), maxPluginMidiOut / 2);
			const size_t drop = m_midiMessages.size() - keep;
			m_midiMessages.erase(m_midiMessages.begin(), m_midiMessages.begin() + static_cast<std::ptrdiff_t>(drop));
			m_droppedMidiMessages += drop;
			// A batch larger than the limit replaces the whole list and loses its own oldest
			// events: of 1200 with a limit of 1000, the first 200 are skipped and counted as
			// dropped.
			const size_t skip = _events.size() > maxPluginMidiOut ? _events.size() - maxPluginMidiOut : 0;
			m_droppedMidiMessages += skip;
			m_midiMessages.insert(m_midiMessages.end(), _events.begin() + static_cast<std::ptrdiff_t>(skip), _events.end());
			LOG_FIXED_LIMITED(m_droppedMidiMessagesLog, "Device MIDI output not collected: %llu oldest events dropped so far",
							  static_cast<unsigned long long>(m_droppedMidiMessages));
			return;
		}
		m_midiMessages.insert(m_midiMessages.end(), _events.begin(), _events.end());
	}

	uint64_t Controller::getDroppedPluginMidiOut()
	{
		const std::lock_guard lock(m_midiMessagesLock);
		return m_droppedMidiMessages;
	}

	void Controller::restoreParameters(RestoredValues _values)
	{
		for (auto& v : _values)
		{
			// Compared before showStateValue replaces the shown value; afterwards the two would no
			// longer tell whether the restore changed anything.
			v.changed = v.parameter->getShownValue() != v.value;
			v.parameter->showStateValue(v.value);
		}
		// Counted once every value shows: a parameter that tells the host its value while this
		// runs looks again afterwards (Parameter::announceShown).
		++m_restoreGeneration;
		// The new values already show on whichever thread restores; applying them belongs to the
		// message thread and is handed over when this is another one.
		if (onMessageThread())
			applyRestoredValues(_values);
		else
			m_pendingRestore.add(std::move(_values));
	}

	void Controller::beginRestore()
	{
		// A count, not a flag: with overlapping restores, host values stay held back until the
		// last one has ended.
		++m_restoresRunning;
		++m_restoreGeneration;
	}

	void Controller::endRestore()
	{
		// Raised before the count falls, so that a reader who finds no restore running already
		// sees the new generation.
		++m_restoreGeneration;
		--m_restoresRunning;
	}

	void Controller::prepareRestore(std::vector<uint8_t>&, RestoredValues&, bool) {}

	void Controller::onParametersRestored(const std::vector<Parameter*>&) {}

	void Controller::applyRestoredValues(const RestoredValues& _values)
	{
		// Gathers the parameters that still have to be sent: those changed but not carried by the
		// restored state, and those whose queued change the restore displaced.
		std::vector<Parameter*> changed;
		for (const auto& v : _values)
		{
			// Called outside the condition, whose short circuit could otherwise skip it and leave
			// the mark for a later restore.
			const bool overtaken = v.parameter->takeOvertakenByRestore();
			// False when a host value came after the restore: that one is sent on its own way.
			if (v.parameter->applyStateValue() && ((v.changed && !v.carried) || overtaken))
				changed.push_back(v.parameter);
		}
		if (!changed.empty())
			onParametersRestored(changed);
	}

	void Controller::PendingRestore::add(RestoredValues&& _values)
	{
		{
			const std::lock_guard lock(m_mutex);
			// Appended, not replaced: several restores can come before one update runs, since JUCE
			// merges repeated triggers. Their order is kept, so the later restore is applied last.
			m_values.insert(m_values.end(), _values.begin(), _values.end());
		}
		triggerAsyncUpdate();
	}

	void Controller::PendingRestore::handleAsyncUpdate()
	{
		RestoredValues values;
		{
			const std::lock_guard lock(m_mutex);
			// Swapped out so that the values are applied without the lock, and another thread can
			// add a restore meanwhile.
			std::swap(values, m_values);
		}
		m_controller.applyRestoredValues(values);
	}

	void Controller::getPluginMidiOut(std::vector<synthLib::SMidiEvent>& _events)
	{
		// _events becomes the audio thread's list: it gets the room of the largest list taken so
		// far here, before the lock, so that the audio thread neither grows it nor waits for that.
		_events.clear();
		_events.reserve(std::max(m_pluginMidiOutRoom, reservedPluginMidiOut));
		const std::lock_guard lock(m_midiMessagesLock);
		std::swap(m_midiMessages, _events);
		// Shows how far the list just taken had grown, so that the next call reserves at least as
		// much for its replacement.
		m_pluginMidiOutRoom = _events.capacity();
	}
} // namespace pluginLib
