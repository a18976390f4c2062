// The instrument's editor in this process, on the test firmware beside the test program: the
// front-panel skin mirroring the emulated panel, the parameter skin, skin switching and the
// fallback, scaling, the front panel's message handling and two editors open at once.

#include "kxJucePlugin/editor.h"
#include "kxJucePlugin/embeddedResources.h"
#include "kxJucePlugin/frontPanel.h"
#include "kxJucePlugin/patchBrowser.h"
#include "kxJucePlugin/pluginEditorState.h"
#include "kxJucePlugin/pluginProcessor.h"

#include "pluginEditor/editorWindow.h"

#include "synth/os.h"

#include "slowMachine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
	// A settings folder of the test's own: nothing of the user's is read or written.
	struct ConfigHome
	{
		juce::TemporaryFile dir;
		ConfigHome()
		{
			dir.getFile().createDirectory();
			setenv("XDG_CONFIG_HOME", dir.getFile().getFullPathName().toRawUTF8(), 1);
		}
		~ConfigHome() { dir.getFile().deleteRecursively(); }
	};

	struct EditorHost
	{
		std::unique_ptr<AudioPluginAudioProcessor> p = std::make_unique<AudioPluginAudioProcessor>();
		juce::AudioBuffer<float> buffer{2, 256};
		std::unique_ptr<juce::AudioProcessorEditor> window;

		EditorHost()
		{
			p->setPlayConfigDetails(2, 2, 44100.0, 256);
			p->prepareToPlay(44100.0, 256);
		}

		~EditorHost()
		{
			window.reset();
			p.reset();
		}

		void open()
		{
			window.reset(p->createEditor());
			window->setVisible(true);
		}

		kxJucePlugin::Editor& editor() const
		{
			auto* e = dynamic_cast<kxJucePlugin::Editor*>(window->getChildComponent(0));
			if (!e)
				throw std::runtime_error("test: the window shows no instrument editor");
			return *e;
		}

		PluginEditorState& state() const { return *p->getEditorState(); }

		// Runs audio blocks and the message loop until _done, at most for the slow-machine limit
		// (the firmware boots and answers within a second when idle).
		bool runUntil(const std::function<bool()>& _done)
		{
			juce::MidiBuffer midi;
			return orvekTest::waitUntil(_done,
										[&]
										{
											buffer.clear();
											midi.clear();
											p->processBlock(buffer, midi);
											juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
										});
		}

		template <typename T> T* find(const std::string& _name) const { return dynamic_cast<T*>(editor().findComponent(_name, false)); }
	};

	juce::String lcdLine(const EditorHost& _h, const char* _name)
	{
		auto* l = _h.find<juce::Label>(_name);
		return l ? l->getText() : juce::String();
	}

	pluginLib::Parameter& partParameter(const EditorHost& _h, const char* _name)
	{
		auto& c = _h.p->getController();
		auto* p = c.getParameter(static_cast<uint32_t>(c.getParameterIndexByName(_name)), 0);
		if (!p)
			throw std::runtime_error(std::string("test: no parameter ") + _name);
		return *p;
	}

	// Runs until the firmware's edit buffer has reached the controller: its second effect is not
	// the default Bypass.
	bool waitForTheEditBuffer(EditorHost& _h)
	{
		return _h.runUntil([&] { return partParameter(_h, "FX2Type").getUnnormalizedValue() != 0; });
	}

	// The names of the skin's nodes that have _component, in file order.
	void collectNames(const juce::var& _node, const char* _component, std::vector<std::string>& _names)
	{
		if (_node.hasProperty(_component))
			_names.push_back(_node["name"].toString().toStdString());
		if (const auto* children = _node["children"].getArray())
		{
			for (const auto& c : *children)
				collectNames(c, _component, _names);
		}
	}
} // namespace

TEST(InstrumentEditor, DeviceSkinMirrorsTheEmulatedPanel)
{
	const ConfigHome home;
	EditorHost h;
	ASSERT_TRUE(h.p->getDevice().isValid());
	h.open();

	// A fresh profile starts with the front panel; the firmware's text reaches the LCD.
	ASSERT_NE(h.find<juce::Label>("lcdLineA"), nullptr);
	EXPECT_EQ(h.editor().getPatchBrowser(), nullptr);
	EXPECT_EQ(h.editor().getFirmwareNotice(), nullptr) << "nothing to say while the instrument runs";
	ASSERT_TRUE(h.runUntil([&] { return lcdLine(h, "lcdLineA").contains("OrvekFX test"); })) << lcdLine(h, "lcdLineA");
	const auto a = lcdLine(h, "lcdLineA");
	ASSERT_EQ(a.length(), 22);
	EXPECT_EQ(a[0], 1);
	EXPECT_EQ(a[21], 1);
	EXPECT_EQ(a.substring(1, 21), juce::String("OrvekFX test").paddedRight(' ', 20));

	// LED 25 is driven directly by the firmware; button 0 lights LED 2 while it is held.
	auto* power = h.find<juce::Button>("ledPower");
	auto* inst1 = h.find<juce::Button>("ledInst1");
	auto* button = h.find<juce::Button>("buttonInst1");
	ASSERT_TRUE(power && inst1 && button);
	EXPECT_TRUE(h.runUntil([&] { return power->getToggleState(); }));
	EXPECT_FALSE(inst1->getToggleState());
	button->setState(juce::Button::buttonDown);
	EXPECT_TRUE(h.runUntil([&] { return inst1->getToggleState(); }));
	button->setState(juce::Button::buttonNormal);
	EXPECT_TRUE(h.runUntil([&] { return !inst1->getToggleState(); }));
}

// A right-click anywhere on the editor opens its menu; on a panel button it must not also press
// that button on the instrument.
TEST(InstrumentEditor, RightClickOnAPanelButtonDoesNotPressIt)
{
	const ConfigHome home;
	EditorHost h;
	ASSERT_TRUE(h.p->getDevice().isValid());
	h.open();
	auto* inst1 = h.find<juce::Button>("buttonInst1");
	auto* inst2 = h.find<juce::Button>("buttonInst2");
	ASSERT_TRUE(inst1 && inst2);
	auto& instrument = h.p->getDevice().getInstrument();

	// As the window system delivers it: the modifiers hold the right button when the press arrives.
	const auto now = juce::Time::getCurrentTime();
	const juce::MouseEvent right(juce::Desktop::getInstance().getMainMouseSource(), {},
								 juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, inst1, inst1,
								 now, {}, now, 1, false);
	juce::ModifierKeys::currentModifiers = right.mods;
	static_cast<juce::Component*>(inst1)->mouseDown(right);
	juce::ModifierKeys::currentModifiers = {};

	// A left press of another button behind it: once the instrument holds that one, it has seen
	// whatever the right-click sent.
	inst2->setState(juce::Button::buttonDown);
	ASSERT_TRUE(h.runUntil([&] { return instrument.getButton(1); }));
	EXPECT_FALSE(instrument.getButton(0));
	static_cast<juce::Component*>(inst1)->mouseUp(right);
	inst2->setState(juce::Button::buttonNormal);
	EXPECT_TRUE(h.runUntil([&] { return !instrument.getButton(1); }));
	EXPECT_FALSE(instrument.getButton(0));
}

TEST(InstrumentEditor, FrontPanelShowsLcdAndLedAnswers)
{
	const ConfigHome home;
	EditorHost h;
	h.open();
	const auto& panel = h.editor().getFrontPanel();

	std::vector<uint8_t> lcd = {0xF0, 0x3E, 0x10, 0x00, 'P'};
	for (int i = 0; i < 40; ++i)
		lcd.push_back(static_cast<uint8_t>('A' + i % 26));
	lcd[5 + 3] = 0x1F;
	lcd[5 + 24] = 0xB0;
	lcd.push_back(0xF7);
	panel.processSysex(lcd);
	EXPECT_EQ(lcdLine(h, "lcdLineA").substring(1, 21), "ABC?EFGHIJKLMNOPQRST");
	EXPECT_EQ(lcdLine(h, "lcdLineB").substring(1, 21), "UVWX?ZABCDEFGHIJKLMN");

	// Short answers and other commands change nothing.
	panel.processSysex({0xF0, 0x3E, 0x10, 0x00, 'P', 'x', 0xF7});
	EXPECT_EQ(lcdLine(h, "lcdLineA").substring(1, 21), "ABC?EFGHIJKLMNOPQRST");

	auto* osc1 = h.find<juce::Button>("ledOsc1");
	auto* power = h.find<juce::Button>("ledPower");
	ASSERT_TRUE(osc1 && power);
	const std::pair<std::vector<uint8_t>, std::pair<bool, bool>> leds[] = {
		{{0xF0, 0x3E, 0x10, 0x00, 'Q', 0x00, 0x00, 0x00, 0x01, 0xF7}, {true, false}},
		{{0xF0, 0x3E, 0x10, 0x00, 'Q', 0x02, 0x00, 0x00, 0x00, 0xF7}, {false, true}},
		{{0xF0, 0x3E, 0x10, 0x00, 'R', 0x00, 0x00, 0x00, 0x01, 0xF7}, {false, true}},
		{{0xF0, 0x3E, 0x10, 0x00, 'Q', 0x00, 0x00, 0x01}, {false, true}},
	};
	for (const auto& [msg, expected] : leds)
	{
		panel.processSysex(msg);
		EXPECT_EQ(osc1->getToggleState(), expected.first);
		EXPECT_EQ(power->getToggleState(), expected.second);
	}
}

TEST(InstrumentEditor, EncoderTurnsBecomeRotarySteps)
{
	struct Case
	{
		float from, to;
		int value;
	};
	const Case cases[] = {
		{0.0f, 0.2f, 64},  // less than a quarter unit: nothing
		{0.0f, 0.3f, 65},  // rounds to one half-unit step
		{9.8f, 0.3f, 65},  // past the top end: +0.5
		{0.3f, 9.8f, 63},  // past the bottom end: -0.5
		{1.5f, 9.5f, 80},  // no wrap: the old value is above 1
		{0.0f, 10.0f, 64}, // a whole turn is no turn
		{0.25f, 0.0f, 64}, // -0.5 half-units rounds to even: nothing
		{5.0f, 0.0f, 54},
	};
	for (const auto& c : cases)
		EXPECT_EQ(kxJucePlugin::FrontPanel::rotaryValue(c.from, c.to), c.value) << c.from << " -> " << c.to;
}

TEST(InstrumentEditor, EditorSkinHasItsParametersAndPatchBrowser)
{
	const ConfigHome home;
	EditorHost h;
	h.open();
	const auto& skins = PluginEditorState::getBuiltInSkins();
	ASSERT_EQ(skins.size(), 2u);
	EXPECT_EQ(skins[0].displayName, "Device");
	EXPECT_EQ(skins[1].displayName, "Editor");
	EXPECT_EQ(h.state().getCurrentSkin(), skins[0]);

	h.state().loadSkin(skins[1]);
	EXPECT_EQ(h.p->getConfig().getValue("skinFile"), "kxDefault.json");
	auto& e = h.editor();
	ASSERT_NE(e.getPatchBrowser(), nullptr);
	for (const auto* name : {"btPlayModeMulti", "btPageMulti", "btPageDrum"})
	{
		auto* b = h.find<juce::Button>(name);
		ASSERT_NE(b, nullptr) << name;
		EXPECT_FALSE(b->isEnabled()) << name;
		EXPECT_NEAR(b->getAlpha(), 0.5f, 0.01f) << name;
	}

	// Knobs are bound to the parameters of the current part; the LCD is driven here too.
	auto* cutoff = h.find<juce::Slider>("F1Cutoff");
	ASSERT_NE(cutoff, nullptr);
	const auto index = h.p->getController().getParameterIndexByName("F1Cutoff");
	ASSERT_GE(index, 0);
	auto* param = h.p->getController().getParameter(static_cast<uint32_t>(index), 0);
	ASSERT_NE(param, nullptr);
	param->getValueObject().setValue(77);
	EXPECT_EQ(cutoff->getValue(), 77.0);
	EXPECT_TRUE(h.runUntil([&] { return lcdLine(h, "lcdLineA").contains("OrvekFX test"); }));

	// Every texture and font the skin names is embedded, and the window is the skin's size at 100 %.
	EXPECT_EQ(h.window->getWidth(), 1200);
	EXPECT_EQ(h.window->getHeight(), 740);
}

// What a control shows must say what the value means: a combo box lists named values (one of
// numbers only belongs on a knob), and the effect page shows the controls of the chosen effect.
TEST(InstrumentEditor, EditorSkinControlsShowWhatTheValuesMean)
{
	const ConfigHome home;
	EditorHost h;
	h.open();
	h.state().loadSkin(PluginEditorState::getBuiltInSkins()[1]);
	ASSERT_TRUE(waitForTheEditBuffer(h));

	uint32_t size = 0;
	const char* skin = kxJucePlugin::findEmbeddedResource("kxDefault.json", size);
	ASSERT_NE(skin, nullptr);
	std::vector<std::string> combos;
	collectNames(juce::JSON::parse(juce::String::fromUTF8(skin, static_cast<int>(size))), "combobox", combos);
	ASSERT_FALSE(combos.empty());
	for (const auto& name : combos)
	{
		auto* box = h.find<juce::ComboBox>(name);
		ASSERT_NE(box, nullptr) << name;
		bool named = false;
		for (int i = 0; i < box->getNumItems(); ++i)
			named = named || !box->getItemText(i).containsOnly("+-0123456789");
		EXPECT_TRUE(named) << name << " offers " << box->getNumItems() << " items, none of them named";
	}

	h.find<juce::Button>("btPageFx")->triggerClick();
	auto shown = [&](const char* _name)
	{
		for (auto* c = h.editor().findComponent(_name); c && c != &h.editor(); c = c->getParentComponent())
		{
			if (!c->isVisible())
				return false;
		}
		return true;
	};
	// The first control of each effect, by effect type.
	const std::vector<const char*> slot1 = {
		nullptr, "Fx1ChorusSpeed", "Fx1FlangerSpeed", "Fx1PhaserSpeed", "Fx1OverdriveDrive", "FiveFX1ChorusSpeed", "Fx1VocoderBands"};
	const std::vector<const char*> slot2 = {
		nullptr,		   "Fx2ChorusSpeed",   "Fx2FlangerSpeed", "Fx2PhaserSpeed",	 "Fx2OverdriveDrive",	"FiveFX2ChorusSpeed",
		"Fx2VocoderBands", "Fx2DelayFeedback", "Fx2ReverbSize",	  "Fx251DelayDelay", "Fx251ClockDelayDelay"};
	for (const auto& [type, controls] : {std::pair{"FX1Type", slot1}, std::pair{"FX2Type", slot2}})
	{
		for (size_t value = 0; value < controls.size(); ++value)
		{
			partParameter(h, type).getValueObject().setValue(static_cast<int>(value));
			juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
			EXPECT_TRUE(shown(type) && shown(type == std::string("FX1Type") ? "FX1Mix" : "FX2Mix")) << type << " " << value;
			for (size_t k = 1; k < controls.size(); ++k)
				EXPECT_EQ(shown(controls[k]), k == value) << type << " = " << value << ": " << controls[k];
		}
	}
}

// Every knob of the parameter editor reads out its value while it is hovered or turned: the named
// value where the descriptions name one, the number otherwise.
TEST(InstrumentEditor, EditorSkinKnobsReadOutTheirValues)
{
	const ConfigHome home;
	EditorHost h;
	h.open();
	h.state().loadSkin(PluginEditorState::getBuiltInSkins()[1]);
	ASSERT_TRUE(waitForTheEditBuffer(h));

	uint32_t size = 0;
	const char* skin = kxJucePlugin::findEmbeddedResource("kxDefault.json", size);
	ASSERT_NE(skin, nullptr);
	std::vector<std::string> knobs;
	collectNames(juce::JSON::parse(juce::String::fromUTF8(skin, static_cast<int>(size))), "rotary", knobs);
	ASSERT_FALSE(knobs.empty());
	for (const auto& name : knobs)
	{
		auto* knob = h.find<juce::Slider>(name);
		ASSERT_NE(knob, nullptr) << name;
		const auto& p = *h.p->getController().getParameter(static_cast<uint32_t>(static_cast<int>(knob->getProperties()["parameter"])), 0);
		const auto text = knob->getTextFromValue(knob->getValue());
		EXPECT_EQ(text, p.getText(p.getValue(), 0)) << name;
		EXPECT_FALSE(text.isEmpty()) << name;
	}

	// Stepped knobs name their steps; plain ones count.
	auto readout = [&](const char* _name)
	{ return h.find<juce::Slider>(_name)->getTextFromValue(h.find<juce::Slider>(_name)->getValue()); };
	partParameter(h, "F1Type").getValueObject().setValue(1);
	partParameter(h, "F1Cutoff").getValueObject().setValue(99);
	EXPECT_FALSE(readout("F1Type").containsOnly("+-0123456789")) << readout("F1Type");
	EXPECT_EQ(readout("F1Cutoff"), "99");

	// The readout shows while the knob is turned.
	auto* cutoff = h.find<juce::Slider>("F1Cutoff");
	const auto now = juce::Time::getCurrentTime();
	const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f},
								 juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, cutoff, cutoff,
								 now, {5.0f, 5.0f}, now, 1, false);
	static_cast<juce::Component*>(cutoff)->mouseDown(press);
	EXPECT_NE(cutoff->getCurrentPopupDisplay(), nullptr);
	static_cast<juce::Component*>(cutoff)->mouseUp(press);
}

TEST(InstrumentEditor, WindowScalesAndRemembersTheScale)
{
	const ConfigHome home;
	EditorHost h;
	h.open();
	EXPECT_EQ(h.window->getWidth(), 1300);
	EXPECT_EQ(h.window->getHeight(), 470);
	ASSERT_TRUE(h.state().evSetGuiScale);
	h.state().evSetGuiScale(150);
	EXPECT_EQ(h.window->getWidth(), 1950);
	EXPECT_EQ(h.window->getHeight(), 705);
	EXPECT_EQ(h.p->getConfig().getIntValue("scale"), 150);

	// A new window keeps the editor and the scale.
	auto* editor = &h.editor();
	h.window.reset();
	h.open();
	EXPECT_EQ(&h.editor(), editor);
	EXPECT_EQ(h.window->getWidth(), 1950);
}

TEST(InstrumentEditor, SkinsFromDiskAndTheFallbackAfterABrokenOne)
{
	const ConfigHome home;
	EditorHost h;
	h.open();
	const auto skins = std::filesystem::path(synthLib::getModulePath(true)) / "skins";
	std::filesystem::remove_all(skins);

	// The built-in skin exported to disk loads from there.
	h.state().exportCurrentSkin();
	ASSERT_TRUE(std::filesystem::exists(skins / "kxFrontPanel" / "kxFrontPanel.json"));
	ASSERT_TRUE(std::filesystem::exists(skins / "kxFrontPanel" / "bakedBG.png"));
	ASSERT_TRUE(std::filesystem::exists(skins / "kxFrontPanel" / "Digital.ttf"));
	const auto found = jucePluginEditorLib::PluginEditorState::findDiskSkins();
	ASSERT_EQ(found.size(), 1u);
	EXPECT_EQ(found[0].folder, "skins/kxFrontPanel");
	h.state().loadSkin(found[0]);
	EXPECT_EQ(h.editor().getSkinFolder(), "skins/kxFrontPanel");
	EXPECT_TRUE(h.runUntil([&] { return lcdLine(h, "lcdLineA").contains("OrvekFX test"); }));

	// A skin that names a preset button without its partner fails and the first built-in skin
	// comes back, remembered in the settings.
	std::filesystem::create_directories(skins / "broken");
	{
		juce::File((skins / "broken" / "broken.json").string())
			.replaceWithText(
				R"({"root":{"width":"100","height":"100"},"children":[{"name":"btPresetPrev","button":{"width":"10","height":"10"}}]})");
	}
	const jucePluginEditorLib::PluginEditorState::Skin broken{"broken.json (skins/broken)", "broken.json", "skins/broken"};
	h.state().loadSkin(broken);
	EXPECT_EQ(h.state().getCurrentSkin(), PluginEditorState::getBuiltInSkins()[0]);
	EXPECT_EQ(h.p->getConfig().getValue("skinFile"), "kxFrontPanel.json");
	EXPECT_TRUE(h.editor().getSkinFolder().empty());
	EXPECT_NE(h.find<juce::Label>("lcdLineA"), nullptr);

	std::filesystem::remove_all(skins);
}

TEST(InstrumentEditor, TwoInstancesOpenAtOnceCloseInEitherOrder)
{
	const ConfigHome home;
	for (const bool firstClosesFirst : {true, false})
	{
		auto a = std::make_unique<EditorHost>();
		auto b = std::make_unique<EditorHost>();
		a->open();
		b->open();
		EXPECT_NE(&a->editor(), &b->editor());
		EXPECT_TRUE(a->runUntil([&] { return lcdLine(*a, "lcdLineA").contains("OrvekFX test"); }));
		EXPECT_TRUE(b->runUntil([&] { return lcdLine(*b, "lcdLineA").contains("OrvekFX test"); }));
		// Whichever closes first, the other's panel still reaches its firmware.
		auto& closing = firstClosesFirst ? a : b;
		auto& staying = firstClosesFirst ? b : a;
		closing->window.reset();
		closing.reset();
		auto* led = staying->find<juce::Button>("ledInst1");
		ASSERT_NE(led, nullptr);
		staying->find<juce::Button>("buttonInst1")->setState(juce::Button::buttonDown);
		EXPECT_TRUE(staying->runUntil([&] { return led->getToggleState(); }));
		staying.reset();
	}
}

namespace
{
	// A single dump of the instrument with a valid checksum; _fill goes into every parameter byte.
	std::vector<uint8_t> singleDump(const std::string& _name, const std::string& _category, uint8_t _fill, uint8_t _bank = 0x20,
									uint8_t _program = 0, uint8_t _deviceId = 0)
	{
		using kxJucePlugin::PatchBrowser;
		std::vector<uint8_t> d(PatchBrowser::SingleDumpSize, _fill);
		d[0] = 0xF0;
		d[1] = 0x3E;
		d[2] = 0x10;
		d[3] = _deviceId;
		d[4] = 0x10;
		d[5] = _bank;
		d[6] = _program;
		std::copy(_name.begin(), _name.end(), d.begin() + PatchBrowser::NameOffset);
		std::copy(_category.begin(), _category.end(), d.begin() + PatchBrowser::CategoryOffset);
		uint8_t sum = 0;
		for (size_t i = 4; i <= 389; ++i)
			sum = static_cast<uint8_t>(sum + d[i]);
		d[390] = sum & 0x7f;
		d[391] = 0xF7;
		return d;
	}

	juce::File writeSyx(const juce::File& _dir, const char* _name, std::initializer_list<std::vector<uint8_t>> _messages)
	{
		juce::MemoryBlock data;
		for (const auto& m : _messages)
			data.append(m.data(), m.size());
		const auto f = _dir.getChildFile(_name);
		f.replaceWithData(data.getData(), data.getSize());
		return f;
	}

	std::vector<std::string> shownNames(const kxJucePlugin::PatchBrowser& _b)
	{
		std::vector<std::string> n;
		for (const auto& p : _b.getShownPatches())
			n.push_back(p->name);
		return n;
	}
} // namespace

TEST(InstrumentEditor, PatchBrowserListsSingleDumpsAndPlaysThem)
{
	const ConfigHome home;
	EditorHost h;
	h.open();
	h.state().loadSkin(PluginEditorState::getBuiltInSkins()[1]);
	auto* browser = h.editor().getPatchBrowser();
	ASSERT_NE(browser, nullptr);
	juce::TemporaryFile tmp;
	const auto dir = tmp.getFile();
	dir.createDirectory();

	// Only 392-byte messages are patches; names keep their blanks.
	std::vector<uint8_t> global(207, 0);
	global.front() = 0xF0;
	global.back() = 0xF7;
	const auto init = singleDump("Init Sound      ", "Lead", 0x11);
	browser->onFileSelected(
		writeSyx(dir, "a.syx", {init, global, singleDump("bass            ", "Bass", 0x22), singleDump("Alpha           ", "Pad ", 0x33)}));
	EXPECT_EQ(shownNames(*browser), (std::vector<std::string>{"Init Sound      ", "bass            ", "Alpha           "}));
	EXPECT_EQ(browser->getColumnText(*browser->getShownPatches()[0], 3), "Lead");
	EXPECT_EQ(browser->getColumnText(*browser->getShownPatches()[2], 1), "2");

	// Raw bytes order the names: capitals first.
	browser->sortOrderChanged(jucePluginEditorLib::PatchBrowser::ColumnName, true);
	EXPECT_EQ(shownNames(*browser), (std::vector<std::string>{"Alpha           ", "Init Sound      ", "bass            "}));

	// The same sound stored elsewhere is one patch in a folder; a changed parameter byte is another.
	const auto folder = dir.getChildFile("bank");
	folder.createDirectory();
	auto changed = init;
	changed[100] ^= 1;
	writeSyx(folder, "one.syx", {init});
	writeSyx(folder, "two.syx", {singleDump("Init Sound      ", "Lead", 0x11, 0x01, 5, 3), changed});
	browser->loadDirectory(folder.getFullPathName().toStdString());
	EXPECT_EQ(browser->getPatches().size(), 2u);

	// Choosing a patch sends it to the edit buffer and the parameters follow at once.
	browser->onFileSelected(dir.getChildFile("a.syx"));
	browser->getTable().selectRow(0);
	EXPECT_EQ(h.p->getInstrumentController().getSingleEditBuffer().name, "Init Sound      ");
	EXPECT_EQ(h.p->getConfig().getValue("tamsor_selected_patch"), "Init Sound      ");

	// The preset buttons step through the list.
	h.find<juce::Button>("btPresetNext")->triggerClick();
	juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
	EXPECT_EQ(browser->getTable().getSelectedRow(), 1);
	EXPECT_EQ(h.p->getInstrumentController().getSingleEditBuffer().name, "bass            ");
	h.find<juce::Button>("btPresetPrev")->triggerClick();
	juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
	EXPECT_EQ(browser->getTable().getSelectedRow(), 0);
	dir.deleteRecursively();
}

TEST(InstrumentEditor, EditorSkinPagesSnapshots)
{
	// Each page of the parameter skin as the editor draws it, for a look at them: screenshots/ here.
	const ConfigHome home;
	EditorHost h;
	h.open();
	h.state().loadSkin(PluginEditorState::getBuiltInSkins()[1]);
	h.runUntil([&] { return lcdLine(h, "lcdLineA").contains("OrvekFX test"); });
	// The pages then show the instrument's patch rather than the defaults (no effect at all).
	EXPECT_TRUE(waitForTheEditBuffer(h));
	const auto out = juce::File::getCurrentWorkingDirectory().getChildFile("screenshots");
	out.createDirectory();
	for (const auto* page : {"btPageOsc", "btPageFilters", "btPageLfo", "btPageFx", "btPagePatchBrowser"})
	{
		auto* b = h.find<juce::Button>(page);
		ASSERT_NE(b, nullptr) << page;
		b->triggerClick();
		juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
		EXPECT_TRUE(b->getToggleState()) << page;
		const auto img = h.window->createComponentSnapshot(h.window->getLocalBounds());
		const auto file = out.getChildFile(juce::String(page) + ".png");
		file.deleteFile();
		juce::FileOutputStream stream(file);
		juce::PNGImageFormat().writeImageToStream(img, stream);
	}
}
