/*
 * Turns each save into a read, merge and write of the shared file. A change starts the timer
 * through propertyChanged, and the timer, a direct call or the destructor leads to mergeAndSave,
 * where the snapshot in m_synced tells this instance's changes from the others'. Locks are taken
 * in a fixed order: the values' lock, the process-wide mutex, then the file lock.
 */
#include "pluginEditor/settings.h"

#include "dsp/core/logging.h"

#include <mutex>

namespace jucePluginEditorLib
{
	namespace
	{
		constexpr int FileLockTimeoutMs = 2000;

		// The base class saves nothing by itself: every save is a merge of this class.
		juce::PropertiesFile::Options withoutOwnSaving(juce::PropertiesFile::Options _options)
		{
			_options.millisecondsBeforeSaving = -1;
			_options.processLock = nullptr;
			return _options;
		}

		juce::PropertiesFile::Options readOnly(juce::PropertiesFile::Options _options)
		{
			_options = withoutOwnSaving(_options);
			// The object that reads the file for a merge must not write it back when it is
			// destroyed.
			_options.doNotSave = true;
			return _options;
		}

		std::mutex& instancesOfThisProcess()
		{
			static std::mutex m;
			return m;
		}

		juce::String lockName(const juce::File& _file)
		{
			// Derived from the full path, so that instances using the same file meet at the same
			// lock.
			return "orvekSettings_" + juce::String::toHexString(_file.getFullPathName().hashCode64()) + ".lock";
		}
	} // namespace

	class Settings::SaveTimer : public juce::Timer
	{
	public:
		explicit SaveTimer(Settings& _settings) : m_settings(_settings) {}
		void timerCallback() override
		{
			// JUCE timers repeat; stopping makes this a single shot per change.
			stopTimer();
			m_settings.saveIfNeeded();
		}

	private:
		Settings& m_settings;
	};

	Settings::Settings(const juce::File& _file, const Options& _options)
		: juce::PropertiesFile(_file, withoutOwnSaving(_options)), m_readOptions(readOnly(_options)),
		  m_saveDelayMs(_options.millisecondsBeforeSaving), m_synced(getAllProperties()), m_fileLock(lockName(_file)),
		  m_timer(std::make_unique<SaveTimer>(*this))
	{
	}

	Settings::~Settings()
	{
		// The timer goes first so that no callback reaches a half-destroyed object; the other
		// methods test m_timer for null because of this.
		m_timer.reset();
		saveIfNeeded();
		// Nothing is left for the base's own save on destruction.
		setNeedsToBeSaved(false);
	}

	void Settings::propertyChanged()
	{
		juce::PropertiesFile::propertyChanged();
		if (m_saveDelayMs == 0)
			saveIfNeeded();
		else if (m_saveDelayMs > 0 && m_timer)
			m_timer->startTimer(m_saveDelayMs);
	}

	bool Settings::saveIfNeeded()
	{
		const juce::ScopedLock values(getLock());
		return !needsToBeSaved() || mergeAndSave();
	}

	bool Settings::save()
	{
		const juce::ScopedLock values(getLock());
		return mergeAndSave();
	}

	bool Settings::mergeAndSave()
	{
		if (m_timer)
			m_timer->stopTimer();

		std::lock_guard inProcess(instancesOfThisProcess());
		const bool locked = m_fileLock.enter(FileLockTimeoutMs);
		if (!locked)
			LOG("The settings file " << getFile().getFullPathName() << " is locked by another process; saved without the lock");

		// What the others have saved since this instance last looked, with this instance's own
		// changes on top.
		juce::PropertiesFile onDisk(getFile(), m_readOptions);
		auto merged = onDisk.getAllProperties();
		const auto& mine = getAllProperties();
		for (int i = 0; i < mine.size(); ++i)
		{
			const auto& key = mine.getAllKeys()[i];
			const auto& value = mine.getAllValues()[i];
			// Example: with "scale" 100 in the snapshot and 150 here, 150 is written; a "skinFile"
			// equal to its snapshot is skipped, so another instance's newer one stays.
			if (!m_synced.getAllKeys().contains(key) || m_synced[key] != value)
				merged.set(key, value);
		}
		for (const auto& key : m_synced.getAllKeys())
		{
			// In the snapshot but no longer here means that this instance removed the key.
			if (!mine.getAllKeys().contains(key))
				merged.remove(juce::StringRef(key));
		}
		// Assigned directly, so the others' values are taken over without a call of
		// propertyChanged.
		getAllProperties() = merged;

		const bool saved = juce::PropertiesFile::save();
		// After a failed save the old snapshot stays, and the next merge still recognises this
		// instance's changes.
		if (saved)
			m_synced = merged;
		if (locked)
			m_fileLock.exit();
		return saved;
	}
} // namespace jucePluginEditorLib
