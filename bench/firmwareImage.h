#pragma once

// The flash image of the microcontroller benchmarks, written to a temporary file for the Rom to
// read: the firmware of programs/firmwareMix.s at the entry point and, at flash offset 0x10000,
// the host-port words that boot the DSP program (the instrument tests' layout), or the number 0
// for a board without DSP.

#include "instrument/kxMc.h"
#include "instrument/rom.h"
#include "testHelpers.h" // of the instrument tests: plain file readers and the boot words

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace orvekBench
{
	class FirmwareImage
	{
	public:
		// _dspProgram: an a56 output file ("P addr word" lines), or nullptr for no DSP.
		FirmwareImage(const char* _firmware, const char* _dspProgram)
			: m_path((std::filesystem::temp_directory_path() / ("orvekBench_" + std::to_string(::getpid()) + ".bin")).string())
		{
			using kxLib::KxMc;
			std::vector<uint8_t> image(kxLib::Rom::imageSize, 0xFF);
			const auto firmware = kxTest::readBinary(_firmware);
			if (firmware.empty())
				m_error = std::string("cannot read ") + _firmware;
			std::copy(firmware.begin(), firmware.end(), image.begin() + (KxMc::entryPoint - KxMc::flashBase));

			std::vector<std::pair<uint32_t, uint32_t>> program;
			if (_dspProgram)
			{
				program = kxTest::readA56(_dspProgram);
				if (program.empty())
					m_error = std::string("cannot read ") + _dspProgram;
			}
			kxTest::putDspBootWords(image, 0x10000, program);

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
		std::string m_path;
		std::string m_error;
	};
} // namespace orvekBench
