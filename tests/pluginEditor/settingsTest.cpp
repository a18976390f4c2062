// The settings file of the editor-side processor: where it lives, and the latency it remembers.

#include "pluginEditor/pluginProcessor.h"
#include "pluginEditor/settings.h"

#include "pluginFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
	// Checks where the settings file lies, when it is written and how several writers share it.
	// ConfigHome points XDG_CONFIG_HOME at a temporary folder, so a test creates it before any
	// processor or settings object and lets it go last. SettingsProcessor supplies a processor
	// with a plugin core on a recording device. Results are mostly read through a second
	// PropertiesFile on the same path, which shows what reached the disk, not what an instance
	// holds in memory.
	juce::PropertiesFile::Options options()
	{
		juce::PropertiesFile::Options o;
		o.applicationName = "PellicorOrvek";
		o.filenameSuffix = ".settings";
		o.folderName = "PellicorOrvek";
		o.millisecondsBeforeSaving = 3000;
		o.storageFormat = juce::PropertiesFile::storeAsXML;
		return o;
	}

	// A configuration folder of its own for the test, restored afterwards.
	struct ConfigHome
	{
		juce::TemporaryFile dir;
		std::string previous;
		// Kept apart from previous because an unset variable and an empty one are different states
		// to restore.
		bool hadPrevious;

		ConfigHome()
		{
			const char* p = std::getenv("XDG_CONFIG_HOME");
			hadPrevious = p != nullptr;
			// Copied into a string, as the pointer from getenv may not survive the setenv below,
			// and a null pointer must not reach std::string.
			previous = p ? p : "";
			dir.getFile().createDirectory();
			setenv("XDG_CONFIG_HOME", dir.getFile().getFullPathName().toRawUTF8(), 1);
		}
		~ConfigHome()
		{
			dir.getFile().deleteRecursively();
			if (hadPrevious)
				setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
			else
				unsetenv("XDG_CONFIG_HOME");
		}
		// Has to match options(): folder name, then application name plus suffix.
		juce::File settingsFile() const { return dir.getFile().getChildFile("PellicorOrvek/PellicorOrvek.settings"); }
	};

	class SettingsProcessor : public pluginLib::test::StubbedProcessor<jucePluginEditorLib::Processor>
	{
	public:
		SettingsProcessor()
			: StubbedProcessor(BusesProperties().withOutput("Out", juce::AudioChannelSet::stereo()), options()), m_core(&device)
		{
			// The block size turns latency in blocks into samples, so the 192 expected further
			// down depends on the 64 here.
			m_core.setHostSamplerate(44100.0f);
			m_core.setBlockSize(64);
		}

		synthLib::PluginCore& getPlugin() override { return m_core; }

		// Declared before m_core, which receives its address, so it is built first and destroyed
		// last.
		pluginLib::test::RecordingDevice device;

	protected:
		pluginLib::Controller* createController() override { return nullptr; }

	private:
		synthLib::PluginCore m_core;
	};
} // namespace

TEST(Settings, LivesInTheUsersConfigurationFolder)
{
	const ConfigHome home;
	EXPECT_EQ(jucePluginEditorLib::Processor::getConfigFile(options()), home.settingsFile());

	unsetenv("XDG_CONFIG_HOME");
	EXPECT_EQ(jucePluginEditorLib::Processor::getConfigFile(options()), juce::File("~/.config/PellicorOrvek/PellicorOrvek.settings"));
	// A relative path is ignored, with the same result as an unset variable. ConfigHome's
	// destructor puts the original value back after both changes.
	setenv("XDG_CONFIG_HOME", "relative/path", 1);
	EXPECT_EQ(jucePluginEditorLib::Processor::getConfigFile(options()), juce::File("~/.config/PellicorOrvek/PellicorOrvek.settings"));
}

TEST(Settings, FreshProfileHasTheDefaults)
{
	const ConfigHome home;
	SettingsProcessor p;
	EXPECT_EQ(p.getPlugin().getLatencyBlocks(), 1u);
	EXPECT_EQ(p.getConfig().getIntValue("scale", 100), 100);
	EXPECT_TRUE(p.getConfig().getValue("skinFile").isEmpty());
	// Starting up and reading values must not create the file.
	EXPECT_FALSE(home.settingsFile().exists());
}

TEST(Settings, LatencyChangeIsSavedAtOnceAndOnlyWhenItChanges)
{
	const ConfigHome home;
	SettingsProcessor p;

	// 1 is already the current latency, so nothing changes and nothing is written.
	EXPECT_FALSE(p.setLatencyBlocks(1));
	EXPECT_FALSE(home.settingsFile().exists());

	EXPECT_TRUE(p.setLatencyBlocks(3));
	EXPECT_EQ(p.getPlugin().getLatencyBlocks(), 3u);
	ASSERT_TRUE(home.settingsFile().existsAsFile());
	juce::PropertiesFile onDisk(home.settingsFile(), options());
	EXPECT_EQ(onDisk.getIntValue("latencyBlocks", 0), 3);

	// The device runs three 64-sample blocks behind.
	EXPECT_EQ(p.device.getExtraLatencySamples(), 192u);

	// The same holds once a file exists: setting 3 again must not rewrite it.
	const auto written = home.settingsFile().getLastModificationTime();
	EXPECT_FALSE(p.setLatencyBlocks(3));
	EXPECT_EQ(home.settingsFile().getLastModificationTime(), written);
}

TEST(Settings, PendingChangesAreSavedWhenTheProcessorCloses)
{
	const ConfigHome home;
	{
		// The inner scope destroys the processor before the file is read, while the folder still
		// exists.
		SettingsProcessor p;
		p.getConfig().setValue("skinFile", "kxDefault.json");
	}
	juce::PropertiesFile onDisk(home.settingsFile(), options());
	EXPECT_EQ(onDisk.getValue("skinFile"), "kxDefault.json");
}

// Instances of the plug-in share the file: what one saves must not undo what another saved before,
// whichever keys each had loaded.
TEST(Settings, InstancesKeepEachOthersChanges)
{
	const ConfigHome home;
	SettingsProcessor a;
	// Both instances are open before either saves, so neither has loaded the other's key. A save
	// that wrote just its own values would drop "latencyBlocks" when b saves, or "scale" when a
	// does.
	SettingsProcessor b;

	ASSERT_TRUE(a.setLatencyBlocks(4));
	b.getConfig().setValue("scale", 150);
	ASSERT_TRUE(b.getConfig().saveIfNeeded());
	a.getConfig().setValue("skinFile", "kxDefault.json");
	ASSERT_TRUE(a.getConfig().saveIfNeeded());

	const juce::PropertiesFile onDisk(home.settingsFile(), options());
	EXPECT_EQ(onDisk.getIntValue("latencyBlocks", 0), 4);
	EXPECT_EQ(onDisk.getIntValue("scale", 0), 150);
	EXPECT_EQ(onDisk.getValue("skinFile"), "kxDefault.json");

	// A key one instance removes goes; one it never touched stays as the other saved it.
	b.getConfig().removeValue("scale");
	ASSERT_TRUE(b.getConfig().saveIfNeeded());
	const juce::PropertiesFile after(home.settingsFile(), options());
	EXPECT_FALSE(after.containsKey("scale"));
	EXPECT_EQ(after.getIntValue("latencyBlocks", 0), 4);
}

// Instances saving at the same moment, from threads of their own: every last value arrives.
TEST(Settings, InstancesSavingAtOnceLoseNothing)
{
	const ConfigHome home;
	constexpr int instances = 4;
	constexpr int rounds = 25;
	std::vector<std::thread> threads;
	for (int i = 0; i < instances; ++i)
	{
		// The index is copied because the loop moves on while the thread runs; the other variables
		// are shared by reference and last until the joins.
		threads.emplace_back(
			[&, i]
			{
				jucePluginEditorLib::Settings s(home.settingsFile(), options());
				for (int r = 1; r <= rounds; ++r)
				{
					// Each thread writes a key of its own, so a missing or older value means that
					// another thread's save overwrote the file. In all there are 4 x 25 = 100
					// saves.
					s.setValue("key" + juce::String(i), r);
					EXPECT_TRUE(s.save());
				}
			});
	}
	// All threads must be done before the file is read and before home deletes the folder.
	for (auto& t : threads)
		t.join();

	const juce::PropertiesFile onDisk(home.settingsFile(), options());
	for (int i = 0; i < instances; ++i)
		EXPECT_EQ(onDisk.getIntValue("key" + juce::String(i), 0), rounds) << i;
}
