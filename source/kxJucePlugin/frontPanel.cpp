/*
 * Mirrors the instrument's front panel in the skin, in both directions. Messages from the
 * instrument reach processSysex, which sets the LEDs and the display lines; the button and encoder
 * callbacks send a control's index and a value through the controller. That index is the position
 * in the name tables below, so their order is part of the protocol. Controls the skin lacks are
 * held as null and skipped.
 */
#include "kxJucePlugin/frontPanel.h"

#include "kxJucePlugin/kxController.h"

#include "skinUi/editor.h"

#include <algorithm>
#include <cmath>

namespace kxJucePlugin
{
	// The position is the bit number in the LED mask, counted from the lowest bit: ledOsc1 is bit
	// 0, ledPower bit 25.
	const std::array<const char*, FrontPanel::LedCount> FrontPanel::LedNames = {
		"ledOsc1",	"ledFilter2", "ledInst1",	"ledGlobal", "ledPlay",		 "ledOsc2",		 "ledAmpFxArp",		"ledInst2", "ledMulti",
		"ledPeek",	"ledOsc3",	  "ledEnv1",	"ledInst3",	 "ledEdit",		 "ledMultimode", "ledMixerRouting", "ledEnv2",	"ledInst4",
		"ledSound", "ledShift",	  "ledFilter1", "ledEnv3",	 "ledModMatrix", "ledLFOs",		 "ledEnv4",			"ledPower"};

	// The position is sent as the parameter index: buttonInst1 is 0, buttonPower 16.
	const std::array<const char*, FrontPanel::ButtonCount> FrontPanel::ButtonNames = {
		"buttonInst1", "buttonInst2",	  "buttonInst3",  "buttonInst4", "buttonD",	   "buttonL",
		"buttonR",	   "buttonU",		  "buttonGlobal", "buttonMulti", "buttonEdit", "buttonSound",
		"buttonShift", "buttonMultimode", "buttonPeek",	  "buttonPlay",	 "buttonPower"};

	const std::array<const char*, FrontPanel::EncoderCount> FrontPanel::EncoderNames = {
		"encoderMatrix4", "encoderMatrix3", "encoderMatrix2", "encoderMatrix1", "encoderLCDRight", "encoderLCDLeft", "encoderAlphaDial"};

	FrontPanel::FrontPanel(const genericUI::Editor& _editor, Controller& _controller) : m_controller(_controller)
	{
		// Registered before the requests at the end of the constructor, so that the panel is known
		// to the controller when the answers come.
		m_controller.setFrontPanel(this);

		for (size_t i = 0; i < LedCount; ++i)
			m_leds[i] = dynamic_cast<juce::Button*>(_editor.findComponent(LedNames[i], false));

		for (size_t i = 0; i < ButtonCount; ++i)
		{
			auto* b = dynamic_cast<juce::Button*>(_editor.findComponent(ButtonNames[i], false));
			m_buttons[i] = b;
			if (b)
				b->onStateChange = [this, i] { onButtonStateChanged(static_cast<uint8_t>(i)); };
		}

		for (size_t i = 0; i < EncoderCount; ++i)
		{
			auto* s = dynamic_cast<juce::Slider*>(_editor.findComponent(EncoderNames[i], false));
			m_encoders[i] = s;
			if (!s)
				continue;
			// A full turn without a stop at the ends: the value jumps between them, which
			// rotaryValue has to undo.
			s->setRotaryParameters(0.0f, juce::MathConstants<float>::twoPi, false);
			s->onValueChange = [this, i] { onEncoderValueChanged(static_cast<uint8_t>(i)); };
		}

		m_lcdLines[0] = dynamic_cast<juce::Label*>(_editor.findComponent("lcdLineA", false));
		m_lcdLines[1] = dynamic_cast<juce::Label*>(_editor.findComponent("lcdLineB", m_lcdLines[0] != nullptr));
		for (auto* l : m_lcdLines)
			if (l)
				l->setJustificationType(juce::Justification::centredLeft);

		m_controller.sendRequest(Controller::EmuRequestLcd);
		m_controller.sendRequest(Controller::EmuRequestLeds);
	}

	FrontPanel::~FrontPanel()
	{
		m_controller.setFrontPanel(nullptr);
	}

	void FrontPanel::processSysex(const std::vector<uint8_t>& _msg) const
	{
		if (_msg.size() < 5)
			return;

		switch (_msg[4])
		{
		case 'P':
			processLCDUpdate(_msg);
			break;
		case 'Q':
		{
			if (_msg.size() < 9)
				return;
			// Four bytes, highest first. With 00 00 00 03 the first two LEDs, ledOsc1 and
			// ledFilter2, are lit and the rest go dark.
			const uint32_t mask = uint32_t(_msg[5]) << 24 | uint32_t(_msg[6]) << 16 | uint32_t(_msg[7]) << 8 | _msg[8];
			for (size_t i = 0; i < LedCount; ++i)
				if (m_leds[i])
					m_leds[i]->setToggleState((mask >> i) & 1, juce::dontSendNotification);
			break;
		}
		default:
			break;
		}
	}

	void FrontPanel::processLCDUpdate(const std::vector<uint8_t>& _msg) const
	{
		// Both lines travel in one message, the second directly after the first, so a message too
		// short for both changes neither.
		if (!m_lcdLines[0] || _msg.size() < 5 + 2 * LcdLineLength)
			return;

		for (size_t line = 0; line < 2; ++line)
		{
			// The text is framed by a 0x01 at either end, which makes it two characters longer
			// than the display line.
			std::string text(1, '\x01');
			for (size_t i = 0; i < LcdLineLength; ++i)
			{
				// Taken as signed: bytes from 0x80 up are below 0x20 as well.
				const auto c = static_cast<signed char>(_msg[5 + line * LcdLineLength + i]);
				text += c < 0x20 ? '?' : static_cast<char>(c);
			}
			text += '\x01';
			if (m_lcdLines[line])
				m_lcdLines[line]->setText(text, juce::dontSendNotification);
		}
	}

	void FrontPanel::onButtonStateChanged(const uint8_t _button) const
	{
		const auto* b = m_buttons[_button];
		// A right-click opens the editor's menu, wherever it lands; it presses nothing on the
		// instrument. The button's state does not say which mouse button holds it down: the window
		// system's modifiers, set before the press is delivered, do.
		if (b->getState() == juce::Button::buttonDown && juce::ModifierKeys::currentModifiers.isPopupMenu())
			return;
		// A toggling button sends its toggle state. Any other sends 1 while held down and 0 in
		// every other state, so a change caused by the mouse merely passing over it sends 0 too.
		const uint8_t value = b->getClickingTogglesState() ? b->getToggleState() : b->getState() == juce::Button::buttonDown;
		m_controller.sendSysEx(Controller::EmuSendButton,
							   {{pluginLib::MidiDataType::ParameterIndex, _button}, {pluginLib::MidiDataType::ParameterValue, value}});
	}

	// Turns a knob movement into a relative value around 64, where half a unit of the range is one
	// step. From 3.0 to 4.0 is two steps and gives 66. From 0.5 to 9.5 is taken as a turn
	// backwards through zero: 9.5 - 10.5 = -1, which gives 62.
	uint8_t FrontPanel::rotaryValue(const float _old, const float _now)
	{
		auto d = _now - _old;
		// The endless knob jumps between the ends of its 0..10 range when turned past them.
		if (_now >= 9.0f && _old <= 1.0f)
			d = _now - (_old + 10.0f);
		else if (_now <= 1.0f && _old >= 9.0f)
			d = _now - (_old - 10.0f);

		const auto steps = static_cast<int>(std::nearbyint(2.0f * d));
		// Clamped so that the result always fits a 7-bit data byte.
		return static_cast<uint8_t>(std::clamp(64 + steps, 0, 127));
	}

	void FrontPanel::onEncoderValueChanged(const uint8_t _encoder)
	{
		const auto now = static_cast<float>(m_encoders[_encoder]->getValue());
		const auto value = rotaryValue(m_encoderValues[_encoder], now);
		// Small movements add up until they make a step.
		if (value == 64)
			return;
		// The stored position moves only when a step is sent, so the difference is measured from
		// the last send. Starting at 3.0, positions 3.1 and 3.2 round to no step and leave it
		// alone; 3.3 gives 0.6, rounded to one step, so 65 is sent and 3.3 becomes the new
		// reference.
		m_encoderValues[_encoder] = now;
		m_controller.sendSysEx(Controller::EmuSendRotary,
							   {{pluginLib::MidiDataType::ParameterIndex, _encoder}, {pluginLib::MidiDataType::ParameterValue, value}});
	}
} // namespace kxJucePlugin
