// The plug-in's audio thread must not wait on the heap while a host and the editor talk to the
// instrument in system-exclusive messages: counts every allocation of processBlock (a thread-local
// flag), so that the message thread, which runs between the blocks here, and the emulator's own
// threads do not count.

#include "hostedProcessor.h"
#include "instrument/state.h"
#include "singleDump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace
{
	thread_local bool t_counting = false;
	std::atomic<size_t> g_allocations{0};

	void count()
	{
		if (t_counting)
			g_allocations.fetch_add(1, std::memory_order_relaxed);
	}
} // namespace

// malloc itself, not only operator new: JUCE takes a long MIDI message's bytes from malloc.
extern "C"
{
	void* __libc_malloc(size_t);
	void* __libc_calloc(size_t, size_t);
	void* __libc_realloc(void*, size_t);
	void* __libc_memalign(size_t, size_t);

	void* malloc(const size_t _size)
	{
		count();
		return __libc_malloc(_size);
	}
	void* calloc(const size_t _count, const size_t _size)
	{
		count();
		return __libc_calloc(_count, _size);
	}
	void* realloc(void* _p, const size_t _size)
	{
		count();
		return __libc_realloc(_p, _size);
	}
	void* aligned_alloc(const size_t _alignment, const size_t _size)
	{
		count();
		return __libc_memalign(_alignment, _size);
	}
	int posix_memalign(void** _p, const size_t _alignment, const size_t _size)
	{
		count();
		*_p = __libc_memalign(_alignment, _size);
		return *_p ? 0 : ENOMEM;
	}
}

namespace
{
	using Bytes = std::vector<uint8_t>;

	// The settings file of this test process, not the user's.
	struct ConfigHome
	{
		juce::File dir = juce::File::createTempFile("kxPluginAllocationTest");
		ConfigHome()
		{
			dir.createDirectory();
			setenv("XDG_CONFIG_HOME", dir.getFullPathName().toRawUTF8(), 1);
		}
		~ConfigHome() { dir.deleteRecursively(); }
	};
	const ConfigHome g_configHome;

	// Every block a parameter change of the edit buffer's single, a request for that parameter
	// and one for the whole single, which the patch store answers; once a cycle the single
	// itself. Never 04 F7 (a global dump request's end) by chance.
	struct Traffic
	{
		static constexpr int cycle = 24;
		static constexpr size_t singleSize = kxLib::State::dumpOf(kxLib::State::DumpType::Single).dumpSize;

		Bytes dump = orvekTest::editBufferSingleDump(0x05);
		std::vector<Bytes> changes, parameterRequests;
		const Bytes singleRequest{0xF0, 0x3E, 0x10, 0x00, 0x00, 0x20, 0x00, 0xF7};

		Traffic()
		{
			for (uint8_t v = 0; v < 128; ++v)
			{
				const uint8_t index = static_cast<uint8_t>(10 + v % 64);
				changes.push_back({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x00, 0x00, index, static_cast<uint8_t>(0x40 | v), 0xF7});
				parameterRequests.push_back({0xF0, 0x3E, 0x10, 0x00, 0x30, 0x00, 0x00, index, 0xF7});
			}
		}

		void block(const int _block, juce::MidiBuffer& _midi) const
		{
			const auto v = static_cast<size_t>(_block & 0x7F);
			const auto add = [&](const Bytes& _m, const int _at) { _midi.addEvent(_m.data(), static_cast<int>(_m.size()), _at); };
			if (_block % cycle == 0)
				add(dump, 0);
			add(changes[v], 3);
			add(parameterRequests[v], 5);
			add(singleRequest, 7);
		}
	};
} // namespace

// The host's messages come in through processBlock's buffer, the store's answers go out through it
// to the host and to the controller, whose timer takes them on the message thread between the
// blocks. After a warm-up with the same traffic processBlock allocates nothing, and the answers
// reach the host whole and in the order asked.
TEST(SteadySysex, ProcessBlockAllocatesNothingWhileTheHostTalksToTheInstrument)
{
	kxPluginTest::Hosted h(48000.0, 512);
	ASSERT_TRUE(h.p->getDevice().isValid());
	const Traffic traffic;
	juce::MidiBuffer midi;
	std::vector<synthLib::SMidiEvent> toController;

	struct Seen
	{
		size_t broken = 0, singles = 0, parameters = 0, outOfOrder = 0, controllerParameters = 0;
		int lastIndex = -1;
	} seen;
	int next = 0;
	const auto cycle = [&]
	{
		size_t allocations = 0;
		for (int i = 0; i < Traffic::cycle; ++i, ++next)
		{
			midi.clear();
			traffic.block(next, midi);
			h.buffer.clear();
			g_allocations = 0;
			t_counting = true;
			h.p->processBlock(h.buffer, midi);
			t_counting = false;
			allocations += g_allocations.load();

			for (const auto m : midi)
			{
				if (m.numBytes < 8 || m.data[0] != 0xF0)
					continue;
				const auto* d = m.data;
				seen.broken += d[m.numBytes - 1] == 0xF7 ? 0 : 1;
				if (d[4] == 0x10 && static_cast<size_t>(m.numBytes) == Traffic::singleSize)
					++seen.singles;
				else if (d[4] == 0x30 && m.numBytes == 10)
				{
					if (seen.lastIndex >= 0 && d[7] != 10 + (seen.lastIndex - 10 + 1) % 64)
						++seen.outOfOrder;
					seen.lastIndex = d[7];
					++seen.parameters;
				}
			}
			// The message thread's turn: the controller's timer and the editor's values.
			kxPluginTest::pump(1);
		}
		h.p->getInstrumentController().getPluginMidiOut(toController);
		for (const auto& e : toController)
			seen.controllerParameters += e.sysex.size() == 10 && e.sysex[4] == 0x30 ? 1 : 0;
		return allocations;
	};

	int warmUp = 0;
	while (cycle() != 0 && ++warmUp < 30)
	{
	}
	ASSERT_LT(warmUp, 30) << "every cycle allocates";
	RecordProperty("warmUpCycles", warmUp);
	const auto before = seen;

	constexpr int measured = 10;
	for (int c = 0; c < measured; ++c)
		EXPECT_EQ(cycle(), 0u) << "cycle " << c << " after " << warmUp << " of warm-up";

	constexpr size_t blocks = measured * Traffic::cycle;
	EXPECT_EQ(seen.parameters - before.parameters, blocks);
	EXPECT_GE(seen.singles - before.singles, blocks);
	EXPECT_EQ(seen.outOfOrder, 0u);
	EXPECT_EQ(seen.broken, 0u);
	// The controller's timer takes most on its own; whatever it left came here.
	EXPECT_GT(seen.controllerParameters, 0u);
}
