/*
 * Runs the emulated instrument inside a host. processBlock turns host MIDI into events, queues
 * them on the core, renders the audio and passes the device's events first to the controller and
 * then, filtered, to the host and the MIDI output. prepareToPlay gives the core its rate and block
 * size before the latency is read. Without a valid device the audio is silent and the state calls
 * work on a kept copy of the host's chunk, so saving does not lose it.
 */
#include "kxJucePlugin/pluginProcessor.h"

#include "kxJucePlugin/pluginEditorState.h"

#include "pluginEditor/editorWindow.h"

#include "synth/midiBufferParser.h"

#include <xmmintrin.h>

namespace
{
	// Bits 15 and 6 of the SSE control register: tiny results become zero, and tiny operands are
	// read as zero.
	constexpr unsigned int mxcsrFlushToZero = 0x8000;
	constexpr unsigned int mxcsrDenormalsAreZero = 0x40;

} // namespace

juce::AudioProcessor::BusesProperties AudioPluginAudioProcessor::busLayout()
{
	return BusesProperties()
		.withInput("Input", juce::AudioChannelSet::stereo(), true)
		.withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

AudioPluginAudioProcessor::AudioPluginAudioProcessor()
	: jucePluginEditorLib::Processor(busLayout(), getConfigOptions()), m_plugin(&m_device)
{
	getController();

	if (applySavedLatencyBlocks())
		updateLatencySamples();
}

AudioPluginAudioProcessor::~AudioPluginAudioProcessor()
{
	// The editor's controls and front panel point into the controller and the core.
	m_editorState.reset();
}

// Static because the constructor passes the result to the base class before this object's own
// members exist. The names decide where the settings file lies, so changing them leaves saved
// settings behind.
juce::PropertiesFile::Options AudioPluginAudioProcessor::getConfigOptions()
{
	juce::PropertiesFile::Options o;
	o.applicationName = "PellicorOrvek";
	o.filenameSuffix = ".settings";
	o.folderName = "PellicorOrvek";
	o.osxLibrarySubFolder = "Application Support/PellicorOrvek";
	o.commonToAllUsers = false;
	o.ignoreCaseOfKeyNames = false;
	o.doNotSave = false;
	o.millisecondsBeforeSaving = 3000;
	o.storageFormat = juce::PropertiesFile::storeAsXML;
	o.processLock = nullptr;
	return o;
}

synthLib::SMidiEvent AudioPluginAudioProcessor::toMidiEvent(const juce::MidiMessage& _message)
{
	return toMidiEvent(_message.getRawData(), static_cast<size_t>(_message.getRawDataSize()));
}

// _raw is not read when _size is 0, and the event then holds three zero bytes. A doubled frame
// loses one byte at each end: F0 F0 10 F7 F7 becomes F0 10 F7.
synthLib::SMidiEvent AudioPluginAudioProcessor::toMidiEvent(const uint8_t* _raw, const size_t _size)
{
	synthLib::SMidiEvent ev;
	if (_size > 3 || (_size > 0 && _raw[0] == 0xf0))
	{
		ev.sysex.assign(_raw, _raw + _size);
		// Some hosts deliver a message with its frame doubled.
		if (ev.sysex.size() >= 2 && ev.sysex[0] == 0xf0 && ev.sysex[1] == 0xf0)
			ev.sysex.erase(ev.sysex.begin());
		if (ev.sysex.size() >= 2 && ev.sysex[ev.sysex.size() - 1] == 0xf7 && ev.sysex[ev.sysex.size() - 2] == 0xf7)
			ev.sysex.pop_back();
		return ev;
	}

	ev.a = _size > 0 ? _raw[0] : 0;
	ev.b = _size > 1 ? _raw[1] : 0;
	ev.c = _size > 2 ? _raw[2] : 0;
	return ev;
}

juce::MidiMessage AudioPluginAudioProcessor::toMidiMessage(const synthLib::SMidiEvent& _ev)
{
	if (!_ev.sysex.empty())
		return {_ev.sysex.data(), static_cast<int>(_ev.sysex.size()), 0.0};

	// A length of 2 drops ev.c, so no stray data byte reaches the host; lengths other than 1 and 2
	// are built from three bytes.
	switch (synthLib::MidiBufferParser::lengthFromStatusByte(_ev.a))
	{
	case 1:
		return juce::MidiMessage(_ev.a, 0.0);
	case 2:
		return juce::MidiMessage(_ev.a, _ev.b, 0.0);
	default:
		return juce::MidiMessage(_ev.a, _ev.b, _ev.c, 0.0);
	}
}
pluginLib::Controller* AudioPluginAudioProcessor::createController()
{
	return new Controller(*this, 0);
}

void AudioPluginAudioProcessor::prepareToPlay(const double _sampleRate, const int _samplesPerBlock)
{
	m_plugin.setHostSamplerate(static_cast<float>(_sampleRate));
	// Clamped before the cast, since -1 would turn into 4294967295.
	m_plugin.setBlockSize(static_cast<uint32_t>(std::max(_samplesPerBlock, 0)));
	updateLatencySamples();
}

bool AudioPluginAudioProcessor::isBusesLayoutSupported(const BusesLayout& _layouts) const
{
	return _layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
		   _layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
}

bool AudioPluginAudioProcessor::setLatencyBlocks(const uint32_t _blocks)
{
	if (!jucePluginEditorLib::Processor::setLatencyBlocks(_blocks))
		return false;
	updateLatencySamples();
	return true;
}

// Called after a change of rate, block size or latency blocks, and also from processBlock, on the
// audio thread, when the core's figure has moved.
void AudioPluginAudioProcessor::updateLatencySamples()
{
	const auto latency = static_cast<int>(m_plugin.getLatencyInputToOutput());
	if (latency != getLatencySamples())
		setLatencySamples(latency);
}

void AudioPluginAudioProcessor::processBlock(juce::AudioBuffer<float>& _buffer, juce::MidiBuffer& _midiMessages)
{
	// The control register belongs to the thread, which is the host's, so its value is saved and
	// must be put back on every way out, the early return included.
	const auto savedCsr = _mm_getcsr();
	_mm_setcsr(savedCsr | mxcsrFlushToZero | mxcsrDenormalsAreZero);

	const int numSamples = _buffer.getNumSamples();
	const int numIn = std::min(getTotalNumInputChannels(), _buffer.getNumChannels());
	const int numOut = std::min(getTotalNumOutputChannels(), _buffer.getNumChannels());

	if (!m_device.isValid())
	{
		// No instrument: silence and no MIDI rather than the input passed through.
		_buffer.clear();
		_midiMessages.clear();
		_mm_setcsr(savedCsr);
		return;
	}

	// Channels with no input may hold leftovers; with 2 in and 2 out the loop does nothing.
	for (int ch = numIn; ch < numOut; ++ch)
		_buffer.clear(ch, 0, numSamples);

	synthLib::AudioInputs inputs{};
	synthLib::AudioOutputs outputs{};
	// The input and output pointers of a channel lead to the same memory, so the core renders in
	// place.
	for (int ch = 0; ch < numIn && ch < static_cast<int>(inputs.size()); ++ch)
		inputs[static_cast<size_t>(ch)] = _buffer.getReadPointer(ch);
	for (int ch = 0; ch < numOut && ch < static_cast<int>(outputs.size()); ++ch)
		outputs[static_cast<size_t>(ch)] = _buffer.getWritePointer(ch);

	auto& controller = getController();

	m_controllerMidi.clear();
	for (const auto metadata : _midiMessages)
	{
		// From the buffer's bytes: a juce::MidiMessage of more than a few bytes allocates.
		auto ev = toMidiEvent(metadata.data, static_cast<size_t>(std::max(metadata.numBytes, 0)));
		if (ev.sysex.empty())
		{
			// The mask drops the channel: 0xb3 becomes 0xb0, a control change; 0xa0 is polyphonic
			// pressure. The copy is taken before the offset is set, so the controller's events do
			// not carry the sample position.
			const auto status = ev.a & 0xf0;
			if (status == 0xa0 || status == 0xb0)
				m_controllerMidi.push_back(ev);
		}
		ev.offset = metadata.samplePosition;
		m_plugin.addMidiEvent(ev);
	}
	// Cleared only after the loop has read it; from here on the buffer holds just what goes back
	// to the host.
	_midiMessages.clear();

	if (!m_controllerMidi.empty())
		controller.addPluginMidiOut(m_controllerMidi);

	float bpm = 0.0f;
	float ppq = 0.0f;
	bool isPlaying = false;
	// With no play head or no position, tempo and place stay 0 and the transport counts as
	// stopped.
	if (auto* playHead = getPlayHead())
	{
		if (const auto pos = playHead->getPosition())
		{
			bpm = static_cast<float>(pos->getBpm().orFallback(0.0));
			ppq = static_cast<float>(pos->getPpqPosition().orFallback(0.0));
			isPlaying = pos->getIsPlaying();
		}
	}

	m_plugin.process(inputs, outputs, static_cast<size_t>(numSamples), bpm, ppq, isPlaying);

	// A block shorter than the ones prepared for may need the input resampler to wait once more.
	if (static_cast<int>(m_plugin.getLatencyInputToOutput()) != getLatencySamples())
		updateLatencySamples();

	m_midiOut.clear();
	m_plugin.getMidiOut(m_midiOut);

	if (!m_midiOut.empty())
	{
		// The controller gets the whole list, including the events that the loop below holds back
		// from the host.
		controller.addPluginMidiOut(m_midiOut);

		for (const auto& ev : m_midiOut)
		{
			// The editor's own messages and the emulator's front-panel messages stay inside.
			if (ev.source == synthLib::MidiEventSourceEditor || Controller::isFrontPanelMessage(ev.sysex))
				continue;
			// A juce::MidiMessage holds a short message in place, a longer one on the heap.
			if (ev.sysex.empty())
				_midiMessages.addEvent(toMidiMessage(ev), 0);
			else
				_midiMessages.addEvent(ev.sysex.data(), static_cast<int>(ev.sysex.size()), 0);
			if (auto* out = getMidiOutput())
				out->sendMessageNow(toMidiMessage(ev));
		}
	}

	_mm_setcsr(savedCsr);
}

juce::AudioProcessorEditor* AudioPluginAudioProcessor::createEditor()
{
	if (!m_editorState)
		m_editorState = std::make_unique<PluginEditorState>(*this);
	return new jucePluginEditorLib::EditorWindow(*this, *m_editorState, getConfig());
}

void AudioPluginAudioProcessor::getStateInformation(juce::MemoryBlock& _destData)
{
	if (!m_device.isValid() && !m_keptState.empty())
		appendKeptState(_destData);
	else
		jucePluginEditorLib::Processor::getStateInformation(_destData);
}

void AudioPluginAudioProcessor::getCurrentProgramStateInformation(juce::MemoryBlock& _destData)
{
	if (!m_device.isValid() && !m_keptState.empty())
		appendKeptState(_destData);
	else
		jucePluginEditorLib::Processor::getCurrentProgramStateInformation(_destData);
}

void AudioPluginAudioProcessor::appendKeptState(juce::MemoryBlock& _destData) const
{
	// Works on a copy, so m_keptState stays as the host gave it, and appends, so earlier content
	// of _destData remains.
	auto state = m_keptState;
	replaceParameterState(state);
	_destData.append(state.data(), state.size());
}

void AudioPluginAudioProcessor::setStateInformation(const void* _data, const int _sizeInBytes)
{
	keepState(_data, _sizeInBytes);
	jucePluginEditorLib::Processor::setStateInformation(_data, _sizeInBytes);
}

void AudioPluginAudioProcessor::setCurrentProgramStateInformation(const void* _data, const int _sizeInBytes)
{
	keepState(_data, _sizeInBytes);
	jucePluginEditorLib::Processor::setCurrentProgramStateInformation(_data, _sizeInBytes);
}

void AudioPluginAudioProcessor::keepState(const void* _data, const int _sizeInBytes)
{
	// A null pointer or a size of 0 or less leaves the previously kept chunk in place.
	if (m_device.isValid() || !_data || _sizeInBytes <= 0)
		return;
	const auto* bytes = static_cast<const uint8_t*>(_data);
	m_keptState.assign(bytes, bytes + _sizeInBytes);
}
