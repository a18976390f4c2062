// Speed of the 68k core as the microcontroller drives it: one exec call per instruction (the
// interrupt check, one instruction, the cycle count), on the flat-RAM owner, running a
// compute-heavy program (table lookups, multiplies, calls, shifts, block moves). Reported as
// emulated instructions and 68020 clock cycles per second of one host core.

#include "execBench.h"
#include "flatRamMc68k.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
	constexpr uint32_t passesAddress = 0x1000;
	constexpr uint32_t checksumAddress = 0x1004;

	// The checksum one pass of the program computes.
	uint32_t expectedChecksum()
	{
		uint32_t d7 = 0;
		for (uint32_t d6 = 256; d6-- > 0;)
		{
			const uint32_t entry = (d6 * d6 * 37 + 11) & 0xFFFF;
			d7 += entry * d6;
			d7 ^= d7 << 5;
			d7 ^= d7 >> 7;
		}
		return d7;
	}
} // namespace

static void BM_cpu68kExecPerInstruction(benchmark::State& _state)
{
	cpu68kTest::FlatRamMc68k mc;
	if (mc.loadFile(CPU68K_BENCH_PROGRAM, 0) == 0)
	{
		_state.SkipWithError("benchmark program missing");
		return;
	}
	mc.reset();
	mc.exec(); // the reset's cycles

	// Only a program that runs as written counts: one whole pass first, with its checksum.
	auto& cpu = mc.cpu();
	for (int i = 0; i < 100000 && mc.peek32(passesAddress) == 0 && !cpu.stopped; ++i)
		mc.exec();
	if (cpu.stopped || mc.peek32(checksumAddress) != expectedChecksum())
	{
		_state.SkipWithError(("wrong result: stopped " + std::to_string(cpu.stopped) + " at pc " + std::to_string(cpu.pc) + ", checksum " +
							  std::to_string(mc.peek32(checksumAddress)) + ", expected " + std::to_string(expectedChecksum()))
								 .c_str());
		return;
	}

	if (!orvekBench::measureExec(_state, mc))
		return;
	_state.counters["passes"] = static_cast<double>(mc.peek32(passesAddress));
}
BENCHMARK(BM_cpu68kExecPerInstruction)->MinTime(1.0);
