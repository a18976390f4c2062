// The plug-in's editor in a real VST 3 host (JUCE's own), on the test firmware beside the bundle:
// each built-in skin opens, shows the emulated LCD and is saved as a screenshot from the X
// server's pixels (the plug-in draws into its own embedded window, so a component snapshot of
// the host's side would be blank); two instances keep their editors open at once.

#include "xServer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>

namespace
{
	juce::File bundle() { return juce::File(ORVEK_HOSTED_DIR).getChildFile("withFirmware/OrvekFX.vst3"); }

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

	// The X server's pixels of a screen area.
	juce::Image grab(juce::Rectangle<int> _area)
	{
		const auto pixels = kxTest::grabScreen(_area.getX(), _area.getY(), _area.getWidth(), _area.getHeight());
		if (pixels.size() != static_cast<size_t>(_area.getWidth() * _area.getHeight()))
			return {};
		juce::Image img(juce::Image::RGB, _area.getWidth(), _area.getHeight(), false);
		for (int y = 0; y < _area.getHeight(); ++y)
			for (int x = 0; x < _area.getWidth(); ++x)
				img.setPixelAt(x, y, juce::Colour(0xff000000 | pixels[static_cast<size_t>(y * _area.getWidth() + x)]));
		return img;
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
		const auto shot = grab(w.frame.getBounds());
		ASSERT_TRUE(shot.isValid());
		save(shot, name);
		EXPECT_GT(colourCount(shot), 40) << "the window looks blank";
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
	juce::ScopedJuceInitialiser_GUI juce;
	return RUN_ALL_TESTS();
}
