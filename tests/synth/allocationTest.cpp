// Steady-state blocks must not allocate: the audio thread may not wait on the heap. Counts every
// operator new of this program while a block runs.

#include "synth/pluginCore.h"

#include "testDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
	// Opened only around the measured blocks, so that allocations of the set-up and of the test
	// framework do not count.
	std::atomic<bool> g_counting{false};
	std::atomic<size_t> g_allocations{0};
} // namespace

void* operator new(size_t _size)
{
	if (g_counting.load(std::memory_order_relaxed))
		g_allocations.fetch_add(1, std::memory_order_relaxed);
	// malloc may return null for size 0, but operator new must not, so at least one byte is
	// requested.
	if (void* p = std::malloc(_size ? _size : 1))
		return p;
	throw std::bad_alloc();
}

// Has to match the malloc above; the sized form below does the same.
void operator delete(void* _p) noexcept
{
	std::free(_p);
}

void operator delete(void* _p, size_t) noexcept
{
	std::free(_p);
}

namespace synthLib
{
	class SteadyState : public testing::TestWithParam<float>
	{
	};

	TEST_P(SteadyState, BlocksAllocateNothingOnceRunning)
	{
		const float hostRate = GetParam();
		test::EchoDevice device;
		PluginCore core(&device);
		core.setHostSamplerate(hostRate);
		core.setBlockSize(512);

		std::vector<float> in(512, 0.1f), outL(512), outR(512);
		const AudioInputs inputs{in.data(), in.data(), nullptr, nullptr};
		AudioOutputs outputs{};
		outputs[0] = outL.data();
		outputs[1] = outR.data();
		std::vector<SMidiEvent> midiOut;
		// Reserved before counting starts, so that collecting up to 64 events does not allocate in
		// the test's own vector.
		midiOut.reserve(64);

		auto block = [&]
		{
			core.process(inputs, outputs, 512, 120.0f, 0.0f, true);
			core.getMidiOut(midiOut);
		};

		// Lets buffers that grow during the first blocks reach their final size before anything is
		// counted.
		for (int i = 0; i < 200; ++i)
			block();

		// Only the framework is measured.
		device.record = false;

		g_allocations = 0;
		g_counting = true;
		for (int i = 0; i < 100; ++i)
			block();
		g_counting = false;

		EXPECT_EQ(g_allocations.load(), 0u);
	}

	// Test names allow no dot, so the rate is cut to an integer: 44100.0f becomes "44100Hz".
	INSTANTIATE_TEST_SUITE_P(Rates, SteadyState, testing::Values(44100.0f, 48000.0f, 96000.0f),
							 [](const testing::TestParamInfo<float>& _info)
							 { return std::to_string(static_cast<int>(_info.param)) + "Hz"; });
} // namespace synthLib
