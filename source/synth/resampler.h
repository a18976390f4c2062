#pragma once

// One direction of sample-rate conversion for up to 12 channels, driven by the consumer:
// process() asks for output frames and pulls input through a producer as the conversion needs
// it. One libresample handle per channel with a fixed factor. Not thread-safe; the owner
// serialises every call (the plug-in core does so under its processing lock).

#include "synth/channelBuffers.h"
#include "synth/midiTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace synthLib
{
	class Resampler
	{
	public:
		using ChannelPointers = std::array<float*, 12>;

		// Must write _count samples at every used (non-null) pointer.
		using Producer = std::function<void(ChannelPointers& _channels, uint32_t _count)>;

		// Rates in Hz. Factors (output / input) outside 1/256 to 256 are not supported and
		// give silence, logged once here.
		Resampler(float _inputRate, float _outputRate);
		~Resampler();

		Resampler(const Resampler&) = delete;
		Resampler& operator=(const Resampler&) = delete;

		// Writes _frames output frames to the first _channels pointers; returns _frames.
		uint32_t process(const ChannelPointers& _outputs, uint32_t _channels, uint32_t _frames, const Producer& _producer);

		// process() into per-channel vectors, starting at sample _offset of each.
		uint32_t processToVectors(std::vector<std::vector<float>>& _outputs, size_t _offset, uint32_t _frames, const Producer& _producer);

		float getInputRate() const { return m_inputRate; }
		float getOutputRate() const { return m_outputRate; }

	private:
		uint32_t processChannels(ChannelPointers& _outputs, uint32_t _channels, uint32_t _frames, const Producer& _producer);
		void createResamplers(uint32_t _channels);
		void destroyResamplers();

		const float m_inputRate;
		const float m_outputRate;
		const double m_inputPerOutput;
		const double m_factor;
		// Rates libresample can convert between; otherwise the output is silence.
		const bool m_supported;
		double m_fraction = 0.0;

		std::vector<void*> m_handles;
		ChannelBuffers m_buffers;
		ChannelPointers m_channelPtrs{};
	};
} // namespace synthLib
