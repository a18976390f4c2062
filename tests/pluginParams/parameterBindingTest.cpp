/*
 * Checks how ParameterBinding ties JUCE sliders, combo boxes and buttons to plugin parameters and
 * lets go of them again. Each test gets a fresh BindingTest fixture, whose processor reads the
 * descriptions built by json(). A test binds a control, changes one side and reads the other, with
 * GestureCounter listening in the host's place. A bound slider can be read straight after a write
 * to the parameter, while combo boxes and value callbacks are checked after pumpMessages() has
 * run.
 */
#include "pluginParams/parameterBinding.h"

#include "pluginFixture.h"

#include <gtest/gtest.h>

namespace pluginLib::test
{
	namespace
	{
		// Adds a list of 40 texts to those from makeJson, "m0" to "m39" with entry 5 left empty.
		// Mode runs from 0 to 39, so it needs all 40 entries.
		std::string json()
		{
			auto j = makeJson(R"([
				{"name": "Cutoff", "index": 1},
				{"name": "Mode", "index": 2, "max": 39, "isDiscrete": true, "toText": "forty"},
				{"name": "Velo", "index": 3, "min": 1, "max": 127, "isDiscrete": true},
				{"name": "Switch", "index": 4, "max": 1, "isBool": true, "isDiscrete": true},
				{"name": "Hidden", "index": 5, "max": 3, "isDiscrete": true, "isPublic": false}
			])");
			std::string forty = "\"forty\": [";
			for (int i = 0; i < 40; ++i)
				forty += std::string(i ? "," : "") + (i == 5 ? "\"\"" : "\"m" + std::to_string(i) + "\"");
			forty += "],";
			// The offset 15 is the length of the searched text, so the list lands right behind the
			// opening brace, and its trailing comma parts it from the lists that follow. The
			// searched text must match makeJson's spacing exactly.
			j.insert(j.find("\"valuelists\": {") + 15, forty);
			return j;
		}

		// Has to be removed from its parameter before the test body ends, because the fixture's
		// parameters outlive the body's locals.
		struct GestureCounter : juce::AudioProcessorParameter::Listener
		{
			// Values arrive normalised to 0 to 1, so raw 127 in a range of 0 to 127 is recorded as
			// 1.0.
			void parameterValueChanged(int, float _v) override { values.push_back(_v); }
			void parameterGestureChanged(int, bool _starting) override { (_starting ? begins : ends)++; }
			std::vector<float> values;
			int begins = 0;
			int ends = 0;
		};

		juce::MouseEvent mouseEvent(juce::Component& _c)
		{
			return {juce::Desktop::getInstance().getMainMouseSource(),
					{},
					{},
					0.0f,
					0.0f,
					0.0f,
					0.0f,
					0.0f,
					&_c,
					&_c,
					juce::Time::getCurrentTime(),
					{},
					juce::Time::getCurrentTime(),
					1,
					false};
		}

		struct BindingTest : testing::Test
		{
			TestProcessor processor{json()};
			// Asking for the controller also creates it, so the processor has to stay declared
			// above this reference.
			TestController& controller = processor.controller();
			// controls outlive the binding, as in an editor
			juce::Slider slider, other, follows, fixed;
			juce::ComboBox box, hiddenBox, a, b;
			juce::DrawableButton button{"b", juce::DrawableButton::ImageFitted};
			juce::ToggleButton toggle;
			ParameterBinding binding{controller};

			uint32_t index(const char* _name) { return static_cast<uint32_t>(controller.getParameterIndexByName(_name)); }
			// The pointer is dereferenced unchecked: use only names from json() and parts from 0
			// to 15.
			Parameter& param(const char* _name, uint8_t _part) { return *controller.getParameter(index(_name), _part); }
		};
	} // namespace

	TEST_F(BindingTest, SliderSharesTheValueAndRange)
	{
		binding.bind(slider, index("Velo"), 2);
		auto& p = param("Velo", 2);
		EXPECT_EQ(slider.getMinimum(), 1.0);
		EXPECT_EQ(slider.getMaximum(), 127.0);
		EXPECT_EQ(slider.getInterval(), 1.0);
		// Velo sets no default, so its minimum of 1 serves as one.
		EXPECT_EQ(slider.getDoubleClickReturnValue(), 1.0);
		EXPECT_EQ(binding.getBoundComponent(&p), &slider);

		// No pumpMessages() is needed in between, since slider and parameter share one value.
		p.getValueObject() = 50;
		EXPECT_EQ(slider.getValue(), 50.0);
		slider.setValue(60.0);
		EXPECT_EQ(p.getUnnormalizedValue(), 60);

		// out of range requests are ignored
		binding.bind(other, index("Velo"), 16);
		// Part 16 is one past the last part, and index 99 is far beyond the five parameters.
		binding.bind(other, 99, 0);
		EXPECT_EQ(binding.getBindings().size(), 1u);
	}

	TEST_F(BindingTest, SliderDragIsOneHostGesture)
	{
		auto& p = param("Cutoff", 0);
		binding.bind(slider, index("Cutoff"), 0);
		GestureCounter g;
		p.addListener(&g);

		// The listener is built and called by hand, so the gesture is tested without real mouse
		// input. Press, drag and release together must give one begin and one end.
		ParameterBinding::MouseListener listener(&p, slider);
		slider.setValue(127.0);
		listener.mouseDown(mouseEvent(slider));
		listener.mouseDrag(mouseEvent(slider));
		listener.mouseUp(mouseEvent(slider));
		EXPECT_EQ(g.begins, 1);
		EXPECT_EQ(g.ends, 1);
		ASSERT_FALSE(g.values.empty());
		EXPECT_FLOAT_EQ(g.values.back(), 1.0f);
		p.removeListener(&g);
	}

	TEST_F(BindingTest, CurrentPartIsResolvedAtBindTimeAndFollowsSetPart)
	{
		controller.setCurrentPart(3);
		binding.bind(follows, index("Cutoff"));
		binding.bind(fixed, index("Cutoff"), 1);
		// Changing the controller's part alone moves no control; only binding.setPart() rebinds
		// those bound without a part. A control bound with an explicit part, like fixed, stays
		// where it is.
		controller.setCurrentPart(4);
		EXPECT_EQ(binding.getBoundComponent(&param("Cutoff", 3)), &follows);

		binding.setPart(7);
		EXPECT_EQ(controller.getCurrentPart(), 7);
		EXPECT_EQ(binding.getBoundComponent(&param("Cutoff", 3)), nullptr);
		EXPECT_EQ(binding.getBoundComponent(&param("Cutoff", 7)), &follows);
		EXPECT_EQ(binding.getBoundComponent(&param("Cutoff", 1)), &fixed);

		param("Cutoff", 7).getValueObject() = 9;
		EXPECT_EQ(follows.getValue(), 9.0);
	}

	TEST_F(BindingTest, ComboBoxListsTextsInColumnsAndSelectsTheValue)
	{
		auto& p = param("Mode", 0);
		p.getValueObject() = 3;
		binding.bind(box, index("Mode"), 0);

		EXPECT_EQ(box.getNumItems(), 39); // the empty text keeps its id but adds no item
		// Ids are value + 1, since JUCE reserves id 0 for no selection. With value 5 missing, the
		// item at position 5 is value 6 and has id 7.
		EXPECT_EQ(box.getItemId(5), 7);
		EXPECT_EQ(box.getSelectedId(), 4);
		EXPECT_EQ(box.getTextWhenNothingSelected(), "-");

		int breaks = 0;
		for (juce::PopupMenu::MenuItemIterator it(*box.getRootMenu()); it.next();)
			breaks += it.getItem().shouldBreakAfter ? 1 : 0;
		EXPECT_EQ(breaks, 2); // 16, 16, 7

		// the device or the host changes the value: the selection follows
		p.getValueObject() = 10;
		pumpMessages();
		EXPECT_EQ(box.getSelectedId(), 11);

		GestureCounter g;
		p.addListener(&g);
		box.setSelectedId(11, juce::sendNotificationSync); // the selected one: nothing
		EXPECT_EQ(g.begins, 0);
		box.setSelectedId(21, juce::sendNotificationSync);
		EXPECT_EQ(g.begins, 1);
		EXPECT_EQ(g.ends, 1);
		EXPECT_EQ(g.values.size(), 1u);
		EXPECT_EQ(p.getUnnormalizedValue(), 20);
		p.removeListener(&g);
	}

	TEST_F(BindingTest, ComboBoxForRangeFromOneAndPrivateParameters)
	{
		auto& velo = param("Velo", 0);
		velo.getValueObject() = 1;
		binding.bind(box, index("Velo"), 0);
		EXPECT_EQ(box.getNumItems(), 127);
		EXPECT_EQ(box.getItemText(0), "1"); // step texts start at the range's start
		// Ids count from the range's start: value - min + 1, here 1 - 1 + 1 = 1. For Mode, whose
		// min is 0, value 3 gives id 4.
		EXPECT_EQ(box.getSelectedId(), 1);
		box.setSelectedId(5, juce::sendNotificationSync);
		EXPECT_EQ(velo.getUnnormalizedValue(), 5);
		EXPECT_EQ(box.getText(), "5");

		auto& hidden = param("Hidden", 0);
		binding.bind(hiddenBox, index("Hidden"), 0);
		GestureCounter g;
		hidden.addListener(&g);
		hiddenBox.setSelectedId(3, juce::sendNotificationSync);
		// A parameter that isn't public still takes the value, id 3 being value 2, but no gesture
		// is reported to the host.
		EXPECT_EQ(hidden.getUnnormalizedValue(), 2);
		EXPECT_EQ(g.begins, 0);
		hidden.removeListener(&g);
	}

	TEST_F(BindingTest, RemovingAComboBoxKeepsOtherCallbacks)
	{
		auto& p = param("Mode", 0);
		binding.bind(a, index("Mode"), 0);
		binding.bind(b, index("Mode"), 0);
		binding.disableBindings();
		binding.clearBindings();
		binding.bind(b, index("Mode"), 0);
		int mine = 0;
		// The binding has to remove its own callbacks alone, so this one, registered under id 7,
		// must survive clearBindings(). It captures a local by reference and is therefore removed
		// before the test ends.
		p.onValueChanged(7, [&] { ++mine; });
		binding.clearBindings();
		p.getValueObject() = 12;
		pumpMessages();
		EXPECT_EQ(mine, 1);
		EXPECT_FALSE(p.removeListener(100000));
		EXPECT_TRUE(p.removeListener(7));
	}

	TEST_F(BindingTest, DisabledBindingsDetachAndComeBack)
	{
		auto& cutoff = param("Cutoff", 0);
		auto& sw = param("Switch", 0);
		binding.bind(slider, index("Cutoff"), 0);
		binding.bind(button, index("Switch"), 0);
		binding.bind(toggle, index("Switch"), 1);

		button.setToggleState(true, juce::sendNotificationSync);
		EXPECT_EQ(sw.getUnnormalizedValue(), 1);

		binding.disableBindings();
		EXPECT_TRUE(binding.getBindings().empty());
		// Both controls now differ from their parameters, which shows below that enabling takes
		// the parameter's value (44) and not the control's (33).
		slider.setValue(33.0);
		button.setToggleState(false, juce::sendNotificationSync);
		EXPECT_EQ(cutoff.getUnnormalizedValue(), 0);
		EXPECT_EQ(sw.getUnnormalizedValue(), 1);

		cutoff.getValueObject() = 44;
		binding.enableBindings();
		// sliders and drawable buttons come back; other buttons are not rebound from a list
		EXPECT_EQ(binding.getBindings().size(), 2u);
		EXPECT_EQ(slider.getValue(), 44.0);
		EXPECT_TRUE(button.getToggleState());
		slider.setValue(50.0);
		EXPECT_EQ(cutoff.getUnnormalizedValue(), 50);

		binding.enableBindings(); // nothing left to enable
		EXPECT_EQ(binding.getBindings().size(), 2u);
	}
} // namespace pluginLib::test
