// Speed of the instrument's microcontroller board as the board thread drives it: one KxMc::exec
// per instruction (the instruction with its interrupt check and cycle count, the peripherals'
// clocks and the front panel's pins), running a firmware-shaped mix from the flash (moves,
// address arithmetic, branches, DBcc loops, MOVEM, a peripheral poll loop, button scans, display
// writes, a periodic-timer interrupt). Reported as emulated instructions and CPU clock cycles
// per second of one host core.

#include "execBench.h"
#include "firmwareImage.h"
#include "instrument/kxMc.h"
#include "instrument/rom.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
	constexpr uint32_t passesAddress = 0x1000;
	constexpr uint32_t ticksAddress = 0x1004;

	uint32_t peek32(const kxLib::KxMc& _mc, uint32_t _addr)
	{
		const auto& ram = _mc.getRam();
		return (uint32_t{ram[_addr]} << 24) | (uint32_t{ram[_addr + 1]} << 16) | (uint32_t{ram[_addr + 2]} << 8) | ram[_addr + 3];
	}
} // namespace

static void BM_kxMcFirmwareMix(benchmark::State& _state)
{
	const orvekBench::FirmwareImage image(FIRMWARE_MIX_PROGRAM, nullptr);
	if (!image.error().empty())
	{
		_state.SkipWithError(image.error().c_str());
		return;
	}
	const kxLib::Rom rom(image.path());
	kxLib::KxMc mc(rom);
	auto& cpu = mc.getCpuState();

	// Only a program that runs as written counts: set-up, a few passes and a timer tick first.
	for (int i = 0; i < 2000000 && peek32(mc, ticksAddress) < 2 && !cpu.stopped; ++i)
		mc.exec();
	if (cpu.stopped || peek32(mc, passesAddress) == 0 || peek32(mc, ticksAddress) < 2)
	{
		_state.SkipWithError(("wrong result: stopped " + std::to_string(cpu.stopped) + " at pc " + std::to_string(cpu.pc) + ", passes " +
							  std::to_string(peek32(mc, passesAddress)) + ", ticks " + std::to_string(peek32(mc, ticksAddress)))
								 .c_str());
		return;
	}

	if (!orvekBench::measureExec(_state, mc))
		return;
	_state.counters["passes"] = static_cast<double>(peek32(mc, passesAddress));
	_state.counters["ticks"] = static_cast<double>(peek32(mc, ticksAddress));
}
BENCHMARK(BM_kxMcFirmwareMix)->MinTime(1.0);
