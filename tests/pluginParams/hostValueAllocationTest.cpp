// A host sets parameter values from its audio thread: that may not wait on the heap or on the
// message queue. Counts every allocation the setting thread makes (this program replaces the C
// library's allocation entry points, which operator new and JUCE's containers both reach).

#include "pluginFixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>

extern "C"
{
	void* __libc_malloc(size_t);
	void* __libc_calloc(size_t, size_t);
	void* __libc_realloc(void*, size_t);
}

namespace
{
	thread_local bool t_counting = false;
	thread_local size_t t_allocations = 0;

	void counted()
	{
		if (t_counting)
			++t_allocations;
	}
} // namespace

extern "C"
{
	void* malloc(size_t _size)
	{
		counted();
		return __libc_malloc(_size);
	}
	void* calloc(size_t _n, size_t _size)
	{
		counted();
		return __libc_calloc(_n, _size);
	}
	void* realloc(void* _p, size_t _size)
	{
		counted();
		return __libc_realloc(_p, _size);
	}
}

namespace pluginLib::test
{
	TEST(HostValues, SettingThemOffTheMessageThreadAllocatesNothing)
	{
		std::string descs = "[";
		for (int i = 0; i < 100; ++i)
			descs += (i ? ",{\"name\": \"P" : "{\"name\": \"P") + std::to_string(i) + "\", \"index\": " + std::to_string(i) + "}";
		descs += "]";
		TestProcessor processor(makeJson(descs));
		processor.controller();
		const auto& params = processor.getParameters();
		ASSERT_EQ(params.size(), 1600);

		size_t allocations = 0;
		std::thread(
			[&]
			{
				t_counting = true;
				for (int round = 0; round < 2; ++round)
				{
					for (auto* p : params)
						p->setValue(round ? 1.0f : 0.5f);
				}
				t_counting = false;
				allocations = t_allocations;
			})
			.join();
		EXPECT_EQ(allocations, 0u);

		// And the values arrive all the same.
		auto* last = dynamic_cast<Parameter*>(params.getLast());
		ASSERT_NE(last, nullptr);
		const auto end = std::chrono::steady_clock::now() + slowMachineLimit;
		while (last->getUnnormalizedValue() != 127 && std::chrono::steady_clock::now() < end)
			pumpMessages();
		for (auto* p : params)
			ASSERT_EQ(dynamic_cast<Parameter*>(p)->getUnnormalizedValue(), 127) << p->getName(100);
	}
} // namespace pluginLib::test
