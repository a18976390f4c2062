#pragma once

// Shared pieces of the instrument tests: a log capture, temporary files and port set-up.

#include "../support/firmwareImage.h"
#include "../support/logCapture.h"
#include "../support/emulatorThreads.h"
#include "../support/slowMachine.h"
#include "dsp/core/logging.h"
#include "mcu/peripherals/port.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

namespace kxTest
{
	using LogCapture = orvekTest::LogCapture;

	using orvekTest::slowMachineLimit;
	using orvekTest::waitUntil;

	using orvekTest::emulatorThreads;

	// A file in the system's temporary folder, removed when it goes.
	class TempFile
	{
	public:
		TempFile(const std::string& _name, const std::vector<uint8_t>& _bytes)
			: m_path((std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + _name)).string())
		{
			std::ofstream out(m_path, std::ios::binary);
			out.write(reinterpret_cast<const char*>(_bytes.data()), static_cast<std::streamsize>(_bytes.size()));
		}
		~TempFile() { std::remove(m_path.c_str()); }
		TempFile(const TempFile&) = delete;
		TempFile& operator=(const TempFile&) = delete;

		const std::string& path() const { return m_path; }

	private:
		std::string m_path;
	};

	// Configures a port the way the firmware would: direction, then a write of the outputs.
	inline void drive(mc68k::Port& _port, uint8_t _direction, uint8_t _outputs)
	{
		_port.setDirection(_direction);
		_port.write(_outputs);
	}

	// The "P addr word" lines of an a56 output file, in file order.
	using orvekTest::readA56Words;
	inline std::vector<std::pair<uint32_t, uint32_t>> readA56(const std::string& _path)
	{
		return readA56Words(_path);
	}

	inline std::vector<uint8_t> readBinary(const std::string& _path)
	{
		std::ifstream in(_path, std::ios::binary);
		return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
	}

	using orvekTest::putDspBootWords;

	inline void appendVarLen(std::vector<uint8_t>& _out, uint32_t _v)
	{
		uint8_t groups[5];
		int n = 0;
		do
		{
			groups[n++] = static_cast<uint8_t>(_v & 0x7F);
			_v >>= 7;
		} while (_v);
		while (n--)
			_out.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
	}

	// A Standard MIDI File of one track carrying the messages (each F0 ... F7) as sysex events.
	inline std::vector<uint8_t> smfWithSysex(const std::vector<std::vector<uint8_t>>& _messages)
	{
		std::vector<uint8_t> events;
		for (const auto& m : _messages)
		{
			events.push_back(0x00); // delta time
			events.push_back(0xF0);
			appendVarLen(events, static_cast<uint32_t>(m.size() - 1));
			events.insert(events.end(), m.begin() + 1, m.end());
		}
		events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});

		std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60, 'M', 'T', 'r', 'k'};
		const auto n = static_cast<uint32_t>(events.size());
		file.insert(file.end(),
					{static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
		file.insert(file.end(), events.begin(), events.end());
		return file;
	}
} // namespace kxTest
