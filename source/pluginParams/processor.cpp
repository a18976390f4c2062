#include "pluginParams/processor.h"

#include "synth/device.h"
#include "synth/pluginCore.h"

#include <optional>

namespace pluginLib
{
	Processor::Processor(const BusesProperties& _busesProperties) : juce::AudioProcessor(_busesProperties)
	{
		// A block's device output, so that the audio thread does not grow the list.
		m_midiOut.reserve(reservedMidiOut);
	}

	Processor::~Processor()
	{
		m_controller.reset();
		m_midiOut.clear();
		if (m_midiInput)
			m_midiInput->stop();
		m_midiInput.reset();
		if (m_midiOutput)
			m_midiOutput->stopBackgroundThread();
		m_midiOutput.reset();
	}

	void Processor::getStateInformation(juce::MemoryBlock& _destData)
	{
		getState(_destData, synthLib::StateType::Global);
	}

	void Processor::getCurrentProgramStateInformation(juce::MemoryBlock& _destData)
	{
		getState(_destData, synthLib::StateType::CurrentProgram);
	}

	void Processor::getState(juce::MemoryBlock& _destData, const synthLib::StateType _type)
	{
		auto& plugin = getPlugin();
		if (!plugin.getDevice())
			return;

		// The core writes the version and the type, and holds its processing lock while the device
		// adds its bytes: the host asks from its own thread while blocks run.
		std::vector<uint8_t> state;
		plugin.getState(state, _type);
		replaceParameterState(state);
		_destData.append(state.data(), state.size());
	}

	void Processor::replaceParameterState(std::vector<uint8_t>& _chunk) const
	{
		if (!m_controller || _chunk.size() < 2 || _chunk[0] != StateVersion)
			return;
		_chunk.resize(parameterState::find(_chunk, 2));
		parameterState::write(_chunk, *m_controller);
	}

	void Processor::setStateInformation(const void* _data, const int _sizeInBytes)
	{
		if (_sizeInBytes > 0)
			setState(_data, static_cast<size_t>(_sizeInBytes));
	}

	void Processor::setCurrentProgramStateInformation(const void* _data, const int _sizeInBytes)
	{
		if (_sizeInBytes > 0)
			setState(_data, static_cast<size_t>(_sizeInBytes));
	}

	void Processor::setState(const void* _data, const size_t _sizeInBytes)
	{
		if (!_sizeInBytes || !_data)
			return;

		const auto* bytes = static_cast<const uint8_t*>(_data);
		std::vector<uint8_t> state(bytes, bytes + _sizeInBytes);

		// The parameter section is the plug-in's own: the device never sees it.
		RestoredValues values;
		bool fromSection = false;
		if (state.size() >= 2 && state[0] == StateVersion)
		{
			const auto at = parameterState::find(state, 2);
			if (at < state.size())
			{
				if (m_controller)
					fromSection = parameterState::read(values, *m_controller, state.data() + at, state.data() + state.size());
				state.resize(at);
			}
			if (m_controller)
				m_controller->prepareRestore(state, values, fromSection);
		}

		{
			// From before the device takes the state until the parameters show it, nothing the
			// message thread still holds from before reaches the instrument.
			std::optional<Controller::RestoreScope> restoring;
			if (m_controller)
				restoring.emplace(*m_controller);

			// The core sends a chunk without the version header to the unversioned restore, and
			// restores under its processing lock, never during a block.
			getPlugin().setState(state);

			if (m_controller)
				m_controller->restoreParameters(std::move(values));
		}
		if (m_controller)
			m_controller->onStateLoaded();
	}

	bool Processor::setLatencyBlocks(const uint32_t _blocks)
	{
		return getPlugin().setLatencyBlocks(_blocks);
	}

	Controller& Processor::getController()
	{
		if (!m_controller)
			m_controller.reset(createController());
		return *m_controller;
	}

	void Processor::getMidiOut(std::vector<synthLib::SMidiEvent>& _midiOut)
	{
		// _midiOut becomes the block's list: it gets its room here, before the lock.
		_midiOut.clear();
		_midiOut.reserve(reservedMidiOut);
		const juce::ScopedLock lock(getCallbackLock());
		std::swap(m_midiOut, _midiOut);
	}

	void Processor::addMidiEvent(const synthLib::SMidiEvent& _ev)
	{
		getPlugin().addMidiEvent(_ev);
	}

	void Processor::sendMidiNow(const synthLib::SMidiEvent& _ev)
	{
		getPlugin().sendMidiNow(_ev);
	}

	bool Processor::setMidiInput(const juce::String& _deviceIdentifier)
	{
		if (m_midiInput)
			m_midiInput->stop();

		auto input = juce::MidiInput::openDevice(_deviceIdentifier, this);
		m_midiInput = std::move(input);
		if (!m_midiInput)
			return false;
		m_midiInput->start();
		return true;
	}

	bool Processor::setMidiOutput(const juce::String& _deviceIdentifier)
	{
		if (m_midiOutput)
			m_midiOutput->stopBackgroundThread();

		m_midiOutput = juce::MidiOutput::openDevice(_deviceIdentifier);
		if (!m_midiOutput)
			return false;
		m_midiOutput->startBackgroundThread();
		return true;
	}

	void Processor::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& _message)
	{
		const auto* raw = _message.getRawData();
		const auto size = static_cast<size_t>(_message.getRawDataSize());

		if (size > 0 && raw[0] == 0xf0)
		{
			synthLib::SMidiEvent ev;
			ev.sysex.push_back(0xf0);
			if (size > 2)
				ev.sysex.insert(ev.sysex.end(), raw + 1, raw + size - 1);
			ev.sysex.push_back(0xf7);

			getController().parseSysexMessage({ev.sysex.begin(), ev.sysex.end()});
			addMidiEvent(ev);

			// The last block's device output was already sent to the external output during that
			// block; taking it here keeps it from being sent twice.
			if (m_midiOutput)
			{
				std::vector<synthLib::SMidiEvent> pending;
				getMidiOut(pending);
			}
			return;
		}

		if (size >= 1 && size <= 3)
		{
			addMidiEvent(synthLib::SMidiEvent(raw[0], size > 1 ? raw[1] : 0, size > 2 ? raw[2] : 0));
			return;
		}

		synthLib::SMidiEvent ev;
		ev.sysex.assign(raw, raw + size);
		addMidiEvent(ev);
	}
} // namespace pluginLib
