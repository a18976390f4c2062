/*
 * Provides the processor, controller and device that the plugin tests share. TestProcessor drives
 * a real PluginCore with a RecordingDevice behind it, or with none, and creates a TestController
 * on request. Device and controller store what reaches them in public members, which tests read
 * after calling restore() or runBlock(). Since value objects notify asynchronously, pumpMessages()
 * has to run before a test looks at anything that depends on those notifications.
 */
#pragma once

#include "pluginParams/processor.h"

#include "synth/device.h"
#include "synth/pluginCore.h"

#include "testJson.h"

#include "../support/slowMachine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <memory>
#include <optional>

namespace pluginLib::test
{
	// Records what reaches it; its state is a few fixed bytes.
	class RecordingDevice : public synthLib::Device
	{
	public:
		float getSamplerate() const override { return 44100.0f; }
		bool isValid() const override { return true; }
		bool getState(std::vector<uint8_t>& _state, synthLib::StateType) override
		{
			// Appends instead of assigning, so a header that the caller has already written stays
			// in front. The bytes are the same for both state types.
			_state.insert(_state.end(), {0xaa, 0xbb});
			return true;
		}
		bool setState(const std::vector<uint8_t>& _state, synthLib::StateType _type) override
		{
			restored = _state;
			restoredType = _type;
			return true;
		}
		bool setStateUnversioned(const std::vector<uint8_t>& _state) override
		{
			// Kept apart from setState()'s bytes and without touching restoredType, so a test can
			// tell which of the two routes a chunk took.
			restoredUnversioned = _state;
			return true;
		}
		uint32_t getChannelCountIn() const override { return 2; }
		uint32_t getChannelCountOut() const override { return 2; }
		void readMidiOut(std::vector<synthLib::SMidiEvent>&) override {}
		void processAudio(const synthLib::AudioInputs&, const synthLib::AudioOutputs& _outputs, size_t _frames) override
		{
			// Writes silence to both channels and expects valid pointers for them, as runBlock()
			// sets up.
			for (size_t i = 0; i < _frames; ++i)
				_outputs[0][i] = _outputs[1][i] = 0.0f;
		}
		bool sendMidi(const synthLib::SMidiEvent& _ev, std::vector<synthLib::SMidiEvent>&) override
		{
			received.push_back(_ev);
			return true;
		}
		size_t getMidiInBacklogBytes() const override { return backlog; }

		size_t backlog = 0; // what the test says waits for the device's input

		std::vector<synthLib::SMidiEvent> received;
		std::vector<uint8_t> restored;
		// Empty until setState() is first called, which lets a test prove that no restore took
		// place.
		std::optional<synthLib::StateType> restoredType;
		std::vector<uint8_t> restoredUnversioned;
	};

	class TestController : public Controller
	{
	public:
		TestController(Processor& _p, const std::string& _json) : Controller(_p, _json) { registerParams(_p); }

		// Records the change instead of passing it on. The stored pointers are valid only as long
		// as the parameters themselves.
		void sendParameterChange(const Parameter& _parameter, const uint8_t _value) override { sent.emplace_back(&_parameter, _value); }
		void parseSysexMessage(const std::vector<uint8_t>& _msg) override { parsed.push_back(_msg); }
		void onStateLoaded() override { ++stateLoaded; }
		void onParametersRestored(const std::vector<Parameter*>& _changed) override
		{
			// Appends, so the changes of several restores add up.
			restoredChanges.insert(restoredChanges.end(), _changed.begin(), _changed.end());
		}

		std::vector<std::pair<const Parameter*, uint8_t>> sent;
		std::vector<const Parameter*> restoredChanges; // what onParametersRestored was given
		std::vector<std::vector<uint8_t>> parsed;
		int stateLoaded = 0;
	};

	// The audio processor's operations a test processor has no use for.
	template <typename Base> class StubbedProcessor : public Base
	{
	public:
		using Base::Base;

		const juce::String getName() const override { return "test"; }
		void prepareToPlay(double, int) override {}
		void releaseResources() override {}
		void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
		double getTailLengthSeconds() const override { return 0.0; }
		bool acceptsMidi() const override { return true; }
		bool producesMidi() const override { return true; }
		bool hasEditor() const override { return false; }
		// Goes with hasEditor() returning false; change the two together.
		juce::AudioProcessorEditor* createEditor() override { return nullptr; }
		int getNumPrograms() override { return 1; }
		int getCurrentProgram() override { return 0; }
		void setCurrentProgram(int) override {}
		const juce::String getProgramName(int) override { return {}; }
		void changeProgramName(int, const juce::String&) override {}
	};

	class TestProcessor : public StubbedProcessor<Processor>
	{
	public:
		TestProcessor(std::string _json, bool _withDevice = true)
			: StubbedProcessor(BusesProperties().withOutput("Out", juce::AudioChannelSet::stereo())), m_json(std::move(_json)),
			  m_core(_withDevice ? &device : nullptr)
		{
			m_core.setHostSamplerate(44100.0f);
			// Matches the 64 frames that runBlock() processes.
			m_core.setBlockSize(64);
		}

		synthLib::PluginCore& getPlugin() override { return m_core; }
		// Creates the controller on first use, whereas controllerCreated() only asks. The cast
		// holds because createController() returns nothing but a TestController.
		TestController& controller() { return static_cast<TestController&>(getController()); }
		bool controllerCreated() const { return hasController(); }

		// Processes one block, which is also what carries waiting MIDI events to the device. The
		// channels beyond the first two stay zeroed.
		void runBlock()
		{
			std::vector<float> l(64), r(64);
			synthLib::AudioOutputs out{};
			out[0] = l.data();
			out[1] = r.data();
			m_core.process({}, out, 64, 0.0f, 0.0f, false);
		}

		void fillMidiOut(std::vector<synthLib::SMidiEvent> _events) { m_midiOut = std::move(_events); }
		// Enters through the JUCE call a host uses, header included.
		void restore(const std::vector<uint8_t>& _chunk) { setStateInformation(_chunk.data(), static_cast<int>(_chunk.size())); }

		// Declared before m_core, so it is built earlier and destroyed later than the core that
		// holds its address.
		RecordingDevice device;

	protected:
		Controller* createController() override { return new TestController(*this, m_json); }

	private:
		std::string m_json;
		synthLib::PluginCore m_core;
	};

	using orvekTest::slowMachineLimit;

	// Lets JUCE deliver the value objects' asynchronous notifications.
	inline void pumpMessages()
	{
		// Runs the message loop for 20 milliseconds and has to be called on the message thread.
		juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
	}
} // namespace pluginLib::test
