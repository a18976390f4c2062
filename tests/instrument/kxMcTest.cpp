// The microcontroller board: its memory map, the flash commands through the bus, diagnostics,
// and a small firmware that drives the panel and the DSP reset line from the flash.

#include "instrument/kxMc.h"
#include "instrument/rom.h"
#include "mcu/cpu/statusRegister.h"
#include "testHelpers.h"
#include "../support/diagnosticsFolder.h"
#include "../support/rateLimitedLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using kxLib::KxMc;
using kxLib::Rom;
using kxTest::TempFile;

namespace
{
	constexpr uint32_t programOffset = KxMc::entryPoint - KxMc::flashBase;

	// A flash image of 0xFF with the test firmware at the entry point.
	std::vector<uint8_t> panelImage()
	{
		std::vector<uint8_t> image(Rom::imageSize, 0xFF);
		const auto program = kxTest::readBinary(PANEL_PROGRAM);
		EXPECT_FALSE(program.empty()) << "cannot read " << PANEL_PROGRAM;
		std::copy(program.begin(), program.end(), image.begin() + programOffset);
		return image;
	}

	struct BoardFixture : ::testing::Test
	{
		TempFile imageFile{"kxMcImage.bin", panelImage()};
		Rom rom{imageFile.path()};
		KxMc mc{rom};

		// Steps until the condition holds; false after _limit steps.
		template <typename F> bool runUntil(F _condition, uint32_t _limit = 20000)
		{
			for (uint32_t i = 0; i < _limit; ++i)
			{
				if (_condition())
					return true;
				mc.exec();
			}
			return _condition();
		}

		void run(uint32_t _steps)
		{
			for (uint32_t i = 0; i < _steps; ++i)
				mc.exec();
		}
	};

	// Removes a diagnostic file from the current directory when it goes.
	struct Cleanup
	{
		std::string name;
		~Cleanup() { std::remove(name.c_str()); }
	};
} // namespace

TEST_F(BoardFixture, StartsAtTheEntryPointWithTheImageInFlash)
{
	EXPECT_EQ(mc.getPC(), KxMc::entryPoint);
	ASSERT_EQ(mc.getFlash().size(), KxMc::flashSize);
	ASSERT_EQ(mc.getRam().size(), KxMc::ramSize);
	EXPECT_EQ(mc.read16(KxMc::entryPoint), mc.readImm16(KxMc::entryPoint));
	EXPECT_EQ(mc.read8(KxMc::flashBase), 0xFF);
}

TEST_F(BoardFixture, MemoryMap)
{
	// RAM and flash do not repeat; the module windows repeat every megabyte.
	mc.write8(0x10, 0x5A);
	EXPECT_EQ(mc.read8(0x10), 0x5A);
	mc.write8(0x100010, 0x77);
	EXPECT_EQ(mc.read8(0x10), 0x5A);
	EXPECT_EQ(mc.read16(0x100000), 0);
	EXPECT_EQ(mc.read8(0x40000), 0);
	EXPECT_EQ(mc.readImm16(0x40000), 0);

	mc.getPortGP().setInputPins(0xC3);
	EXPECT_EQ(mc.read8(0x1FF907), 0xC3);
	EXPECT_EQ(mc.read8(0xFFFFF907), 0xC3);
	EXPECT_EQ(mc.readImm16(0xFFFFF906), 0); // fetches see only RAM and flash

	// A word at the last byte of RAM lies outside the map.
	mc.write16(KxMc::ramSize - 1, 0x1234);
	EXPECT_EQ(mc.read8(KxMc::ramSize - 1), 0);
	EXPECT_EQ(mc.read16(KxMc::ramSize - 1), 0);

	mc.write16(0x2000, 0xBEEF);
	EXPECT_EQ(mc.read8(0x2000), 0xBE);
	EXPECT_EQ(mc.read32(0x2000), 0xBEEF0000u);
}

TEST_F(BoardFixture, FlashWritesAreLoggedCommands)
{
	kxTest::LogCapture log;
	mc.write16(0x80AAA, 0xAA);
	mc.write16(0x80554, 0x55);
	mc.write8(0x80AAA, 0xA0);
	mc.write16(0x81234, 0x00FF);
	EXPECT_EQ(mc.read8(0x81234), 0x00);
	EXPECT_EQ(mc.read8(0x81235), 0xFF);

	const auto lines = log.lines();
	ASSERT_GE(lines.size(), 4u);
	EXPECT_EQ(lines[0].substr(0, 47), "write16 TO ROM addr=00080aaa, value=00aa, pc=00");
	EXPECT_EQ(lines[2].rfind("write8 TO ROM addr=00080aaa, value=a0 char=[a0], pc=", 0), 0u);
	EXPECT_NE(log.fullLines()[0].find("kxLib::KxMc::write16@"), std::string::npos);
	EXPECT_NE(log.fullLines()[2].find("kxLib::KxMc::write8@"), std::string::npos);

	log.clear();
	mc.write8(0x80000, 'A');
	EXPECT_NE(log.lines().at(0).find("value=41 char=A,"), std::string::npos);
}

TEST_F(BoardFixture, FirmwareDrivesPanelFlashAndDspReset)
{
	kxTest::LogCapture log;
	ASSERT_TRUE(runUntil([&] { return mc.isDspResetAsserted(); }));

	EXPECT_EQ(mc.getLcd().getTextString().substr(0, 20), "OK                  ");
	EXPECT_EQ(mc.getLeds().getLedState(0), 1u);
	EXPECT_EQ(mc.getLeds().getLedState(10), 1u);
	EXPECT_EQ(mc.getLeds().getLedState(5), 0u);
	EXPECT_EQ(mc.getFlash()[0x7000], 0x12);
	EXPECT_EQ(mc.getFlash()[0x7001], 0x00);
	EXPECT_EQ(mc.getRam()[0x1002], 0x12);

	// The firmware waits for button 0 while the DSP is held in reset.
	run(500);
	EXPECT_EQ(mc.getRam()[0x1000], 0);
	EXPECT_TRUE(mc.isDspResetAsserted());

	mc.notifyDSPBooted();
	mc.notifyDSPBooted();
	size_t booted = 0;
	for (const auto& l : log.lines())
		booted += l == "DSP has booted";
	EXPECT_EQ(booted, 1u);

	mc.getButtons().setButton(0, 1);
	run(500);
	EXPECT_EQ(mc.getRam()[0x1000], 0x01);
	EXPECT_FALSE(mc.isDspResetAsserted());
	// Released from reset, the DSP's line reads high and the other inputs low.
	EXPECT_EQ(mc.getRam()[0x1004], 0x08);
}

TEST_F(BoardFixture, DspTestErrorWritesARamDump)
{
	orvekTest::ScopedDiagnostics diagnostics("dspTestError");
	const auto c7 = diagnostics.folder() / "DSPTest_Error_7.bin";

	const auto c1 = diagnostics.folder() / "DSPTest_Error_1.bin";

	mc.write16(KxMc::dspTestErrorAddress, 0x0100);
	EXPECT_FALSE(std::filesystem::exists(c1));
	EXPECT_EQ(mc.read16(KxMc::dspTestErrorAddress), 0x0100);

	mc.write16(KxMc::dspTestErrorAddress, 0x0007);
	const auto dump = kxTest::readBinary(c7.string());
	ASSERT_EQ(dump.size(), KxMc::ramSize);
	// The dump is written before the value is stored.
	EXPECT_EQ(dump[KxMc::dspTestErrorAddress], 0x01);
	EXPECT_EQ(dump[KxMc::dspTestErrorAddress + 1], 0x00);
	EXPECT_EQ(mc.read16(KxMc::dspTestErrorAddress), 0x0007);

	// The same code again within the second is not dumped again; another code is.
	mc.write16(KxMc::dspTestErrorAddress, 0x0007);
	EXPECT_EQ(kxTest::readBinary(c7.string())[KxMc::dspTestErrorAddress + 1], 0x00);
	mc.write8(KxMc::dspTestErrorAddress, 1);
	EXPECT_TRUE(std::filesystem::exists(c1));
}

TEST_F(BoardFixture, DiagnosticDumps)
{
	const Cleanup rom{"kxMcTestRom.bin"};
	const Cleanup asmFile{"kx_68k_524592-524602.asm"};
	mc.dumpROM("kxMcTestRom");
	EXPECT_EQ(kxTest::readBinary(rom.name), mc.getFlash());

	// movea.l #imm,a7 (6 bytes) then move.b #imm,(abs).l (8 bytes): two lines for 10 bytes.
	mc.dumpAssembly(KxMc::entryPoint, 10);
	std::ifstream in(asmFile.name);
	std::string line1, line2, line3;
	ASSERT_TRUE(std::getline(in, line1));
	ASSERT_TRUE(std::getline(in, line2));
	EXPECT_FALSE(std::getline(in, line3));
	EXPECT_EQ(line1.substr(0, 7), "80130: ");
	EXPECT_GT(line1.size(), 7u);
	EXPECT_EQ(line2.substr(0, 7), "80136: ");
}

TEST(KxMcWithoutImage, HasNoMemory)
{
	const Rom rom("");
	KxMc mc(rom);
	EXPECT_TRUE(mc.getRam().empty());
	EXPECT_TRUE(mc.getFlash().empty());
	EXPECT_EQ(mc.read8(0x10), 0);
	EXPECT_EQ(mc.readImm16(0x80130), 0);
	mc.write8(0x80000, 1); // no flash chip: ignored
}

TEST_F(BoardFixture, ResetAndIllegalInstructionsDumpTheRam)
{
	orvekTest::ScopedDiagnostics diagnostics("resetIllegal");
	mc.write16(0x100, 0x4E70); // RESET, in supervisor state after the processor reset
	mc.write16(0x102, 0x4AFC); // ILLEGAL
	mc.setPC(0x100);
	run(3); // the pending processor reset, RESET, ILLEGAL
	EXPECT_EQ(kxTest::readBinary((diagnostics.folder() / "dump_reset.bin").string()).size(), KxMc::ramSize);
	const auto dump = kxTest::readBinary((diagnostics.folder() / "illegalInstruction_00000102_op00004afc.bin").string());
	ASSERT_EQ(dump.size(), KxMc::ramSize);
	EXPECT_EQ(dump[0x102], 0x4A);
}

// A firmware that repeats its event at step rate (here a RESET loop) writes one file a second,
// and without the diagnostics switch none at all, least of all in the working directory.
TEST_F(BoardFixture, DumpsAreOptInAndAtMostOneOfAKindASecond)
{
	namespace fs = std::filesystem;
	mc.write16(0x100, 0x4E70); // reset
	mc.write16(0x102, 0x60FC); // bra.s to the reset
	mc.setPC(0x100);
	{
		orvekTest::ScopedDiagnostics diagnostics("dumpsOff", false);
		// A working directory of its own: the build folder's entries change while other tests run.
		const auto previous = fs::current_path();
		const auto cwd = diagnostics.cache() / "cwd";
		fs::create_directories(cwd);
		fs::current_path(cwd);
		run(2000);
		fs::current_path(previous);
		EXPECT_TRUE(fs::is_empty(cwd));
		EXPECT_FALSE(fs::exists(diagnostics.cache() / "orvekfx"));
	}
	orvekTest::ScopedDiagnostics diagnostics("dumpsOn");
	kxTest::LogCapture log;
	const orvekTest::RateLimitWindow window;
	run(2000);
	const auto written = log.count("Memory dump written: " + (diagnostics.folder() / "dump_reset.bin").string());
	EXPECT_GE(written, 1u);
	EXPECT_LE(written, window.allowedLines());
}

TEST_F(BoardFixture, PanelIsSharedWithOtherThreads)
{
	// The microcontroller runs on its own thread while this one watches the panel and presses
	// the button the firmware waits for.
	std::atomic<bool> done{false};
	std::thread uc(
		[&]
		{
			// Bounded by wall time, not steps: on a loaded machine the watcher may get no CPU
			// for a long stretch of the microcontroller's steps.
			const auto deadline = std::chrono::steady_clock::now() + kxTest::slowMachineLimit;
			while (mc.getRam()[0x1000] == 0 && std::chrono::steady_clock::now() < deadline)
				run(1000);
			done = true;
		});

	bool sawText = false;
	while (!done)
	{
		sawText |= mc.getLcd().getTextString().substr(0, 2) == "OK";
		if (sawText && mc.getLeds().getLedState(10))
			mc.getButtons().setButton(0, 1);
		std::this_thread::yield();
	}
	uc.join();
	EXPECT_TRUE(sawText);
	EXPECT_EQ(mc.getRam()[0x1000], 0x01);
}

TEST_F(BoardFixture, InstructionsReachTheSameMemoryMap)
{
	// The core's own accesses take shortcuts to RAM and flash: they must see what the bus does.
	orvekTest::ScopedDiagnostics diagnostics("shortcuts");
	const auto e7 = (diagnostics.folder() / "DSPTest_Error_7.bin").string(), e9 = (diagnostics.folder() / "DSPTest_Error_9.bin").string(),
			   e5 = (diagnostics.folder() / "DSPTest_Error_5.bin").string(), e3 = (diagnostics.folder() / "DSPTest_Error_3.bin").string();

	mc.write16(0x3FFFE, 0xA1B2);
	mc.write16(0x200, 0x1234);
	const uint16_t program[] = {
		0x33FC, 0x0007, 0x0003, 0x84A8,			// move.w #7,(0x384A8).l: the self test's error word
		0x23FC, 0x0000, 0x0009, 0x0003, 0x84A6, // move.l #9,(0x384A6).l: its low word lands there
		0x13FC, 0x0005, 0x0003, 0x84A8,			// move.b #5,(0x384A8).l
		0x33FC, 0x0003, 0x0003, 0x84A9,			// move.w #3,(0x384A9).l: beside it, no dump
		0x2039, 0x0003, 0xFFFE,					// move.l (0x3FFFE).l,d0: the long runs past the RAM
		0x3239, 0x0003, 0xFFFF,					// move.w (0x3FFFF).l,d1: so does the word
		0x2439, 0x0008, 0x0130,					// move.l (0x80130).l,d2: flash
		0x3639, 0x001F, 0xFA04,					// move.w (0x1FFA04).l,d3: SYNCR, one megabyte up
		0x2839, 0x0000, 0x0200,					// move.l (0x200).l,d4
	};
	uint32_t a = 0x100;
	for (const uint16_t w : program)
	{
		mc.write16(a, w);
		a += 2;
	}
	mc.setPC(0x100);
	run(10); // the pending processor reset, then the nine instructions

	EXPECT_EQ(kxTest::readBinary(e7).size(), KxMc::ramSize);
	EXPECT_EQ(kxTest::readBinary(e9).size(), KxMc::ramSize);
	EXPECT_EQ(kxTest::readBinary(e5).size(), KxMc::ramSize);
	EXPECT_FALSE(std::filesystem::exists(e3));
	EXPECT_EQ(mc.read8(0x384A8), 0x05);
	EXPECT_EQ(mc.read16(0x384A9), 0x0003);

	const auto& d = mc.getCpuState().regs;
	EXPECT_EQ(d[0], mc.read32(0x3FFFE));
	EXPECT_EQ(d[0], 0xA1B20000u);
	EXPECT_EQ(d[1] & 0xFFFF, 0u);
	EXPECT_EQ(d[2], mc.read32(0x80130));
	EXPECT_EQ(d[3] & 0xFFFF, 0x3F08u);
	EXPECT_EQ(d[4], 0x12340000u);
}

namespace
{
	// Two boards on the same firmware: one stepped by exec, one in runs of a budget.
	struct RunAgainstSteps
	{
		explicit RunAgainstSteps(const std::string& _program)
		{
			std::vector<uint8_t> image(Rom::imageSize, 0xFF);
			const auto program = kxTest::readBinary(_program);
			EXPECT_FALSE(program.empty()) << "cannot read " << _program;
			std::copy(program.begin(), program.end(), image.begin() + programOffset);
			file = std::make_unique<TempFile>("kxMcRunImage.bin", image);
			rom = std::make_unique<Rom>(file->path());
			stepped = std::make_unique<KxMc>(*rom);
			run = std::make_unique<KxMc>(*rom);
			stepped->stopWatchingStart();
			run->stopWatchingStart();
		}

		// Steps the first board to the cycle the second has reached; false when it passes it.
		bool catchUp()
		{
			while (stepped->getCycles() < run->getCycles())
				stepped->exec();
			return stepped->getCycles() == run->getCycles();
		}

		std::unique_ptr<TempFile> file;
		std::unique_ptr<Rom> rom;
		std::unique_ptr<KxMc> stepped;
		std::unique_ptr<KxMc> run;
	};

	void expectSameMachine(KxMc& _a, KxMc& _b, bool _memory, const std::string& _where)
	{
		const auto& a = _a.getCpuState();
		const auto& b = _b.getCpuState();
		for (uint32_t r = 0; r < 16; ++r)
			ASSERT_EQ(a.regs[r], b.regs[r]) << "register " << r << " " << _where;
		ASSERT_EQ(a.pc, b.pc) << _where;
		ASSERT_EQ(cpu68k::getSr(a), cpu68k::getSr(b)) << _where;
		ASSERT_EQ(a.stopped, b.stopped) << _where;
		ASSERT_EQ(a.intLevel, b.intLevel) << _where;
		ASSERT_EQ(a.nmiPending, b.nmiPending) << _where;
		ASSERT_EQ(_a.getSim().getPitCountdown(), _b.getSim().getPitCountdown()) << _where;
		ASSERT_EQ(_a.getPortGP().getData(), _b.getPortGP().getData()) << _where;
		ASSERT_EQ(_a.getPortF().getData(), _b.getPortF().getData()) << _where;
		for (uint32_t i = 0; i < kxLib::Leds::ledCount; ++i)
			ASSERT_EQ(_a.getLeds().getLedState(i), _b.getLeds().getLedState(i)) << "LED " << i << " " << _where;
		if (_memory)
			ASSERT_TRUE(_a.getRam() == _b.getRam()) << "RAM " << _where;
	}
} // namespace

// A run of instructions is what single steps of the same cycles are: after every run, the board
// stepped to the same cycle count (which it must hit exactly) holds the same registers, timer,
// ports, LEDs and memory. The firmware crosses timer expiries inside runs, takes an interrupt
// pending under a mask the moment the mask comes down, waits in STOP, reads the cycle-derived
// counter and echoes serial bytes that arrive at the same cycle on both boards.
class KxMcRuns : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(KxMcRuns, EqualSingleStepsOfTheSameCycles)
{
	const int32_t budget = GetParam();
	RunAgainstSteps boards(RUN_MIX_PROGRAM);
	constexpr uint64_t totalCycles = 600000;
	constexpr uint64_t byteEvery = 40000;
	uint64_t nextByte = byteEvery;
	uint8_t byte = 0x30;
	uint32_t runs = 0;
	while (boards.run->getCycles() < totalCycles)
	{
		const uint32_t cycles = boards.run->run(budget);
		ASSERT_GE(cycles, 1u);
		ASSERT_TRUE(boards.catchUp()) << "single steps passed cycle " << boards.run->getCycles();
		expectSameMachine(*boards.stepped, *boards.run, ++runs % 32 == 0, "at cycle " + std::to_string(boards.run->getCycles()));
		if (boards.run->getCycles() >= nextByte)
		{
			boards.stepped->getQsm().writeSciRxData(byte);
			boards.run->getQsm().writeSciRxData(byte);
			++byte;
			nextByte += byteEvery;
		}
	}
	expectSameMachine(*boards.stepped, *boards.run, true, "at the end");

	// The firmware did what the comparison relies on.
	const auto& ram = boards.run->getRam();
	const auto ticks = static_cast<uint32_t>(ram[0x1000] << 24 | ram[0x1001] << 16 | ram[0x1002] << 8 | ram[0x1003]);
	EXPECT_GT(ticks, totalCycles / 2048 / 2);
	EXPECT_EQ(ram[0x1300], 0x30);
	std::vector<uint16_t> sentStepped, sentRun;
	boards.stepped->getQsm().readSciTxData(sentStepped);
	boards.run->getQsm().readSciTxData(sentRun);
	EXPECT_FALSE(sentRun.empty());
	EXPECT_EQ(sentStepped, sentRun);
	if (budget > 1)
		EXPECT_LT(runs, boards.run->getCycles() / 4) << "runs of several instructions";
}

INSTANTIATE_TEST_SUITE_P(Budgets, KxMcRuns, ::testing::Values(1, 2, 7, 95, 190, 3000, 1 << 20));
