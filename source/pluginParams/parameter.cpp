#include "pluginParams/parameter.h"

#include "pluginParams/controller.h"
#include "pluginParams/roundToInt.h"

#include <cmath>

namespace pluginLib
{
	namespace
	{
		juce::NormalisableRange<float> makeRange(const Description& _d)
		{
			float interval = 0.0f;
			if (_d.step != 0)
				interval = static_cast<float>(_d.step);
			else if (_d.isDiscrete || _d.isBool)
				interval = 1.0f;
			return {static_cast<float>(_d.min), static_cast<float>(_d.max), interval, 1.0f};
		}
	} // namespace

	Parameter::Parameter(Controller& _controller, const Description& _desc, const uint8_t _partNum, const int _uniqueId)
		: ParameterHostFields(_controller), juce::RangedAudioParameter(juce::ParameterID(createIdentifier(_desc, _partNum, _uniqueId), 0),
																	   "Ch " + juce::String(_partNum + 1) + " " +
																		   juce::String(_desc.displayName)),
		  m_desc(_desc), m_range(makeRange(_desc)), m_part(_partNum), m_uniqueId(_uniqueId),
		  m_value(juce::var(static_cast<float>(_desc.min)))
	{
		m_normalised = toNormalised(0.0f);
		// Ranges are a byte wide or two; a wider one keeps only its last told value.
		const auto span = static_cast<int64_t>(m_range.end) - static_cast<int64_t>(m_range.start) + 1;
		if (span > 0 && span <= 65536)
			m_told = std::vector<std::atomic<uint64_t>>(static_cast<size_t>((span + 63) / 64));
		m_value.addListener(this);
	}

	Parameter::~Parameter()
	{
		m_value.removeListener(this);
	}

	std::string Parameter::createIdentifier(const Description& _desc, const uint8_t _part, const int _uniqueId)
	{
		auto id = std::to_string(_desc.page) + "_" + std::to_string(_part) + "_" + std::to_string(_desc.index);
		if (_uniqueId > 0)
			id += "_" + std::to_string(_uniqueId);
		return id;
	}

	float Parameter::toNormalised(const float _raw) const
	{
		// A range of one value has no length to divide by.
		if (!(m_range.end > m_range.start))
			return 0.0f;
		return m_range.convertTo0to1(m_range.snapToLegalValue(_raw));
	}

	int Parameter::clampValue(const int _value) const
	{
		const auto lo = static_cast<int>(m_range.start);
		const auto hi = std::max(lo, static_cast<int>(m_range.end));
		return std::clamp(_value, lo, hi);
	}

	void Parameter::storeValue(const float _raw)
	{
		m_normalised = toNormalised(_raw);
		m_value = _raw;
	}

	float Parameter::getValue() const
	{
		const auto state = m_stateValue.load(std::memory_order_relaxed);
		if (state >= 0)
			return toNormalised(static_cast<float>(state));
		// What the value object will hold: a legal value of the range.
		const auto pending = m_controller.getPendingHostValue(m_slot);
		if (pending >= 0.0f)
			return toNormalised(m_range.convertFrom0to1(pending));
		return m_normalised;
	}

	void Parameter::setValue(const float _newValue)
	{
		setValue(_newValue, ChangedBy::HostAutomation);
	}

	void Parameter::setValue(const float _newValue, const ChangedBy _origin)
	{
		if (std::isnan(_newValue))
			return;
		// A host passes on what it was told through queues of its own, which it may empty after a
		// restore: what this parameter announced before that is no newer than the restored value.
		// Once the restored value is applied and told, that is what the host hands back last.
		// Without a restored value waiting, this is a single load of a line the call reads anyway.
		if (m_stateValue.load(std::memory_order_relaxed) >= 0)
		{
			if (wasAnnounced(_newValue))
				return;
			m_stateValue.store(-1);
		}
		if (!m_controller.isMessageThread())
		{
			// A parameter no controller registered has no slot to wait in: the value is lost.
			m_controller.setHostValue(m_slot, std::clamp(_newValue, 0.0f, 1.0f));
			return;
		}
		applyHostValue(_newValue, _origin);
	}

	void Parameter::applyHostValue(const float _newValue, const ChangedBy _origin)
	{
		if (m_changingDerivedValues)
			return;

		m_lastChangedBy = _origin;

		const auto raw = m_range.snapToLegalValue(m_range.convertFrom0to1(std::clamp(_newValue, 0.0f, 1.0f)));
		storeValue(raw);
		followDerived(raw);
	}

	void Parameter::followDerived(const float _raw)
	{
		m_followedValue = _raw;
		m_changingDerivedValues = true;
		for (auto* p : m_derivedParameters)
		{
			if (!p->m_changingDerivedValues)
				p->setDerivedValue(static_cast<int>(_raw));
		}
		m_changingDerivedValues = false;
	}

	float Parameter::getDefaultValue() const
	{
		return toNormalised(getDefault());
	}

	uint8_t Parameter::getDefault() const
	{
		return static_cast<uint8_t>(m_desc.defaultValue);
	}

	juce::String Parameter::getText(const float _normalisedValue, int) const
	{
		const auto raw = m_range.snapToLegalValue(m_range.convertFrom0to1(std::clamp(_normalisedValue, 0.0f, 1.0f)));
		const auto pos = roundToInt(juce::var(raw));
		const auto& texts = m_desc.valueList.texts;
		if (texts.empty())
			return {};
		if (pos < 0)
			return texts.front();
		if (static_cast<size_t>(pos) >= texts.size())
			return texts.back();
		return texts[static_cast<size_t>(pos)];
	}

	float Parameter::getValueForText(const juce::String& _text) const
	{
		const auto& map = m_desc.valueList.textToValue;
		const auto it = map.find(_text.toStdString());
		const auto pos = it == map.end() ? 0u : it->second;
		return toNormalised(static_cast<float>(pos));
	}

	void Parameter::valueChanged(juce::Value&)
	{
		const auto v = static_cast<int>(static_cast<uint8_t>(getUnnormalizedValue()));
		m_normalised = toNormalised(static_cast<float>(static_cast<double>(m_value.getValue())));

		// The instrument's values set lastValue before the value object, so a difference here is a
		// change made on this side: sent even before the instrument has reported the parameter
		// (parts it never reports would otherwise drop their first change).
		if (v != m_lastValue)
		{
			// A change made on the value object itself (a control bound to it) shows in the other
			// readings of its byte too; one through setValue has already done so.
			const auto raw = static_cast<float>(static_cast<double>(m_value.getValue()));
			if (!m_changingDerivedValues && raw != m_followedValue)
				followDerived(raw);
			m_controller.parameterChanged(*this);
			m_lastValue = v;
		}

		// a callback may remove itself or others: walk a copy
		const auto callbacks = m_onValueChanged;
		for (const auto& [id, callback] : callbacks)
			callback();
	}

	void Parameter::setDerivedValue(const int _value)
	{
		const auto r = clampValue(_value);
		if (r == m_lastValue)
			return;

		m_lastValue = r;
		m_lastChangedBy = ChangedBy::Derived;

		if (m_desc.isPublic)
		{
			beginChangeGesture();
			const auto n = toNormalised(static_cast<float>(r));
			applyHostValue(n, ChangedBy::Derived);
			// What the host is told is what it reads: a restored value that waits for this thread
			// wins over one this thread is still busy with from before the restore.
			announceShown();
			endChangeGesture();
		}
		else
		{
			storeValue(static_cast<float>(r));
		}
	}

	void Parameter::setValueFromSynth(const int _newValue, const bool _notifyHost, const ChangedBy _origin)
	{
		const auto r = clampValue(_newValue);
		if (r == m_lastValue)
			return;

		m_lastValue = r;
		m_lastChangedBy = _origin;

		if (_notifyHost && m_desc.isPublic)
		{
			beginChangeGesture();
			const auto n = toNormalised(static_cast<float>(r));
			applyHostValue(n, _origin);
			announceShown();
			endChangeGesture();
		}
		else
		{
			storeValue(static_cast<float>(r));
		}

		if (!m_changingDerivedValues)
		{
			m_changingDerivedValues = true;
			for (auto* p : m_derivedParameters)
				p->setDerivedValue(_newValue);
			m_changingDerivedValues = false;
		}
	}

	void Parameter::addDerivedParameter(Parameter* _param)
	{
		if (_param == this)
			return;

		for (auto* d : m_derivedParameters)
		{
			if (d == _param)
				continue;
			_param->m_derivedParameters.insert(d);
			d->m_derivedParameters.insert(_param);
		}
		m_derivedParameters.insert(_param);
		_param->m_derivedParameters.insert(this);
	}

	int Parameter::getUnnormalizedValue() const
	{
		return roundToInt(m_value.getValue());
	}

	int Parameter::getShownValue() const
	{
		return static_cast<int>(std::lround(m_range.snapToLegalValue(m_range.convertFrom0to1(getValue()))));
	}

	void Parameter::showStateValue(const int _value)
	{
		// A host value still waiting for the message thread is older than the state.
		m_controller.clearHostValue(m_slot);
		m_stateValue = clampValue(_value);
	}

	bool Parameter::applyStateValue()
	{
		const int v = m_stateValue.exchange(-1);
		if (v < 0)
			return false;
		m_lastValue = v;
		m_lastChangedBy = ChangedBy::PresetChange;
		storeValue(static_cast<float>(v));
		forgetAnnounced();
		// The host read the value when the restore returned, but a notification sent before it (a
		// derived parameter following a host change) may reach the host after that: this one is
		// the last word.
		if (m_desc.isPublic)
			announce(toNormalised(static_cast<float>(v)));
		return true;
	}

	void Parameter::announce(const float _normalised)
	{
		m_announced = _normalised;
		if (!m_told.empty())
		{
			const auto bit =
				static_cast<size_t>(std::lround(m_range.snapToLegalValue(m_range.convertFrom0to1(_normalised)) - m_range.start));
			if (bit / 64 < m_told.size())
				m_told[bit / 64].fetch_or(uint64_t{1} << (bit % 64));
		}
		sendValueChangedMessageToListeners(_normalised);
	}

	bool Parameter::wasAnnounced(const float _normalised) const
	{
		if (_normalised == m_announced.load())
			return true;
		if (m_told.empty())
			return false;
		// Only the exact number told: a host's own value (a point of a curve) is rarely a step.
		const auto raw = m_range.snapToLegalValue(m_range.convertFrom0to1(std::clamp(_normalised, 0.0f, 1.0f)));
		if (toNormalised(raw) != _normalised)
			return false;
		const auto bit = static_cast<size_t>(std::lround(raw - m_range.start));
		return bit / 64 < m_told.size() && (m_told[bit / 64].load() & (uint64_t{1} << (bit % 64))) != 0;
	}

	void Parameter::forgetAnnounced()
	{
		for (auto& w : m_told)
			w = 0;
	}

	void Parameter::announceShown()
	{
		const auto generation = m_controller.getRestoreGeneration();
		announce(getValue());
		if (m_controller.getRestoreGeneration() != generation)
			announce(getValue());
	}

	void Parameter::markOvertakenByRestore()
	{
		m_overtakenByRestore = true;
		for (auto* p : m_derivedParameters)
			p->m_overtakenByRestore = true;
	}

	bool Parameter::removeListener(const int _id)
	{
		const auto before = m_onValueChanged.size();
		m_onValueChanged.erase(
			std::remove_if(m_onValueChanged.begin(), m_onValueChanged.end(), [_id](const auto& _e) { return _e.first == _id; }),
			m_onValueChanged.end());
		return m_onValueChanged.size() != before;
	}
} // namespace pluginLib
