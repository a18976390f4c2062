// The microcontroller's side of the bus: the peripheral windows, the composed wide accesses,
// the module clocking of exec, the interrupt queue bound and the side-effect-free disassembly.

#include "testBoard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using mc68kTest::LogCapture;
using mc68kTest::TestBoard;

namespace
{
	// Nothing but the microcontroller: outside the windows reads are 0 and writes are dropped.
	class BareMc68k : public mc68k::Mc68k
	{
	public:
		uint16_t readImm16(uint32_t) override { return 0x4E71; }
	};

	struct WindowEdge
	{
		uint32_t address;
		bool peripheral;
	};

	constexpr WindowEdge g_windowEdges[] = {
		{0xFF8FF, false}, {0xFF900, true},	   {0xFF93F, true},	 {0xFF940, false}, {0xFF9FF, false}, {0xFFA00, true},
		{0xFFA7F, true},  {0xFFA80, false},	   {0xFFBFF, false}, {0xFFC00, true},  {0xFFDFF, true},	 {0xFFE00, false},
		{0xFCFFF, false}, {0xFD000, true},	   {0xFD007, true},	 {0xFD008, false}, {0xFFFA04, true}, {0xFFFFFA04, true},
		{0x1FD003, true}, {0xFFFFD008, false}, {0x00000, false}, {0xFFFFF, false},
	};
} // namespace

TEST(Mc68kBus, WindowsAreDecidedByTheLowTwentyBits)
{
	for (const auto& e : g_windowEdges)
		EXPECT_EQ(mc68k::Mc68k::isPeripheralAddress(e.address), e.peripheral) << std::hex << e.address;
}

TEST(Mc68kBus, EachWindowReachesItsModule)
{
	BareMc68k mc;
	// Reset values that only the addressed module has.
	EXPECT_EQ(mc.read16(0xFFA04), 0x3F08);	// SYNCR, locked
	EXPECT_EQ(mc.read16(0xFFFA04), 0x3F08); // only the low 20 bits decide
	EXPECT_EQ(mc.read16(0xFFFFFA04), 0x3F08);
	EXPECT_EQ(mc.read16(0xFFC0C), 0x0180); // SCSR
	EXPECT_EQ(mc.read8(0xFFC05), 0x0F);	   // QIVR
	EXPECT_EQ(mc.read8(0xFD003), 0x0F);	   // host port IVR
	EXPECT_EQ(mc.read8(0xFD002), mc68k::Hdi08::TXDE);

	for (const uint32_t a : {0xFF900u, 0xFFA30u, 0xFFC30u, 0xFD004u})
	{
		mc.write8(0xFFF00000 | a, 0x5A);
		EXPECT_EQ(mc.read8(a), 0x5A) << std::hex << a;
	}
	EXPECT_EQ(mc.getGpt().storedByte(0xFF900), 0x5A);
	EXPECT_EQ(mc.getSim().storedByte(0xFFA30), 0x5A);
	EXPECT_EQ(mc.getQsm().storedByte(0xFFC30), 0x5A);
	EXPECT_EQ(mc.getHdi08().storedByte(0xFD004), 0x5A);
}

TEST(Mc68kBus, OutsideTheWindowsReadsZeroAndDropsWrites)
{
	BareMc68k mc;
	LogCapture log;
	for (const uint32_t a : {0xFD008u, 0xFF940u, 0xFFA80u, 0xFFE00u, 0x12345u})
	{
		mc.write16(a, 0xBEEF);
		mc.write8(a, 0xEF);
		EXPECT_EQ(mc.read8(a), 0);
		EXPECT_EQ(mc.read16(a), 0);
		EXPECT_EQ(mc.read32(a), 0u);
	}
	EXPECT_TRUE(log.lines().empty());
	// Blocks next to the probed addresses are untouched.
	EXPECT_EQ(mc.getHdi08().storedByte(0xFD007), 0);
	EXPECT_EQ(mc.getGpt().storedByte(0xFF93F), 0);
}

TEST(Mc68kBus, WordAccessAtAWindowsLastByteStaysInsideTheBlock)
{
	BareMc68k mc;
	mc.write8(0xFF93F, 0xAB);
	EXPECT_EQ(mc.read16(0xFF93F), 0xAB00);
	mc.write16(0xFFA7F, 0x1234);
	EXPECT_EQ(mc.getSim().storedByte(0xFFA7F), 0x12);
	EXPECT_EQ(mc.read16(0xFFA7F), 0x1200);
	mc.write16(0xFFDFF, 0x5678);
	EXPECT_EQ(mc.getQsm().storedByte(0xFFDFF), 0x56);
	mc.write16(0xFD007, 0x9ABC);
	EXPECT_EQ(mc.getHdi08().storedByte(0xFD007), 0x9A);
	EXPECT_EQ(mc.read16(0xFD007), 0x9A00);
}

TEST(Mc68kBus, Read32AtPicrReturnsPicrAndPitr)
{
	BareMc68k mc;
	mc.write16(0xFFA24, 0x0123);
	EXPECT_EQ(mc.read32(0xFFA22), 0x000F0123u);
	mc.write32(0xFFA22, 0x00400000); // level 0: still off
	EXPECT_EQ(mc.getSim().storedWord(0xFFA22), 0x0040);
	EXPECT_EQ(mc.getSim().storedWord(0xFFA24), 0x0000);
	EXPECT_EQ(mc.getSim().getPitPeriod(), 0u);
}

TEST(Mc68kExec, FirstStepAfterResetReturnsOnlyTheResetCycles)
{
	TestBoard mc;
	mc.poke32(0, 0x8000);
	mc.poke32(4, 0x1000);
	mc.pokeWords(0x1000, {0x4E71, 0x4E71});
	mc.reset();
	EXPECT_EQ(mc.exec(), 4u);
	EXPECT_EQ(mc.getPC(), 0x1000u);
	EXPECT_EQ(mc.exec(), 2u);
	EXPECT_EQ(mc.getPC(), 0x1002u);
	EXPECT_EQ(mc.getCycles(), 6u);
	EXPECT_EQ(mc.cpu().regs[15], 0x8000u);
}

TEST(Mc68kExec, PeriodicTimerWakesAStoppedCpu)
{
	TestBoard mc;
	mc.prepare(0x1000);
	for (uint32_t a = 0x1000; a < 0x1100; a += 4)
		mc.pokeWords(a, {0x4E72, 0x2000}); // STOP #$2000
	mc.poke32(0x40 * 4, 0x7100);
	mc.pokeWords(0x7100, {0x4E71, 0x4E73}); // NOP, RTE

	mc.write16(0xFFA24, 0x0001); // PITM 1: 1024 cycles
	mc.write16(0xFFA22, 0x0240); // vector 0x40 at level 2

	std::vector<uint64_t> wakes; // cycle count before each step that served the timer
	uint32_t stoppedSteps = 0;
	while (mc.getCycles() < 10 * 1024 + 200)
	{
		const uint64_t before = mc.getCycles();
		const bool wasStopped = mc.cpu().stopped != 0;
		const uint32_t n = mc.exec();
		if (mc.getPC() == 0x7102)
			wakes.push_back(before);
		else if (wasStopped && mc.cpu().stopped)
		{
			EXPECT_EQ(n, 1u);
			++stoppedSteps;
		}
	}
	// Expiries at the end of the first step and then every 1024 cycles, overshoot carried.
	ASSERT_EQ(wakes.size(), 11u);
	for (size_t k = 1; k < wakes.size(); ++k)
	{
		EXPECT_GE(wakes[k], 1024 * k);
		EXPECT_LT(wakes[k], 1024 * k + 64);
	}
	EXPECT_GT(stoppedSteps, 9000u);
}

TEST(Mc68kExec, ExpiriesUnderAHighMaskAreAllDelivered)
{
	TestBoard mc;
	mc.prepare(0x1000, 7);
	mc.pokeWords(0x1000, {0x4E72, 0x2700}); // STOP #$2700: the timer cannot wake it
	mc.write16(0xFFA24, 0x0001);
	mc.write16(0xFFA22, 0x0240);
	while (mc.getCycles() < 2100)
		mc.exec();
	EXPECT_EQ(mc.acknowledgeInterrupt(2), 0x40u);
	EXPECT_EQ(mc.acknowledgeInterrupt(2), 0x40u);
	EXPECT_EQ(mc.acknowledgeInterrupt(2), 0x40u);
	EXPECT_EQ(mc.acknowledgeInterrupt(2), 0xFFFFFFFFu);
}

TEST(Mc68kInterrupts, AFullLevelDropsFurtherInjectionsWithOneLogLine)
{
	BareMc68k mc;
	LogCapture log;
	for (size_t i = 0; i < mc68k::Mc68k::maxPendingPerLevel + 10; ++i)
		EXPECT_EQ(mc.injectInterrupt(static_cast<uint8_t>(i), 3), 3u);
	const auto lines = log.lines();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_NE(lines[0].find("level 3 full"), std::string::npos) << lines[0];

	// Oldest first, the dropped ones never appear; once drained the level queues again.
	for (size_t i = 0; i < mc68k::Mc68k::maxPendingPerLevel; ++i)
		ASSERT_EQ(mc.acknowledgeInterrupt(3), i & 0xFF);
	EXPECT_EQ(mc.acknowledgeInterrupt(3), 0xFFFFFFFFu);
	mc.injectInterrupt(0x77, 3);
	EXPECT_EQ(mc.acknowledgeInterrupt(3), 0x77u);
}

TEST(Mc68kDisassembly, ReadsMemoryWithoutPeripheralSideEffects)
{
	TestBoard mc;
	mc.pokeWords(0x1000, {0x4E71, 0x4E72, 0x2700, 0x4E75});
	char text[cpu68k::dasmTextCapacity];
	EXPECT_EQ(mc.disassemble(0x1000, text), 2u);
	EXPECT_STREQ(text, "nop");
	EXPECT_EQ(mc.disassemble(0x1002, text), 4u);
	EXPECT_STREQ(text, "stop    #$2700");

	// The process-wide default memory is the newest microcontroller.
	char viaProvider[cpu68k::dasmTextCapacity];
	EXPECT_EQ(cpu68k::disassemble(viaProvider, 0x1006, 4), 2u);
	EXPECT_STREQ(viaProvider, "rts");

	// Disassembling the serial data register must not take the byte waiting there.
	mc.getQsm().writeSciRxData(0x42);
	mc.disassemble(0xFFC0E, text);
	mc.disassemble(0xFFC0C, text);
	EXPECT_EQ(mc.read16(0xFFC0E), 0x42);
}

TEST(Mc68kDisassembly, ModelFollowsTheCpuType)
{
	TestBoard mc;
	mc.pokeWords(0x1000, {0x4E71});
	char text[cpu68k::dasmTextCapacity];
	for (const uint32_t model : {cpu68k::model68000, cpu68k::model68010, cpu68k::model68EC020, cpu68k::model68040})
	{
		cpu68k::setCpuType(mc.cpu(), model);
		EXPECT_EQ(mc.disassemble(0x1000, text), 2u) << model;
		EXPECT_STREQ(text, "nop");
	}
	// Types the disassembler has no model for give nothing.
	cpu68k::setCpuType(mc.cpu(), cpu68k::modelScc68070);
	EXPECT_EQ(mc.disassemble(0x1000, text), 0u);
	EXPECT_STREQ(text, "");
	cpu68k::setCpuType(mc.cpu(), cpu68k::model68030);
	EXPECT_EQ(mc.disassemble(0x1000, text), 0u);
}

TEST(Mc68kDisassembly, DumpWritesOneLinePerInstruction)
{
	TestBoard mc;
	mc.pokeWords(0x1000, {0x4E71, 0x4E72, 0x2700, 0x4E75});
	const std::string path = ::testing::TempDir() + "mc68kDump.asm";
	ASSERT_TRUE(mc.dumpAssembly(path, 0x1000, 8));
	std::ifstream in(path);
	std::vector<std::string> lines;
	for (std::string l; std::getline(in, l);)
		lines.push_back(l);
	EXPECT_EQ(lines, (std::vector<std::string>{"001000: nop", "001002: stop    #$2700", "001006: rts"}));
	std::remove(path.c_str());

	cpu68k::setCpuType(mc.cpu(), cpu68k::modelScc68070); // no model: one byte per line
	ASSERT_TRUE(mc.dumpAssembly(path, 0x1000, 3));
	in = std::ifstream(path);
	lines.clear();
	for (std::string l; std::getline(in, l);)
		lines.push_back(l);
	EXPECT_EQ(lines, (std::vector<std::string>{"001000: ", "001001: ", "001002: "}));
	std::remove(path.c_str());

	EXPECT_FALSE(mc.dumpAssembly("/nonexistent-folder/dump.asm", 0x1000, 8));
}
