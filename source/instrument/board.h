#pragma once

// The instrument's electronics: the firmware image, the microcontroller board, the DSP with its
// memory and peripherals, the thread that runs the DSP, and the word arrays through which audio
// enters and leaves. Time has one source, the host's audio: the DSP produces ESAI output frames
// only as fast as processAudio feeds it input frames, every output frame earns the
// microcontroller Fsys / 88200 cycles, and the DSP is held at its next output frame while the
// microcontroller is more than 32 frames behind. That hold is set by the microcontroller's own
// refills, which a thread without processor time does not make: the DSP also waits at an output
// frame while the microcontroller's latest refill lies more than maxUcLagAtBlockFrames behind
// (not before the microcontroller's first step, while it waits for the DSP, or once its waits
// were abandoned).
//
// Threads:
// - audio side (the instrument's audio block, and its constructing thread during boot):
//   getAudioInputs/getAudioOutputs, processAudio, sendMidi, receiveMidi, setBootMode;
// - the microcontroller thread: processUc and, through it, every host-port and port F callback;
// - the DSP thread (owned here): the ESAI callback after every output frame.
// The threads sleep at doorbells (one per thing waited for), rung by whoever changes it and only
// while somebody sleeps there: the DSP's frames cost the other two no lock and no system call.
// The DSP thread runs just below the audio side's priority (read as blocks come in).
//
// Holds the DSP's whole memory by value (about 36 MB): build it on the heap. Destroy it only
// after the microcontroller thread has stopped calling processUc.

#include "dsp/core/doorbell.h"
#include "dsp/core/dspThread.h"
#include "dsp/core/logRateLimiter.h"
#include "instrument/dspUnit.h"
#include "instrument/kxMc.h"
#include "instrument/midiInQueue.h"
#include "instrument/rom.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dsp56k
{
	class HDI08;
}

namespace mc68k
{
	class Hdi08;
	class Port;
} // namespace mc68k

namespace kxLib
{
	// Front-panel buttons held at power-up, 0 to 6 (setBootMode lists them).
	enum class BootMode : uint8_t
	{
	};

	class Board
	{
	public:
		// ESAI output frames per second: two per sample at 44.1 kHz.
		static constexpr uint32_t esaiFramesPerSecond = 88200;
		// The DSP is held while the microcontroller lags by more new frames than this.
		static constexpr uint32_t maxUcLagFrames = 32;
		// The microcontroller, waiting for new frames, is woken at every such multiple.
		static constexpr uint32_t dspAdvancedNotifyFrames = 16;
		// The audio side's priority is looked at again after this many samples on one thread.
		static constexpr uint32_t priorityCheckSamples = esaiFramesPerSecond / 2;
		// A microcontroller wait for the DSP longer than this is logged.
		static constexpr std::chrono::seconds longUcWait{10};
		// Samples that processAudio hands the DSP before it takes their output.
		static constexpr uint32_t maxPieceFrames = 1024;
		// The two global parameter changes the board sends the firmware once it has booted.
		static const std::vector<uint8_t>& getGlobalOverrides();

		// Loads the image from _romFile; only with an image are the chips connected. The DSP
		// thread runs from here on; it is started last, once everything it reaches is built.
		// _dspEngine builds the DSP's execution engine; nullptr chooses the board's own.
		explicit Board(std::string _romFile, dsp56k::JitFactory _dspEngine = nullptr);
		~Board();

		Board(const Board&) = delete;
		Board& operator=(const Board&) = delete;

		bool isValid() const { return rom.isValid(); }
		bool isBootCompleted() const { return bootCompleted.load(std::memory_order_acquire); }

		// 24-bit DSP words. Fill both inputs with n words before processAudio(n); afterwards each
		// of the six outputs (three stereo pairs: transmit slots 0-2, left and right) holds n.
		std::vector<std::vector<uint32_t>>& getAudioInputs() { return audioInputs; }
		std::vector<std::vector<uint32_t>>& getAudioOutputs() { return audioOutputs; }

		// One block of _frames samples (any number, run in pieces of maxPieceFrames) with _latency
		// extra samples of delay (at most synthLib::Device::MaxExtraLatencySamples). Returns at
		// once while the DSP has produced no output frame yet (the outputs keep their contents);
		// otherwise blocks until the DSP has produced the block's output, but never longer than
		// the audio wait limit per piece: then the rest of the block is silent, the time-out is
		// counted and logged (once a second at most), and the next block waits again. Audio side.
		void processAudio(uint32_t _frames, uint32_t _latency);

		// The longest wait of one block for the DSP, and for the microcontroller below: the
		// larger of this and 20 times the block's own duration. Audio side, between blocks.
		static constexpr std::chrono::milliseconds defaultAudioWaitLimit{2000};
		void setAudioWaitLimit(std::chrono::milliseconds _limit) { audioWaitLimit = _limit; }
		// Blocks that timed out waiting for the DSP. Audio side.
		uint64_t getAudioTimeouts() const { return audioTimeouts; }

		// Before a block's MIDI goes in: waits until the microcontroller has run to within
		// maxUcLagAtBlockFrames ESAI frames of the DSP, so that the firmware sees a block's MIDI
		// when the DSP reaches that block, whatever the operating system made of the
		// microcontroller thread meanwhile. Does not wait before the microcontroller's first
		// step, while it waits for the DSP itself, or once its waits were abandoned; waits at
		// most the audio wait limit, then goes on, counted and logged (once a second at most).
		// Audio side, one call per block.
		void waitForUc(uint32_t _frames);
		static constexpr uint32_t maxUcLagAtBlockFrames = 2 * maxUcLagFrames;
		uint64_t getUcWaitTimeouts() const { return ucWaitTimeouts; }
		// One synchronised microcontroller step; may block until the DSP has advanced. Returns
		// true. Microcontroller thread.
		bool processUc();
		// _steps synchronised steps, each a run of instructions (KxMc::run) up to the end of the
		// cycle budget, where processUc would make one step of each of them: the same refills,
		// instructions, cycles and hand-overs between the chips, and the same emulated time
		// between them, at a fraction of the cost. What the other threads change meanwhile (a
		// word from the DSP, a received byte, a button) is seen at the end of a run rather than
		// after the instruction at which it happened to arrive, as if it had come a little later.
		// Before the DSP's first frame a run is at most unthrottledRunCycles. Microcontroller
		// thread.
		void runUc(uint32_t _steps);
		static constexpr int32_t unthrottledRunCycles = 256;

		// One whole message for the firmware's serial input (MidiInQueue: channel messages go
		// ahead of system-exclusive ones). Any thread.
		void sendMidi(const std::vector<uint8_t>& _message) { midiIn.push(_message); }
		void sendMidi(const uint8_t* _message, size_t _size) { midiIn.push(_message, _size); }
		MidiInQueue& getMidiIn() { return midiIn; }
		// Every byte the firmware transmitted since the last call; _out is replaced only when
		// there was any. Audio side (any thread, one at a time).
		void receiveMidi(std::vector<uint8_t>& _out);
		// Bytes of the firmware's output one block takes without growing a list on the audio
		// thread: when the microcontroller's thread catches up after a stall, one block collects
		// what it sent meanwhile.
		static constexpr size_t midiOutReserve = 16384;

		// Presses or releases the buttons of a start mode; other values change nothing. Before
		// the microcontroller runs.
		void setBootMode(BootMode _mode);

		// For tests and diagnostics.
		KxMc& getKxMc() { return kxMc; }
		DspUnit& getDspUnit() { return dspUnit; }
		dsp56k::DSPThread& getDspThread() { return *dspThread; }
		uint32_t getEsaiFrameIndex() const { return esaiFrameIndex.load(std::memory_order_acquire); }
		int64_t getRemainingUcCycles() const { return remainingUcCycles; }
		double getUcCycleFraction() const { return ucCycleFraction; }
		bool isDspHalted() const { return dspHalted.load(std::memory_order_acquire); }

		// Grows the word arrays to _frames words each (never shrinks). Audio side.
		void ensureBufferSize(uint32_t _frames);
		// Releases a DSP held for the microcontroller. Any thread.
		void resumeDsp();
		// Ends every wait of the microcontroller thread for the DSP, now and from then on, so
		// that the thread can be stopped whatever the DSP does: a DSP that never takes an
		// interrupt (masked at the head of its queue) or never produces a frame would hold it
		// for ever. Once called, the chips no longer run in step. Any thread; for shutting down.
		void abandonUcWaits();

	private:
		// Chip timing (board.cpp).
		void prepareDsp();
		// Waits until the output ring holds _frames frames or the block's wait limit has passed.
		bool waitForOutput(uint64_t _frames, uint32_t _samples);
		std::chrono::microseconds blockWaitLimit(uint32_t _samples) const;
		bool isUcCaughtUp() const;
		void notifyUcProgress();
		void followAudioThreadPriority(uint32_t _frames);
		// Waits until the input ring has room for _frames more or the block's wait limit has passed.
		bool waitForInputRoom(uint64_t _frames, uint32_t _samples);
		// Input frames that _samples samples bring into the ring while the latency moves from
		// _insertedLatency towards _latency.
		static uint64_t inputFramesOf(uint32_t _samples, uint64_t _insertedLatency, uint32_t _latency);
		void onAudioTimeout(uint32_t _samples, bool _inputDropped);
		void syncUcToDsp();
		// One step; a run of instructions with _run (runUc), else one instruction (processUc).
		void processUcStep(bool _run);
		void haltDsp();
		// Lets the DSP run while _condition holds. Microcontroller thread.
		void waitDspWhile(const std::function<bool()>& _condition);
		// False when the piece timed out waiting for the DSP.
		bool processAudioPiece(uint32_t _offset, uint32_t _frames, uint32_t _latency);
		void onEsaiCallback();

		// Host port and MIDI between the chips (boardHostPort.cpp), microcontroller thread.
		void connectChips();
		bool isDspBusy() const;
		bool isDspInterruptPending() const;
		void onUcHostWrite(uint32_t _word);
		void onUcHostRead(bool _waitForData);
		void injectDspInterrupt(uint8_t _vector);
		uint8_t readUcHostFlags(uint8_t _isr) const;
		bool transferDspToUc();
		void updateHostFlags();
		void onPortFDirection(const mc68k::Port& _port);
		void injectGlobalOverrides();

		std::string romFile;
		Rom rom;

		int32_t lastHostFlags = 0;
		bool pendingDspNmi = false;
		bool hostWriteSeen = false;
		// The DSP stores the index at every output frame, while the microcontroller thread writes
		// the fields around it at every step and its CPU's state follows: the index gets a cache
		// line of its own, or each of them takes the other's line away at every frame as soon as
		// the two threads run on different processors. Padding, as in the DSP (dsp.h).
		char esaiFrameIndexPadBefore[60];
		std::atomic<uint32_t> esaiFrameIndex{0};
		char esaiFrameIndexPadAfter[60];
		uint32_t lastEsaiFrameIndex = 0;
		int64_t remainingUcCycles = 0;
		double ucCycleFraction = 0.0;

		KxMc kxMc;
		DspUnit dspUnit;

		mc68k::Hdi08* ucHostPort;
		dsp56k::HDI08* dspHostPort;

		std::vector<std::vector<uint32_t>> audioInputs;
		std::vector<std::vector<uint32_t>> audioOutputs;

		// Wired to the serial module's receive queue; fed from its drain on the microcontroller
		// thread (boardHostPort.cpp).
		MidiInQueue midiIn;
		MidiInQueue::Line serialLine();
		// What receiveMidi takes from the serial module: kept, so that a block builds no queue, and
		// with room for a burst of the firmware's output (midiOutReserve).
		std::vector<uint16_t> midiOutEntries;

		// Where the threads sleep: the microcontroller for DSP progress; the audio side for output
		// frames (or input room); the audio side and the DSP for the microcontroller to catch up
		// (isUcCaughtUp); the DSP while held.
		dsp56k::Doorbell dspAdvanced;
		dsp56k::Doorbell outputAvailable;
		dsp56k::Doorbell ucCaughtUp;
		dsp56k::Doorbell dspReleased;

		// The output frames the audio side sleeps for; 0 while it does not, and once rung.
		std::atomic<uint64_t> requestedOutputFrames{0};

		std::atomic<bool> dspHalted{false};

		std::atomic<bool> processingAudio{false};
		std::atomic<bool> bootCompleted{false};
		std::atomic<bool> ucWaitsAbandoned{false};
		dsp56k::LogRateLimiter longUcWaitLog; // microcontroller thread

		// Where the microcontroller stands, for the audio side's wait (waitForUc): the frame index
		// of its latest refill, whether it has taken a step yet, whether it waits for the DSP.
		std::atomic<uint32_t> ucFrameIndex{0};
		std::atomic<bool> ucStarted{false};
		std::atomic<bool> ucWaitsForDsp{false};
		uint64_t ucWaitTimeouts = 0;
		dsp56k::LogRateLimiter ucWaitTimeoutLog; // audio side

		// The audio side's thread as last seen, and its samples since its priority was read.
		int priorityThread = 0;
		uint32_t samplesSincePriorityCheck = 0;

		std::chrono::milliseconds audioWaitLimit = defaultAudioWaitLimit;
		uint64_t audioTimeouts = 0;
		dsp56k::LogRateLimiter audioTimeoutLog;

		// Last: started when everything above exists, stopped first.
		std::unique_ptr<dsp56k::DSPThread> dspThread;
	};
} // namespace kxLib
