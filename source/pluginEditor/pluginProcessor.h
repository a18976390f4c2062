#pragma once

// The layer between the instrument-neutral processor and the instrument's own: the plug-in's one
// per-user settings file, and a latency setter that remembers the chosen latency in it. Every
// editor-side class reads and writes its settings through getConfig; no other settings store
// exists.
//
// Keys: "latencyBlocks" (integer, host blocks), "scale" (integer, percent), "skinDisplayName",
// "skinFile", "skinFolder" (texts), and the patch browser's own keys.
//
// Threads: construction, setLatencyBlocks and the settings file on the message thread; the
// properties file guards its values with its own lock.

#include "pluginEditor/settings.h"
#include "pluginParams/processor.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace jucePluginEditorLib
{
	class Processor : public pluginLib::Processor
	{
	public:
		// Opens (and loads, when it exists) the settings file described by _configOptions.
		Processor(const BusesProperties& _busesProperties, const juce::PropertiesFile::Options& _configOptions);
		// Saves pending settings changes.
		~Processor() override;

		Settings& getConfig() { return *m_config; }

		// The latencies the menu offers reach this far; a larger one in the settings file is broken.
		static constexpr uint32_t MaxLatencyBlocks = 8;

		// True when the latency changed; the new value is saved at once, not after the save delay.
		bool setLatencyBlocks(uint32_t _blocks) override;

		// Where the settings file of these options lives. On Linux the toolkit's own rule would put
		// a visible folder into the home directory; the per-user configuration folder
		// ($XDG_CONFIG_HOME, else ~/.config) is where Linux users look for settings.
		static juce::File getConfigFile(const juce::PropertiesFile::Options& _options);

	protected:
		// Writes "latencyBlocks" and saves the file when that changed it.
		void saveLatencyBlocks(uint32_t _blocks);
		// Gives the plug-in core the "latencyBlocks" of the settings file; a value outside 0 to
		// MaxLatencyBlocks is logged and ignored. True when the core's latency changed. For the
		// end of the concrete processor's constructor, once the core exists.
		bool applySavedLatencyBlocks();

	private:
		std::unique_ptr<Settings> m_config;
	};
} // namespace jucePluginEditorLib
