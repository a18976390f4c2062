/*
 * Checks how the 68k core queues, presents and delivers interrupts, and how it handles the stopped
 * state, wide memory accesses and its newest-instance pointer. Tests inject vectors by level, then
 * either acknowledge them directly or step exec and read the exception frame left on the stack.
 * Tests that take interrupts through exec call prepare first, because delivery needs its vector
 * table, NOP handlers and stack.
 */
#include "flatRamMc68k.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using cpu68kTest::FlatRamMc68k;

namespace
{
	// Handlers at 0x8000 + 0x10 x vector, made of NOPs like the code at 0x1000; the CPU runs in
	// supervisor state with the given SR.
	void prepare(FlatRamMc68k& _mc, uint16_t _sr)
	{
		// Vector 0x42, for example, has its entry at 0x108 and its handler at 0x8420. The last
		// handler starts at 0x8FF0, so the NOP fill up to 0x9000 covers them all.
		for (uint32_t v = 0; v < 256; ++v)
			_mc.poke32(4 * v, 0x8000 + 0x10 * v);
		for (uint32_t a = 0x8000; a < 0x9000; a += 2)
			_mc.poke16(a, 0x4E71);
		for (uint32_t a = 0x1000; a < 0x1100; a += 2)
			_mc.poke16(a, 0x4E71);
		auto& cpu = _mc.cpu();
		// Frames grow down from 0x2000, well clear of the code that ends at 0x1100.
		cpu.stackBank[4] = 0x2000;
		cpu68k::setSr(cpu, _sr);
		cpu.pc = 0x1000;
	}

	uint16_t frameVector(FlatRamMc68k& _mc)
	{
		// The word at SP + 6 holds the frame format in its top four bits and the vector times four
		// below. Vector 0x42 is stored as 0x0108 in a format 0 frame, and shifting right by two
		// gives 0x42 back.
		return static_cast<uint16_t>(_mc.peek16(_mc.cpu().regs[15] + 6) >> 2);
	}
} // namespace

TEST(Mc68kInterrupts, HighestQueuedLevelIsPresented)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	EXPECT_EQ(mc.injectInterrupt(0x40, 3), 3u);
	EXPECT_EQ(mc.injectInterrupt(0x41, 5), 5u);
	// The level sits in bits 8 to 10, so level 5 reads as 0x500.
	EXPECT_EQ(cpu.intLevel, 0x500u);
	EXPECT_EQ(mc.acknowledgeInterrupt(5), 0x41u);
	EXPECT_EQ(cpu.intLevel, 0x300u);
	EXPECT_TRUE(mc.hasPendingInterrupt(0x40, 3));
	EXPECT_FALSE(mc.hasPendingInterrupt(0x41, 5));
	EXPECT_EQ(mc.acknowledgeInterrupt(3), 0x40u);
	EXPECT_EQ(cpu.intLevel, 0u);
}

TEST(Mc68kInterrupts, AcknowledgeOfAnEmptyLevelChangesNothing)
{
	FlatRamMc68k mc;
	auto& cpu = mc.cpu();
	mc.injectInterrupt(0x40, 3);
	cpu.nmiPending = 0;
	// An empty level yields all ones and does not fall back to the vector waiting at level 3.
	EXPECT_EQ(mc.acknowledgeInterrupt(4), 0xFFFFFFFFu);
	EXPECT_EQ(cpu.intLevel, 0x300u);
	EXPECT_TRUE(mc.hasPendingInterrupt(0x40, 3));
}

TEST(Mc68kInterrupts, SameVectorTwiceIsDeliveredTwiceInOrder)
{
	FlatRamMc68k mc;
	prepare(mc, 0x2000);
	mc.injectInterrupt(0x42, 2);
	mc.injectInterrupt(0x42, 2);
	mc.injectInterrupt(0x43, 2);
	std::vector<uint16_t> taken;
	// Six steps for three vectors leave room to catch a surplus delivery.
	for (int i = 0; i < 6; ++i)
	{
		auto& cpu = mc.cpu();
		const uint32_t sp = cpu.regs[15];
		mc.exec();
		// NOPs leave the stack alone, so a moved pointer means a frame was pushed.
		if (cpu.regs[15] != sp)
		{
			taken.push_back(frameVector(mc));
			cpu68k::setSr(cpu, 0x2000); // as the handler's RTE would
			cpu.regs[15] = 0x2000;
			cpu.pc = 0x1000;
		}
	}
	EXPECT_EQ(taken, (std::vector<uint16_t>{0x42, 0x42, 0x43}));
}

TEST(Mc68kInterrupts, EachQueuedLevelSevenVectorIsItsOwnNmi)
{
	FlatRamMc68k mc;
	prepare(mc, 0x2700);
	auto& cpu = mc.cpu();
	mc.injectInterrupt(0x50, 7);
	mc.injectInterrupt(0x51, 7);
	// One flag stands for both vectors. Mask 7 holds back ordinary requests, so 0x51 gets through
	// only because acknowledging 0x50 raises the flag again.
	EXPECT_EQ(cpu.nmiPending, 1u);
	EXPECT_EQ(mc.exec(), 4u + 2u); // vector 0x50 costs 4, then its handler's NOP
	EXPECT_EQ(frameVector(mc), 0x50);
	EXPECT_EQ(cpu.nmiPending, 1u); // raised again by the acknowledge
	mc.exec();
	EXPECT_EQ(frameVector(mc), 0x51);
	EXPECT_EQ(cpu.nmiPending, 0u);
	const uint32_t sp = cpu.regs[15];
	mc.exec();
	EXPECT_EQ(cpu.regs[15], sp); // nothing more
}

TEST(Mc68kInterrupts, InjectionsOutsideLevelsOneToSevenAreDropped)
{
	FlatRamMc68k mc;
	EXPECT_EQ(mc.injectInterrupt(0x40, 0), 0u);
	EXPECT_FALSE(mc.hasPendingInterrupt(0x40, 0));
	EXPECT_EQ(mc.injectInterrupt(0x40, 9), 0u);
	EXPECT_FALSE(mc.hasPendingInterrupt(0x40, 9));
	EXPECT_EQ(mc.cpu().intLevel, 0u);
	EXPECT_EQ(mc.acknowledgeInterrupt(9), 0xFFFFFFFFu);
}

TEST(Mc68kInterrupts, AMaskedInterruptWaitsForTheMaskToDrop)
{
	FlatRamMc68k mc;
	prepare(mc, 0x2500);
	auto& cpu = mc.cpu();
	mc.injectInterrupt(0x60, 4);
	mc.injectInterrupt(0x61, 4);
	EXPECT_EQ(mc.exec(), 2u); // NOP only
	EXPECT_EQ(cpu.pc, 0x1002u);
	cpu68k::setSr(cpu, 0x2300);
	mc.exec();
	EXPECT_EQ(frameVector(mc), 0x60);
	// Taking 0x60 raised the mask to 4, which holds back the second level 4 request.
	EXPECT_TRUE(mc.hasPendingInterrupt(0x61, 4));
}

TEST(Mc68kExec, StoppedCpuCostsOneCyclePerStep)
{
	FlatRamMc68k mc;
	prepare(mc, 0x2700);
	mc.cpu().stopped = 1;
	EXPECT_EQ(mc.exec(), 1u);
	EXPECT_EQ(mc.exec(), 1u);
	EXPECT_EQ(mc.getCycles(), 2u);
	EXPECT_EQ(mc.getPC(), 0x1000u);
}

TEST(Mc68kMemory, WideAccessesAreComposedFromWordAccesses)
{
	// Overriding the 16-bit accessors logs each half of a 32-bit access, high word first.
	struct Recorder : FlatRamMc68k
	{
		std::vector<uint32_t> reads, writes;
		uint16_t read16(uint32_t _a) override
		{
			reads.push_back(_a);
			return FlatRamMc68k::read16(_a);
		}
		void write16(uint32_t _a, uint16_t _v) override
		{
			writes.push_back(_a);
			FlatRamMc68k::write16(_a, _v);
		}
	};
	Recorder mc;
	mc.write32(0x100, 0x11223344);
	EXPECT_EQ(mc.writes, (std::vector<uint32_t>{0x100, 0x102}));
	EXPECT_EQ(mc.read32(0x100), 0x11223344u);
	EXPECT_EQ(mc.reads, (std::vector<uint32_t>{0x100, 0x102}));
	EXPECT_EQ(mc.peek16(0x100), 0x1122);
	EXPECT_EQ(mc.readImm32(0x100), 0x11223344u);
}

TEST(Mc68kInstances, NewestInstanceFollowsConstructionAndDestruction)
{
	auto first = std::make_unique<FlatRamMc68k>(12);
	EXPECT_EQ(mc68k::Mc68k::newestInstance.load(), first.get());
	auto second = std::make_unique<FlatRamMc68k>(12);
	EXPECT_EQ(mc68k::Mc68k::newestInstance.load(), second.get());
	first.reset(); // an older instance leaves the newer in place
	EXPECT_EQ(mc68k::Mc68k::newestInstance.load(), second.get());
	second.reset();
	EXPECT_EQ(mc68k::Mc68k::newestInstance.load(), nullptr);
}

TEST(Mc68kInstances, OwnersOnSeveralThreadsShareOneTableBuild)
{
	std::vector<std::thread> threads;
	// Sized before the threads start, so each writes its own element and nothing reallocates.
	std::vector<int32_t> cycles(4);
	for (int t = 0; t < 4; ++t)
	{
		threads.emplace_back(
			[t, &cycles]
			{
				FlatRamMc68k mc(12);
				mc.poke16(0x100, 0x4E71);
				mc.setPC(0x100);
				cycles[t] = static_cast<int32_t>(mc.exec());
			});
	}
	for (auto& th : threads)
		th.join();
	EXPECT_EQ(cycles, (std::vector<int32_t>{2, 2, 2, 2}));
}
