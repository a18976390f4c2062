/*
 * Checks how the X, Y and P spaces of the DSP memory behave on both sides of the bridge address,
 * at and above which all three name the same word. A parameterised fixture runs the bridging and
 * range checks on a mapped layout and on two fallback layouts; the other tests build their own
 * Memory or MemoryBuffer. Tests that look at messages hold a CapturedLog, which has to exist
 * before the call that logs.
 */
#include "dsp/core/memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dsp56k
{
	namespace
	{
		// The listener holds a pointer to this object, so the object must stay where it was built.
		// The destructor removes the listener while lines still exists.
		struct CapturedLog
		{
			CapturedLog()
			{
				setLogListener([this](const std::string& _l) { lines.push_back(_l); });
			}
			~CapturedLog() { setLogListener({}); }
			std::vector<std::string> lines;
		};

		enum class Layout
		{
			Shared,
			Fallback,
			FallbackCallerBlock
		};

		std::string layoutName(const testing::TestParamInfo<Layout>& _info)
		{
			switch (_info.param)
			{
			case Layout::Shared:
				return "Shared";
			case Layout::Fallback:
				return "Fallback";
			default:
				return "FallbackCallerBlock";
			}
		}

		class MemoryLayouts : public testing::TestWithParam<Layout>
		{
		protected:
			MemoryLayouts()
			{
				// Fallback passes a null block with mapping off, so Memory has to find its own
				// storage; FallbackCallerBlock hands over LayoutWords zeroed words.
				if (GetParam() == Layout::FallbackCallerBlock)
					m_block.assign(Memory::LayoutWords, 0);
				m_mem = std::make_unique<Memory>(m_block.empty() ? nullptr : m_block.data(), GetParam() == Layout::Shared);
			}

			// Declared before m_mem and so destroyed after it, since the Memory may have been
			// given a pointer to these words.
			std::vector<TWord> m_block;
			std::unique_ptr<Memory> m_mem;
		};
	} // namespace

	TEST(Memory, SharedLayoutSetsUpAndReportsIt)
	{
		CapturedLog log;
		Memory mem;
		ASSERT_TRUE(mem.hasMemoryBuffer()) << "this platform maps shared sections";
		ASSERT_EQ(log.lines.size(), 1u);
		// Splitting at colon plus space skips the double colons inside the function name.
		EXPECT_EQ(log.lines[0].substr(log.lines[0].find(": ") + 2), "MMU based DSP memory setup successful");
		EXPECT_EQ(log.lines[0].substr(0, log.lines[0].find('@')), "dsp56k::MemoryBuffer::MemoryBuffer");

		// The self test's words stay behind.
		EXPECT_EQ(mem.get(MemArea_X, 0x7ffff), 0x111111u);
		EXPECT_EQ(mem.get(MemArea_Y, 0x7ffff), 0x222222u);
		for (auto area : {MemArea_X, MemArea_Y, MemArea_P})
		{
			EXPECT_EQ(mem.get(area, 0x80000), 0x444444u);
			EXPECT_EQ(mem.get(area, 0x80001), 0x555555u);
			EXPECT_EQ(mem.get(area, 0x80002), 0x666666u);
		}

		// The raw windows see the shared words by themselves.
		mem.x()[0x7fffff] = 0x123456;
		EXPECT_EQ(mem.y()[0x7fffff], 0x123456u);
		EXPECT_EQ(mem.p()[0x7fffff], 0x123456u);
	}

	TEST(Memory, WindowsAreMappedAndReleased)
	{
		MemoryBuffer buffer(0x800000, 0x80000);
		ASSERT_TRUE(buffer.success());
		EXPECT_EQ(buffer.windows().size(), 6u);

		// Outside its own reservation a window never replaces an existing mapping.
		std::vector<TWord> occupied(0x1000);
		CapturedLog log;
		EXPECT_EQ(buffer.mapMem(0, 0x400, occupied.data() + 0x400), nullptr);
		ASSERT_EQ(log.lines.size(), 1u);
		EXPECT_NE(log.lines[0].find("dsp56k::MemoryBuffer::mapMem@"), std::string::npos);
		EXPECT_NE(log.lines[0].find("Failed to create memory mapping, err "), std::string::npos);
	}

	TEST(Memory, SmallConfigurationsNeedNoSharedSection)
	{
		// Both sizes are equal, so no address reaches the bridge and there is nothing to share:
		// success() is false here although no mapping was refused.
		MemoryBuffer buffer(0x80000, 0x80000);
		EXPECT_FALSE(buffer.success());
		EXPECT_TRUE(buffer.windows().empty());
	}

	TEST_P(MemoryLayouts, BridgedAddressesAreOneWord)
	{
		Memory& mem = *m_mem;
		EXPECT_EQ(mem.hasMemoryBuffer(), GetParam() == Layout::Shared);

		// Below the bridge the spaces are distinct.
		EMemArea x = MemArea_X, y = MemArea_Y;
		mem.set(x, 0x7fffe, 0x010101);
		mem.set(y, 0x7fffe, 0x020202);
		EXPECT_EQ(x, MemArea_X);
		EXPECT_EQ(mem.get(MemArea_X, 0x7fffe), 0x010101u);
		EXPECT_EQ(mem.get(MemArea_Y, 0x7fffe), 0x020202u);

		// At and above it, one word.
		struct Case
		{
			EMemArea writer;
			TWord addr;
		};
		const Case cases[] = {{MemArea_X, 0x80000}, {MemArea_Y, 0x80010}, {MemArea_P, 0x123456}, {MemArea_X, 0x7fffff}};
		// Bit 24 is set, so the first case must read back 0x234567. Adding 0x111111 per case keeps
		// the values different, so a word left by an earlier case cannot pass.
		TWord value = 0x1234567;
		for (const auto& c : cases)
		{
			EMemArea area = c.writer;
			EXPECT_TRUE(mem.set(area, c.addr, value));
			EXPECT_EQ(area, MemArea_P) << "a bridged write reports P";
			for (auto reader : {MemArea_X, MemArea_Y, MemArea_P})
				EXPECT_EQ(mem.get(reader, c.addr), value & 0xffffff) << std::hex << c.addr;
			TWord a, b;
			// Fetching from one word below puts the tested address in the second word. For $80000
			// the pair straddles the bridge, as $7ffff still lies under it.
			mem.getOpcode(c.addr - 1, a, b);
			EXPECT_EQ(b, value & 0xffffff);
			value += 0x111111;
		}
	}

	TEST_P(MemoryLayouts, OutOfRangeReadsLogAndGiveZero)
	{
		Memory& mem = *m_mem;
		CapturedLog log;

		EMemArea p = MemArea_P;
		mem.set(p, 0x1fff, 0xabcdef);
		EXPECT_EQ(mem.get(MemArea_P, 0x1fff), 0xabcdefu);
		EXPECT_TRUE(log.lines.empty());

		struct Case
		{
			EMemArea area;
			TWord addr;
			const char* digits;
		};
		// P ends at 0x1fff, so 0x2000 is the first bad address, and 0x7ffff is the last one before
		// P reaches the bridged words. X and Y end at 0x7fffff.
		const Case cases[] = {{MemArea_P, 0x2000, "002000"},
							  {MemArea_P, 0x7ffff, "07ffff"},
							  {MemArea_X, 0x800000, "800000"},
							  {MemArea_Y, 0xffffff, "ffffff"}};
		for (const auto& c : cases)
		{
			log.lines.clear();
			EXPECT_EQ(mem.get(c.area, c.addr), 0u);
			ASSERT_EQ(log.lines.size(), 1u);
			EXPECT_EQ(log.lines[0].substr(0, log.lines[0].find('@')), "dsp56k::Memory::get");
			EXPECT_EQ(log.lines[0].substr(log.lines[0].find(": ") + 2), std::string("DSP 56300 ERROR: Memory Read: ") + c.digits);
		}

		// A program may read outside memory with every instruction (a REP of one read): after a
		// burst, the report keeps to its limiter's pace.
		log.lines.clear();
		for (uint32_t i = 0; i < 4 * instructionLogBurst; ++i)
			mem.get(MemArea_P, 0x2000);
		EXPECT_LT(log.lines.size(), 2 * instructionLogBurst);

		// Writes out of range change nothing and say nothing.
		log.lines.clear();
		EMemArea y = MemArea_Y;
		// set answers true for a dropped write too, so its result does not tell whether the word
		// was stored.
		EXPECT_TRUE(mem.set(y, 0x800000, 0x777777));
		EMemArea p2 = MemArea_P;
		EXPECT_TRUE(mem.set(p2, 0x2000, 0x777777));
		EXPECT_TRUE(log.lines.empty());
		EXPECT_EQ(mem.get(MemArea_Y, 0x7fffff), 0u);
		// get answers zero for this address whatever it holds, so the raw window is read instead.
		EXPECT_NE(mem.p()[0x2000], 0x777777u);
	}

	INSTANTIATE_TEST_SUITE_P(Layouts, MemoryLayouts, testing::Values(Layout::Shared, Layout::Fallback, Layout::FallbackCallerBlock),
							 layoutName);

	TEST(Memory, CallerBlockKeepsItsContents)
	{
		// In the block Y starts at 0x080000, P at 0x100000 and the bridged words at 0x180000. The
		// last begin with $80000, so $80010 sits at 0x180000 + 0x10. The block must outlive the
		// Memory that uses it.
		std::vector<TWord> block(Memory::LayoutWords, 0);
		block[0x100000 + 5] = 0x00aa55;	   // P:5
		block[0x080000 + 7] = 0x00bb66;	   // Y:7
		block[0x180000 + 0x10] = 0x00cc77; // external word $80010
		Memory mem(block.data(), false);
		EXPECT_EQ(mem.get(MemArea_P, 5), 0x00aa55u);
		EXPECT_EQ(mem.get(MemArea_Y, 7), 0x00bb66u);
		EXPECT_EQ(mem.get(MemArea_X, 0x80010), 0x00cc77u);
	}

	TEST(Memory, GeneralFormBridgesNothing)
	{
		const DefaultMemoryValidator validator;
		Memory mem(validator, 0x1000);
		EXPECT_FALSE(mem.hasMemoryBuffer());
		// The bridge equals the area size, so every valid address is below it and the spaces stay
		// separate.
		EXPECT_EQ(mem.getBridgedMemoryAddress(), 0x1000u);
		EXPECT_EQ(mem.areaSize(MemArea_X), 0x1000u);
		EXPECT_EQ(mem.p() + 0x1000, mem.x());
		EXPECT_EQ(mem.x() + 0x1000, mem.y());

		EMemArea x = MemArea_X;
		mem.set(x, 0xfff, 1);
		EXPECT_EQ(mem.get(MemArea_X, 0xfff), 1u);
		EXPECT_EQ(mem.get(MemArea_Y, 0xfff), 0u);

		CapturedLog log;
		EXPECT_EQ(mem.get(MemArea_X, 0x1000), 0u);
		EXPECT_EQ(log.lines.size(), 1u);
	}

	TEST(Memory, InitPatternFillsEverySpaceUnmasked)
	{
		Memory mem(nullptr, false);
		mem.fillWithInitPattern();
		// The pattern has 32 bits and get returns it whole, so get does not mask. A write through
		// set would have kept the low 24 bits, 0xcabcab.
		EXPECT_EQ(mem.p()[0x1fff], 0xabcabcabu);
		EXPECT_EQ(mem.get(MemArea_X, 0), 0xabcabcabu);
		EXPECT_EQ(mem.get(MemArea_Y, 0x7ffff), 0xabcabcabu);
		EXPECT_EQ(mem.x()[0x7fffff], 0xabcabcabu) << "every space is filled to its size through its own window";
		EXPECT_EQ(mem.y()[0x7fffff], 0xabcabcabu);
	}
} // namespace dsp56k
