/*
 * Drives one emulated instrument block by block on the calling thread and reads the CPU clocks and
 * load average for the benchmarks. Boot comes first, then run, then check, which judges the two
 * counters that block fills and run resets.
 */
#include "instrumentHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>

namespace orvekBench
{
	InstrumentHost::InstrumentHost(const std::string& _image, const dsp56k::JitFactory _engine, const uint32_t _block)
		: m_instrument(std::make_unique<kxLib::Instrument>(0, _image, _engine)), m_block(_block), m_inL(_block), m_inR(_block),
		  m_out(6, std::vector<float>(_block))
	{
	}

	// _frames must not exceed the block size the buffers were made with. The phase carries over
	// between calls, so the sine has no jump at block edges; the peak comes from the first of the
	// six outputs only.
	void InstrumentHost::block(const uint32_t _frames)
	{
		for (uint32_t i = 0; i < _frames; ++i)
		{
			m_inL[i] = m_inR[i] = static_cast<float>(0.5 * std::sin(m_phase));
			m_phase += 2 * M_PI * 440.0 / sampleRate;
		}
		const float* inputs[2] = {m_inL.data(), m_inR.data()};
		float* outputs[6];
		for (size_t c = 0; c < 6; ++c)
			outputs[c] = m_out[c].data();
		m_instrument->process(inputs, outputs, _frames, 0);
		m_instrument->readMidiOut(m_midiOut);
		midiEchoed += m_midiOut.size();
		for (uint32_t i = 0; i < _frames; ++i)
			peakOutput = std::max(peakOutput, std::fabs(m_out[0][i]));
	}

	std::string InstrumentHost::boot(const double _limitSeconds)
	{
		if (!m_instrument->isValid())
			return "no valid instrument";
		const auto start = std::chrono::steady_clock::now();
		while (!m_instrument->isBootCompleted())
		{
			block(8);
			if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > _limitSeconds)
				return "the firmware did not boot";
		}
		// Leaves m_samples alone, so the note schedule still starts at zero in the first run.
		for (uint32_t done = 0; done < sampleRate / 2; done += m_block)
			block(m_block);
		midiEchoed = 0;
		peakOutput = 0;
		return {};
	}

	void InstrumentHost::run(const uint64_t _samples)
	{
		midiEchoed = 0;
		peakOutput = 0;
		const auto noteEvery = static_cast<uint64_t>(sampleRate / 10);
		// Notes start only on block edges. With 64-sample blocks the one due at 4410 goes in at
		// 4416, and the next stays due at 8820, so the lateness does not add up.
		for (uint64_t done = 0; done < _samples; done += m_block, m_samples += m_block)
		{
			if (m_samples >= m_nextNote)
			{
				m_instrument->sendMidi(0x90, m_note, 100);
				m_instrument->sendMidi(0x80, m_note, 0);
				// Steps through 60 to 83: 60 gives 61, and 83 gives 60 + 24 % 24 = 60.
				m_note = static_cast<uint8_t>(60 + (m_note - 59) % 24);
				m_nextNote += noteEvery;
			}
			block(m_block);
		}
	}

	std::string InstrumentHost::check() const
	{
		if (midiEchoed == 0)
			return "the firmware echoed no MIDI";
		if (peakOutput == 0)
			return "the DSP produced silence";
		return {};
	}

	double processCpuSeconds()
	{
		timespec ts{};
		clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
		return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
	}

	double threadCpuSeconds()
	{
		timespec ts{};
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
		return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
	}

	double loadAverage()
	{
		double load = 0;
		// Takes the first field; load is 0 if the file cannot be read.
		std::ifstream("/proc/loadavg") >> load;
		return load;
	}
} // namespace orvekBench
