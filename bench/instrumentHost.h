#pragma once

// One instrument driven as a host drives it, for benchInstrument: the thread that calls boot and
// run is its audio thread (it constructs the instrument, as a host's device set-up does). Blocks
// carry a 440 Hz sine; a note goes in every 100 ms.

#include "dsp/core/jitInterface.h"
#include "instrument/instrument.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvekBench
{
	constexpr double sampleRate = 44100.0;

	class InstrumentHost
	{
	public:
		InstrumentHost(const std::string& _image, dsp56k::JitFactory _engine, uint32_t _block);

		// Boots in 8-sample blocks and stops watching the start, as the device does, then settles
		// for half a second; an error text when the firmware does not boot within _limitSeconds of
		// wall time.
		std::string boot(double _limitSeconds);
		// _samples samples in blocks of the block size (the last one whole).
		void run(uint64_t _samples);
		// After run: an error text when the firmware echoed no MIDI or the DSP gave silence.
		std::string check() const;

		kxLib::Instrument& getInstrument() { return *m_instrument; }

		// Since the last boot or run: MIDI bytes the firmware sent, the loudest output sample.
		size_t midiEchoed = 0;
		float peakOutput = 0;

	private:
		void block(uint32_t _frames);

		std::unique_ptr<kxLib::Instrument> m_instrument;
		uint32_t m_block;
		std::vector<float> m_inL, m_inR;
		std::vector<std::vector<float>> m_out;
		double m_phase = 0;
		std::vector<uint8_t> m_midiOut;
		uint64_t m_samples = 0;
		uint64_t m_nextNote = 0;
		uint8_t m_note = 60;
	};

	// CPU seconds used by this process so far, by the calling thread so far.
	double processCpuSeconds();
	double threadCpuSeconds();
	// The one-minute load average of the machine.
	double loadAverage();

	struct Engine
	{
		const char* name;
		dsp56k::JitFactory factory;
	};

	struct ScalingOptions
	{
		Engine engine;
		std::string image;
		uint32_t block = 64;
		double seconds = 2;
		int runs = 5;
		std::vector<uint32_t> counts;	  // N: N instances on N processors
		std::vector<uint32_t> processors; // the processors to use, in order
		bool packed = false;			  // also N on N with each instance's DSP and microcontroller on one processor
	};

	// N instances on N processors against one on one, the ratio per run; then (when
	// _responsiveness) 2N instances on N processors beside a normal thread that wants a whole
	// processor. Prints every figure; returns the number of failed runs.
	int runScaling(const ScalingOptions& _options, bool _responsiveness);
} // namespace orvekBench
