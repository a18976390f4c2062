// Speed of the instrument's microcontroller board: one KxMc::exec per instruction (the
// instruction with its interrupt check and cycle count, the peripherals' clocks and the front
// panel's pins), running a firmware-shaped mix from the flash (moves,
// address arithmetic, branches, DBcc loops, MOVEM, a peripheral poll loop, button scans, display
// writes, a periodic-timer interrupt), and the same in runs of instructions (KxMc::run) as the
// board's thread drives it. Reported as emulated instructions (single steps only) and CPU clock
// cycles per second of one host core.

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

namespace
{
	// Booted past its set-up, a few passes and two timer ticks; an error text otherwise.
	std::string startMix(kxLib::KxMc& _mc)
	{
		auto& cpu = _mc.getCpuState();
		for (int i = 0; i < 2000000 && peek32(_mc, ticksAddress) < 2 && !cpu.stopped; ++i)
			_mc.exec();
		if (cpu.stopped || peek32(_mc, passesAddress) == 0 || peek32(_mc, ticksAddress) < 2)
			return "wrong result: stopped " + std::to_string(cpu.stopped) + " at pc " + std::to_string(cpu.pc) + ", passes " +
				   std::to_string(peek32(_mc, passesAddress)) + ", ticks " + std::to_string(peek32(_mc, ticksAddress));
		return {};
	}
} // namespace

// Builds the board on the firmware mix and starts it (only a program that runs as written counts:
// set-up, a few passes and a timer tick first), then measures it with _measure and reports its
// passes and ticks; a firmware that cannot be built or does not start is the benchmark's error.
template <typename Measure> static void measureMix(benchmark::State& _state, Measure&& _measure)
{
	const orvekBench::FirmwareImage image(FIRMWARE_MIX_PROGRAM, nullptr);
	if (!image.error().empty())
	{
		_state.SkipWithError(image.error().c_str());
		return;
	}
	const kxLib::Rom rom(image.path());
	kxLib::KxMc mc(rom);
	if (const auto error = startMix(mc); !error.empty())
	{
		_state.SkipWithError(error.c_str());
		return;
	}
	if (!_measure(mc))
		return;
	_state.counters["passes"] = static_cast<double>(peek32(mc, passesAddress));
	_state.counters["ticks"] = static_cast<double>(peek32(mc, ticksAddress));
}

static void BM_kxMcFirmwareMix(benchmark::State& _state)
{
	measureMix(_state, [&](kxLib::KxMc& _mc) { return orvekBench::measureExec(_state, _mc); });
}
BENCHMARK(BM_kxMcFirmwareMix)->MinTime(1.0);

// The same firmware in runs of instructions as the board's thread makes them once the firmware
// has started (no longer watched after every instruction): the argument is the run's budget in
// CPU cycles (16 ESAI frames' worth at 16.78 MHz, and one frame's).
static void BM_kxMcFirmwareMixRuns(benchmark::State& _state)
{
	measureMix(_state,
			   [&](kxLib::KxMc& _mc)
			   {
				   _mc.stopWatchingStart();
				   return orvekBench::measureRuns(_state, _mc, static_cast<int32_t>(_state.range(0)));
			   });
}
BENCHMARK(BM_kxMcFirmwareMixRuns)->Arg(3043)->Arg(190)->MinTime(1.0);
