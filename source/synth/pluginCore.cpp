#include "synth/pluginCore.h"

#include "dsp/core/logging.h"
#include "synth/device.h"
#include "synth/os.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace synthLib
{
	namespace
	{
		constexpr uint64_t QueueMask = PluginCore::MidiQueueSize - 1;
		static_assert((PluginCore::MidiQueueSize & QueueMask) == 0, "queue slots are picked by masking the count");
	} // namespace

	PluginCore::PluginCore(Device* _device)
		: m_resampler(_device ? _device->getChannelCountIn() : 0, _device ? _device->getChannelCountOut() : 0), m_device(_device)
	{
		if (m_device)
			m_resampler.setDeviceSamplerate(m_device->getSamplerate());
		// Room for a block's events, so that the audio thread does not grow the lists.
		m_midiIn.reserve(MidiQueueSize);
		m_midiOut.reserve(MidiQueueSize);
		// And for the bytes of the messages that are on their way at once in both directions, by
		// how much the firmware's output runs ahead of the blocks: parameter changes, requests,
		// their answers and dumps.
		for (size_t bytes = SysexPool::MinBlockBytes; bytes <= ReservedSysexBytes; bytes <<= 1)
			SysexPool::reserve(bytes, ReservedSysexBlocks);
	}

	PluginCore::~PluginCore() = default;

	bool PluginCore::isDeviceValid() const
	{
		return m_device && m_device->isValid();
	}

	void PluginCore::addMidiEvent(const SMidiEvent& _ev)
	{
		std::lock_guard lockAdd(m_lockAddMidiEvent);

		const uint64_t write = m_midiInWriteCount.load(std::memory_order_relaxed);

		if (write - m_midiInReadCount.load(std::memory_order_acquire) >= MidiQueueSize)
		{
			std::lock_guard lock(m_lock);
			// A block may have drained the queue while we waited for the lock.
			const uint64_t read = m_midiInReadCount.load(std::memory_order_relaxed);
			if (write - read < MidiQueueSize)
			{
				m_queuedSysexBytes.fetch_add(_ev.sysex.size(), std::memory_order_relaxed);
				m_midiInQueue[write & QueueMask] = _ev;
				m_midiInWriteCount.store(write + 1, std::memory_order_release);
				return;
			}
			SMidiEvent oldest = std::move(m_midiInQueue[read & QueueMask]);
			m_midiInReadCount.store(read + 1, std::memory_order_release);
			m_queuedSysexBytes.fetch_sub(oldest.sysex.size(), std::memory_order_relaxed);

			// A device that is not valid never processes a block, so what moved on would
			// pile up without end: it loses its oldest events instead.
			if (isDeviceValid())
				processMidiInEvent(oldest);
		}

		m_queuedSysexBytes.fetch_add(_ev.sysex.size(), std::memory_order_relaxed);
		m_midiInQueue[write & QueueMask] = _ev;
		m_midiInWriteCount.store(write + 1, std::memory_order_release);
	}

	void PluginCore::sendMidiNow(const SMidiEvent& _ev)
	{
		const auto& sysex = _ev.sysex;
		const bool whole = sysex.empty() || (sysex.front() == 0xf0 && sysex.back() == 0xf7 && sysex.size() <= MaxSysexBytes);
		if (whole && isDeviceValid())
		{
			std::lock_guard lockSend(m_lockSendNow);
			m_sentNowAnswers.clear();
			if (m_device->sendMidiNow(_ev, m_sentNowAnswers))
			{
				if (!m_sentNowAnswers.empty())
				{
					std::lock_guard lockAnswers(m_lockAnswers);
					m_answers.insert(m_answers.end(), std::make_move_iterator(m_sentNowAnswers.begin()),
									 std::make_move_iterator(m_sentNowAnswers.end()));
					m_hasAnswers.store(true, std::memory_order_release);
				}
				m_sentNowAnswers.clear();
				return;
			}
		}
		addMidiEvent(_ev);
	}

	size_t PluginCore::getMidiInBacklogBytes() const
	{
		return m_queuedSysexBytes.load(std::memory_order_relaxed) + (m_device ? m_device->getMidiInBacklogBytes() : 0);
	}

	void PluginCore::process(const AudioInputs& _inputs, const AudioOutputs& _outputs, const size_t _frames, const float _bpm,
							 const float _ppqPosition, const bool _isPlaying)
	{
		if (!isDeviceValid())
			return;

		setFlushDenormalsToZero();

		AudioInputs inputs = _inputs;
		AudioOutputs outputs = _outputs;

		const bool missing = std::any_of(inputs.begin(), inputs.end(), [](const float* _p) { return !_p; }) ||
							 std::any_of(outputs.begin(), outputs.end(), [](const float* _p) { return !_p; });
		if (missing)
		{
			float* dummy = getDummyBuffer(_frames);
			for (auto& in : inputs)
			{
				if (!in)
					in = dummy;
			}
			for (auto& out : outputs)
			{
				if (!out)
					out = dummy;
			}
		}

		std::lock_guard lock(m_lock);

		processMidiInEvents();
		processMidiClock(_bpm, _ppqPosition, _isPlaying, _frames);

		m_resampler.process(inputs, outputs, m_midiIn, m_midiOut, static_cast<uint32_t>(_frames),
							[this](const AudioInputs& _in, const AudioOutputs& _out, const size_t _n,
								   const std::vector<SMidiEvent>& _midiIn, std::vector<SMidiEvent>& _midiOut)
							{ m_device->process(_in, _out, _n, _midiIn, _midiOut); });

		m_midiIn.clear();
	}

	void PluginCore::setHostSamplerate(const float _samplerate)
	{
		std::lock_guard lock(m_lock);

		if (_samplerate != m_resampler.getHostSamplerate())
			m_resampler.setHostSamplerate(_samplerate);

		m_hostSamplerate = _samplerate;
		m_hostSamplerateInv = _samplerate > 0.0f ? 1.0f / _samplerate : 0.0f;

		updateDeviceLatency();
	}

	void PluginCore::setBlockSize(const uint32_t _blockSize)
	{
		std::lock_guard lock(m_lock);
		m_blockSize = _blockSize;
		m_resampler.setHostBlockSize(_blockSize);
		updateDeviceLatency();
	}

	bool PluginCore::setLatencyBlocks(const uint32_t _latencyBlocks)
	{
		std::lock_guard lock(m_lock);
		if (_latencyBlocks == m_latencyBlocks)
			return false;
		m_latencyBlocks = _latencyBlocks;
		updateDeviceLatency();
		return true;
	}

	uint32_t PluginCore::getLatencyBlocks() const
	{
		std::lock_guard lock(m_lock);
		return m_latencyBlocks;
	}

	uint32_t PluginCore::getLatencyMidiToOutput() const
	{
		std::lock_guard lock(m_lock);
		return m_latencyBlocks * m_blockSize + m_deviceLatencyMidiToOutput;
	}

	uint32_t PluginCore::getLatencyInputToOutput() const
	{
		std::lock_guard lock(m_lock);
		// The resamplers and the device's delay (its own and the extra latency, whole device
		// samples) are measured as one, in host samples; rounding each on its own misses samples.
		return m_deviceLatencyInputToOutput + m_resampler.getInputLatency();
	}

	void PluginCore::getMidiOut(std::vector<SMidiEvent>& _midiOut)
	{
		// Moved, not swapped: the core's lists keep the room they were given.
		_midiOut.clear();
		if (m_hasAnswers.load(std::memory_order_acquire))
		{
			std::lock_guard lockAnswers(m_lockAnswers);
			_midiOut.insert(_midiOut.end(), std::make_move_iterator(m_answers.begin()), std::make_move_iterator(m_answers.end()));
			m_answers.clear();
			m_hasAnswers.store(false, std::memory_order_relaxed);
		}
		_midiOut.insert(_midiOut.end(), std::make_move_iterator(m_midiOut.begin()), std::make_move_iterator(m_midiOut.end()));
		m_midiOut.clear();
	}

	bool PluginCore::getState(std::vector<uint8_t>& _state, const StateType _type)
	{
		if (!m_device)
			return false;

		std::lock_guard lock(m_lock);
		_state.push_back(1);
		_state.push_back(static_cast<uint8_t>(_type));
		return m_device->getState(_state, _type);
	}

	bool PluginCore::setState(const std::vector<uint8_t>& _state)
	{
		if (!m_device || _state.empty())
			return false;

		std::lock_guard lock(m_lock);

		if (_state.size() >= 2 && _state[0] == 1)
		{
			const auto type = static_cast<StateType>(_state[1]);
			const std::vector<uint8_t> data(_state.begin() + 2, _state.end());
			return m_device->setState(data, type);
		}

		return m_device->setStateUnversioned(_state);
	}

	void PluginCore::insertMidiEvent(const SMidiEvent& _ev)
	{
		const auto offset = static_cast<uint32_t>(_ev.offset);
		const auto it = std::find_if(m_midiIn.begin(), m_midiIn.end(),
									 [offset](const SMidiEvent& _e) { return static_cast<uint32_t>(_e.offset) > offset; });
		m_midiIn.insert(it, _ev);
	}

	float* PluginCore::getDummyBuffer(const size_t _count)
	{
		if (m_dummyBuffer.size() < _count)
			m_dummyBuffer.resize(_count, 0.0f);
		return m_dummyBuffer.data();
	}

	void PluginCore::processMidiInEvents()
	{
		const uint64_t write = m_midiInWriteCount.load(std::memory_order_acquire);
		uint64_t read = m_midiInReadCount.load(std::memory_order_relaxed);

		while (read != write)
		{
			// Moved out: a slot that kept its bytes until the queue comes round again would hold
			// pool blocks for as many events as the queue has slots.
			const SMidiEvent ev = std::move(m_midiInQueue[read & QueueMask]);
			++read;
			m_midiInReadCount.store(read, std::memory_order_release);
			m_queuedSysexBytes.fetch_sub(ev.sysex.size(), std::memory_order_relaxed);
			processMidiInEvent(ev);
		}
	}

	void PluginCore::processMidiInEvent(const SMidiEvent& _ev)
	{
		const auto& sysex = _ev.sysex;

		if (sysex.empty())
		{
			m_midiIn.push_back(_ev);
			return;
		}

		if (sysex.front() == 0xf0)
		{
			m_skippingSysex = false;
			if (sysex.back() == 0xf7)
				m_midiIn.push_back(_ev);
			else
				m_pendingSysex = _ev;
			return;
		}

		if (m_skippingSysex)
		{
			m_skippingSysex = sysex.back() != 0xf7;
			return;
		}

		if (m_pendingSysex.sysex.empty())
		{
			m_midiIn.push_back(_ev);
			return;
		}

		auto& pending = m_pendingSysex.sysex;
		if (pending.size() + sysex.size() > MaxSysexBytes)
		{
			// Endless pieces must not grow the buffer for ever: the message is dropped whole,
			// with the pieces still to come.
			++m_droppedSysex;
			LOG_FIXED_LIMITED(m_droppedSysexLog, "System-exclusive message longer than %zu bytes dropped", MaxSysexBytes);
			pending.clear();
			pending.shrink_to_fit();
			m_skippingSysex = sysex.back() != 0xf7;
			return;
		}
		pending.insert(pending.end(), sysex.begin(), sysex.end());

		if (sysex.back() == 0xf7)
		{
			m_midiIn.push_back(m_pendingSysex);
			m_pendingSysex.sysex.clear();
		}
	}

	void PluginCore::processMidiClock(const float _bpm, const float _ppqPosition, const bool _isPlaying, const size_t _frames)
	{
		// No tempo (no play head): no clock, no start, no stop.
		if (!(_bpm >= 1.0f))
			return;

		if (_isPlaying && !m_isPlaying)
		{
			// The first clock falls on the next whole quarter note strictly after the position.
			const double pos = static_cast<double>(_ppqPosition);
			m_clockPhase = (pos - std::floor(pos + 1.0)) * 24.0;
			m_isPlaying = true;
			m_needsStart = true;
		}
		else if (m_isPlaying && !_isPlaying)
		{
			m_isPlaying = false;
			m_midiIn.insert(m_midiIn.begin(), SMidiEvent(0xfc));
			m_clockPhase = 0.0;
		}

		if (!m_isPlaying)
			return;

		// 24 clocks per quarter note, 60 seconds per minute.
		const double step = static_cast<double>(m_hostSamplerateInv) * (static_cast<double>(_bpm) * 0.4);

		for (size_t i = 0; i < _frames; ++i)
		{
			m_clockPhase += step;
			if (m_clockPhase < 0.0)
				continue;

			m_clockPhase -= 1.0;
			if (m_needsStart)
			{
				insertMidiEvent(SMidiEvent(0xfa, 0, 0, static_cast<int32_t>(i)));
				m_needsStart = false;
			}
			insertMidiEvent(SMidiEvent(0xf8, 0, 0, static_cast<int32_t>(i)));
		}
	}

	void PluginCore::updateDeviceLatency()
	{
		if (m_blockSize == 0 || !ResamplerInOut::isUsableSamplerate(m_hostSamplerate) || !m_device)
			return;

		const float deviceRate = m_device->getSamplerate();

		const uint32_t hostSamples = m_latencyBlocks * m_blockSize;
		const float deviceSamples = std::ceil(static_cast<float>(hostSamples) * deviceRate * m_hostSamplerateInv);
		m_device->setExtraLatencySamples(static_cast<uint32_t>(deviceSamples));

		m_deviceLatencyMidiToOutput =
			static_cast<uint32_t>(static_cast<float>(m_device->getLatencyMidiToOutput()) * m_hostSamplerate / deviceRate);
		m_deviceLatencyInputToOutput = m_resampler.measureDelay(m_device->getExtraLatencySamples() + m_device->getLatencyInputToOutput());
	}
} // namespace synthLib
