#pragma once

// Which of the emulator's threads are alive in this process, for tests that an instance which
// stopped (or never started) leaves none behind.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orvekTest
{
	// The emulator's threads alive in this process ("MC68331" and the DSP's), by the names the
	// kernel keeps for them: a thread that was joined is gone from the list.
	inline std::vector<std::string> emulatorThreads()
	{
		std::vector<std::string> names;
		for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
		{
			std::ifstream in(task.path() / "comm");
			std::string name;
			std::getline(in, name);
			if (name == "MC68331" || name.rfind("DSP", 0) == 0)
				names.push_back(name);
		}
		return names;
	}
} // namespace orvekTest
