#pragma once

// One plug-in of the soak: the instrument device with its plug-in core, driven like a host
// drives it. Its driver thread plays the host's audio thread: random blocks with their MIDI,
// transport and audio, sample-rate and block-size changes, state saved and restored every few
// emulated seconds and now and then the whole plug-in torn down and built again. Unless the run
// compares instances, a second thread plays the host's message thread: it sends parameter
// changes as the editor does, reads the latency and does half of the state round trips while
// the audio runs.
//
// Every output block is checked (finite, within range, well-formed MIDI out); what is wrong is
// counted and the first few cases described.

#include "soakInput.h"
#include "soakWatchdog.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kxLib
{
	class Device;
}
namespace synthLib
{
	class PluginCore;
}

namespace orvekSoak
{
	struct Options
	{
		double seconds = 600; // emulated host time per instance
		uint32_t instances = 1;
		uint64_t seed = 1;
		bool sameInput = false; // every instance gets seed's input; compared block by block
		MidiMix midi = MidiMix::All;
		double rebuildSeconds = -1; // mean emulated time between rebuilds; 0 never, -1: 120 with several instances
		double stateSeconds = 4;	// mean emulated time between state round trips
		double watchdogSeconds = 120;
		double bootSeconds = 45; // the device's wall-time boot limit
		double warmupSeconds = 60;
		double rssSlackMiB = 16;
		std::string firmware;
		std::string descriptions;
		std::string recordDir; // raw output and input and a block log per instance
		// A fixed host set-up instead of random ones: rate, block size (every block that long) and
		// latency blocks.
		bool pinned = false;
		InputGenerator::Preparation pinnedPreparation{};
	};

	struct Figures
	{
		uint64_t blocks = 0;
		uint64_t hostFrames = 0;
		uint64_t midiOutEvents = 0;
		uint64_t midiOutSysexBytes = 0;
		uint64_t stateSaves = 0;
		uint64_t emptyStateSaves = 0; // the store held no valid dump
		uint64_t restores = 0;
		uint64_t restoresRefused = 0;
		uint64_t prepares = 0;
		uint64_t rebuilds = 0;
		uint64_t editorEvents = 0;
		double peakOutput = 0;
		double maxBlockWallSeconds = 0;
		// Faults.
		uint64_t nonFinite = 0;
		uint64_t outOfRange = 0;
		uint64_t badMidiOut = 0;
		uint64_t stateFaults = 0;
		uint64_t bootFailures = 0;
	};

	class Instance
	{
	public:
		Instance(uint32_t _index, const Options& _options, const Packets& _packets, Watchdog& _watchdog);
		~Instance();

		Instance(const Instance&) = delete;
		Instance& operator=(const Instance&) = delete;

		void start();
		void join();

		// Any thread.
		double emulatedSeconds() const { return m_emulatedSeconds.load(std::memory_order_relaxed); }
		bool finished() const { return m_finished.load(std::memory_order_acquire); }

		// After join.
		const Figures& figures() const { return m_figures; }
		const BlockCounts& inputCounts() const { return m_input.counts(); }
		const std::vector<std::string>& faultTexts() const { return m_faultTexts; }
		uint64_t faultCount() const;
		// One hash of the host output and the frame count per block, in order.
		const std::vector<std::pair<uint64_t, uint32_t>>& blockHashes() const { return m_hashes; }

	private:
		bool build();
		void teardown();
		void drive();
		void prepare(const InputGenerator::Preparation& _p);
		void processBlock(uint32_t _frames);
		void checkOutput(uint32_t _frames);
		// _checkRoundTrip: nothing ran between save and restore, so a fresh save must match.
		void stateRoundTrip(InputGenerator& _gen, Watchdog::Slot& _slot, bool _checkRoundTrip);
		void messageThread();
		void fault(const std::string& _text);

		const uint32_t m_index;
		const Options& m_options;
		Watchdog::Slot& m_slot;
		Watchdog::Slot* m_messageSlot = nullptr;

		InputGenerator m_input;
		InputGenerator m_messageInput;

		// The message thread holds it while it uses the plug-in; a rebuild holds it throughout.
		std::mutex m_pluginMutex;
		std::unique_ptr<kxLib::Device> m_device;
		std::unique_ptr<synthLib::PluginCore> m_core;

		InputGenerator::Preparation m_prep{};
		double m_rate = 44100;
		std::vector<float> m_inL, m_inR, m_outL, m_outR;
		std::vector<synthLib::SMidiEvent> m_events, m_midiOut;
		std::vector<uint8_t> m_olderState;
		std::vector<uint8_t> m_messageOlderState;

		std::atomic<double> m_emulatedSeconds{0};
		std::atomic<bool> m_finished{false};
		std::atomic<bool> m_stopMessages{false};
		std::atomic<bool> m_stateRequest{false};
		std::mutex m_faultMutex;
		Figures m_figures;
		std::vector<std::string> m_faultTexts;
		std::vector<std::pair<uint64_t, uint32_t>> m_hashes;

		std::FILE* m_recordAudio = nullptr;
		std::FILE* m_recordInput = nullptr;
		std::FILE* m_recordBlocks = nullptr;

		std::thread m_driver;
		std::thread m_messages;
	};
} // namespace orvekSoak
