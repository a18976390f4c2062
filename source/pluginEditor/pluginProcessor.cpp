/*
 * Ties the plug-in's latency to its per-user settings file and decides where that file lives. The
 * constructor opens the file, so the settings are ready when a subclass's constructor body runs. A
 * newly chosen latency goes to the core first and is written once the core has accepted it;
 * applySavedLatencyBlocks goes the other way, from the file to the core.
 */
#include "pluginEditor/pluginProcessor.h"

#include "dsp/core/logging.h"
#include "synth/pluginCore.h"

#include <cstdlib>

namespace jucePluginEditorLib
{
	Processor::Processor(const BusesProperties& _busesProperties, const juce::PropertiesFile::Options& _configOptions)
		: pluginLib::Processor(_busesProperties), m_config(std::make_unique<Settings>(getConfigFile(_configOptions), _configOptions))
	{
	}

	Processor::~Processor()
	{
		m_config.reset();
	}

	juce::File Processor::getConfigFile(const juce::PropertiesFile::Options& _options)
	{
#if JUCE_LINUX || JUCE_BSD
		juce::File base("~/.config");
		// A relative XDG_CONFIG_HOME is ignored and ~/.config stays in use.
		if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && juce::File::isAbsolutePath(xdg))
			base = juce::File(xdg);

		auto dir = _options.folderName.isNotEmpty() ? base.getChildFile(_options.folderName) : base;
		const auto& suffix = _options.filenameSuffix;
		// Both spellings of the suffix lead to the same name: "Synth" with ".settings" or with
		// "settings" gives "Synth.settings".
		return suffix.startsWithChar('.') ? dir.getChildFile(_options.applicationName).withFileExtension(suffix)
										  : dir.getChildFile(_options.applicationName + "." + suffix);
#else
		return _options.getDefaultFile();
#endif
	}

	bool Processor::setLatencyBlocks(const uint32_t _blocks)
	{
		if (!getPlugin().setLatencyBlocks(_blocks))
			return false;
		saveLatencyBlocks(_blocks);
		return true;
	}

	bool Processor::applySavedLatencyBlocks()
	{
		const auto current = static_cast<int>(getPlugin().getLatencyBlocks());
		// The current latency is the default, so a missing key compares equal below and changes
		// nothing.
		const auto saved = m_config->getIntValue("latencyBlocks", current);
		if (saved == current)
			return false;
		// Taken as it stands, a count in the billions would overflow the latency in samples.
		if (saved < 0 || saved > static_cast<int>(MaxLatencyBlocks))
		{
			LOG("Ignoring latencyBlocks " << saved << " of the settings file " << m_config->getFile().getFullPathName() << ": 0 to "
										  << MaxLatencyBlocks << " blocks can be chosen");
			return false;
		}
		getPlugin().setLatencyBlocks(static_cast<uint32_t>(saved));
		saveLatencyBlocks(static_cast<uint32_t>(saved));
		return true;
	}

	void Processor::saveLatencyBlocks(const uint32_t _blocks)
	{
		m_config->setValue("latencyBlocks", static_cast<int>(_blocks));
		m_config->saveIfNeeded();
	}
} // namespace jucePluginEditorLib
