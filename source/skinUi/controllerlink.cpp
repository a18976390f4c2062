/*
 * Passes the steps of a dragged slider on to a second slider. The drag callbacks set a flag, and
 * each value change is turned into a difference from the last source value, which is added to the
 * destination if the flag and the condition button allow it.
 */
#include "skinUi/controllerlink.h"

#include <cmath>

namespace genericUI
{
	namespace
	{
		// Steps below this are rounding noise of the source's own snapping, not user input.
		constexpr double g_minDelta = 0.0001;
	} // namespace

	ControllerLink::ControllerLink(std::string _source, std::string _dest, std::string _condition)
		: m_sourceName(std::move(_source)), m_destName(std::move(_dest)), m_conditionName(std::move(_condition))
	{
	}

	ControllerLink::~ControllerLink()
	{
		if (m_source)
		{
			m_source->removeListener(this);
			m_source->removeComponentListener(this);
		}
	}

	void ControllerLink::create(juce::Slider* _source, juce::Slider* _dest, juce::Button* _condition)
	{
		// Leaves the former source first, so that a repeated call does not keep listening to a
		// slider the link no longer follows.
		if (m_source)
		{
			m_source->removeListener(this);
			m_source->removeComponentListener(this);
		}
		m_source = _source;
		m_dest = _dest;
		m_condition = _condition;
		if (!m_source)
			return;
		m_lastSourceValue = m_source->getValue();
		m_source->addListener(this);
		m_source->addComponentListener(this);
	}

	void ControllerLink::sliderValueChanged(juce::Slider*)
	{
		if (!m_source)
			return;
		const auto v = m_source->getValue();
		const auto delta = v - m_lastSourceValue;
		// Stored before the exits below: a change that is not passed on must not be added to the
		// next step.
		m_lastSourceValue = v;

		if (!m_sourceIsDragged || std::abs(delta) < g_minDelta || !m_dest)
			return;
		if (m_condition && !m_condition->getToggleState())
			return;
		// The step is relative, so the sliders keep their distance: source 10 to 12 moves a
		// destination at 50 to 52. The destination's own range still limits it.
		m_dest->setValue(m_dest->getValue() + delta, juce::sendNotificationAsync);
	}

	void ControllerLink::sliderDragStarted(juce::Slider*)
	{
		if (!m_source)
			return;
		m_lastSourceValue = m_source->getValue();
		m_sourceIsDragged = true;
	}

	void ControllerLink::sliderDragEnded(juce::Slider*)
	{
		m_sourceIsDragged = false;
	}

	void ControllerLink::componentBeingDeleted(juce::Component& _component)
	{
		// The slider part of the source is already gone here; only forget it.
		if (&_component == m_source)
			m_source = nullptr;
	}
} // namespace genericUI
