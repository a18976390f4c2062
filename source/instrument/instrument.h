#pragma once

// The emulated instrument below the device layer: finds the firmware image, owns the board with
// both chips, runs the microcontroller on its own thread "MC68331", converts audio between
// floats and the DSP's 24-bit words, buffers the MIDI bytes to and from the firmware and gives
// access to the front panel.
//
// Threads: the constructing thread (construction, processNoAudio during start-up, setButton),
// any thread (sendMidi, sendMidiNow and their event forms), the host's audio thread (process,
// readMidiOut, getDirtyFlags and the panel), and "MC68331", which never takes the instrument's
// lock: what it shares with the callers is guarded inside the board. Every operation but isValid,
// isBootCompleted and destruction requires a valid instrument.

#include "instrument/board.h"
#include "instrument/instrumentLink.h"
#include "synth/midiTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kxLib
{
	class Instrument final : public InstrumentLink
	{
	public:
		static constexpr uint32_t romSize = 524288;
		static constexpr uint32_t updateMinSize = 307200;
		static constexpr uint32_t updateMaxSize = 409600;
		static constexpr uint32_t dirtyLeds = 1;
		static constexpr uint32_t dirtyLcd = 2;
		static constexpr size_t midiOutReserve = Board::midiOutReserve;

		// Searches the firmware beside the plug-in: a ".bin" of 512 KB, else an update ".mid".
		// A non-zero _bootMode holds the buttons of that start mode during boot.
		explicit Instrument(uint32_t _bootMode);
		// The same with the firmware file already chosen ("" for none) and, for measurements, the
		// DSP's execution engine (nullptr: the board's own).
		Instrument(uint32_t _bootMode, const std::string& _romFile, dsp56k::JitFactory _dspEngine = nullptr);
		// Stops the microcontroller thread, feeding one-sample blocks until it has acknowledged;
		// blocks until then. Its waits for the DSP end at once, so a DSP that never takes what
		// the firmware gives it cannot hold the destruction.
		~Instrument() override;

		Instrument(const Instrument&) = delete;
		Instrument& operator=(const Instrument&) = delete;

		bool isValid() const { return board && board->isValid(); }
		// What keeps an instrument that is not valid silent, for the user: what is missing or wrong
		// and where the firmware belongs. Empty for a valid one. Set by the constructor.
		const std::string& getProblem() const { return problem; }
		// Where the firmware is looked for and which files count, as a sentence for the user.
		static std::string whereFirmwareGoes();
		bool isBootCompleted() const { return board && board->isBootCompleted(); }
		// Two ESAI frames per sample; 0 until the DSP program runs its audio interface.
		uint64_t getInstrumentSamples() const override { return board ? board->getEsaiFrameIndex() / 2 : 0; }
		// The microcontroller's own time in samples at 44100 Hz: its CPU cycles at its clock,
		// published after every batch of steps. Until the firmware starts driving the DSP it is the
		// firmware's time alone; from then on it also counts the microcontroller's waits for a DSP
		// that the host runs as it can, and says nothing more of the firmware's progress. Any thread.
		uint64_t getMicrocontrollerSamples() const { return ucSamples.load(std::memory_order_acquire); }
		// What the firmware has shown of its start-up (KxMc::StartReport). Any thread; valid
		// instrument only.
		KxMc::StartReport getStartReport() const { return board->getKxMc().getStartReport(); }
		void stopWatchingStart() { board->getKxMc().stopWatchingStart(); }

		// Stops both chips' threads and releases the board, as the destructor does; the instrument
		// is invalid from then on and costs no processor time. For a device that gives up on its
		// firmware. The constructing thread; blocks until both threads have ended.
		void stop();

		// One block: _inputs 2 channels (left, right), _outputs 6 (three stereo pairs), _latency
		// extra samples of delay. Blocks until the chips have run it; takes the lock throughout.
		void process(const float* const* _inputs, float* const* _outputs, uint32_t _frames, uint32_t _latency);
		void processNoAudio(uint32_t _frames, uint32_t _latency) override;

		// Each call is one whole message for the firmware, passed on at the next block
		// (MidiInQueue: channel messages go ahead of system-exclusive ones). Any thread; waits for
		// no block.
		void sendMidi(synthLib::ByteView _bytes) override;
		// The same, put into the firmware's input at once rather than by the next block: behind
		// the messages that wait for it, if any, else on the calling thread. Any thread; waits
		// for no block. A message sent this way carries no time within a block.
		void sendMidiNow(synthLib::ByteView _bytes);
		void sendMidi(uint8_t _a);
		void sendMidi(uint8_t _a, uint8_t _b);
		void sendMidi(uint8_t _a, uint8_t _b, uint8_t _c);
		// A system-exclusive event sends its bytes; a short one as many bytes as its status byte
		// calls for.
		void sendMidiEvent(const synthLib::SMidiEvent& _event);
		void sendMidiEventNow(const synthLib::SMidiEvent& _event);
		// System-exclusive bytes sent but not yet on the firmware's serial line. Any thread,
		// without the lock.
		size_t getPendingSysexBytes() const;
		// What the firmware's input lost and coalesced so far (MidiInQueue). Any thread.
		MidiInQueue::Counts getMidiInCounts() const { return board->getMidiIn().getCounts(); }
		void readMidiOut(std::vector<uint8_t>& _out) override;

		bool getButton(uint32_t _index) override;
		void setButton(uint32_t _index, bool _pressed) override;
		uint8_t getEncoder(uint32_t _index) override;
		void rotateEncoder(uint32_t _index, int32_t _delta) override;
		bool getLedState(uint32_t _index) override;
		void readLcd(char _out[lcdTextSize]) override;
		// The 8 rows of custom character _index (0-7); false for any other. Takes the lock.
		bool readCustomLcdCharacter(uint8_t _out[8], uint32_t _index);
		// dirtyLeds and dirtyLcd for the changes since the previous call.
		uint32_t getDirtyFlags() { return dirtyFlags.exchange(0); }

		// 24-bit two's complement in the low bits of a DSP word, and back.
		static dsp56k::TWord toWord(float _x);
		static float toFloat(dsp56k::TWord _w);

	private:
		void processInternal(uint32_t _frames, uint32_t _latency);
		void ucThreadFunc();
		void publishInstrumentTime();
		// False, logged, when the flash holds no program at the entry point.
		bool hasProgramAtEntry();
		void refuse(const std::string& _reason);

		std::unique_ptr<Board> board;
		std::mutex lock;
		// Appends one message to the block's input. Under stagingLock.
		void stageMidi(const uint8_t* _message, size_t _size);
		// Hands the staged messages to the board's queue. Under stagingLock.
		void passStagedMidi();
		// One message into the board's queue now, or staged behind those that wait. Under
		// stagingLock.
		void passNow(const uint8_t* _message, size_t _size);

		// Guards the staged messages: held for an append or a hand-over, never for a whole block,
		// so that senders do not wait for one. Taken inside lock, never the other way round; the
		// board's queue locks inside it.
		std::mutex stagingLock;
		std::vector<uint8_t> midiInBytes;  // the block's messages for the firmware, back to back
		std::vector<uint32_t> midiInSizes; // and their sizes
		std::atomic<size_t> stagedSysexBytes{0};
		std::vector<uint8_t> midiOutBytes;
		std::vector<uint8_t> midiScratch; // one block's bytes from the firmware
		std::unique_ptr<std::thread> ucThread;
		std::atomic<bool> stopRequest{false};
		std::atomic<uint32_t> dirtyFlags{0};
		std::atomic<uint64_t> ucSamples{0};
		std::string problem;
		uint64_t publishedUcCycles = 0; // microcontroller thread
		double ucTimeSamples = 0.0;		// microcontroller thread
	};
} // namespace kxLib
