// How long a host's thread waits for an instance whose firmware is there but bad: the wall time
// from the start of a device's construction until it reports itself invalid (its threads joined),
// for each kind of bad image, with the default boot limits. The limits count the instrument's own
// time, so this figure is what they cost on this machine: the target is under 2 s on a loaded
// machine. Several runs each, min/median/max, with the machine's load average before and after
// the kind's runs; --parallel=N builds N devices at once on N threads, as a host loading a
// project with N instances does, and reports the slowest of each round.
//
//   benchBootRefusal [--runs=N] [--parallel=N]

#include "instrument/device.h"
#include "instrument/kxMc.h"
#include "instrument/rom.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
	struct Kind
	{
		const char* name;
		std::vector<uint8_t> bytes;
		const char* extension;
	};

	std::vector<Kind> kinds()
	{
		constexpr size_t entry = kxLib::KxMc::entryPoint - kxLib::KxMc::flashBase;
		std::vector<Kind> list;
		list.push_back({"zeros", std::vector<uint8_t>(kxLib::Rom::imageSize, 0x00), ".bin"});
		list.push_back({"0xFF", std::vector<uint8_t>(kxLib::Rom::imageSize, 0xFF), ".bin"});

		std::vector<uint8_t> random(kxLib::Rom::imageSize);
		std::mt19937 gen(38);
		for (auto& b : random)
			b = static_cast<uint8_t>(gen());
		list.push_back({"random", random, ".bin"});
		random.resize(350000);
		list.push_back({"garbage .mid", random, ".mid"});

		// A program that loops at its entry for ever: only the no-sign-of-booting limit ends it.
		std::vector<uint8_t> stuck(kxLib::Rom::imageSize, 0xFF);
		stuck[entry] = 0x60; // bra.s *
		stuck[entry + 1] = 0xFE;
		list.push_back({"loop at entry", stuck, ".bin"});
		return list;
	}

	double loadAverage()
	{
		std::ifstream in("/proc/loadavg");
		double one = 0.0;
		in >> one;
		return one;
	}

	unsigned parseArg(int _argc, char** _argv, const char* _name, unsigned _default)
	{
		const size_t n = std::strlen(_name);
		for (int i = 1; i < _argc; ++i)
		{
			if (std::strncmp(_argv[i], _name, n) == 0 && _argv[i][n] == '=')
				return static_cast<unsigned>(std::max(1, std::atoi(_argv[i] + n + 1)));
		}
		return _default;
	}
} // namespace

int main(int _argc, char** _argv)
{
	const unsigned runs = parseArg(_argc, _argv, "--runs", 5);
	const unsigned parallel = parseArg(_argc, _argv, "--parallel", 1);

	std::printf("bad firmware refused: wall ms from construction to an invalid device, %u runs, %u at once, %u cores\n", runs, parallel,
				std::thread::hardware_concurrency());
	std::printf("%-14s %9s %9s %9s %7s %7s\n", "image", "min", "median", "max", "load<", "load>");

	for (const auto& kind : kinds())
	{
		const auto path =
			(std::filesystem::temp_directory_path() / ("orvekBootRefusal_" + std::to_string(::getpid()) + kind.extension)).string();
		{
			std::ofstream out(path, std::ios::binary);
			out.write(reinterpret_cast<const char*>(kind.bytes.data()), static_cast<std::streamsize>(kind.bytes.size()));
		}

		const double loadBefore = loadAverage();
		std::vector<double> ms;
		bool allRefused = true;
		for (unsigned r = 0; r < runs; ++r)
		{
			std::vector<double> round(parallel, 0.0);
			std::vector<int> valid(parallel, 0);
			std::vector<std::thread> threads;
			for (unsigned p = 0; p < parallel; ++p)
			{
				threads.emplace_back(
					[&, p]
					{
						const auto start = std::chrono::steady_clock::now();
						kxLib::Device device(path, "");
						round[p] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
						valid[p] = device.isValid();
					});
			}
			for (auto& t : threads)
				t.join();
			ms.push_back(*std::max_element(round.begin(), round.end()));
			allRefused = allRefused && std::none_of(valid.begin(), valid.end(), [](int _v) { return _v != 0; });
		}
		const double loadAfter = loadAverage();
		std::remove(path.c_str());

		std::sort(ms.begin(), ms.end());
		std::printf("%-14s %9.1f %9.1f %9.1f %7.1f %7.1f%s\n", kind.name, ms.front(), ms[ms.size() / 2], ms.back(), loadBefore, loadAfter,
					allRefused ? "" : "  (a device came up valid)");
	}
	return 0;
}
