/*
 * Converts between per-channel sample buffers and the two rings of slot frames. The audio side
 * handles frames in pairs, one pair per sample, while the DSP side takes or queues single frames.
 */
#include "dsp/peripherals/audio.h"

namespace dsp56k
{
	void Audio::setCallback(Callback _callback, uint64_t _callbackFrames)
	{
		m_callback = std::move(_callback);
		m_callbackFrames = _callbackFrames;
	}

	InputFrame Audio::readInputFrame()
	{
		// A takes B's value before B flips: from 1/1 the pairs run 1/0, 0/1, 1/0.
		m_frameToggleA = m_frameToggleB;
		m_frameToggleB = 1 - m_frameToggleB;
		return m_inputRing.pop_front();
	}

	void Audio::writeOutputFrame(const OutputFrame& _frame)
	{
		m_frameToggleC = 1 - m_frameToggleC;
		m_outputRing.push_back(_frame);
		if (m_callback && m_outputRing.size() >= 2 * m_callbackFrames)
			m_callback(this);
	}

	void Audio::processAudioInput(const TWord* const* _inputs, const uint32_t _sampleCount, const uint64_t _latency)
	{
		auto word = [_inputs](const int _channel, const uint32_t _i) -> TWord
		{
			const TWord* in = _inputs ? _inputs[_channel] : nullptr;
			return in ? in[_i] : 0;
		};

		for (uint32_t i = 0; i < _sampleCount; ++i)
		{
			// Going from 0 to 2, the first two samples each push a silent pair ahead of their own.
			if (m_insertedLatency < _latency)
			{
				m_inputRing.push_back(InputFrame{});
				m_inputRing.push_back(InputFrame{});
				++m_insertedLatency;
			}

			// Lowering the latency discards input samples: from 3 to 1, the first two are skipped.
			if (m_insertedLatency > _latency)
			{
				--m_insertedLatency;
				continue;
			}

			m_inputRing.push_back(InputFrame{word(0, i), word(2, i), word(4, i), word(6, i)});
			m_inputRing.push_back(InputFrame{word(1, i), word(3, i), word(5, i), word(7, i)});
		}
	}

	void Audio::processAudioOutput(TWord* const* _outputs, const uint32_t _sampleCount)
	{
		for (uint32_t i = 0; i < _sampleCount; ++i)
		{
			for (int slot = 0; slot < 2; ++slot)
			{
				// Popped even without output buffers, so the ring keeps draining.
				const OutputFrame frame = m_outputRing.pop_front();
				if (!_outputs)
					continue;
				for (int k = 0; k < 6; ++k)
				{
					if (TWord* out = _outputs[2 * k + slot])
						out[i] = frame[k];
				}
			}
		}
	}
} // namespace dsp56k
