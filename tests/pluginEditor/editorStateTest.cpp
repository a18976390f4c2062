// The editor window and the editor state: scaling, the right-click menu, bindings across
// windows, skin loading with its fallbacks, disk skins and export.

#include "editorFixture.h"

#include "../support/logCapture.h"

#include "synth/os.h"
#include "synth/pluginCore.h"

#include <filesystem>

using editorTest::EditorFixture;
using editorTest::embedded;
using editorTest::Skin;

namespace
{
	// Runs a real editor window and editor state over the fixture's in-memory skins, then checks
	// sizes, parameter values, settings and menu entries after each action. A test calls makeState
	// first, because openWindow dereferences the state; windows are closed before the state they
	// were built on. Menus are never shown to be read: entries flattens one level into strings,
	// subMenu steps into a nested level, and choose runs an entry's action directly. The settings
	// object belongs to the fixture, so it outlives both state and window and carries the choices
	// from one window to the next.
	juce::MouseEvent rightClickOn(juce::Component& _c)
	{
		return editorTest::clickOn(_c, juce::ModifierKeys::rightButtonModifier);
	}

	// The entries of a menu as "text" or "text*" when ticked; sub-menus as "text>", separators as "-".
	std::vector<std::string> entries(const juce::PopupMenu& _menu)
	{
		std::vector<std::string> out;
		// The iterator stays on one level by default, so a sub-menu gives a single "text>" entry
		// and its contents need a call of their own.
		for (juce::PopupMenu::MenuItemIterator it(_menu); it.next();)
		{
			const auto& item = it.getItem();
			if (item.isSeparator)
				out.emplace_back("-");
			else
				out.push_back(item.text.toStdString() + (item.subMenu ? ">" : "") + (item.isTicked ? "*" : ""));
		}
		return out;
	}

	// The result is a reference into _menu and is valid only as long as _menu is. Passing a
	// temporary from createMenu works because entries copies the texts before the full expression
	// ends.
	const juce::PopupMenu& subMenu(const juce::PopupMenu& _menu, const char* _name)
	{
		for (juce::PopupMenu::MenuItemIterator it(_menu); it.next();)
			if (it.getItem().text == _name && it.getItem().subMenu)
				return *it.getItem().subMenu;
		throw std::runtime_error(std::string("test: no sub-menu ") + _name);
	}

	// Matches the plain text, without the "*" or ">" that entries adds, and skips items that have
	// no action.
	void choose(const juce::PopupMenu& _menu, const std::string& _text)
	{
		for (juce::PopupMenu::MenuItemIterator it(_menu); it.next();)
			if (it.getItem().text.toStdString() == _text && it.getItem().action)
				return it.getItem().action();
		// Inside EXPECT_NO_THROW this makes a missing entry fail the test, so "nothing happened"
		// cannot pass just because nothing was found.
		throw std::runtime_error("test: no entry " + _text);
	}
} // namespace

TEST_F(EditorFixture, WindowScalesByTheUsersPercentTimesTheSkinsScale)
{
	struct Case
	{
		const char* skin;
		int percent;
		int w, h;
	};
	embedded()["huge.json"] = editorTest::skinJson(16384, 8000, "4");
	// The rows work out as 1000 x 0.5 x 1.5 = 750 by 600 x 0.75 = 450, and 1001 x 0.75 = 750.75 by
	// 333 x 0.75 = 249.75, both cut down. Unbounded, the last would be 16384 x 4 x 3 = 196608 by
	// 96000.
	const Case cases[] = {
		{"a.json", 150, 750, 450},											  // 150 % of a skin drawn at 0.5
		{"b.json", 75, 750, 249},											  // truncated, not rounded
		{"huge.json", 300, jucePluginEditorLib::EditorWindow::MaxSide, 4000}, // bounded
	};
	for (const auto& c : cases)
	{
		// Both values must be stored before makeState, which loads the remembered skin.
		// "huge.json" is not in makeState's list, so its row also needs the file name alone to be
		// enough.
		config->setValue("scale", c.percent);
		config->setValue("skinFile", c.skin);
		makeState();
		auto w = openWindow();
		EXPECT_EQ(w->getWidth(), c.w) << c.skin;
		EXPECT_EQ(w->getHeight(), c.h) << c.skin;
		EXPECT_EQ(w->getChildComponent(0), state->getEditor());
		// The window was built on *state, so it has to go first.
		w.reset();
		state.reset();
	}

	config->setValue("scale", 150);
	config->setValue("skinFile", "a.json");
	makeState();
	auto w = openWindow();
	// The window's size comes with a transform on the editor: 1.5 x 0.5 = 0.75 horizontally.
	EXPECT_FLOAT_EQ(state->getEditor()->getTransform().mat00, 0.75f);
}

TEST_F(EditorFixture, ScaleEntrySavesAtOnceAndTheNextWindowUsesIt)
{
	makeState();
	auto w = openWindow();
	// No scale is stored yet, so 100 % applies: 1000 x 0.5 = 500.
	EXPECT_EQ(w->getWidth(), 500);
	ASSERT_TRUE(state->evSetGuiScale);
	state->evSetGuiScale(200);
	EXPECT_EQ(w->getWidth(), 1000);
	// A second PropertiesFile reads what is on disk. The fixture delays automatic saving by 3000
	// ms, so finding 200 here already means the entry saved by itself.
	EXPECT_EQ(juce::PropertiesFile(settingsFile.getFile(), options()).getIntValue("scale"), 200);

	w.reset();
	state->evSetGuiScale(50); // no window: nothing
	EXPECT_EQ(config->getIntValue("scale"), 200);
	// The stored 200 decides, not the 50 sent in between: 1000 x 0.5 x 2 = 1000.
	w = openWindow();
	EXPECT_EQ(w->getWidth(), 1000);
}

TEST_F(EditorFixture, RightClickOpensTheMenuExceptInFileBrowsersAndTextFields)
{
	makeState();
	auto w = openWindow();
	auto& knob = *state->getEditor()->findComponent("knob");

	juce::TextEditor text;
	juce::FileBrowserComponent files(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, {}, nullptr,
									 nullptr);
	// The target is a child of the file browser, not the browser itself, so the check has to look
	// at the parents of the clicked component too.
	juce::Component inFiles;
	files.addAndMakeVisible(inFiles);
	state->getEditor()->addAndMakeVisible(text);
	state->getEditor()->addAndMakeVisible(files);

	const std::pair<juce::Component*, bool> cases[] = {{&knob, true}, {&text, false}, {&inFiles, false}, {state->getEditor(), true}};
	for (const auto& [target, opens] : cases)
	{
		// The window gets the event directly, with the target as its event component, as a
		// listener to nested components would.
		w->mouseDown(rightClickOn(*target));
		// The return value says whether a menu was open, so this line both checks the case and
		// clears up after it.
		EXPECT_EQ(juce::PopupMenu::dismissAllActiveMenus(), opens) << target->getName();
		// A dismissed menu finishes closing on the message loop. Without this the knob's menu
		// could still be counted in the next case, which expects none.
		juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
	}
	state->getEditor()->removeChildComponent(&text);
	state->getEditor()->removeChildComponent(&files);
}

TEST_F(EditorFixture, BindingsRestWhileNoWindowIsOpen)
{
	makeState();
	auto w = openWindow();
	auto& knob = dynamic_cast<juce::Slider&>(*state->getEditor()->findComponent("knob"));
	knob.setValue(20);
	EXPECT_EQ(cutoff().getUnnormalizedValue(), 20);

	w.reset();
	// The state keeps the editor, so the knob still exists and moves; only its link to the
	// parameter rests.
	knob.setValue(40);
	EXPECT_EQ(cutoff().getUnnormalizedValue(), 20);

	w = openWindow();
	// On reopening the parameter wins: the knob falls back from 40 to 20 instead of pushing 40
	// into the parameter.
	EXPECT_EQ(knob.getValue(), 20.0);
	knob.setValue(60);
	EXPECT_EQ(cutoff().getUnnormalizedValue(), 60);
}

TEST_F(EditorFixture, SkinChosenWhileNoWindowIsOpenLeavesNoBindingToOldControls)
{
	// A menu left open across the window's closing still switches the skin.
	makeState();
	auto w = openWindow();
	const auto menu = state->createMenu();
	w.reset();
	// The one resting binding is the knob on Cutoff. Kept past the skin change, it would refer to
	// a control of the old editor when the next window wakes the bindings.
	ASSERT_EQ(state->getParameterBinding().getDisabledBindings().size(), 1u);
	choose(subMenu(menu, "GUI Skin"), "B");
	EXPECT_TRUE(state->getParameterBinding().getDisabledBindings().empty());

	w = openWindow();
	// "b.json" has no controls, so any binding found here would be a leftover from "a.json".
	EXPECT_TRUE(state->getParameterBinding().getBindings().empty());
	EXPECT_EQ(w->getWidth(), 1001);
}

// A menu outlives whatever showed it: the host may remove the plug-in while the menu is open.
// Its entries then do nothing, rather than reach into the editor state that went with it.
TEST_F(EditorFixture, MenuEntriesDoNothingOnceTheEditorStateIsGone)
{
	makeState();
	const auto menu = state->createMenu();
	// The menu keeps its copies of the actions, so each of them has to find out for itself that
	// the state is gone.
	state.reset();

	EXPECT_NO_THROW(choose(subMenu(menu, "Latency (blocks)"), "4"));
	EXPECT_EQ(processor.getPlugin().getLatencyBlocks(), 1u);
	EXPECT_NO_THROW(choose(subMenu(menu, "GUI Scale"), "200%"));
	EXPECT_NO_THROW(choose(subMenu(menu, "GUI Skin"), "B"));
	EXPECT_NO_THROW(choose(subMenu(menu, "GUI Skin"), "Export current skin to 'skins' folder on disk"));
	// Processor and settings outlive the state, so an action that still ran would show here as
	// "b.json", or above as a latency of 4.
	EXPECT_EQ(config->getValue("skinFile"), "a.json");
}

TEST_F(EditorFixture, LoadingTheCurrentSkinDoesNothing)
{
	makeState();
	EXPECT_EQ(state->created, 1);
	auto* editor = state->getEditor();
	// A marker that no skin load would write: if loadSkin stored the file name even for the
	// current skin, it would be overwritten.
	config->setValue("skinFile", "untouched");
	state->loadSkin({"A", "a.json", ""});
	// The count is needed besides the pointer, since a rebuilt editor could land at the same
	// address.
	EXPECT_EQ(state->created, 1);
	EXPECT_EQ(state->getEditor(), editor);
	EXPECT_EQ(config->getValue("skinFile"), "untouched");
}

TEST_F(EditorFixture, BrokenSkinFallsBackToTheFirstBuiltInSkin)
{
	makeState();
	// Starting from B tells a fallback to the first skin apart from simply keeping the previous
	// one.
	state->loadSkin({"B", "b.json", ""});
	auto w = openWindow();
	orvekTest::LogCapture log;
	state->loadSkin({"broken.json (skins/x)", "broken.json", "skins/x"});
	EXPECT_EQ(state->getCurrentSkin(), (Skin{"A", "a.json", ""}));
	EXPECT_EQ(config->getValue("skinFile"), "a.json");
	// The open window has to take over the replacement editor, not keep the one it was showing.
	EXPECT_EQ(w->getChildComponent(0), state->getEditor());
	const auto lines = log.lines();
	EXPECT_NE(std::find(lines.begin(), lines.end(), "ERROR: Failed to create editor: Failed to load json"), lines.end());
}

TEST_F(EditorFixture, FirstBuiltInSkinBrokenStillGivesTheHostAnEditor)
{
	// Here the fallback is itself the broken skin, so there is nothing left to load and getEditor
	// has to return something that is not a skin.
	makeState({{"Broken", "broken.json", ""}, {"A", "a.json", ""}});
	ASSERT_NE(state->getEditor(), nullptr);
	EXPECT_FALSE(state->hasSkinEditor());
	EXPECT_EQ(config->getValue("skinFile"), "broken.json");
	auto w = openWindow();
	EXPECT_GT(w->getWidth(), 0);
	EXPECT_GT(w->getHeight(), 0);

	// Its menu offers the other skins but no export of the missing one (disk skins that other
	// tests leave beside the module may follow the built-in ones).
	const auto skins = entries(subMenu(state->createMenu(), "GUI Skin"));
	// Stops the test before begin() + 2 could run past the end.
	ASSERT_GE(skins.size(), 2u);
	EXPECT_EQ(std::vector<std::string>(skins.begin(), skins.begin() + 2), (std::vector<std::string>{"Broken*", "A"}));
	EXPECT_EQ(std::count(skins.begin(), skins.end(), "Export current skin to 'skins' folder on disk"), 0);
	state->loadSkin({"A", "a.json", ""});
	EXPECT_TRUE(state->hasSkinEditor());
}

TEST_F(EditorFixture, MenuTicksWhatIsChosen)
{
	makeState();
	// 110 is not among the offered percentages, so no scale entry is ticked.
	config->setValue("scale", 110);
	auto menu = state->createMenu();
	EXPECT_EQ(entries(menu), (std::vector<std::string>{"GUI Skin>", "GUI Scale>", "Latency (blocks)>"}));
	EXPECT_EQ(entries(subMenu(menu, "GUI Scale")), (std::vector<std::string>{"50%", "75%", "100%", "125%", "150%", "200%", "300%"}));
	EXPECT_EQ(entries(subMenu(menu, "Latency (blocks)")),
			  (std::vector<std::string>{"0 (DAW will report proper CPU usage)", "1 (default)*", "2", "4", "8"}));

	config->setValue("scale", 125);
	// A menu is a snapshot of the moment it was built, so ticks change only in a new one. 125 % is
	// the fourth entry, index 3, as is a latency of 4 further down.
	menu = state->createMenu();
	EXPECT_EQ(entries(subMenu(menu, "GUI Scale"))[3], "125%*");
	choose(subMenu(menu, "Latency (blocks)"), "4");
	EXPECT_EQ(processor.getPlugin().getLatencyBlocks(), 4u);
	EXPECT_EQ(entries(subMenu(state->createMenu(), "Latency (blocks)"))[3], "4*");
}

TEST_F(EditorFixture, SkinsOnDiskAndExport)
{
	const auto skins = std::filesystem::path(synthLib::getModulePath(true)) / "skins";
	// The folder lies beside the module and outlasts a single test, so leftovers are removed
	// before and after.
	std::filesystem::remove_all(skins);
	makeState();

	// Without a skins folder only the built-in skins and the export.
	EXPECT_EQ(entries(subMenu(state->createMenu(), "GUI Skin")),
			  (std::vector<std::string>{"A*", "B", "-", "Export current skin to 'skins' folder on disk"}));

	// JSON files one level down count, nothing else.
	std::filesystem::create_directories(skins / "one");
	std::filesystem::create_directories(skins / "empty");
	std::filesystem::create_directories(skins / "one" / "deeper");
	for (const auto& f : {skins / "one" / "x.json", skins / "one" / "y.JSON", skins / "top.json", skins / "one" / "deeper" / "z.json",
						  skins / "one" / "notes.txt"})
		juce::File(f.string()).replaceWithText(editorTest::skinJson(300, 200, "1"));
	auto found = jucePluginEditorLib::PluginEditorState::findDiskSkins();
	// Directory order is not fixed; sorting puts "x.json" ahead of "y.JSON" for the checks by
	// index.
	std::sort(found.begin(), found.end(), [](const Skin& _a, const Skin& _b) { return _a.jsonFilename < _b.jsonFilename; });
	ASSERT_EQ(found.size(), 2u);
	EXPECT_EQ(found[0], (Skin{"x.json (skins/one)", "x.json", "skins/one"}));
	// The extension is matched without regard to case, and the name keeps its spelling.
	EXPECT_EQ(found[1].jsonFilename, "y.JSON");

	// A disk skin loads from its folder and offers no export.
	state->loadSkin(found[0]);
	EXPECT_EQ(state->getWidth(), 300);
	const auto menu = entries(subMenu(state->createMenu(), "GUI Skin"));
	EXPECT_EQ(std::count(menu.begin(), menu.end(), "x.json (skins/one)*"), 1);
	EXPECT_EQ(std::count(menu.begin(), menu.end(), "Export current skin to 'skins' folder on disk"), 0);

	// A built-in skin exports into skins/<name>.
	state->loadSkin({"A", "a.json", ""});
	state->exportCurrentSkin();
	EXPECT_TRUE(std::filesystem::exists(skins / "a" / "a.json"));

	// A "skins" that is a file cannot take the export: reported, not thrown into the host.
	std::filesystem::remove_all(skins);
	// With a plain file at that path no folder can be created below it.
	juce::File(skins.string()).replaceWithText("in the way");
	EXPECT_NO_THROW(state->exportCurrentSkin());
	std::filesystem::remove_all(skins);
}
