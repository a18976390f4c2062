#pragma once

// Runs a device at its own rate inside a host running at another. Equal rates pass a block
// straight through. Otherwise the host block is pulled backwards: the output resampler
// (device to host rate) asks for device audio, the device call asks the input resampler
// (host to device rate) for device-rate input, which takes host input from a queue, padding
// with silence when the queue runs short (counted as input latency). MIDI offsets are
// rescaled in both directions by truncation.
//
// Not thread-safe: the plug-in core calls everything under its processing lock.

#include "synth/channelBuffers.h"
#include "synth/midiTypes.h"
#include "synth/resampler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace synthLib
{
	// Runs the device for that many device samples.
	using ProcessCallback = std::function<void(const AudioInputs& _inputs, const AudioOutputs& _outputs, size_t _frames,
											   const std::vector<SMidiEvent>& _midiIn, std::vector<SMidiEvent>& _midiOut)>;

	class ResamplerInOut
	{
	public:
		ResamplerInOut(uint32_t _channelsIn, uint32_t _channelsOut);
		~ResamplerInOut();

		// The rates the conversion takes, in Hz: finite and within what hosts run (a device block
		// grows with the ratio of the rates).
		static constexpr float MinSamplerate = 1000.0f;
		static constexpr float MaxSamplerate = 1536000.0f;
		static bool isUsableSamplerate(float _samplerate);

		// Rates in Hz; a change rebuilds and primes the resamplers once both are known. A rate that
		// is not usable is logged and leaves no resamplers: blocks are silent until a usable one
		// is set.
		void setDeviceSamplerate(float _samplerate);
		void setHostSamplerate(float _samplerate);
		// The host's block size, in host samples: the resamplers are primed in blocks of it, so that
		// the silence the first blocks need is inserted before the latency is reported.
		void setHostBlockSize(uint32_t _frames);
		float getDeviceSamplerate() const { return m_deviceSamplerate; }
		float getHostSamplerate() const { return m_hostSamplerate; }

		// One host block of _frames samples. Until both rates are known and usable it only silences
		// the outputs and drops the block's MIDI. _midiIn holds host offsets; _midiOut receives the device's output at host offsets
		// (emptied first when resampling; appended to when the rates are equal).
		void process(const AudioInputs& _inputs, const AudioOutputs& _outputs, const std::vector<SMidiEvent>& _midiIn,
					 std::vector<SMidiEvent>& _midiOut, uint32_t _frames, const ProcessCallback& _callback);

		// Host samples of silence inserted because the host input ran short since the last rebuild.
		uint32_t getInputLatency() const { return m_inputLatency; }

		// Host samples from an impulse at the host input to the peak it makes at the host output,
		// through both resamplers and a device that delays by _deviceDelay device samples; the
		// silence of getInputLatency comes on top. Runs a pair of resamplers of its own (a few
		// thousand samples); 0 until both rates are known.
		uint32_t measureDelay(uint32_t _deviceDelay) const;

		// Empties _dst, then copies _src with every offset scaled by _factor (truncated).
		static void scaleMidiEvents(std::vector<SMidiEvent>& _dst, const std::vector<SMidiEvent>& _src, float _factor);
		// Empties _dst, then copies _src with offsets limited to _maxOffset.
		static void clampMidiEvents(std::vector<SMidiEvent>& _dst, const std::vector<SMidiEvent>& _src, uint32_t _maxOffset);
		// Empties _dst, then copies the events of _src whose offset lies in [_first, _last].
		static void extractMidiEvents(std::vector<SMidiEvent>& _dst, const std::vector<SMidiEvent>& _src, uint32_t _first, uint32_t _last);

	private:
		void recreate();
		void logIfUnusable(const char* _side, float _samplerate) const;
		void produceOutput(Resampler::ChannelPointers& _outputs, uint32_t _count, const ProcessCallback& _callback);
		void produceInput(Resampler::ChannelPointers& _inputs, uint32_t _count);

		const uint32_t m_channelsIn;
		const uint32_t m_channelsOut;

		std::unique_ptr<Resampler> m_outputResampler;
		std::unique_ptr<Resampler> m_inputResampler;

		float m_deviceSamplerate = 0.0f;
		float m_hostSamplerate = 0.0f;

		ChannelBuffers m_deviceInput;
		ChannelBuffers m_hostInput;

		// Events of a block the lists hold without growing on the audio thread.
		static constexpr size_t ReservedMidiEvents = 1024;
		std::vector<SMidiEvent> m_deviceMidiIn;
		std::vector<SMidiEvent> m_scaledMidiIn;
		std::vector<SMidiEvent> m_deviceMidiOut;

		uint32_t m_inputLatency = 0;
		uint32_t m_hostBlockSize = 0;
		bool m_logPadding = true;
	};
} // namespace synthLib
