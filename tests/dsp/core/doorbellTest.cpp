#include "dsp/core/doorbell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace dsp56k
{
	namespace
	{
		using namespace std::chrono_literals;
		using Clock = std::chrono::steady_clock;

		// A lost wake-up is a hang: end the program rather than wait for the test driver.
		struct HangGuard
		{
			explicit HangGuard(std::chrono::seconds _limit)
				: thread(
					  [this, _limit]
					  {
						  const auto end = Clock::now() + _limit;
						  while (!done.load())
						  {
							  if (Clock::now() > end)
							  {
								  std::fprintf(stderr, "a doorbell wait hung\n");
								  std::abort();
							  }
							  std::this_thread::sleep_for(10ms);
						  }
					  })
			{
			}
			~HangGuard()
			{
				done = true;
				thread.join();
			}
			std::atomic<bool> done{false};
			std::thread thread;
		};
	} // namespace

	// Two threads hand a token to and fro, each sleeping at its own doorbell while the other has
	// it: every hand-over has to wake a sleeper, or find it awake, in whatever order the two
	// threads' steps fall.
	TEST(Doorbell, NoWakeUpIsLostBetweenTwoThreadsHandingATokenOver)
	{
		HangGuard guard(std::chrono::seconds(120));
		constexpr uint32_t rounds = 20000;
		std::atomic<uint32_t> token{0}; // even: the first thread's turn, odd: the second's
		Doorbell first, second;

		std::thread other(
			[&]
			{
				for (uint32_t i = 0; i < rounds; ++i)
				{
					second.waitUntil([&] { return token.load() == 2 * i + 1; });
					token.store(2 * i + 2);
					first.ring();
				}
			});
		for (uint32_t i = 0; i < rounds; ++i)
		{
			first.waitUntil([&] { return token.load() == 2 * i; });
			token.store(2 * i + 1);
			second.ring();
		}
		first.waitUntil([&] { return token.load() == 2 * rounds; });
		other.join();
		EXPECT_EQ(token.load(), 2 * rounds);
		EXPECT_FALSE(first.hasSleeper());
		EXPECT_FALSE(second.hasSleeper());
	}

	TEST(Doorbell, AWaitWithADeadlineEndsThereUnlessItsConditionHolds)
	{
		Doorbell bell;
		EXPECT_TRUE(bell.waitUntil([] { return true; }, Clock::now() - 1s)) << "a condition that holds needs no time";

		const auto start = Clock::now();
		EXPECT_FALSE(bell.waitUntil([] { return false; }, start + 30ms));
		EXPECT_GE(Clock::now() - start, 30ms);

		// Rings without a change of the condition do not end the wait early.
		HangGuard guard(std::chrono::seconds(60));
		std::atomic<bool> stop{false};
		std::thread ringer(
			[&]
			{
				while (!stop.load())
				{
					bell.ring();
					std::this_thread::sleep_for(1ms);
				}
			});
		const auto again = Clock::now();
		EXPECT_FALSE(bell.waitUntil([] { return false; }, again + 30ms));
		EXPECT_GE(Clock::now() - again, 30ms);
		stop = true;
		ringer.join();
	}

	TEST(Doorbell, OneSleepEndsAtTheNextRing)
	{
		HangGuard guard(std::chrono::seconds(60));
		Doorbell bell;
		std::atomic<bool> woken{false};
		std::thread sleeper(
			[&]
			{
				bell.waitOnce(std::chrono::hours(1));
				woken = true;
			});
		// Rung only once the sleeper has announced itself: a ring before that is not for it.
		while (!woken.load())
		{
			if (bell.hasSleeper())
				bell.ring();
			std::this_thread::sleep_for(1ms);
		}
		sleeper.join();
	}
} // namespace dsp56k
