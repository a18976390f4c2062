#pragma once

// One instrument parameter of one part, as the host and the editor see it. The raw value
// (0..127) lives in a juce::Value shared with the editor's controls.
//
// Threads: valueChanged, setValueFromSynth, setDerivedValue and the onValueChanged callbacks run
// on the message thread. The host may call setValue/getValue/getText from any thread, the audio
// thread included: off the message thread setValue only hands the value to the controller (a
// store and a bit, no lock, no allocation, no message), which applies it on the message thread to
// the value object and the derived parameters; getValue answers with it until then. A restored
// state's value (showStateValue) is answered the same way until the message thread has applied it.

#include "pluginParams/parameterDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pluginLib
{
	class Controller;

	// What a host's setValue and getValue read, first in the object, beside the vtable the call
	// comes through, and written only at construction and by restores: a host automating thousands
	// of parameters pays one cache line per call, and never one that the message thread has just
	// written.
	struct ParameterHostFields
	{
		explicit ParameterHostFields(Controller& _controller) : m_controller(_controller) {}

		Controller& m_controller;
		uint32_t m_slot = ~0u;
		std::atomic<int> m_stateValue{-1}; // a restored raw value not yet applied; below 0: none
	};

	class Parameter : ParameterHostFields, juce::Value::Listener, public juce::RangedAudioParameter
	{
	public:
		enum class ChangedBy
		{
			Unknown = 0,
			PresetChange = 1,
			ControlChange = 2,
			HostAutomation = 3,
			Derived = 5,
		};

		Parameter(Controller& _controller, const Description& _desc, uint8_t _partNum, int _uniqueId);
		~Parameter() override;

		static std::string createIdentifier(const Description& _desc, uint8_t _part, int _uniqueId);

		float getValue() const override;
		void setValue(float _newValue) override;
		void setValue(float _newValue, ChangedBy _origin);
		float getDefaultValue() const override;
		virtual uint8_t getDefault() const;
		bool isDiscrete() const override { return m_desc.isDiscrete; }
		bool isBoolean() const override { return m_desc.isBool; }
		juce::String getText(float _normalisedValue, int _maximumStringLength) const override;
		float getValueForText(const juce::String& _text) const override;
		bool isMetaParameter() const override { return !m_derivedParameters.empty(); }
		const juce::NormalisableRange<float>& getNormalisableRange() const override { return m_range; }

		// Message thread: a value reported by the device; never sent back to it.
		void setValueFromSynth(int _newValue, bool _notifyHost, ChangedBy _origin);
		void setDerivedValue(int _value);
		void addDerivedParameter(Parameter* _param);
		const std::set<Parameter*>& getDerivedParameters() const { return m_derivedParameters; }

		int getUnnormalizedValue() const;
		// Any thread: the raw value getValue answers.
		int getShownValue() const;

		// Any thread: the value a restored state holds, clamped to the range. getValue answers it
		// at once; a host value set afterwards replaces it.
		void showStateValue(int _value);
		// Message thread: puts the shown state value into the value object as the instrument's own
		// (nothing is sent) without following the derived parameters, which have values of their
		// own in the state, and tells the host. False when there was none, or a host value came
		// after it.
		bool applyStateValue();

		// The controller's number for this parameter, given once by the controller that registers
		// it (~0 before); host values set off the message thread wait under it
		// (Controller::setHostValue).
		void setSlot(uint32_t _slot) { m_slot = _slot; }
		uint32_t getSlot() const { return m_slot; }
		// Message thread: a value the host set off the message thread, normalised.
		void applyWaitingHostValue(float _normalised) { applyHostValue(_normalised, ChangedBy::HostAutomation); }
		// Any thread: a restored value waits for the message thread.
		bool hasStateValue() const { return m_stateValue.load() >= 0; }
		// Message thread: a change of this parameter gave way to a restored value before it was sent,
		// so the instrument may hold neither; the derived parameters it moved too. Asked (and
		// forgotten) once the restore is applied, which then sends the restored value.
		void markOvertakenByRestore();
		bool takeOvertakenByRestore() { return std::exchange(m_overtakenByRestore, false); }

		// Message thread. Run after every value notification, in the order added.
		void onValueChanged(int _id, std::function<void()> _callback) { m_onValueChanged.emplace_back(_id, std::move(_callback)); }
		bool removeListener(int _id);
		using juce::RangedAudioParameter::removeListener;

		const Description& getDescription() const { return m_desc; }
		uint8_t getPart() const { return m_part; }
		int getUniqueId() const { return m_uniqueId; }
		juce::Value& getValueObject() { return m_value; }
		const juce::Value& getValueObject() const { return m_value; }
		Controller& getController() const { return m_controller; }
		ChangedBy getChangedBy() const { return m_lastChangedBy; }

	private:
		void valueChanged(juce::Value& _value) override;

		int clampValue(int _value) const;
		float toNormalised(float _raw) const;
		void storeValue(float _raw);
		void applyHostValue(float _normalised, ChangedBy _origin);
		// Derived parameters take _raw truncated.
		void followDerived(float _raw);
		// Tells the host _normalised, and remembers it: the host may hand it back later.
		void announce(float _normalised);
		// Any thread: _normalised is exactly a value told to the host since the last restore was
		// applied.
		bool wasAnnounced(float _normalised) const;
		void forgetAnnounced();
		// Tells the host what getValue answers. A restore that showed its values meanwhile (on the
		// host's thread while this one ran) may have made that stale: then once more, the restored.
		void announceShown();

		std::vector<std::pair<int, std::function<void()>>> m_onValueChanged;
		const Description m_desc;
		juce::NormalisableRange<float> m_range;
		const uint8_t m_part;
		const int m_uniqueId;
		int m_lastValue = -1;
		ChangedBy m_lastChangedBy = ChangedBy::Unknown;
		juce::Value m_value;
		std::set<Parameter*> m_derivedParameters;
		bool m_changingDerivedValues = false;
		float m_followedValue = -1.0f;	   // the raw value last handed to the derived parameters
		bool m_overtakenByRestore = false; // see markOvertakenByRestore

		std::atomic<float> m_normalised{0.0f}; // what getValue reports when no value waits
		std::atomic<float> m_announced{-1.0f}; // the normalised value last told to the host
		// One bit per raw value of the range (from its start): told to the host since the last
		// restore was applied. A host may hand back any of them, not just the last, in any order.
		std::vector<std::atomic<uint64_t>> m_told;
	};
} // namespace pluginLib
