#pragma once

// The plug-in's one per-user settings file, shared by every instance on the machine. Each instance
// remembers the values as it last read or wrote them, and a save writes only what it changed since
// into what the file holds by then: read, merged and written under a lock (a mutex for the
// instances of this process, a lock file for those of other processes), through a temporary file
// renamed over the old one. An instance thus never undoes another's change of another key; of two
// changes of one key, the one saved last stands. A change is saved after the options' delay, at
// once by saveIfNeeded, and when the object goes.
//
// Threads: any; the values are guarded by the property set's own lock. Saving blocks while another
// instance saves (at most a couple of seconds for a lock another process holds; then it saves
// without it).

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace jucePluginEditorLib
{
	class Settings : public juce::PropertiesFile
	{
	public:
		Settings(const juce::File& _file, const Options& _options);
		~Settings() override;

		// Hide the properties file's own, which would write this instance's values over the
		// others'. Call them through this class.
		bool saveIfNeeded();
		bool save();

	protected:
		void propertyChanged() override;

	private:
		class SaveTimer;

		bool mergeAndSave();

		const Options m_readOptions; // for reading what the file holds now
		const int m_saveDelayMs;
		juce::StringPairArray m_synced; // the values as last read from or written to the file
		juce::InterProcessLock m_fileLock;
		std::unique_ptr<SaveTimer> m_timer;
	};
} // namespace jucePluginEditorLib
