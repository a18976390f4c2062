#pragma once

// The flash image of the microcontroller benchmarks, written to a temporary file for the Rom to
// read: the firmware of programs/firmwareMix.s at the entry point and, at flash offset 0x10000,
// the host-port words that boot the DSP (their number, then one long each: word count, load
// address 0, the DSP program from P:$0 with gaps as 0), or the number 0 for a board without DSP.

#include "instrument/kxMc.h"
#include "instrument/rom.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace orvekBench
{
	inline std::vector<uint8_t> readFile(const std::string& _path)
	{
		std::ifstream in(_path, std::ios::binary);
		return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
	}

	class FirmwareImage
	{
	public:
		// _dspProgram: an a56 output file ("P addr word" lines), or nullptr for no DSP.
		FirmwareImage(const char* _firmware, const char* _dspProgram)
			: m_path((std::filesystem::temp_directory_path() / ("orvekBench_" + std::to_string(::getpid()) + ".bin")).string())
		{
			using kxLib::KxMc;
			std::vector<uint8_t> image(kxLib::Rom::imageSize, 0xFF);
			const auto firmware = readFile(_firmware);
			if (firmware.empty())
				m_error = std::string("cannot read ") + _firmware;
			std::copy(firmware.begin(), firmware.end(), image.begin() + (KxMc::entryPoint - KxMc::flashBase));

			std::vector<uint32_t> words;
			if (_dspProgram)
			{
				words = dspBootWords(_dspProgram);
				if (words.size() <= 2)
					m_error = std::string("cannot read ") + _dspProgram;
			}
			size_t o = 0x10000;
			auto put = [&](uint32_t _v)
			{
				for (int s = 24; s >= 0; s -= 8)
					image[o++] = static_cast<uint8_t>(_v >> s);
			};
			put(static_cast<uint32_t>(words.size()));
			for (const auto w : words)
				put(w);

			std::ofstream out(m_path, std::ios::binary);
			out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
		}
		~FirmwareImage() { std::remove(m_path.c_str()); }
		FirmwareImage(const FirmwareImage&) = delete;
		FirmwareImage& operator=(const FirmwareImage&) = delete;

		const std::string& path() const { return m_path; }
		// Empty when both programs were read.
		const std::string& error() const { return m_error; }

	private:
		static std::vector<uint32_t> dspBootWords(const char* _a56Output)
		{
			std::vector<std::pair<uint32_t, uint32_t>> program;
			std::ifstream in(_a56Output);
			std::string line;
			while (std::getline(in, line))
			{
				std::stringstream ss(line);
				std::string kind;
				uint32_t addr = 0, word = 0;
				ss >> kind >> std::hex >> addr >> word;
				if (kind == "P")
					program.emplace_back(addr, word);
			}
			uint32_t end = 0;
			for (const auto& [addr, word] : program)
				end = std::max(end, addr + 1);
			std::vector<uint32_t> words = {end, 0};
			words.resize(2 + end, 0);
			for (const auto& [addr, word] : program)
				words[2 + addr] = word;
			return words;
		}

		std::string m_path;
		std::string m_error;
	};
} // namespace orvekBench
