#pragma once

// Shows (or enables) a component only while a parameter holds one of a set of values. Listens to
// the parameter's value of one part; the value is owned by the parameter and outlives the
// condition. Message thread only.

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <set>

namespace juce
{
	class Component;
}

namespace genericUI
{
	class Condition : public juce::Value::Listener
	{
	public:
		// Listens to _value when there is one; does not evaluate yet.
		Condition(juce::Component& _target, juce::Value* _value, uint32_t _parameterIndex, std::set<uint8_t> _values);
		~Condition() override;

		Condition(const Condition&) = delete;
		Condition& operator=(const Condition&) = delete;

		// Listens to _value instead of the old one and, when there is one, evaluates at once.
		void bind(juce::Value* _value);
		void unbind();

		// Evaluates against the bound value now; nothing happens while unbound.
		void refresh();

		void valueChanged(juce::Value& _value) override;

		uint32_t getParameterIndex() const { return m_parameterIndex; }

	private:
		juce::Component& m_target;
		uint32_t m_parameterIndex;
		juce::Value* m_value = nullptr;
		std::set<uint8_t> m_enableValues;
	};
} // namespace genericUI
