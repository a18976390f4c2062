#pragma once

// Drives one device from a plug-in host: a MIDI queue that any thread may feed, reassembly of
// system-exclusive messages delivered in pieces, MIDI clock, start and stop from the host's
// tempo and transport, the device run at its own rate through ResamplerInOut, and the latency
// the plug-in reports.
//
// Locks: lockAddMidiEvent serialises queue producers; lock guards processing, the read side of
// the queue, the rates, the block size and the latencies. Always lockAddMidiEvent before lock.
// Events handed to the device at once (sendMidiNow) take neither: the device guards itself.
// Units: host samples unless a name says otherwise.

#include "dsp/core/logRateLimiter.h"
#include "synth/midiBufferParser.h"
#include "synth/midiTypes.h"
#include "synth/resamplerInOut.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace synthLib
{
	class Device;

	class PluginCore
	{
	public:
		static constexpr size_t MidiQueueSize = 1024;
		// Free pool blocks of each size up to ReservedSysexBytes that the constructor makes sure of,
		// so that the messages in flight do not grow the pool on the audio thread.
		static constexpr size_t ReservedSysexBytes = 1024;
		static constexpr size_t ReservedSysexBlocks = 128;
		// The longest system-exclusive message reassembled from pieces; a longer one is dropped.
		static constexpr size_t MaxSysexBytes = MidiBufferParser::MaxSysexBytes;

		// The device is not owned and must outlive the plug-in core; it may be null.
		explicit PluginCore(Device* _device);
		~PluginCore();

		PluginCore(const PluginCore&) = delete;
		PluginCore& operator=(const PluginCore&) = delete;

		// Any thread. Never blocks for longer than a block in progress (only when the queue is
		// full) and never drops an event of a valid device: a full queue moves its oldest event
		// on into the next block's input.
		void addMidiEvent(const SMidiEvent& _ev);

		// Any thread but one inside process: an event without a place in a block (the plug-in's
		// editor and controller send these), handed to the device at once when it takes events
		// off the audio thread (Device::sendMidiNow), so that the audio thread does nothing for
		// it; its answers join the output of the next getMidiOut, ahead of that block's. Anything
		// else goes through addMidiEvent: a device that does not take it so, an invalid one, a
		// piece of a system-exclusive message (reassembled in the queue).
		// Order: these events keep theirs among themselves. Against the host's events, which the
		// device takes at the start of a block, an event sent here goes ahead of every block that
		// begins after it and after every block that has begun: what a user does in the editor
		// after hearing a host's program change reaches the device after it. The device may still
		// let short messages overtake waiting system-exclusive ones (the instrument does).
		void sendMidiNow(const SMidiEvent& _ev);

		// Audio thread, once per host block. Missing channel pointers may be null. Tempo in
		// beats per minute (below 1: no clock), position in quarter notes.
		void process(const AudioInputs& _inputs, const AudioOutputs& _outputs, size_t _frames, float _bpm, float _ppqPosition,
					 bool _isPlaying);

		// Any thread; wait for a block in progress.
		void setHostSamplerate(float _samplerate);
		void setBlockSize(uint32_t _blockSize);
		// Returns false when the count is unchanged.
		bool setLatencyBlocks(uint32_t _latencyBlocks);
		uint32_t getLatencyBlocks() const;
		uint32_t getLatencyMidiToOutput() const;
		uint32_t getLatencyInputToOutput() const;

		// Audio thread, after process: hands over the answers to events of sendMidiNow, then
		// everything the device produced since the last call (host offsets), in place of what
		// _midiOut held, and leaves the core's output empty. Allocates only when _midiOut has
		// less room than the events need.
		void getMidiOut(std::vector<SMidiEvent>& _midiOut);

		// Any thread; wait for a block in progress. The chunk is a version byte (1), the state
		// type, then the device's own bytes; chunks without that header go to the device's
		// unversioned restore.
		bool getState(std::vector<uint8_t>& _state, StateType _type);
		bool setState(const std::vector<uint8_t>& _state);

		Device* getDevice() const { return m_device; }
		// System-exclusive bytes queued here for the next block plus what the device has not
		// passed on yet (Device::getMidiInBacklogBytes). Any thread, without a lock.
		size_t getMidiInBacklogBytes() const;
		// Messages dropped for growing past MaxSysexBytes. Audio thread.
		uint64_t getDroppedSysexCount() const { return m_droppedSysex; }

	private:
		void insertMidiEvent(const SMidiEvent& _ev);
		float* getDummyBuffer(size_t _count);
		void processMidiInEvents();
		void processMidiInEvent(const SMidiEvent& _ev);
		void processMidiClock(float _bpm, float _ppqPosition, bool _isPlaying, size_t _frames);
		void updateDeviceLatency();
		bool isDeviceValid() const;

		std::array<SMidiEvent, MidiQueueSize> m_midiInQueue;
		std::atomic<uint64_t> m_midiInWriteCount{0};
		std::atomic<uint64_t> m_midiInReadCount{0};
		std::atomic<size_t> m_queuedSysexBytes{0}; // in the queue's slots

		std::vector<SMidiEvent> m_midiIn;
		std::vector<SMidiEvent> m_midiOut;
		SMidiEvent m_pendingSysex;
		bool m_skippingSysex = false; // the rest of a dropped message, up to its F7
		uint64_t m_droppedSysex = 0;
		dsp56k::LogRateLimiter m_droppedSysexLog;

		ResamplerInOut m_resampler;

		mutable std::mutex m_lock;
		std::mutex m_lockAddMidiEvent;

		// sendMidiNow: m_lockSendNow serialises its callers (and guards m_sentNowAnswers, their
		// scratch list); m_lockAnswers guards m_answers, which getMidiOut takes when
		// m_hasAnswers says there are some. Neither is ever held with m_lock or m_lockAddMidiEvent.
		std::mutex m_lockSendNow;
		std::vector<SMidiEvent> m_sentNowAnswers;
		std::mutex m_lockAnswers;
		std::vector<SMidiEvent> m_answers;
		std::atomic<bool> m_hasAnswers{false};

		Device* const m_device;

		std::vector<float> m_dummyBuffer;

		float m_hostSamplerate = 0.0f;
		float m_hostSamplerateInv = 0.0f;
		uint32_t m_blockSize = 0;
		uint32_t m_deviceLatencyMidiToOutput = 0;
		uint32_t m_deviceLatencyInputToOutput = 0;

		bool m_isPlaying = false;
		bool m_needsStart = false;
		double m_clockPhase = 0.0;

		uint32_t m_latencyBlocks = 1;
	};
} // namespace synthLib
