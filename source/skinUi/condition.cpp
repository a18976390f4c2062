/*
 * Switches a component on or off as a bound value changes. Both bind and refresh go through
 * valueChanged, the same path a listener call takes, so the set lookup and the call to
 * Editor::setEnabled exist once.
 */
#include "skinUi/condition.h"

#include "skinUi/editor.h"

namespace genericUI
{
	Condition::Condition(juce::Component& _target, juce::Value* _value, const uint32_t _parameterIndex, std::set<uint8_t> _values)
		: m_target(_target), m_parameterIndex(_parameterIndex), m_value(_value), m_enableValues(std::move(_values))
	{
		if (m_value)
			m_value->addListener(this);
	}

	Condition::~Condition()
	{
		unbind();
	}

	void Condition::bind(juce::Value* _value)
	{
		unbind();
		m_value = _value;
		if (!m_value)
			return;
		m_value->addListener(this);
		refresh();
	}

	void Condition::unbind()
	{
		if (m_value)
			m_value->removeListener(this);
		m_value = nullptr;
	}

	void Condition::refresh()
	{
		if (m_value)
			valueChanged(*m_value);
	}

	void Condition::valueChanged(juce::Value& _value)
	{
		// Rounding comes before the mask: 2.6 is looked up as 3, and 256 as 0.
		const auto v = static_cast<uint8_t>(juce::roundToInt(static_cast<double>(_value.getValue())) & 0xff);
		Editor::setEnabled(m_target, m_enableValues.find(v) != m_enableValues.end());
	}
} // namespace genericUI
