// Turning a node into JUCE components, and the tree walks that run after all components exist.

#include "skinUi/uiObject.h"

#include "skinUi/buttonStyle.h"
#include "skinUi/comboboxStyle.h"
#include "skinUi/condition.h"
#include "skinUi/controllerlink.h"
#include "skinUi/editor.h"
#include "skinUi/labelStyle.h"
#include "skinUi/rotaryStyle.h"
#include "skinUi/textButtonStyle.h"
#include "skinUi/valueText.h"

#include <algorithm>
#include <stdexcept>

namespace genericUI
{
	namespace
	{
		// Splits at commas and semicolons alike: "1,2;3" gives 1, 2 and 3. Values keep their low
		// eight bits, so 256 becomes 0 and -1 becomes 255. The last piece has no separator behind
		// it, which ends the loop.
		std::set<uint8_t> readEnableValues(const std::string& _text)
		{
			std::set<uint8_t> values;
			size_t start = 0;
			while (true)
			{
				const auto end = _text.find_first_of(",;", start);
				const auto piece = _text.substr(start, end == std::string::npos ? std::string::npos : end - start);
				values.insert(static_cast<uint8_t>(readLeadingInt(piece) & 0xff));
				if (end == std::string::npos)
					break;
				start = end + 1;
			}
			return values;
		}

		// Turns each byte into the character of the same code, without decoding UTF-8: the two
		// bytes C3 A9 become two characters. The cast through uint8_t keeps bytes from 0x80 up
		// from turning negative where char is signed. Twice the size is reserved because JUCE
		// stores such characters as two bytes.
		juce::String bytesAsCharacters(const std::string& _text)
		{
			juce::String result;
			result.preallocateBytes(_text.size() * 2);
			for (const char c : _text)
				result += juce::String::charToString(static_cast<juce::juce_wchar>(static_cast<uint8_t>(c)));
			return result;
		}
	} // namespace

	// Entry point for the root, whose component already exists, so it is only set up here and not
	// created. The nodes below it get their components from createJuceObject().
	void UiObject::createJuceTree(Editor& _editor, juce::Component& _target)
	{
		apply(_editor, _target);
		if (m_condition)
			m_condition->refresh();
		createChildObjects(_editor, _target);
	}

	// Works depth first in file order: a parent is registered before its children, and later
	// siblings lie on top of earlier ones.
	void UiObject::createChildObjects(Editor& _editor, juce::Component& _parent)
	{
		for (auto& child : m_children)
		{
			auto* component = child->createJuceObject(_editor);
			if (!component)
				continue;
			component->setVisible(true);
			_parent.addAndMakeVisible(component);
			// Has to follow addAndMakeVisible(), which would show a component again that the
			// condition had hidden. By now finishComponent() has also set the component
			// properties.
			if (child->m_condition)
				child->m_condition->refresh();
			child->createChildObjects(_editor, *component);
		}
	}

	// The first matching block decides, so a node with both "rotary" and "image" becomes a slider.
	// Blocks such as "condition" or "componentProperties" do not make a component by themselves.
	// Components of an earlier build are dropped first.
	juce::Component* UiObject::createJuceObject(Editor& _editor)
	{
		m_juceObjects.clear();

		if (hasComponent("rotary"))
			return createSlider(_editor);
		if (hasComponent("image"))
			return createImage(_editor);
		if (hasComponent("combobox"))
			return createCombobox(_editor);
		if (hasComponent("button"))
			return createButton(_editor);
		if (hasComponent("hyperlinkbutton"))
			return createHyperlinkButton(_editor);
		if (hasComponent("textbutton"))
			return createTextButton(_editor);
		if (hasComponent("label"))
			return createLabel(_editor);
		if (hasComponent("root") || hasComponent("component"))
			return createPlainComponent(_editor);

		throw std::runtime_error("Failed to determine object type for object named " + m_name);
	}

	// Last step for a new component: the node takes ownership and the editor learns its name. The
	// create functions call it after apply(), so a component whose set-up raised is neither kept
	// nor registered. A component without a name cannot be looked up later.
	template <typename T> T* UiObject::finishComponent(Editor& _editor, std::unique_ptr<T> _component)
	{
		T* c = _component.get();
		m_juceObjects.push_back(std::move(_component));

		if (!m_name.empty())
			_editor.registerComponent(m_name, c);

		// Plain components are no tooltip clients, so a "tooltip" on an image or component node
		// has no effect.
		if (auto* tooltipClient = dynamic_cast<juce::SettableTooltipClient*>(c))
		{
			const auto tooltip = getProperty("tooltip");
			if (!tooltip.empty())
				tooltipClient->setTooltip(juce::String::fromUTF8(tooltip.c_str()));
		}

		applyComponentProperties(*c);
		return c;
	}

	juce::Slider* UiObject::createSlider(Editor& _editor)
	{
		auto slider = std::make_unique<juce::Slider>();
		// Otherwise JUCE would reserve part of the bounds for its value box and leave less room
		// for the image.
		slider->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
		apply(_editor, *slider);
		return finishComponent(_editor, std::move(slider));
	}

	juce::Component* UiObject::createImage(Editor& _editor)
	{
		auto* c = createPlainComponent(_editor);

		if (const auto* texture = _editor.getImageDrawable(getProperty("texture")))
		{
			// A component can have only one parent, and knobs shift the origin of the shared
			// drawable, so each image node shows its own copy. It is stored behind the plain
			// component, which stays the node's first. An unknown texture leaves that component
			// empty.
			auto copy = texture->createCopy();
			copy->setVisible(true);
			c->addAndMakeVisible(copy.get());
			m_juceObjects.push_back(std::move(copy));
		}
		return c;
	}

	juce::ComboBox* UiObject::createCombobox(Editor& _editor)
	{
		auto box = std::make_unique<juce::ComboBox>();
		apply(_editor, *box);
		return finishComponent(_editor, std::move(box));
	}

	juce::DrawableButton* UiObject::createButton(Editor& _editor)
	{
		auto button = std::make_unique<SkinButton>(juce::String::fromUTF8(m_name.c_str()), juce::DrawableButton::ImageRaw);
		apply(_editor, *button);
		return finishComponent(_editor, std::move(button));
	}

	juce::HyperlinkButton* UiObject::createHyperlinkButton(Editor& _editor)
	{
		auto button = std::make_unique<juce::HyperlinkButton>();
		apply(_editor, *button);
		return finishComponent(_editor, std::move(button));
	}

	juce::TextButton* UiObject::createTextButton(Editor& _editor)
	{
		auto button = std::make_unique<juce::TextButton>();
		apply(_editor, *button);
		return finishComponent(_editor, std::move(button));
	}

	juce::Label* UiObject::createLabel(Editor& _editor)
	{
		auto label = std::make_unique<juce::Label>();
		apply(_editor, *label);
		return finishComponent(_editor, std::move(label));
	}

	juce::Component* UiObject::createPlainComponent(Editor& _editor)
	{
		auto c = std::make_unique<juce::Component>();
		apply(_editor, *c);
		return finishComponent(_editor, std::move(c));
	}

	// Common first step of the overloads below: bounds, then the condition. A missing width or
	// height reads as 0 and raises, while a position out of range is clamped, so x = 20000 becomes
	// 16384.
	void UiObject::apply(Editor& _editor, juce::Component& _target)
	{
		const auto x = getPropertyInt("x");
		const auto y = getPropertyInt("y");
		const auto w = getPropertyInt("width");
		const auto h = getPropertyInt("height");

		if (w <= 0 || h <= 0)
		{
			throw std::runtime_error("Size " + std::to_string(w) + "x" + std::to_string(h) + " for object named " + m_name +
									 " is invalid, each side must be > 0");
		}
		// Bounded so that a bad skin cannot make the host allocate gigabytes for one component.
		_target.setBounds(std::clamp(x, -Editor::MaxComponentSide, Editor::MaxComponentSide),
						  std::clamp(y, -Editor::MaxComponentSide, Editor::MaxComponentSide), std::min(w, Editor::MaxComponentSide),
						  std::min(h, Editor::MaxComponentSide));

		createCondition(_editor, _target);
	}

	void UiObject::apply(Editor& _editor, juce::Slider& _target)
	{
		apply(_editor, static_cast<juce::Component&>(_target));

		auto style = std::make_unique<RotaryStyle>(_editor);
		// createStyle() takes the pointer over, so s is kept to reach the style afterwards. It
		// stays valid because the node then owns the style.
		auto* s = style.get();
		createStyle(_editor, _target, std::move(style));

		// Only after createStyle() is the kind known, as that call makes the style read the node.
		switch (s->getStyle())
		{
		case RotaryStyle::Style::LinearVertical:
			_target.setSliderStyle(juce::Slider::LinearVertical);
			break;
		case RotaryStyle::Style::LinearHorizontal:
			_target.setSliderStyle(juce::Slider::LinearHorizontal);
			break;
		case RotaryStyle::Style::Rotary:
			_target.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
			break;
		}

		bindParameter(_editor, _target);
	}

	void UiObject::apply(Editor& _editor, juce::ComboBox& _target)
	{
		apply(_editor, static_cast<juce::Component&>(_target));
		auto style = std::make_unique<ComboboxStyle>(_editor);
		auto* s = style.get();
		createStyle(_editor, _target, std::move(style));
		bindParameter(_editor, _target);
		// Runs after the binding, unlike in the button overload, so the style works on the box as
		// the binding left it.
		s->apply(_target);
	}

	void UiObject::apply(Editor& _editor, juce::DrawableButton& _target)
	{
		apply(_editor, static_cast<juce::Component&>(_target));
		auto style = std::make_unique<ButtonStyle>(_editor);
		auto* s = style.get();
		createStyle(_editor, _target, std::move(style));
		// Two steps with similar names: createStyle() lets the style read the node, and this call
		// puts what it read onto the button, before a parameter is bound.
		s->apply(_target);
		bindParameter(_editor, _target);
	}

	// Links, text buttons and labels bind no parameter; a "parameter" property on them is not
	// used.
	void UiObject::apply(Editor& _editor, juce::HyperlinkButton& _target)
	{
		apply(_editor, static_cast<juce::Component&>(_target));
		auto style = std::make_unique<HyperlinkButtonStyle>(_editor);
		auto* s = style.get();
		createStyle(_editor, _target, std::move(style));
		s->apply(_target);
	}

	void UiObject::apply(Editor& _editor, juce::TextButton& _target)
	{
		apply(_editor, static_cast<juce::Component&>(_target));
		auto style = std::make_unique<TextButtonStyle>(_editor);
		auto* s = style.get();
		createStyle(_editor, _target, std::move(style));
		s->apply(_target);
	}

	void UiObject::apply(Editor& _editor, juce::Label& _target)
	{
		apply(_editor, static_cast<juce::Component&>(_target));
		auto style = std::make_unique<LabelStyle>(_editor);
		auto* s = style.get();
		createStyle(_editor, _target, std::move(style));
		s->apply(_target);
	}

	// Turns the interface's negative result into an error, so callers may treat the index as
	// unsigned.
	int UiObject::getParameterIndex(Editor& _editor, const std::string& _name) const
	{
		const auto index = _editor.getInterface().getParameterIndexByName(_name);
		if (index < 0)
			throw std::runtime_error("Parameter named " + _name + " not found");
		return index;
	}

	template <typename T> void UiObject::bindControl(Editor& _editor, T& _target) const
	{
		const auto param = getProperty("parameter");
		if (param.empty())
			return;
		const auto index = getParameterIndex(_editor, param);
		_editor.getInterface().bindParameter(_target, index);
		// Leaves the index on the component, where code that has only the component can read it.
		_target.getProperties().set("parameter", index);
	}

	void UiObject::bindParameter(Editor& _editor, juce::Slider& _target) const
	{
		bindControl(_editor, _target);
	}

	void UiObject::bindParameter(Editor& _editor, juce::ComboBox& _target) const
	{
		bindControl(_editor, _target);
	}

	void UiObject::bindParameter(Editor& _editor, juce::DrawableButton& _target) const
	{
		bindControl<juce::Button>(_editor, _target);
	}

	void UiObject::applyComponentProperties(juce::Component& _target) const
	{
		// The values arrive as text, numbers included; "disabledAlpha", described at
		// Editor::setEnabled, is one such property. Keys are decoded as UTF-8, values byte by
		// byte.
		const auto it = m_blocks.find("componentProperties");
		if (it == m_blocks.end())
			return;
		auto& props = _target.getProperties();
		for (const auto& [key, value] : it->second)
			props.set(juce::Identifier(juce::String::fromUTF8(key.c_str())), bytesAsCharacters(value));
	}

	void UiObject::createStyle(Editor& _editor, juce::Component& _target, std::unique_ptr<UiObjectStyle> _style)
	{
		// Detached first, because the assignment below destroys the previous style, which the
		// component might still be using. The new style reads the node before it is installed,
		// since installing can make the component ask it for its layout at once.
		_target.setLookAndFeel(nullptr);
		m_style = std::move(_style);
		m_style->apply(_editor, *this);
		_target.setLookAndFeel(m_style.get());
	}

	void UiObject::createCondition(Editor& _editor, juce::Component& _target)
	{
		if (!hasComponent("condition"))
			return;

		// The "condition" block only switches this on; both properties are searched for in all
		// blocks of the node.
		const auto paramName = getProperty("enableOnParameter");
		const auto index = getParameterIndex(_editor, paramName);
		auto values = readEnableValues(getProperty("enableOnValues"));

		// A new condition starts on part 0; setCurrentPart() moves it to another part later.
		auto* value = _editor.getInterface().getParameterValue(static_cast<uint32_t>(index), 0);
		if (!value)
			throw std::runtime_error("Parameter named " + paramName + " not found");

		// Released before the new one is built; assignment alone would have both alive for a
		// moment, bound to the same component.
		m_condition.reset();
		m_condition = std::make_unique<Condition>(_target, value, static_cast<uint32_t>(index), std::move(values));
	}

	// Walks the whole subtree. The parameter index stays the one found at creation and only the
	// value behind it changes with the part.
	void UiObject::setCurrentPart(Editor& _editor, const uint8_t _part)
	{
		if (m_condition)
		{
			m_condition->unbind();
			m_condition->bind(_editor.getInterface().getParameterValue(m_condition->getParameterIndex(), _part));
		}
		for (auto& child : m_children)
			child->setCurrentPart(_editor, _part);
	}

	// Needs the complete component tree, as a group may name pages and buttons anywhere in it. A
	// group is registered only once its names are resolved, and the editor gets a pointer into
	// this node, which therefore has to outlive its use.
	void UiObject::registerTabGroups(Editor& _editor)
	{
		if (m_tabGroup.isValid())
		{
			m_tabGroup.create(_editor);
			_editor.registerTabGroup(&m_tabGroup);
		}
		for (auto& child : m_children)
			child->registerTabGroups(_editor);
	}

	// Like tab groups, links may name components from any part of the tree, so this too runs after
	// building. A missing or ambiguous name raises in findComponent().
	void UiObject::createControllerLinks(Editor& _editor)
	{
		for (auto& link : m_controllerLinks)
		{
			auto* condition = dynamic_cast<juce::Button*>(_editor.findComponent(link->getConditionName()));

			auto findSlider = [&](const std::string& _name)
			{
				auto* slider = dynamic_cast<juce::Slider*>(_editor.findComponent(_name));
				if (!slider)
					throw std::runtime_error("controller link needs a slider named " + _name + ", but that component is no slider");
				return slider;
			};

			// The destination is looked up before the source, so with both wrong the skin's author
			// sees the destination's message first.
			auto* dest = findSlider(link->getDestName());
			auto* source = findSlider(link->getSourceName());
			link->create(source, dest, condition);
		}
		for (auto& child : m_children)
			child->createControllerLinks(_editor);
	}
} // namespace genericUI
