/*
 * Turns input pulled from a producer into an exact number of output frames, at one fixed ratio. A
 * call builds the per-channel handles if the channel count changed, then repeats conversion passes
 * until the request is filled. Each pass tops up the input queues, converts from their front and
 * keeps what was not consumed for the next pass. Queues, handles and the rounding remainder carry
 * over between calls, so consecutive calls form one continuous stream.
 */
#include "synth/resampler.h"

#include "dsp/core/logging.h"

#include <libresample.h>

#include <algorithm>
#include <cmath>

namespace synthLib
{
	namespace
	{
		// Passes in a row that may yield no output before the rest of a call is given up as
		// silence. libresample holds output back until it has seen its filter's look-ahead
		// (a few dozen samples), and every empty pass feeds it more input, so a healthy
		// conversion never comes near this.
		constexpr uint32_t MaxPassesWithoutOutput = 1024;

		// The conversion factors libresample is made for.
		constexpr double MinFactor = 1.0 / 256.0;
		constexpr double MaxFactor = 256.0;

		int toInt(const size_t _v)
		{
			return static_cast<int>(std::min<size_t>(_v, 0x7fffffff));
		}
	} // namespace

	// m_supported reads m_factor, so m_factor must stay declared before it in the class. The
	// comparisons also turn away a NaN factor.
	Resampler::Resampler(const float _inputRate, const float _outputRate)
		: m_inputRate(_inputRate), m_outputRate(_outputRate), m_inputPerOutput(static_cast<double>(_inputRate / _outputRate)),
		  m_factor(static_cast<double>(_outputRate / _inputRate)),
		  m_supported(std::isfinite(_inputRate) && std::isfinite(_outputRate) && _inputRate > 0.0f && _outputRate > 0.0f &&
					  m_factor >= MinFactor && m_factor <= MaxFactor)
	{
		if (!m_supported)
			LOG("Unsupported resampling from " << _inputRate << " Hz to " << _outputRate << " Hz, output is silence");
	}

	Resampler::~Resampler()
	{
		destroyResamplers();
	}

	uint32_t Resampler::process(const ChannelPointers& _outputs, const uint32_t _channels, const uint32_t _frames,
								const Producer& _producer)
	{
		// Rebuilding drops the filter history and queued input of every channel, while m_fraction
		// carries on.
		if (m_buffers.getChannelCount() != _channels)
			createResamplers(_channels);

		if (m_inputRate == m_outputRate)
		{
			// The producer may move the pointers it is given, so it gets a copy.
			ChannelPointers ptrs{};
			for (uint32_t i = 0; i < _channels; ++i)
				ptrs[i] = _outputs[i];
			_producer(ptrs, _frames);
			return _frames;
		}

		if (_frames == 0)
			return 0;

		if (!m_supported)
		{
			for (uint32_t i = 0; i < _channels; ++i)
				std::fill(_outputs[i], _outputs[i] + _frames, 0.0f);
			return _frames;
		}

		if (_channels == 0)
		{
			// Nothing to convert, but the producer still runs at the input rate.
			const double x = static_cast<double>(_frames) * m_inputPerOutput + m_fraction;
			const auto count = static_cast<uint32_t>(std::max(0.0, std::trunc(x + 0.5)));
			m_fraction = x - count;
			ChannelPointers ptrs{};
			if (count)
				_producer(ptrs, count);
			return _frames;
		}

		uint32_t produced = 0;
		uint32_t passesWithoutOutput = 0;

		while (produced < _frames)
		{
			for (uint32_t i = 0; i < _channels; ++i)
				m_channelPtrs[i] = _outputs[i] + produced;

			const uint32_t got = processChannels(m_channelPtrs, _channels, _frames - produced, _producer);
			// The cap keeps the unsigned remainder from wrapping.
			produced += std::min(got, _frames - produced);

			if (got)
			{
				passesWithoutOutput = 0;
				continue;
			}

			if (++passesWithoutOutput >= MaxPassesWithoutOutput)
			{
				LOG("Resampler " << m_inputRate << " Hz to " << m_outputRate << " Hz produced no output, " << (_frames - produced)
								 << " frames replaced by silence");
				for (uint32_t i = 0; i < _channels; ++i)
					std::fill(_outputs[i] + produced, _outputs[i] + _frames, 0.0f);
				break;
			}
		}

		return _frames;
	}

	uint32_t Resampler::processToVectors(std::vector<std::vector<float>>& _outputs, const size_t _offset, const uint32_t _frames,
										 const Producer& _producer)
	{
		ChannelPointers ptrs{};
		const auto channels = static_cast<uint32_t>(std::min(_outputs.size(), ptrs.size()));
		for (uint32_t i = 0; i < channels; ++i)
		{
			// Resize before taking the pointer, since growing can move the samples. Longer vectors
			// keep their length.
			if (_outputs[i].size() < _offset + _frames)
				_outputs[i].resize(_offset + _frames, 0.0f);
			ptrs[i] = _outputs[i].data() + _offset;
		}
		return process(ptrs, channels, _frames, _producer);
	}

	uint32_t Resampler::processChannels(ChannelPointers& _outputs, const uint32_t _channels, const uint32_t _frames,
										const Producer& _producer)
	{
		// The carried fraction keeps the long-run input count exact.
		const double x = static_cast<double>(_frames) * m_inputPerOutput + m_fraction;
		// At 0.91875 inputs per output, 64 frames need 58.8 samples: 59 are taken and -0.2 is
		// carried. The next passes see 58.6 and 58.4, so they take 59 and 58. At least one sample
		// is asked for so that each pass can advance the filter; the excess becomes a negative
		// carry.
		const auto need = static_cast<size_t>(std::max(1.0, std::trunc(x + 0.5)));
		m_fraction = x - static_cast<double>(need);

		const size_t have = m_buffers.size();
		if (have < need)
		{
			m_buffers.growTo(need);
			// New samples go behind the leftovers, so only the shortfall is requested.
			ChannelPointers ptrs{};
			for (uint32_t i = 0; i < _channels; ++i)
				ptrs[i] = m_buffers[i].data() + have;
			_producer(ptrs, static_cast<uint32_t>(need - have));
		}

		int written = 0;
		for (uint32_t i = 0; i < _channels; ++i)
		{
			auto& buffer = m_buffers[i];
			int used = 0;
			written = 0;
			if (m_handles[i])
			{
				// Offers just the first need samples, even if more are queued. The 0 says that
				// more input will follow, so the filter's tail is not flushed.
				written = resample_process(m_handles[i], m_factor, buffer.data(), toInt(need), 0, &used, _outputs[i], toInt(_frames));
			}
			if (written < 0)
				written = 0;
			if (used > 0)
			{
				if (static_cast<size_t>(used) >= buffer.size())
					buffer.clear();
				else
					buffer.erase(buffer.begin(), buffer.begin() + used);
			}
		}
		// The last channel's count stands for all, as each gets the same factor and lengths.
		return static_cast<uint32_t>(written);
	}

	void Resampler::createResamplers(const uint32_t _channels)
	{
		destroyResamplers();

		m_buffers.setChannelCount(_channels);
		for (uint32_t i = 0; i < _channels; ++i)
		{
			m_buffers[i].clear();
			// A null handle is still stored, so that handle and channel indices match; its channel
			// yields no samples.
			void* handle = m_supported ? resample_open(1, m_factor, m_factor) : nullptr;
			if (!handle)
				LOG("Failed to create resampler for factor " << m_factor);
			m_handles.push_back(handle);
		}
	}

	void Resampler::destroyResamplers()
	{
		for (void* handle : m_handles)
		{
			if (handle)
				resample_close(handle);
		}
		// Emptying the list lets createResamplers start afresh and prevents a second close.
		m_handles.clear();
	}
} // namespace synthLib
