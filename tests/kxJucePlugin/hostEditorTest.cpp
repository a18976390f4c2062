// The plug-in's editor in a real VST 3 host (JUCE's own), on the test firmware beside the bundle:
// each built-in skin opens, shows the emulated LCD and is saved as a screenshot from the X
// server's pixels (the plug-in draws into its own embedded window, so a component snapshot of
// the host's side would be blank); two instances keep their editors open at once. Each test
// process has an X server of its own: the editors of tests running at the same time on the
// shared display can neither cover nor appear in a screenshot.

#include "slowMachine.h"
#include "xServer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

namespace
{
	juce::File bundle()
	{
		return juce::File(ORVEK_HOSTED_DIR).getChildFile("withFirmware/OrvekFX.vst3");
	}

	juce::PropertiesFile::Options settingsOptions()
	{
		juce::PropertiesFile::Options o;
		o.applicationName = "PellicorOrvek";
		o.filenameSuffix = ".settings";
		o.folderName = "PellicorOrvek";
		o.storageFormat = juce::PropertiesFile::storeAsXML;
		return o;
	}

	// A settings folder of the test's own, naming the skin the editor opens with.
	struct Settings
	{
		juce::TemporaryFile dir;
		explicit Settings(const juce::String& _skinFile, const juce::String& _displayName)
		{
			dir.getFile().createDirectory();
			setenv("XDG_CONFIG_HOME", dir.getFile().getFullPathName().toRawUTF8(), 1);
			juce::PropertiesFile file(dir.getFile().getChildFile("PellicorOrvek/PellicorOrvek.settings"), settingsOptions());
			file.setValue("skinFile", _skinFile);
			file.setValue("skinDisplayName", _displayName);
			file.setValue("skinFolder", "");
			file.saveIfNeeded();
		}
		~Settings() { dir.getFile().deleteRecursively(); }
	};

	std::unique_ptr<juce::AudioPluginInstance> load()
	{
		juce::VST3PluginFormat format;
		juce::OwnedArray<juce::PluginDescription> types;
		format.findAllTypesForFile(types, bundle().getFullPathName());
		if (types.size() != 1)
			return nullptr;
		juce::String error;
		auto p = format.createInstanceFromDescription(*types[0], 44100.0, 256, error);
		if (p)
		{
			p->setPlayConfigDetails(2, 2, 44100.0, 256);
			p->prepareToPlay(44100.0, 256);
		}
		return p;
	}

	// The host's window around the plug-in's editor, on the desktop at _x, _y.
	struct HostWindow
	{
		juce::Component frame;
		std::unique_ptr<juce::AudioProcessorEditor> editor;

		HostWindow(juce::AudioPluginInstance& _p, int _x, int _y) : editor(_p.createEditorIfNeeded())
		{
			if (!editor)
				return;
			frame.setOpaque(true);
			frame.addAndMakeVisible(*editor);
			frame.setBounds(_x, _y, editor->getWidth(), editor->getHeight());
			frame.addToDesktop(juce::ComponentPeer::windowIsTemporary);
			frame.setVisible(true);
		}
		~HostWindow()
		{
			frame.removeAllChildren();
			editor.reset();
		}
	};

	// Audio blocks and the message loop for a while: the firmware runs, the controller passes the
	// panel's state to the editor, the windows paint.
	void run(std::initializer_list<juce::AudioPluginInstance*> _plugins, int _ms)
	{
		juce::AudioBuffer<float> buffer(2, 256);
		juce::MidiBuffer midi;
		const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(_ms);
		while (std::chrono::steady_clock::now() < end)
		{
			for (auto* p : _plugins)
			{
				buffer.clear();
				midi.clear();
				p->processBlock(buffer, midi);
			}
			juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
		}
	}

	kxTest::PrivateXServer* g_xServer = nullptr;

	// The X server's pixels of the host's window, the plug-in's embedded window inside it.
	juce::Image grab(juce::Component& _window)
	{
		auto* peer = _window.getPeer();
		if (!peer)
			return {};
		int w = 0, h = 0;
		const auto pixels = kxTest::grabWindow(reinterpret_cast<unsigned long>(peer->getNativeHandle()), w, h);
		if (pixels.empty())
			return {};
		juce::Image img(juce::Image::RGB, w, h, false);
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x)
				img.setPixelAt(x, y, juce::Colour(0xff000000 | pixels[static_cast<size_t>(y * w + x)]));
		return img;
	}

	// The share of pixels of exactly this colour.
	double shareOf(const juce::Image& _img, uint32_t _rgb)
	{
		int64_t same = 0;
		for (int y = 0; y < _img.getHeight(); ++y)
			for (int x = 0; x < _img.getWidth(); ++x)
				same += (_img.getPixelAt(x, y).getARGB() & 0xffffff) == _rgb;
		return static_cast<double>(same) / std::max(1, _img.getWidth() * _img.getHeight());
	}

	void save(const juce::Image& _img, const juce::String& _name)
	{
		const auto file = juce::File(ORVEK_SCREENSHOT_DIR).getChildFile(_name + ".png");
		file.getParentDirectory().createDirectory();
		file.deleteFile();
		juce::FileOutputStream out(file);
		juce::PNGImageFormat().writeImageToStream(_img, out);
	}

	// Distinct colours in the image, counted on a coarse grid: a blank or one-colour window has few.
	int colourCount(const juce::Image& _img)
	{
		std::set<uint32_t> colours;
		for (int y = 0; y < _img.getHeight(); y += 4)
			for (int x = 0; x < _img.getWidth(); x += 4)
				colours.insert(_img.getPixelAt(x, y).getARGB() & 0xf0f0f0);
		return static_cast<int>(colours.size());
	}
} // namespace

class HostedEditor : public testing::TestWithParam<std::pair<const char*, const char*>>
{
};

TEST_P(HostedEditor, OpensEachBuiltInSkinAndSavesAScreenshot)
{
	const auto [file, name] = GetParam();
	const Settings settings(file, name);
	auto p = load();
	ASSERT_NE(p, nullptr);
	{
		HostWindow w(*p, 0, 0);
		ASSERT_NE(w.editor, nullptr);
		// Both skins are drawn at twice their size and shown at half: 1300 x 470 and 1200 x 740.
		EXPECT_GT(w.editor->getWidth(), 1000);
		EXPECT_GT(w.editor->getHeight(), 400);
		run({p.get()}, 3000);
		// The plug-in paints from its own message thread: a loaded machine may need longer.
		orvekTest::waitUntil([&] { return colourCount(grab(w.frame)) > 40; }, [&] { run({p.get()}, 200); });
		// What another test running at the same time shows on the shared display, over the
		// place of this window: it must not reach the screenshot.
		constexpr uint32_t foreign = 0xff00ff;
		const kxTest::ForeignWindow other(g_xServer->getInheritedDisplay(), 0, 0, 2000, 1200, foreign);
		const auto shot = grab(w.frame);
		ASSERT_TRUE(shot.isValid());
		EXPECT_EQ(shot.getWidth(), w.frame.getWidth());
		EXPECT_EQ(shot.getHeight(), w.frame.getHeight());
		save(shot, name);
		EXPECT_GT(colourCount(shot), 40) << "the window looks blank";
		EXPECT_LT(shareOf(shot, foreign), 0.01) << "another window is in the screenshot";
	}
	p->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Skins, HostedEditor,
						 testing::Values(std::make_pair("kxFrontPanel.json", "Device"), std::make_pair("kxDefault.json", "Editor")),
						 [](const auto& _info) { return std::string(_info.param.second); });

TEST(HostedEditors, TwoInstancesOpenAtOnceCloseInEitherOrder)
{
	const Settings settings("kxFrontPanel.json", "Device");
	for (const bool firstClosesFirst : {true, false})
	{
		auto a = load();
		auto b = load();
		ASSERT_TRUE(a && b);
		auto wa = std::make_unique<HostWindow>(*a, 0, 0);
		auto wb = std::make_unique<HostWindow>(*b, 0, 500);
		ASSERT_TRUE(wa->editor && wb->editor);
		run({a.get(), b.get()}, 600);
		if (firstClosesFirst)
		{
			wa.reset();
			a.reset();
			run({b.get()}, 300);
			wb.reset();
		}
		else
		{
			wb.reset();
			run({a.get(), b.get()}, 300);
			wa.reset();
			b.reset();
		}
		// The survivor still processes and opens a new editor.
		auto& survivor = a ? *a : *b;
		run({&survivor}, 200);
		EXPECT_NE(HostWindow(survivor, 0, 0).editor, nullptr);
	}
}

int main(int argc, char** argv)
{
	kxTest::ignoreXErrors();
	testing::InitGoogleTest(&argc, argv);
	if (GTEST_FLAG_GET(list_tests))
		return RUN_ALL_TESTS();
	// Large enough for the editors at 100 %, in true colour for the screenshots.
	kxTest::PrivateXServer xServer(2560, 1600);
	if (!xServer.isRunning())
	{
		std::fprintf(stderr, "no X server of the test's own: %s\n", xServer.getError().c_str());
		return 1;
	}
	g_xServer = &xServer;
	int result;
	{
		juce::ScopedJuceInitialiser_GUI juce;
		result = RUN_ALL_TESTS();
	}
	return result;
}
