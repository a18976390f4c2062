#pragma once

// The layout of the two-chip test firmware images, shared by the instrument tests and the plug-in
// tests' image builder: the 68k program at its entry point 0x80130 (flash offset 0x130), and at
// flash offset 0x10000 the host-port words the program sends to the DSP's bootstrap (their count,
// then one long each: word count, load address 0, the DSP program's words from P:$0, gaps as 0).

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace orvekTest
{
	constexpr size_t firmwareEntryOffset = 0x130;
	constexpr size_t dspWordsOffset = 0x10000;

	// The "P addr word" lines of an a56 output file, in file order.
	inline std::vector<std::pair<uint32_t, uint32_t>> readA56Words(const std::string& _path)
	{
		std::vector<std::pair<uint32_t, uint32_t>> words;
		std::ifstream in(_path);
		std::string line;
		while (std::getline(in, line))
		{
			std::stringstream ss(line);
			std::string kind;
			uint32_t addr = 0, word = 0;
			ss >> kind >> std::hex >> addr >> word;
			if (kind == "P")
				words.emplace_back(addr, word);
		}
		return words;
	}

	// Writes into a flash image at _offset the host-port words with which a firmware boots a DSP
	// program through the board's bootstrap: their number, then one long each (the word count,
	// load address 0, the program from P:$0 with gaps as 0). No program gives the number 0.
	inline void putDspBootWords(std::vector<uint8_t>& _image, size_t _offset, const std::vector<std::pair<uint32_t, uint32_t>>& _program)
	{
		std::vector<uint32_t> words;
		if (!_program.empty())
		{
			uint32_t end = 0;
			for (const auto& [addr, word] : _program)
				end = std::max(end, addr + 1);
			words = {end, 0};
			words.resize(2 + end, 0);
			for (const auto& [addr, word] : _program)
				words[2 + addr] = word;
		}

		auto put = [&](uint32_t _v)
		{
			for (int s = 24; s >= 0; s -= 8)
				_image[_offset++] = static_cast<uint8_t>(_v >> s);
		};
		put(static_cast<uint32_t>(words.size()));
		for (const auto w : words)
			put(w);
	}

	// The 68k program at the entry point and the DSP program's boot words; false when the
	// program is empty or does not fit below the boot words.
	inline bool placeTwoChipFirmware(std::vector<uint8_t>& _image, const std::vector<uint8_t>& _program,
									 const std::vector<std::pair<uint32_t, uint32_t>>& _dsp)
	{
		if (_program.empty() || firmwareEntryOffset + _program.size() > dspWordsOffset)
			return false;
		std::copy(_program.begin(), _program.end(), _image.begin() + firmwareEntryOffset);
		putDspBootWords(_image, dspWordsOffset, _dsp);
		return true;
	}
} // namespace orvekTest
