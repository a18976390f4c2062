#pragma once

#include "dsp/core/types.h"
#include "dsp/peripherals/ringBuffer.h"

#include <array>
#include <cstdint>
#include <functional>

namespace dsp56k
{
	// One ESAI time slot: the received word of each of the four receivers, the transmitted
	// word of each of the six transmitters. A stereo sample is two frames, left slot first.
	using InputFrame = std::array<TWord, 4>;
	using OutputFrame = std::array<TWord, 6>;

	// The audio frame rings between the DSP's serial audio port (the DSP thread) and the
	// instrument (the audio thread). Words are 24-bit DSP words, passed on as they are.
	// Holds both 8192-frame rings inline (about 320 KiB): never place one on the stack.
	class Audio
	{
	public:
		using Callback = std::function<void(Audio*)>;

		Audio() = default;
		Audio(const Audio&) = delete;
		Audio& operator=(const Audio&) = delete;

		// The callback runs on the DSP thread after an output frame is pushed, while at least
		// 2 x _callbackFrames frames are queued (0: after every frame). Install before the DSP runs.
		void setCallback(Callback _callback, uint64_t _callbackFrames);

		// DSP thread: the next received frame; blocks while the input ring is empty.
		InputFrame readInputFrame();

		// DSP thread: queues a transmitted frame (blocks while the ring is full), then runs the
		// callback, which may itself block.
		void writeOutputFrame(const OutputFrame& _frame);

		// Audio thread: _inputs are 8 word pointers (any may be null; left slot takes the even
		// ones, right slot the odd ones), _sampleCount samples. Inserts or drops at most one
		// silent sample per processed sample until _latency extra samples are in the ring.
		// Blocks while the input ring is full.
		void processAudioInput(const TWord* const* _inputs, uint32_t _sampleCount, uint64_t _latency);

		// Audio thread: _outputs are 12 word pointers (any may be null): channel 2k is transmitter
		// k of the left slot, 2k + 1 of the right slot. Blocks while the output ring is empty.
		void processAudioOutput(TWord* const* _outputs, uint32_t _sampleCount);

		RingBuffer<InputFrame>& getAudioInputs() { return m_inputRing; }
		RingBuffer<OutputFrame>& getAudioOutputs() { return m_outputRing; }
		const RingBuffer<InputFrame>& getAudioInputs() const { return m_inputRing; }
		const RingBuffer<OutputFrame>& getAudioOutputs() const { return m_outputRing; }

		uint64_t getInsertedLatency() const { return m_insertedLatency; }

	protected:
		// Receive toggles advanced by every receive; only a serial-port stub of another DSP
		// model reads them.
		uint32_t m_frameToggleA = 1;
		uint32_t m_frameToggleB = 1;
		uint32_t m_frameToggleC = 1;
		uint32_t m_frameToggleD = 1;

	private:
		Callback m_callback;
		uint64_t m_callbackFrames = 0;
		RingBuffer<InputFrame> m_inputRing;
		RingBuffer<OutputFrame> m_outputRing;
		uint64_t m_insertedLatency = 0; // audio thread only
	};
} // namespace dsp56k
