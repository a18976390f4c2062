#pragma once

// What the fuzz targets share: a check that turns a broken promise into a crash libFuzzer
// reports, and an in-memory file for the readers that take a file name.
//
// Every target runs single-threaded on libFuzzer's thread.

#include <sanitizer/common_interface_defs.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

// A promise of the code under test that the input broke: the promise goes to the sanitizer's
// report (the targets' own stderr is closed while they fuzz), then abort(), which libFuzzer
// reports as a crash with the input that caused it.
#define FUZZ_CHECK(cond, what)                                                                                                             \
	do                                                                                                                                     \
	{                                                                                                                                      \
		if (!(cond))                                                                                                                       \
		{                                                                                                                                  \
			__sanitizer_report_error_summary("FUZZ_CHECK(" #cond ") failed: " what);                                                       \
			std::abort();                                                                                                                  \
		}                                                                                                                                  \
	} while (false)

namespace orvekFuzz
{
	// One file that lives in memory for the whole process, for readers that want a file name.
	// set() replaces its contents; path() names it for any open() of this process.
	class MemoryFile
	{
	public:
		MemoryFile()
		{
			m_fd = memfd_create("orvekFuzz", 0);
			FUZZ_CHECK(m_fd >= 0, "memfd_create");
			m_path = "/proc/self/fd/" + std::to_string(m_fd);
		}
		~MemoryFile() { ::close(m_fd); }
		MemoryFile(const MemoryFile&) = delete;
		MemoryFile& operator=(const MemoryFile&) = delete;

		const std::string& set(const uint8_t* _data, size_t _size)
		{
			FUZZ_CHECK(ftruncate(m_fd, 0) == 0, "ftruncate");
			size_t done = 0;
			while (done < _size)
			{
				const auto n = pwrite(m_fd, _data + done, _size - done, static_cast<off_t>(done));
				FUZZ_CHECK(n > 0, "pwrite");
				done += static_cast<size_t>(n);
			}
			return m_path;
		}

		const std::string& path() const { return m_path; }

	private:
		int m_fd = -1;
		std::string m_path;
	};

	inline std::vector<uint8_t> toVector(const uint8_t* _data, size_t _size)
	{
		return std::vector<uint8_t>(_data, _data + _size);
	}
} // namespace orvekFuzz
