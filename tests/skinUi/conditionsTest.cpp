/*
 * Checks how a finished skin behaves: panels shown, hidden or dimmed by a parameter's value, tab
 * groups that switch pages, and links that carry a drag from one slider to another. The skin tests
 * paste JSON fragments together, let an editor build the result, and read component state back
 * after changing values, clicking or dragging. A parameter must exist before the build, because
 * conditions look it up there. Two link tests need no editor and wire bare JUCE sliders directly.
 */
#include "skinTestSupport.h"

#include "skinUi/condition.h"
#include "skinUi/controllerlink.h"
#include "skinUi/tabgroup.h"

using skinTest::SkinFixture;

namespace
{
	// _children is a comma-separated list without its brackets. _rootExtra lands right behind the
	// closed root block, so it must begin with a comma.
	std::string skinWith(const std::string& _children, const std::string& _rootExtra = {})
	{
		return R"({"root":{"width":"100","height":"100"})" + _rootExtra + R"(,"children":[)" + _children + "]}";
	}

	// _extra follows the condition block and needs a leading comma too. The 10 x 10 size is there
	// because the editor refuses a side of 0.
	std::string panel(const std::string& _name, const std::string& _values, const std::string& _extra = {})
	{
		return R"({"name":")" + _name +
			   R"(","component":{"width":"10","height":"10"},"condition":{"enableOnParameter":"Fx","enableOnValues":")" + _values + "\"}" +
			   _extra + "}";
	}

	void set(juce::Value& _v, const juce::var& _x)
	{
		// The synchronous send below also cancels the update queued by setValue, so listeners hear
		// of a change once.
		_v.setValue(_x);
		// Value listeners are told asynchronously; deliver now.
		_v.getValueSource().sendChangeMessage(true);
	}
} // namespace

using SkinConditions = SkinFixture;

TEST_F(SkinConditions, PanelsFollowTheirParameter)
{
	iface.addParameter("Fx", 3);
	set(iface.value(3), 1);
	// The value is already 1 here, so p1 can be the visible panel only if the build itself
	// evaluates the conditions.
	build(skinWith(panel("p0", "0") + "," + panel("p1", "1") + "," + panel("p2", "2;3")));
	EXPECT_EQ(editor->getConditionCount(), 3u);

	auto visible = [&]
	{
		// One digit per panel in the order p0, p1, p2: "010" means that just p1 is visible.
		std::string s;
		for (const char* n : {"p0", "p1", "p2"})
			s += editor->findComponent(n)->isVisible() ? '1' : '0';
		return s;
	};
	EXPECT_EQ(visible(), "010") << "right after the build";
	set(iface.value(3), 3);
	EXPECT_EQ(visible(), "001");
	set(iface.value(3), 0);
	EXPECT_EQ(visible(), "100");
}

TEST_F(SkinConditions, ValueListsRoundAndKeepLowBits)
{
	struct Case
	{
		const char* values;
		double value;
		bool enabled;
	};
	// 9.6 rounds to 10, which is listed, while 8.4 rounds to 8, which is not. List entries keep
	// their low eight bits, so 300 becomes 300 - 256 = 44; parameter values do too, so 261 matches
	// 5. The gap in "1,,2" counts as 0.
	const Case cases[] = {
		{"9,10", 9.6, true}, {"9,10", 8.4, false}, {"300", 44, true}, {"300", 45, false}, {"", 0, true},
		{"1,,2", 0, true},	 {"1,,2", 2, true},	   {"1;2", 3, false}, {"5", 261, true},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::string(c.values) + " / " + std::to_string(c.value));
		// The old editor must go first: it was built on iface and given pointers to its values,
		// which the assignment below destroys.
		editor.reset();
		iface = {};
		iface.addParameter("Fx", 0);
		set(iface.value(0), c.value);
		build(skinWith(panel("p", c.values)));
		EXPECT_EQ(editor->findComponent("p")->isVisible(), c.enabled);
	}

	// A missing list means {0}.
	editor.reset();
	iface = {};
	iface.addParameter("Fx", 0);
	// The parameter's name sits in the component block and the condition block is empty. That
	// works because a property is looked up across all blocks of a node.
	build(skinWith(R"({"name":"p","component":{"width":"10","height":"10","enableOnParameter":"Fx"},"condition":{}})"));
	EXPECT_TRUE(editor->findComponent("p")->isVisible());
	set(iface.value(0), 1);
	EXPECT_FALSE(editor->findComponent("p")->isVisible());
}

TEST_F(SkinConditions, DisabledAlphaDimsInsteadOfHiding)
{
	iface.addParameter("Fx", 0);
	// Value 0 is not in the list "1", but with disabledAlpha a failed condition leaves the panel
	// visible, disabled and at alpha 0.3.
	build(skinWith(panel("p", "1", R"(,"componentProperties":{"disabledAlpha":"0.3"})")));
	auto* p = editor->findComponent("p");
	EXPECT_TRUE(p->isVisible());
	EXPECT_FALSE(p->isEnabled());
	// 0.3 * 255 is 76.5, so the stored alpha is 76 or 77; a tolerance of one step covers both.
	EXPECT_NEAR(p->getAlpha(), 0.3f, 1.0f / 255.0f) << "kept in 8 bits";

	set(iface.value(0), 1);
	EXPECT_TRUE(p->isVisible());
	EXPECT_TRUE(p->isEnabled());
	EXPECT_FLOAT_EQ(p->getAlpha(), 1.0f);
}

TEST_F(SkinConditions, RootConditionActsOnTheEditorAtOnce)
{
	iface.addParameter("Fx", 0);
	editor = std::make_unique<genericUI::Editor>(iface);
	// JUCE components start out invisible, so without this call the check after create() would
	// pass even if the condition did nothing.
	editor->setVisible(true);
	iface.addFile("skin.json", skinWith("", R"(,"condition":{"enableOnParameter":"Fx","enableOnValues":"4"})"));
	editor->create("skin.json");
	EXPECT_FALSE(editor->isVisible());
	EXPECT_EQ(editor->getConditionCount(), 1u);
}

// Two causes share one message: first the name lookup returns -1, then index 9 is found but
// getParameterValue() returns null for it.
TEST_F(SkinConditions, ConditionErrors)
{
	EXPECT_EQ(buildError(skinWith(panel("p", "1"))), "Parameter named Fx not found");
	iface.params["Fx"] = 9; // a parameter without a value for part 0
	EXPECT_EQ(buildError(skinWith(panel("p", "1"))), "Parameter named Fx not found");
}

TEST_F(SkinConditions, SwitchingPartRebindsEveryCondition)
{
	// Index 2 with a value for part 0 and one for part 1. The next line sets part 1 alone, so the
	// build, which starts on part 0, hides the panel.
	iface.addParameter("Fx", 2, 2);
	set(iface.value(2, 1), 1);
	build(skinWith(panel("p", "1")));
	auto* p = editor->findComponent("p");
	EXPECT_FALSE(p->isVisible());

	editor->setCurrentPart(1);
	EXPECT_TRUE(p->isVisible()) << "evaluated at once on the new part";
	set(iface.value(2, 0), 0);
	EXPECT_TRUE(p->isVisible()) << "part 0 no longer counts";
	set(iface.value(2, 1), 0);
	EXPECT_FALSE(p->isVisible());

	set(iface.value(2, 1), 1);
	// The panel has to be visible before the next step, or a kept state could not be told from a
	// hidden one.
	EXPECT_TRUE(p->isVisible());
	EXPECT_NO_THROW(editor->setCurrentPart(5));
	EXPECT_TRUE(p->isVisible()) << "no value for that part: the state stays";
	set(iface.value(2, 1), 0);
	EXPECT_TRUE(p->isVisible()) << "and the condition is unbound";
}

TEST_F(SkinConditions, TabGroupSelectsOnePage)
{
	const std::string buttons =
		R"({"name":"b0","textbutton":{"width":"5","height":"5"}},{"name":"b1","textbutton":{"width":"5","height":"5"}},
		{"name":"b2","button":{"width":"5","height":"5"}},)";
	const std::string pages = R"({"name":"q0","component":{"width":"5","height":"5"}},{"name":"q1","component":{"width":"5","height":"5"}},
		{"name":"q2","component":{"width":"5","height":"5"}})";
	build(skinWith(buttons + pages, R"(,"tabgroup":{"name":"tabs","buttons":["b0","b1","b2"],"pages":["q0","q1","q2"]})"));

	auto state = [&]
	{
		// Two characters per index, P for a visible page and B for a pressed button, so "PB----"
		// means page 0 with button 0.
		std::string s;
		for (int i = 0; i < 3; ++i)
		{
			s += editor->findComponent("q" + std::to_string(i))->isVisible() ? 'P' : '-';
			s += dynamic_cast<juce::Button*>(editor->findComponent("b" + std::to_string(i)))->getToggleState() ? 'B' : '-';
		}
		return s;
	};
	EXPECT_EQ(state(), "PB----");
	auto& b2 = find<juce::Button>("b2");
	// Calling onClick directly skips JUCE's own click handling, so the toggle states seen here are
	// the tab group's work.
	b2.onClick();
	EXPECT_EQ(state(), "----PB");
	b2.onClick();
	EXPECT_EQ(state(), "----PB") << "clicking the selected button keeps its page";
	find<juce::Button>("b0").onClick();
	EXPECT_EQ(state(), "PB----");

	// The constructor takes pages before buttons, the reverse of the order used in the JSON above.
	genericUI::TabGroup extra("extra", {"q0", "q1", "q2"}, {"b0", "b1", "b2"});
	extra.create(*editor);
	extra.setPage(7);
	EXPECT_EQ(state(), "------") << "an index past the end hides all";

	// A button name naming something else than a button is refused.
	EXPECT_THROW(genericUI::TabGroup("bad", {"q0"}, {"q1"}).create(*editor), std::runtime_error);
}

TEST(SkinControllerLink, DragsMoveTheDestinationByTheSameAmount)
{
	juce::Slider source, dest;
	juce::ToggleButton condition;
	source.setRange(0.0, 1.0);
	dest.setRange(0.0, 1.0);
	source.setValue(0.2);
	dest.setValue(0.1);
	condition.setToggleState(true, juce::dontSendNotification);

	// The link measures from the source's value at create(), 0.2. Moving to 0.5 is a step of 0.3,
	// which takes the destination from 0.1 to 0.4.
	genericUI::ControllerLink link("s", "d", "c");
	link.create(&source, &dest, &condition);

	{
		// Marks the slider as being dragged until the end of the scope; without it the link treats
		// setValue as a change from elsewhere.
		juce::Slider::ScopedDragNotification drag(source);
		source.setValue(0.5, juce::sendNotificationSync);
		EXPECT_NEAR(dest.getValue(), 0.4, 1e-12);

		source.setValue(0.50005, juce::sendNotificationSync);
		source.setValue(0.5001, juce::sendNotificationSync);
		EXPECT_NEAR(dest.getValue(), 0.4, 1e-12) << "tiny steps are dropped, not accumulated";

		// No notification is sent, so the link has to read the button's state when the source
		// moves.
		condition.setToggleState(false, juce::dontSendNotification);
		source.setValue(0.7, juce::sendNotificationSync);
		EXPECT_NEAR(dest.getValue(), 0.4, 1e-12) << "condition off";
		condition.setToggleState(true, juce::dontSendNotification);
		// The step counts from 0.7, not from 0.5: 0.4 + 0.1 = 0.5. Catching up would have given
		// 0.7.
		source.setValue(0.8, juce::sendNotificationSync);
		EXPECT_NEAR(dest.getValue(), 0.5, 1e-12) << "no catching up on earlier steps";

		// 0.5 + 0.2 = 0.7, then back by 0.05 to 0.65.
		source.setValue(1.0, juce::sendNotificationSync);
		source.setValue(0.95, juce::sendNotificationSync);
		EXPECT_NEAR(dest.getValue(), 0.65, 1e-12);
	}

	// Not dragged: only the starting point moves.
	source.setValue(0.1, juce::sendNotificationSync);
	EXPECT_NEAR(dest.getValue(), 0.65, 1e-12);
	{
		juce::Slider::ScopedDragNotification drag(source);
		// Measured from the undragged 0.1, the step is 0.1, so 0.65 becomes 0.75.
		source.setValue(0.2, juce::sendNotificationSync);
	}
	EXPECT_NEAR(dest.getValue(), 0.75, 1e-12);

	// The destination's range limits the result; its own changes never move the source.
	{
		juce::Slider::ScopedDragNotification drag(source);
		// A step of 0.7 would reach 1.45; the slider's range stops it at 1.0.
		source.setValue(0.9, juce::sendNotificationSync);
	}
	EXPECT_DOUBLE_EQ(dest.getValue(), 1.0);
	dest.setValue(0.0, juce::sendNotificationSync);
	EXPECT_DOUBLE_EQ(source.getValue(), 0.9);
}

TEST(SkinControllerLink, SourceDeletedFirstStopsTheLink)
{
	auto source = std::make_unique<juce::Slider>();
	juce::Slider dest;
	auto link = std::make_unique<genericUI::ControllerLink>("s", "d", "c");
	// A null condition is allowed.
	link->create(source.get(), &dest, nullptr);
	source.reset();
	link.reset(); // must not touch the deleted source
	// There is no result to compare; touching the deleted source would show up as a crash or a
	// sanitizer report.
	SUCCEED();
}

TEST_F(SkinConditions, LinksAreWiredFromTheSkin)
{
	const std::string sliders = R"({"name":"src","rotary":{"width":"5","height":"5"}},{"name":"dst","rotary":{"width":"5","height":"5"}},
		{"name":"lbl","label":{"width":"5","height":"5"}})";
	build(skinWith(sliders, R"(,"controllerlinks":[{"source":"src","dest":"dst","condition":"lbl"}])"));
	EXPECT_EQ(editor->getControllerLinkCount(), 1u);

	auto& src = find<juce::Slider>("src");
	auto& dst = find<juce::Slider>("dst");
	src.setRange(0.0, 10.0);
	dst.setRange(0.0, 10.0);
	{
		juce::Slider::ScopedDragNotification drag(src);
		src.setValue(3.0, juce::sendNotificationSync);
	}
	EXPECT_DOUBLE_EQ(dst.getValue(), 3.0) << "a condition that is no button leaves the link unconditional";

	EXPECT_EQ(buildError(skinWith(sliders, R"(,"controllerlinks":[{"source":"src","dest":"nope","condition":"lbl"}])")),
			  "Failed to find component named nope");
	EXPECT_EQ(buildError(skinWith(sliders, R"(,"controllerlinks":[{"source":"src","dest":"dst","condition":"gone"}])")),
			  "Failed to find component named gone");
	// A label as source is no slider and must be refused; the wording of that error is left open.
	EXPECT_FALSE(buildError(skinWith(sliders, R"(,"controllerlinks":[{"source":"lbl","dest":"dst","condition":"lbl"}])")).empty());
}
