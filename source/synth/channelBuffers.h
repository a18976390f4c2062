#pragma once

// Per-channel growable sample queues for the resampler. Channels reserve room up front and
// only grow, so a steady stream of equal blocks allocates nothing after the first ones.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synthLib
{
	class ChannelBuffers
	{
	public:
		static constexpr size_t ReservedSamples = 1024;

		explicit ChannelBuffers(size_t _channels = 0) { setChannelCount(_channels); }

		void setChannelCount(size_t _channels)
		{
			m_channels.resize(_channels);
			for (auto& c : m_channels)
				c.reserve(ReservedSamples);
		}

		size_t getChannelCount() const { return m_channels.size(); }

		// Samples held by the first channel; 0 without channels.
		size_t size() const { return m_channels.empty() ? 0 : m_channels.front().size(); }

		std::vector<float>& operator[](size_t _channel) { return m_channels[_channel]; }
		const std::vector<float>& operator[](size_t _channel) const { return m_channels[_channel]; }

		// Drops the first _count samples of every channel (all of a channel holding fewer).
		void removeFront(size_t _count)
		{
			for (auto& c : m_channels)
			{
				if (c.size() <= _count)
					c.clear();
				else
					c.erase(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(_count));
			}
		}

		// Grows every channel to _size samples; new samples are silent.
		void growTo(size_t _size)
		{
			for (auto& c : m_channels)
			{
				if (c.size() < _size)
					c.resize(_size, 0.0f);
			}
		}

		void append(size_t _channel, const float* _data, size_t _count)
		{
			m_channels[_channel].insert(m_channels[_channel].end(), _data, _data + _count);
		}

	private:
		std::vector<std::vector<float>> m_channels;
	};
} // namespace synthLib
