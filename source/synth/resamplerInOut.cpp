#include "synth/resamplerInOut.h"

#include "dsp/core/logging.h"

#include <algorithm>
#include <cmath>

namespace synthLib
{
	namespace
	{
		constexpr uint32_t PrimingFrames = 512;

		int32_t scaleOffset(const int32_t _offset, const float _factor)
		{
			return static_cast<int32_t>(static_cast<uint32_t>(static_cast<float>(static_cast<uint32_t>(_offset)) * _factor));
		}
	} // namespace

	ResamplerInOut::ResamplerInOut(const uint32_t _channelsIn, const uint32_t _channelsOut)
		: m_channelsIn(std::min<uint32_t>(_channelsIn, 4)), m_channelsOut(std::min<uint32_t>(_channelsOut, 12)),
		  m_deviceInput(m_channelsIn), m_hostInput(m_channelsIn)
	{
		m_deviceMidiIn.reserve(ReservedMidiEvents);
		m_scaledMidiIn.reserve(ReservedMidiEvents);
		m_deviceMidiOut.reserve(ReservedMidiEvents);
	}

	ResamplerInOut::~ResamplerInOut() = default;

	bool ResamplerInOut::isUsableSamplerate(const float _samplerate)
	{
		return std::isfinite(_samplerate) && _samplerate >= MinSamplerate && _samplerate <= MaxSamplerate;
	}

	void ResamplerInOut::logIfUnusable(const char* _side, const float _samplerate) const
	{
		if (!isUsableSamplerate(_samplerate))
			LOG("The " << _side << " sample rate of " << _samplerate << " Hz cannot be used (" << static_cast<int>(MinSamplerate) << " to "
					   << static_cast<int>(MaxSamplerate) << " Hz can): silence until a usable one is set");
	}

	void ResamplerInOut::setDeviceSamplerate(const float _samplerate)
	{
		if (_samplerate == m_deviceSamplerate)
			return;
		m_deviceSamplerate = _samplerate;
		logIfUnusable("device", _samplerate);
		recreate();
	}

	void ResamplerInOut::setHostSamplerate(const float _samplerate)
	{
		if (_samplerate == m_hostSamplerate)
			return;
		m_hostSamplerate = _samplerate;
		logIfUnusable("host", _samplerate);
		recreate();
	}

	void ResamplerInOut::setHostBlockSize(const uint32_t _frames)
	{
		if (_frames == m_hostBlockSize)
			return;
		m_hostBlockSize = _frames;
		recreate();
	}

	void ResamplerInOut::recreate()
	{
		// Resamplers of earlier rates would convert at the wrong ratio, and blocks sized by the
		// new one (negative, not a number) cannot be allocated.
		if (!isUsableSamplerate(m_deviceSamplerate) || !isUsableSamplerate(m_hostSamplerate))
		{
			m_outputResampler.reset();
			m_inputResampler.reset();
			m_inputLatency = 0;
			return;
		}

		auto outputResampler = std::make_unique<Resampler>(m_deviceSamplerate, m_hostSamplerate);
		auto inputResampler = std::make_unique<Resampler>(m_hostSamplerate, m_deviceSamplerate);
		m_outputResampler = std::move(outputResampler);
		m_inputResampler = std::move(inputResampler);

		m_inputLatency = 0;

		// Fill both resamplers' history with silence so that the first real block comes out
		// whole; what the input side had to invent for that is the latency we report. Events
		// waiting for a device call are kept out of the silent run.
		std::vector<SMidiEvent> waiting;
		waiting.swap(m_scaledMidiIn);

		const uint32_t block = m_hostBlockSize ? m_hostBlockSize : PrimingFrames;
		std::vector<std::vector<float>> silence(12, std::vector<float>(block, 0.0f));
		AudioInputs inputs{};
		AudioOutputs outputs{};
		for (size_t i = 0; i < outputs.size(); ++i)
			outputs[i] = silence[i].data();
		for (size_t i = 0; i < inputs.size(); ++i)
			inputs[i] = silence[i].data();

		const std::vector<SMidiEvent> noMidiIn;
		std::vector<SMidiEvent> noMidiOut;
		for (uint32_t primed = 0; primed < 4 * PrimingFrames; primed += block)
		{
			process(inputs, outputs, noMidiIn, noMidiOut, block,
					[](const AudioInputs&, const AudioOutputs&, size_t, const std::vector<SMidiEvent>&, std::vector<SMidiEvent>&) {});
		}

		m_scaledMidiIn.swap(waiting);
	}

	void ResamplerInOut::process(const AudioInputs& _inputs, const AudioOutputs& _outputs, const std::vector<SMidiEvent>& _midiIn,
								 std::vector<SMidiEvent>& _midiOut, const uint32_t _frames, const ProcessCallback& _callback)
	{
		if (!m_outputResampler || !m_inputResampler)
		{
			// The host's buffers may be its input as well: what is left in them must not sound.
			for (uint32_t i = 0; i < m_channelsOut; ++i)
			{
				if (_outputs[i])
					std::fill_n(_outputs[i], _frames, 0.0f);
			}
			return;
		}

		if (m_deviceSamplerate == m_hostSamplerate)
		{
			_callback(_inputs, _outputs, _frames, _midiIn, _midiOut);
			return;
		}

		const float ratio = m_deviceSamplerate / m_hostSamplerate;
		const float inverse = m_hostSamplerate / m_deviceSamplerate;

		const auto size = static_cast<size_t>(static_cast<float>(_frames) * ratio * 2.0f);
		if (m_deviceInput.size() < size)
			m_deviceInput.growTo(size);

		// Events of a block that made no device call are still waiting: they are late already,
		// so they go first, at the start of the next device call.
		for (auto& ev : m_scaledMidiIn)
			ev.offset = 0;
		for (const auto& ev : _midiIn)
		{
			m_scaledMidiIn.push_back(ev);
			m_scaledMidiIn.back().offset = scaleOffset(ev.offset, ratio);
		}

		for (uint32_t i = 0; i < m_channelsIn; ++i)
			m_hostInput.append(i, _inputs[i], _frames);

		m_outputResampler->process(_outputs, m_channelsOut, _frames,
								   [this, &_callback](Resampler::ChannelPointers& _ptrs, const uint32_t _count)
								   { produceOutput(_ptrs, _count, _callback); });

		scaleMidiEvents(_midiOut, m_deviceMidiOut, inverse);
		m_deviceMidiOut.clear();
	}

	void ResamplerInOut::produceOutput(Resampler::ChannelPointers& _outputs, const uint32_t _count, const ProcessCallback& _callback)
	{
		if (_count == 0)
			return;

		// Rarely a pass asks for more than the block's estimate; grow rather than overrun.
		if (m_deviceInput.size() < _count)
			m_deviceInput.growTo(_count);

		Resampler::ChannelPointers inputPtrs{};
		for (uint32_t i = 0; i < m_channelsIn; ++i)
			inputPtrs[i] = m_deviceInput[i].data();

		m_inputResampler->process(inputPtrs, m_channelsIn, _count,
								  [this](Resampler::ChannelPointers& _ptrs, const uint32_t _n) { produceInput(_ptrs, _n); });

		// All MIDI of a host block reaches the device in the first device call of that block.
		m_deviceMidiIn.clear();
		for (auto& ev : m_scaledMidiIn)
		{
			m_deviceMidiIn.push_back(std::move(ev));
			if (static_cast<uint32_t>(m_deviceMidiIn.back().offset) > _count - 1)
				m_deviceMidiIn.back().offset = static_cast<int32_t>(_count - 1);
		}
		m_scaledMidiIn.clear();

		AudioInputs inputs{};
		for (uint32_t i = 0; i < m_channelsIn; ++i)
			inputs[i] = m_deviceInput[i].data();
		AudioOutputs outputs{};
		for (uint32_t i = 0; i < m_channelsOut; ++i)
			outputs[i] = _outputs[i];

		_callback(inputs, outputs, _count, m_deviceMidiIn, m_deviceMidiOut);

		m_deviceInput.removeFront(_count);
	}

	void ResamplerInOut::produceInput(Resampler::ChannelPointers& _inputs, const uint32_t _count)
	{
		// Without input channels there is nothing to wait for and nothing to pad.
		if (m_channelsIn == 0)
			return;

		const size_t available = m_hostInput.size();
		uint32_t pad = 0;

		if (available < _count)
		{
			pad = static_cast<uint32_t>(_count - available);
			for (uint32_t i = 0; i < m_channelsIn; ++i)
			{
				std::fill(_inputs[i], _inputs[i] + pad, 0.0f);
				_inputs[i] += pad;
			}
		}

		const uint32_t copy = _count - pad;
		for (uint32_t i = 0; i < m_channelsIn; ++i)
			std::copy(m_hostInput[i].begin(), m_hostInput[i].begin() + copy, _inputs[i]);
		m_hostInput.removeFront(copy);

		if (pad)
		{
			m_inputLatency += pad;
			if (m_logPadding)
				LOG("Resampler input latency " << m_inputLatency << " samples");
		}
	}

	uint32_t ResamplerInOut::measureDelay(const uint32_t _deviceDelay) const
	{
		if (!isUsableSamplerate(m_deviceSamplerate) || !isUsableSamplerate(m_hostSamplerate))
			return 0;
		if (m_deviceSamplerate == m_hostSamplerate)
			return _deviceDelay;
		// Without inputs there is no signal to delay; the device's delay at the host's rate.
		if (m_channelsIn == 0)
			return static_cast<uint32_t>(std::lround(static_cast<double>(_deviceDelay) * m_hostSamplerate / m_deviceSamplerate));

		// The same chain as this one, primed the same way, with a device that only delays: the
		// resamplers' own delays are not a whole number of samples each, and they hold back
		// differently for different request sizes, so the chain is measured as the host runs it.
		ResamplerInOut chain(1, 1);
		chain.m_logPadding = false;
		chain.setDeviceSamplerate(m_deviceSamplerate);
		chain.setHostSamplerate(m_hostSamplerate);
		chain.setHostBlockSize(m_hostBlockSize);
		const uint32_t primingSilence = chain.getInputLatency();

		const uint32_t block = m_hostBlockSize ? m_hostBlockSize : PrimingFrames;
		const auto hostDelay = static_cast<uint32_t>(static_cast<float>(_deviceDelay) * m_hostSamplerate / m_deviceSamplerate);
		constexpr uint32_t impulseAt = 1024;
		const uint32_t frames = impulseAt + primingSilence + hostDelay + 1024;

		std::vector<float> delayLine(_deviceDelay + 1, 0.0f);
		size_t delayPos = 0;
		const auto device =
			[&](const AudioInputs& _in, const AudioOutputs& _out, const size_t _n, const std::vector<SMidiEvent>&, std::vector<SMidiEvent>&)
		{
			for (size_t i = 0; i < _n; ++i)
			{
				delayLine[delayPos] = _in[0][i];
				delayPos = (delayPos + 1) % delayLine.size();
				_out[0][i] = delayLine[delayPos];
			}
		};

		std::vector<float> in(block), out(frames + block), scratch(block);
		const std::vector<SMidiEvent> noMidiIn;
		std::vector<SMidiEvent> noMidiOut;
		for (uint32_t done = 0; done < frames; done += block)
		{
			std::fill(in.begin(), in.end(), 0.0f);
			if (impulseAt >= done && impulseAt < done + block)
				in[impulseAt - done] = 1.0f;
			AudioInputs inputs{};
			AudioOutputs outputs{};
			inputs.fill(in.data());
			outputs.fill(scratch.data());
			outputs[0] = out.data() + done;
			chain.process(inputs, outputs, noMidiIn, noMidiOut, block, device);
		}

		uint32_t peak = 0;
		for (uint32_t i = 1; i < frames; ++i)
		{
			if (std::abs(out[i]) > std::abs(out[peak]))
				peak = i;
		}
		// Where between the samples the peak lies: the delay is rarely a whole number of host samples.
		double at = peak;
		if (peak > 0 && peak + 1 < frames)
		{
			const double l = out[peak - 1], c = out[peak], r = out[peak + 1];
			const double d = l - 2.0 * c + r;
			if (d != 0.0)
				at += 0.5 * (l - r) / d;
		}
		// The silence of the priming is left out: the caller adds what the real chain inserted.
		const double delay = at - impulseAt - static_cast<double>(primingSilence);
		return delay > 0.0 ? static_cast<uint32_t>(std::lround(delay)) : 0;
	}

	void ResamplerInOut::scaleMidiEvents(std::vector<SMidiEvent>& _dst, const std::vector<SMidiEvent>& _src, const float _factor)
	{
		_dst.clear();
		for (const auto& ev : _src)
		{
			_dst.push_back(ev);
			_dst.back().offset = scaleOffset(ev.offset, _factor);
		}
	}

	void ResamplerInOut::clampMidiEvents(std::vector<SMidiEvent>& _dst, const std::vector<SMidiEvent>& _src, const uint32_t _maxOffset)
	{
		_dst.clear();
		for (const auto& ev : _src)
		{
			_dst.push_back(ev);
			if (static_cast<uint32_t>(ev.offset) > _maxOffset)
				_dst.back().offset = static_cast<int32_t>(_maxOffset);
		}
	}

	void ResamplerInOut::extractMidiEvents(std::vector<SMidiEvent>& _dst, const std::vector<SMidiEvent>& _src, const uint32_t _first,
										   const uint32_t _last)
	{
		_dst.clear();
		for (const auto& ev : _src)
		{
			const auto offset = static_cast<uint32_t>(ev.offset);
			if (offset >= _first && offset <= _last)
				_dst.push_back(ev);
		}
	}
} // namespace synthLib
