/*
 * Measures the conversion between host and device sample rates: frame counts, event offsets, added
 * latency, pitch and level. Some tests call ResamplerInOut directly with a callback in place of
 * the device, which records what it is given. Others use Stream, which sends a whole signal
 * through a PluginCore and an echo device in blocks of chosen sizes. The rates have to be set
 * before processing; setting them also primes the resamplers, so the latency can be read before
 * the first block.
 */
#include "synth/pluginCore.h"
#include "synth/resamplerInOut.h"

#include "testDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace synthLib
{
	using test::CapturedLog;
	using test::EchoDevice;

	namespace
	{
		constexpr double Pi = 3.14159265358979323846;

		// Streams host audio through a plug-in core on an echo device, block by block.
		struct Stream
		{
			// The core takes the address of device, which therefore has to be declared before it.
			// Setting the rate and sizes here already primes the resamplers, before run is called.
			Stream(float _hostRate, uint32_t _blockSize, uint32_t _latencyBlocks = 1) : core(&device)
			{
				core.setHostSamplerate(_hostRate);
				core.setBlockSize(_blockSize);
				core.setLatencyBlocks(_latencyBlocks);
			}

			// Runs the whole input through blocks whose sizes come from _blockSize(i).
			void run(const std::vector<float>& _input, const std::function<size_t(size_t)>& _blockSize)
			{
				// NaN marks samples the core has not written, since silence would look like valid
				// output. A second run replaces output, while callsPerBlock and the device's calls
				// keep growing.
				output.assign(_input.size(), std::numeric_limits<float>::quiet_NaN());
				size_t pos = 0;
				// _blockSize is asked once per block, in order and before the block is processed.
				// It must not return 0, or pos would stand still and the loop would not end.
				for (size_t b = 0; pos < _input.size(); ++b)
				{
					// The last block is cut to what is left: 1000 samples in blocks of 512 give
					// 512 and 488.
					const size_t n = std::min(_blockSize(b), _input.size() - pos);
					const AudioInputs inputs{&_input[pos], &_input[pos], nullptr, nullptr};
					AudioOutputs outputs{};
					outputs[0] = &output[pos];
					// The right output goes to a buffer of its own, marked in the same way, so a
					// channel left unwritten is noticed although only the left one is kept.
					scratch.assign(n, std::numeric_limits<float>::quiet_NaN());
					outputs[1] = scratch.data();
					const size_t callsBefore = device.calls.size();
					core.process(inputs, outputs, n, 0.0f, 0.0f, false);
					// A failed ASSERT leaves run but not the test that called it, so the caller
					// goes on with a partly filled output.
					for (size_t i = 0; i < n; ++i)
						ASSERT_FALSE(std::isnan(scratch[i])) << "right channel not written at block " << b << " sample " << i;
					// One host block can lead to no device call, one or several, depending on what
					// the resamplers still hold.
					callsPerBlock.push_back(device.calls.size() - callsBefore);
					pos += n;
				}
			}

			EchoDevice device;
			PluginCore core;
			std::vector<float> output;
			std::vector<float> scratch;
			std::vector<size_t> callsPerBlock;
		};

		std::vector<float> sine(size_t _length, double _frequency, double _rate, float _amplitude)
		{
			std::vector<float> s(_length);
			for (size_t i = 0; i < _length; ++i)
				s[i] = _amplitude * static_cast<float>(std::sin(2.0 * Pi * _frequency * static_cast<double>(i) / _rate));
			return s;
		}

		// Frequency from the mean distance of rising zero crossings, interpolated.
		double measureFrequency(const std::vector<float>& _s, size_t _begin, size_t _end, double _rate)
		{
			// Negative means that no crossing has been seen yet; real positions start at 0.
			double first = -1.0, last = -1.0;
			size_t crossings = 0;
			for (size_t i = _begin + 1; i < _end; ++i)
			{
				// Zero belongs to the upper side, so a sample that is exactly zero gives one
				// crossing and not two.
				if (_s[i - 1] < 0.0f && _s[i] >= 0.0f)
				{
					// Draws a straight line between the two samples: from -0.1 to 0.3 it crosses
					// zero a quarter of the way on.
					const double t = static_cast<double>(i - 1) + _s[i - 1] / (_s[i - 1] - _s[i]);
					// The first crossing only opens the measured span, so crossings counts whole
					// periods between first and last.
					if (first < 0.0)
						first = t;
					else
						++crossings;
					last = t;
				}
			}
			// Ten periods over 480 samples at 48000 give 1000 Hz. With fewer than two crossings
			// there is no span to divide by, and the result is 0.
			return crossings ? _rate * static_cast<double>(crossings) / (last - first) : 0.0;
		}

		// The range must not be empty, since its length is the divisor.
		double rms(const std::vector<float>& _s, size_t _begin, size_t _end)
		{
			double sum = 0.0;
			for (size_t i = _begin; i < _end; ++i)
				sum += static_cast<double>(_s[i]) * _s[i];
			return std::sqrt(sum / static_cast<double>(_end - _begin));
		}

		// Writes nothing to its outputs, so whatever a test finds there came from the resampler
		// itself.
		const ProcessCallback g_noDevice = [](const AudioInputs&, const AudioOutputs&, size_t, const std::vector<SMidiEvent>&,
											  std::vector<SMidiEvent>&) {};
	} // namespace

	TEST(ResamplerInOut, EqualRatesHandTheCallersBuffersThrough)
	{
		CapturedLog log;
		ResamplerInOut r(2, 2);
		r.setDeviceSamplerate(44100.0f);
		r.setHostSamplerate(44100.0f);

		std::vector<float> buf(64, 0.0f);
		// The three pointers differ by one sample each, so that swapped channels would show. 48
		// frames from the highest start still fit in the 64 samples.
		const AudioInputs inputs{buf.data(), buf.data() + 1, nullptr, nullptr};
		AudioOutputs outputs{};
		outputs[0] = buf.data() + 2;
		const std::vector<SMidiEvent> midiIn{SMidiEvent(0x90, 0x3c, 0x7f, 33)};
		std::vector<SMidiEvent> midiOut;

		int called = 0;
		r.process(inputs, outputs, midiIn, midiOut, 48,
				  [&](const AudioInputs& _in, const AudioOutputs& _out, size_t _n, const std::vector<SMidiEvent>& _mi,
					  std::vector<SMidiEvent>& _mo)
				  {
					  ++called;
					  // The elements compared are pointers. Equality means that the callback works
					  // on the caller's own buffers and not on copies with the same contents.
					  EXPECT_EQ(_in, inputs);
					  EXPECT_EQ(_out, outputs);
					  EXPECT_EQ(_n, 48u);
					  // Comparing addresses shows that the event lists are handed on as well,
					  // without scaling or copying.
					  EXPECT_EQ(&_mi, &midiIn);
					  EXPECT_EQ(&_mo, &midiOut);
				  });
		EXPECT_EQ(called, 1);
		EXPECT_EQ(r.getInputLatency(), 0u);
		EXPECT_EQ(log.count("Resampler input latency"), 0u);
	}

	// The device is not run, and what the buffers held does not sound: a host's buffer may be its
	// input as well.
	TEST(ResamplerInOut, NothingButSilenceUntilBothRatesAreKnown)
	{
		ResamplerInOut r(2, 2);
		// The host rate is left out on purpose; one known rate is not enough to run the device.
		r.setDeviceSamplerate(44100.0f);
		std::vector<float> buf(64, 1.0f);
		const AudioInputs inputs{buf.data(), buf.data(), nullptr, nullptr};
		AudioOutputs outputs{};
		outputs[0] = outputs[1] = buf.data();
		std::vector<SMidiEvent> midiOut;
		bool called = false;
		r.process(inputs, outputs, {}, midiOut, 64,
				  [&](const AudioInputs&, const AudioOutputs&, size_t, const std::vector<SMidiEvent>&, std::vector<SMidiEvent>&)
				  { called = true; });
		EXPECT_FALSE(called);
		EXPECT_EQ(buf, std::vector<float>(64, 0.0f));
	}

	TEST(ResamplerInOut, PrimingInsertsSilenceThatCountsAsLatency)
	{
		// Capturing has to begin before the stream is built, because the latency line is written
		// while its constructor sets the rates.
		CapturedLog log;
		Stream s(48000.0f, 512);
		// 512 is the one block of latency; what exceeds it is the silence put in by priming.
		EXPECT_GT(s.core.getLatencyInputToOutput(), 512u);
		EXPECT_GE(log.count("Resampler input latency"), 1u);
		EXPECT_TRUE(s.device.calls.empty()) << "priming must not run the device";
	}

	TEST(ResamplerInOut, DeviceCallsAt48kAverage470Point4PerBlock)
	{
		Stream s(48000.0f, 512);
		// A block of 512 host frames is worth 470.4 device frames. As calls take whole frames, the
		// length alternates: three calls of 470 and two of 471 make 2352, exactly five times
		// 470.4.
		s.run(std::vector<float>(512 * 600, 0.0f), [](size_t) { return 512; });

		size_t frames = 0;
		// The first 100 blocks are left out, because the number and length of calls may differ
		// until the resamplers have settled.
		const size_t first = 100;
		for (size_t b = first; b < s.callsPerBlock.size(); ++b)
			ASSERT_EQ(s.callsPerBlock[b], 1u) << "block " << b;

		// Finds the first call of the steady part by adding up the calls of the skipped blocks,
		// which need not be one per block.
		size_t call = 0;
		for (size_t b = 0; b < first; ++b)
			call += s.callsPerBlock[b];
		const size_t steadyCalls = s.device.calls.size() - call;
		for (; call < s.device.calls.size(); ++call)
		{
			const size_t n = s.device.calls[call].frames;
			EXPECT_TRUE(n == 470 || n == 471) << n;
			frames += n;
		}
		// Over 500 calls this tolerance allows about five frames in total, so a steady error in
		// the rate would not pass.
		EXPECT_NEAR(static_cast<double>(frames) / static_cast<double>(steadyCalls), 470.4, 0.01);
	}

	TEST(ResamplerInOut, MidiOffsetsAreScaledInBothDirections)
	{
		Stream s(48000.0f, 512);
		// Settles the resamplers first, so that the block under test makes exactly one device call
		// and its offsets can be predicted.
		s.run(std::vector<float>(512 * 20, 0.0f), [](size_t) { return 512; });
		const size_t callsBefore = s.device.calls.size();

		s.core.addMidiEvent(SMidiEvent(0x90, 0x3c, 0x7f, 100));
		s.core.addMidiEvent(SMidiEvent(0x90, 0x3d, 0x7f, 511));
		s.device.ownOutput.emplace_back(0x80, 0x3c, 0x00, 91);
		s.run(std::vector<float>(512, 0.0f), [](size_t) { return 512; });

		ASSERT_EQ(s.device.calls.size(), callsBefore + 1);
		const auto& call = s.device.calls.back();
		ASSERT_EQ(call.midiIn.size(), 2u);
		// 100 and 511 times 44100/48000 are 91.875 and 469.48; both are cut to whole samples, not
		// rounded.
		EXPECT_EQ(call.midiIn[0].offset, 91);
		EXPECT_EQ(call.midiIn[1].offset, 469);

		std::vector<SMidiEvent> out;
		s.core.getMidiOut(out);
		ASSERT_EQ(out.size(), 1u);
		// Back at the host rate 91 becomes 99.05 and is cut to 99. A trip in both directions can
		// therefore lose a sample: 100 comes back as 99.
		EXPECT_EQ(out[0].offset, 99);
	}

	TEST(ResamplerInOut, EventBeyondTheDeviceCallLandsOnItsLastSample)
	{
		ResamplerInOut r(2, 2);
		r.setDeviceSamplerate(44100.0f);
		r.setHostSamplerate(48000.0f);

		std::vector<float> in(512, 0.0f), out(512, 0.0f);
		const AudioInputs inputs{in.data(), in.data(), nullptr, nullptr};
		AudioOutputs outputs{};
		outputs[0] = outputs[1] = out.data();
		std::vector<SMidiEvent> midiOut;

		// Stores the length of the call beside the offset, since the expected position depends on
		// how many frames the resampler asks for.
		std::vector<std::pair<size_t, int32_t>> seen;
		// Offset 4000 lies far outside the block of 512 and scales to 3675, still beyond the call.
		// The event is moved to the last frame instead of being dropped.
		r.process(inputs, outputs, {SMidiEvent(0x90, 0x3c, 0x7f, 4000)}, midiOut, 512,
				  [&](const AudioInputs&, const AudioOutputs&, size_t _n, const std::vector<SMidiEvent>& _mi, std::vector<SMidiEvent>&)
				  {
					  for (const auto& ev : _mi)
						  seen.emplace_back(_n, ev.offset);
				  });
		ASSERT_EQ(seen.size(), 1u);
		EXPECT_EQ(seen[0].second, static_cast<int32_t>(seen[0].first - 1));
	}

	TEST(ResamplerInOut, EventsOfBlocksWithoutADeviceCallAreCarriedOver)
	{
		ResamplerInOut r(2, 2);
		r.setDeviceSamplerate(44100.0f);
		r.setHostSamplerate(48000.0f);

		float in[2] = {0.0f, 0.0f};
		float out[2] = {0.0f, 0.0f};
		const AudioInputs inputs{in, in, nullptr, nullptr};
		AudioOutputs outputs{};
		outputs[0] = outputs[1] = out;

		std::vector<SMidiEvent> received;
		size_t calls = 0;
		const ProcessCallback device =
			[&](const AudioInputs&, const AudioOutputs&, size_t _n, const std::vector<SMidiEvent>& _mi, std::vector<SMidiEvent>&)
		{
			++calls;
			for (const auto& ev : _mi)
			{
				// Events carried over from earlier blocks must also get an offset inside the call
				// that finally delivers them.
				EXPECT_LT(static_cast<size_t>(ev.offset), _n);
				received.push_back(ev);
			}
		};

		// One-sample host blocks: the output side often still holds enough to skip the device.
		constexpr int Blocks = 2000;
		std::vector<SMidiEvent> midiOut;
		// Each block brings one numbered event, split into 7-bit halves: 1999 becomes 79 and 15.
		for (int i = 0; i < Blocks; ++i)
			r.process(inputs, outputs, {SMidiEvent(0xb0, static_cast<uint8_t>(i & 0x7f), static_cast<uint8_t>(i >> 7))}, midiOut, 1,
					  device);
		// Blocks without events give the resampler the chance to call the device once more and
		// deliver what it still holds.
		for (int i = 0; i < 16; ++i)
			r.process(inputs, outputs, {}, midiOut, 1, device);

		// Guards the test itself: if the device ran in every block, nothing would have been
		// carried over.
		ASSERT_LT(calls, static_cast<size_t>(Blocks)) << "every block called the device; the case is not exercised";
		ASSERT_EQ(received.size(), static_cast<size_t>(Blocks));
		for (int i = 0; i < Blocks; ++i)
			ASSERT_EQ(received[i].b | (received[i].c << 7), i);
	}

	TEST(ResamplerInOut, UnsupportedRatioGivesSilenceAndReturns)
	{
		CapturedLog log;
		ResamplerInOut r(1, 1);
		r.setDeviceSamplerate(44100.0f);
		// A ratio of 300 to 1 is refused and logged when the rate is set, before any audio is
		// processed.
		r.setHostSamplerate(44100.0f * 300.0f);
		EXPECT_EQ(log.count("cannot be used"), 1u);

		// The output starts at 1 and the callback writes nothing, so the zeros below must come
		// from the resampler. The call also has to return rather than keep asking for input it
		// cannot convert.
		std::vector<float> in(256, 0.5f), out(256, 1.0f);
		const AudioInputs inputs{in.data(), nullptr, nullptr, nullptr};
		AudioOutputs outputs{};
		outputs[0] = out.data();
		std::vector<SMidiEvent> midiOut;
		r.process(inputs, outputs, {}, midiOut, 256, g_noDevice);
		for (const float v : out)
			ASSERT_EQ(v, 0.0f);
	}

	TEST(ResamplerInOut, ScaleMidiEventsTruncates)
	{
		// The offsets are not in ascending order, which shows that events keep their places in the
		// list and are not sorted.
		const std::vector<SMidiEvent> src{SMidiEvent(0x90, 1, 1, 0), SMidiEvent(0x90, 2, 2, 100), SMidiEvent(0x90, 3, 3, 91)};
		// Holds an entry beforehand to show that the destination is replaced, not added to.
		std::vector<SMidiEvent> dst{SMidiEvent(0xfe)};
		ResamplerInOut::scaleMidiEvents(dst, src, 44100.0f / 48000.0f);
		ASSERT_EQ(dst.size(), 3u);
		EXPECT_EQ(dst[0].offset, 0);
		EXPECT_EQ(dst[1].offset, 91);
		// 91 scales to 83.6 and is cut to 83.
		EXPECT_EQ(dst[2].offset, 83);
		EXPECT_EQ(dst[2].b, 3);
	}

	// One host setup for the tests below. The rate of 44100 needs no conversion; the others lie
	// above and below the device's rate.
	struct RateCase
	{
		float hostRate;
		uint32_t blockSize;
		uint32_t latencyBlocks;
	};

	class ThroughTheChain : public testing::TestWithParam<RateCase>
	{
	};

	TEST_P(ThroughTheChain, SineKeepsFrequencyAndLevel)
	{
		const auto& p = GetParam();
		Stream s(p.hostRate, p.blockSize, p.latencyBlocks);
		// Half a second of a 1000 Hz tone.
		const auto input = sine(static_cast<size_t>(p.hostRate) / 2, 1000.0, p.hostRate, 0.5f);
		s.run(input, [&](size_t) { return p.blockSize; });

		// Measures the second half, past the initial silence of the latency and the resamplers'
		// start-up, which would lower the level.
		const size_t begin = input.size() / 2;
		EXPECT_NEAR(measureFrequency(s.output, begin, input.size(), p.hostRate), 1000.0, 0.5);
		// A sine of amplitude 0.5 has a root mean square of about 0.354.
		EXPECT_NEAR(rms(s.output, begin, input.size()), 0.5 / std::sqrt(2.0), 0.002);
	}

	TEST_P(ThroughTheChain, ReportedLatencyEqualsMeasuredDelay)
	{
		const auto& p = GetParam();
		Stream s(p.hostRate, p.blockSize, p.latencyBlocks);
		// Read before any audio runs, as a host would do when it sets up its delay compensation.
		const uint32_t reported = s.core.getLatencyInputToOutput();

		std::vector<float> input(static_cast<size_t>(p.hostRate) / 4, 0.0f);
		// At 48000 the input has 12000 samples and the impulse sits at 4000, which leaves 8000 for
		// it to come out again.
		const size_t impulseAt = input.size() / 3;
		input[impulseAt] = 1.0f;
		s.run(input, [&](size_t) { return p.blockSize; });

		size_t peak = 0;
		for (size_t i = 0; i < s.output.size(); ++i)
		{
			// A resampler spreads the impulse over several samples, and the largest one marks its
			// centre. The sign is ignored, and of equal values the first is kept.
			if (std::fabs(s.output[i]) > std::fabs(s.output[peak]))
				peak = i;
		}
		// Besides checking the direction, this keeps the unsigned subtraction below from wrapping.
		ASSERT_GT(peak, impulseAt);
		const auto measured = static_cast<double>(peak - impulseAt);

		// Right after the start the input side may still have had to pad a sample or two.
		const uint32_t reportedLater = s.core.getLatencyInputToOutput();
		// The difference is unsigned, so a latency that shrank would wrap to a huge number and
		// fail too.
		EXPECT_LE(reportedLater - reported, 2u);

		if (p.hostRate == 44100.0f)
		{
			// Without conversion there are no filters and no rounding, so the delay has to match
			// to the sample.
			EXPECT_EQ(measured, reported);
			EXPECT_EQ(reportedLater, reported);
		}
		else
		{
			// The device's extra latency is rounded up to whole device samples.
			EXPECT_NEAR(measured, static_cast<double>(reportedLater), 1.0) << "reported at start " << reported;
		}
	}

	INSTANTIATE_TEST_SUITE_P(Rates, ThroughTheChain,
							 testing::Values(RateCase{44100.0f, 512, 1}, RateCase{48000.0f, 512, 1}, RateCase{48000.0f, 480, 2},
											 RateCase{96000.0f, 256, 1}, RateCase{32000.0f, 333, 1}),
							 [](const testing::TestParamInfo<RateCase>& _info)
							 {
								 // Builds names such as 48000Hz_480x2. GoogleTest requires them to
								 // be unique and without punctuation, which is why the rate is
								 // turned into an integer first.
								 return std::to_string(static_cast<int>(_info.param.hostRate)) + "Hz_" +
										std::to_string(_info.param.blockSize) + "x" + std::to_string(_info.param.latencyBlocks);
							 });

	TEST(ResamplerInOut, ThousandOddBlocksKeepFrameCountsExact)
	{
		Stream s(48000.0f, 512);
		// A fixed seed gives the same block sizes in each run, so a failure can be repeated. The
		// unsigned arithmetic wraps by definition.
		uint32_t seed = 12345;
		std::vector<size_t> sizes;
		for (int i = 0; i < 1000; ++i)
		{
			seed = seed * 1664525u + 1013904223u;
			// Drops the low bits, which repeat quickly in this kind of generator. The sizes range
			// from 1 to 1500, well beyond the block size of 512 given to the core.
			sizes.push_back(1 + (seed >> 8) % 1500);
		}
		size_t total = 0;
		for (const auto n : sizes)
			total += n;

		std::vector<float> input(total, 0.25f);
		// Device frames ahead of the exact count at every block boundary.
		std::vector<double> lead;
		size_t hostSoFar = 0;
		s.run(input,
			  [&](size_t _b)
			  {
				  // The size is asked for before its block runs, so at this point the device has
				  // processed the blocks up to _b - 1 and the two totals can be compared.
				  if (_b)
				  {
					  hostSoFar += sizes[_b - 1];
					  // 480 host frames are worth 441 device frames; a device that has run 500 by
					  // then is 59 ahead.
					  lead.push_back(static_cast<double>(s.device.totalFrames) - static_cast<double>(hostSoFar) * 44100.0 / 48000.0);
				  }
				  return sizes[_b];
			  });

		for (size_t i = 0; i < s.output.size(); ++i)
			ASSERT_FALSE(std::isnan(s.output[i])) << "output sample " << i << " not written";

		// The device runs ahead only by the filters' look-ahead, and never drifts.
		for (size_t i = 10; i < lead.size(); ++i)
		{
			ASSERT_GE(lead[i], -2.0) << "block " << i;
			ASSERT_LE(lead[i], 100.0) << "block " << i;
		}
		// The bounds above would let a slow drift through. Comparing block 100 with the end shows
		// that the lead stays level over some 900 blocks.
		EXPECT_NEAR(lead[100], lead.back(), 3.0);
	}
} // namespace synthLib

namespace synthLib
{
	TEST(ResamplerInOut, RateChangeRebuildsAndResetsTheInputLatency)
	{
		Stream s(48000.0f, 512);
		s.run(std::vector<float>(512 * 10, 0.0f), [](size_t) { return 512; });
		EXPECT_GT(s.core.getLatencyInputToOutput(), 512u);

		// Back to the device's own rate: straight through, nothing but the block latency.
		s.core.setHostSamplerate(44100.0f);
		// The rate alone is changed, without a new block size, and both the padding and the
		// device's extra latency must follow: 512 again, not 471.
		EXPECT_EQ(s.core.getLatencyInputToOutput(), 512u);
		EXPECT_EQ(s.device.getExtraLatencySamples(), 512u);
		const size_t before = s.device.calls.size();
		// A block of another size reaches the device as one call of equal length, which shows that
		// no resampler is left in between.
		s.run(std::vector<float>(300, 0.0f), [](size_t) { return 300; });
		ASSERT_EQ(s.device.calls.size(), before + 1);
		EXPECT_EQ(s.device.calls.back().frames, 300u);

		// And to another rate: primed again from zero.
		s.core.setHostSamplerate(96000.0f);
		const uint32_t latency = s.core.getLatencyInputToOutput();
		EXPECT_GT(latency, 512u);
		// The upper bound catches padding carried over or added on top of what the earlier rate
		// had needed.
		EXPECT_LT(latency, 512u + 200u);
	}
} // namespace synthLib

namespace synthLib
{
	TEST(ResamplerInOut, DeviceWithoutInputsStillRunsAtItsRate)
	{
		CapturedLog log;
		EchoDevice device(44100.0f, 0, 2);
		PluginCore core(&device);
		core.setHostSamplerate(48000.0f);
		core.setBlockSize(512);

		std::vector<float> out(512);
		AudioOutputs outputs{};
		outputs[0] = outputs[1] = out.data();
		// 100 blocks are 51200 host frames and should make the device run about 47040. Output
		// demand alone has to drive it, as there is no input to convert.
		for (int i = 0; i < 100; ++i)
			core.process({}, outputs, 512, 0.0f, 0.0f, false);

		// One block of extra latency in whole device samples, through the resamplers; nothing padded.
		EXPECT_NEAR(core.getLatencyInputToOutput(), 512u, 1u) << "nothing to pad without inputs";
		// The log line stands for silence padded on the input side, so it must be absent here.
		EXPECT_EQ(log.count("Resampler input latency"), 0u);
		EXPECT_NEAR(static_cast<double>(device.totalFrames), 100 * 512 * 44100.0 / 48000.0, 100.0);
	}
} // namespace synthLib
