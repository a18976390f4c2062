#pragma once

// Waits of the tests for something another thread (or the emulated chips) will do. CI shares its
// machine: at a load of several times the core count, and under ThreadSanitizer, a step that takes
// milliseconds when idle can take seconds. So a wait ends by its condition, and its bound is only
// there to turn a wait that would never end into a failure.

#include <chrono>
#include <thread>
#include <utility>

namespace orvekTest
{
	// The bound of every such wait: long enough for ThreadSanitizer on a loaded machine, so that
	// only a wait that would never end reaches it.
	constexpr std::chrono::seconds slowMachineLimit{20};

	// Calls _step until _done() holds, at most for _limit of wall time; then whether _done() holds.
	// _step does whatever makes progress (a block of audio, a turn of the message loop, a nap).
	template <typename Done, typename Step>
	bool waitUntil(Done&& _done, Step&& _step, const std::chrono::milliseconds _limit = slowMachineLimit)
	{
		const auto end = std::chrono::steady_clock::now() + _limit;
		while (!_done())
		{
			if (std::chrono::steady_clock::now() >= end)
				return _done();
			_step();
		}
		return true;
	}

	// The same, napping between looks: for progress made by other threads alone.
	template <typename Done> bool waitUntil(Done&& _done, const std::chrono::milliseconds _limit = slowMachineLimit)
	{
		return waitUntil(
			std::forward<Done>(_done), [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }, _limit);
	}
} // namespace orvekTest
