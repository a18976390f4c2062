/*
 * Ties sliders, combo boxes and buttons to parameters so that a change on either side shows on the
 * other. Sliders and buttons share the parameter's value object; a combo box needs a handler in
 * each direction because its item ids differ from raw values. Each bind overload for a control
 * looks the parameter up, wires the control and records the link, and disableBinding undoes the
 * wiring. Switching parts or re-enabling replays the recorded links, looking the parameters up
 * afresh.
 */
#include "pluginParams/parameterBinding.h"

#include "pluginParams/controller.h"
#include "pluginParams/parameter.h"

namespace pluginLib
{
	namespace
	{
		constexpr int ItemsPerColumn = 16;

		// Item k (1-based) stands for the k-th step of the range, the order in which the
		// parameter lists its value texts; for a range from 0 in steps of 1 that is value + 1.
		float stepOf(const juce::NormalisableRange<float>& _range)
		{
			// A continuous range has interval 0, which idForValue could not divide by.
			return _range.interval > 0.0f ? _range.interval : 1.0f;
		}

		int idForValue(const Parameter& _p, const int _value)
		{
			const auto& r = _p.getNormalisableRange();
			// Ids start at 1 because a combo box uses 0 for no selection. In a range from 10 in
			// steps of 2, value 14 gives 4 / 2 + 1 = 3, and valueForId turns 3 back into 14.
			return static_cast<int>(std::lround((static_cast<float>(_value) - r.start) / stepOf(r))) + 1;
		}

		int valueForId(const Parameter& _p, const int _id)
		{
			const auto& r = _p.getNormalisableRange();
			return static_cast<int>(std::lround(r.start + static_cast<float>(_id - 1) * stepOf(r)));
		}

		// What a control shows for a raw value: the parameter's own text (a named value where the
		// descriptions give one), else the number.
		juce::String valueText(const Parameter& _p, const double _raw)
		{
			const auto& range = _p.getNormalisableRange();
			const auto text = _p.getText(range.convertTo0to1(range.snapToLegalValue(static_cast<float>(_raw))), 0);
			return text.isEmpty() ? juce::String(juce::roundToInt(_raw)) : text;
		}

		void sendToHost(Parameter& _p, const float _raw)
		{
			const auto& range = _p.getNormalisableRange();
			const auto n = range.convertTo0to1(range.snapToLegalValue(_raw));
			// setValue does not tell the listeners itself. It goes first so that one reading the
			// parameter when told finds the new value.
			_p.setValue(n, Parameter::ChangedBy::HostAutomation);
			_p.sendValueChangedMessageToListeners(n);
		}
	} // namespace

	ParameterBinding::MouseListener::~MouseListener() = default;

	void ParameterBinding::MouseListener::mouseDown(const juce::MouseEvent&)
	{
		m_param->beginChangeGesture();
	}

	void ParameterBinding::MouseListener::mouseDrag(const juce::MouseEvent&)
	{
		// Runs inside the gesture that mouseDown opens and mouseUp closes, so the host sees a drag
		// as one edit.
		sendToHost(*m_param, static_cast<float>(m_slider->getValue()));
	}

	void ParameterBinding::MouseListener::mouseUp(const juce::MouseEvent&)
	{
		m_param->endChangeGesture();
	}

	ParameterBinding::ParameterBinding(Controller& _controller) : m_controller(_controller) {}

	ParameterBinding::~ParameterBinding()
	{
		// Detaching works on the controls and parameters themselves, so both must still exist
		// here.
		clearBindings();
	}

	Parameter* ParameterBinding::resolve(const uint32_t _param, const uint8_t _part) const
	{
		const auto part = _part == CurrentPart ? m_controller.getCurrentPart() : _part;
		return m_controller.getParameter(_param, part);
	}

	void ParameterBinding::removeMouseListener(juce::Slider& _slider)
	{
		const auto it = m_sliderMouseListeners.find(&_slider);
		if (it == m_sliderMouseListeners.end())
			return;
		// The map owns the listener, so the slider has to let go of it before erase destroys it.
		_slider.removeMouseListener(it->second.get());
		m_sliderMouseListeners.erase(it);
	}

	void ParameterBinding::bind(juce::Slider& _control, const uint32_t _param, const uint8_t _part)
	{
		auto* p = resolve(_param, _part);
		if (!p)
			return;

		// emplace would not replace an existing entry: the new listener would be destroyed while
		// the slider still pointed to it.
		removeMouseListener(_control);

		auto listener = std::make_unique<MouseListener>(p, _control);
		_control.addMouseListener(listener.get(), false);
		m_sliderMouseListeners.emplace(&_control, std::move(listener));

		const auto& range = p->getNormalisableRange();
		// A slider keeps its value within its own range, so this comes before the value object is
		// shared; the old range could otherwise clip the parameter.
		_control.setRange(range.start, range.end, range.interval);

		const auto def = range.snapToLegalValue(range.convertFrom0to1(std::clamp(p->getDefaultValue(), 0.0f, 1.0f)));
		_control.setDoubleClickReturnValue(true, def, juce::ModifierKeys::altModifier);

		_control.getValueObject().referTo(p->getValueObject());
		_control.textFromValueFunction = [p](const double _raw) { return valueText(*p, _raw); };

		addBinding({p, &_control, _param, _part, 0});
	}

	void ParameterBinding::bind(juce::ComboBox& _control, const uint32_t _param, const uint8_t _part)
	{
		auto* p = resolve(_param, _part);
		if (!p)
			return;

		_control.setTextWhenNothingSelected("-");
		_control.setScrollWheelEnabled(true);
		_control.onChange = nullptr;
		_control.clear();

		const auto texts = p->getAllValueStrings();
		int added = 0;
		for (int i = 0; i < texts.size(); ++i)
		{
			if (texts[i].isEmpty())
				continue;
			// The id follows the list position even where blanks are skipped: texts A, blank, C
			// get ids 1 and 3, matching idForValue.
			_control.addItem(texts[i], i + 1);
			if (++added % ItemsPerColumn == 0)
				_control.getRootMenu()->addColumnBreak();
		}

		_control.setSelectedId(idForValue(*p, p->getUnnormalizedValue()), juce::dontSendNotification);

		juce::ComboBox* box = &_control;

		_control.onChange = [p, box]
		{
			const auto id = box->getSelectedId();
			if (id == 0)
				return;
			if (id == idForValue(*p, p->getUnnormalizedValue()))
				return;

			const auto v = valueForId(*p, id);

			if (p->getDescription().isPublic)
			{
				p->beginChangeGesture();
				sendToHost(*p, static_cast<float>(v));
				p->endChangeGesture();
			}
			// A parameter that is not public is changed by this write alone; its valueChanged then
			// passes the value on to the controller.
			p->getValueObject() = v;
		};

		const auto listenerId = m_nextListenerId++;
		p->onValueChanged(listenerId,
						  [p, box] { box->setSelectedId(idForValue(*p, p->getUnnormalizedValue()), juce::dontSendNotification); });

		addBinding({p, &_control, _param, _part, listenerId});
	}

	void ParameterBinding::bind(juce::Button& _control, const uint32_t _param, const uint8_t _part)
	{
		auto* p = resolve(_param, _part);
		if (!p)
			return;

		_control.getToggleStateValue().referTo(p->getValueObject());

		addBinding({p, &_control, _param, _part, 0});
	}

	void ParameterBinding::bind(const std::vector<BoundParameter>& _bindings)
	{
		for (const auto& b : _bindings)
		{
			if (auto* slider = dynamic_cast<juce::Slider*>(b.component))
				bind(*slider, b.paramIndex, b.part);
			else if (auto* button = dynamic_cast<juce::DrawableButton*>(b.component))
				bind(*button, b.paramIndex, b.part);
			else if (auto* combo = dynamic_cast<juce::ComboBox*>(b.component))
				bind(*combo, b.paramIndex, b.part);
		}
	}

	void ParameterBinding::clearBindings()
	{
		for (const auto& b : m_bindings)
			disableBinding(b);
		m_bindings.clear();
		m_boundComponents.clear();
		m_boundParameters.clear();
	}

	void ParameterBinding::disableBindings()
	{
		m_disabledBindings.clear();
		std::swap(m_bindings, m_disabledBindings);
		for (const auto& b : m_disabledBindings)
			disableBinding(b);
	}

	void ParameterBinding::enableBindings()
	{
		const auto disabled = m_disabledBindings;
		bind(disabled);
		m_disabledBindings.clear();
	}

	void ParameterBinding::setPart(const uint8_t _part)
	{
		// A copy, because clearBindings empties the list and bind refills it. The part changes in
		// between, since resolve reads it: a control bound to CurrentPart moves to the new part,
		// one with a fixed part returns to the same parameter.
		const auto bindings = m_bindings;
		clearBindings();
		m_controller.setCurrentPart(_part);
		bind(bindings);
	}

	juce::Component* ParameterBinding::getBoundComponent(const Parameter* _parameter) const
	{
		const auto it = m_boundComponents.find(_parameter);
		return it == m_boundComponents.end() ? nullptr : it->second;
	}

	void ParameterBinding::addBinding(const BoundParameter& _binding)
	{
		m_bindings.push_back(_binding);
		// insert would keep an old entry, so that is erased first; getBoundComponent then finds
		// the control bound last.
		m_boundComponents.erase(_binding.parameter);
		m_boundParameters.erase(_binding.component);
		m_boundComponents.insert({_binding.parameter, _binding.component});
		m_boundParameters.insert({_binding.component, _binding.parameter});
	}

	void ParameterBinding::disableBinding(const BoundParameter& _binding)
	{
		m_boundComponents.erase(_binding.parameter);
		m_boundParameters.erase(_binding.component);

		if (auto* slider = dynamic_cast<juce::Slider*>(_binding.component))
		{
			removeMouseListener(*slider);
			// A fresh value object cuts the slider loose, so moving it later leaves the parameter
			// alone. The text function goes too, as it holds the parameter's pointer.
			slider->getValueObject().referTo(juce::Value());
			slider->textFromValueFunction = nullptr;
		}
		if (auto* combo = dynamic_cast<juce::ComboBox*>(_binding.component))
			combo->onChange = nullptr;
		if (auto* button = dynamic_cast<juce::Button*>(_binding.component))
			button->getToggleStateValue().referTo(juce::Value());

		if (_binding.onChangeListenerId)
			_binding.parameter->removeListener(_binding.onChangeListenerId);
	}
} // namespace pluginLib
