/*
 * Writes DSP memory to disk as raw bytes, hex text or an assembler listing, and hands program
 * loading to LodLoader. The savers truncate an existing file on opening it. The two word dumps
 * read through get, so bridging applies, while the listing copies P directly.
 */
#include "dsp/core/memory.h"

#include "dsp/core/disassembler.h"
#include "dsp/core/lodLoader.h"
#include "dsp/core/opcodes.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace dsp56k
{
	bool Memory::loadProgram(const std::string& _filename)
	{
		LodLoader loader;
		return loader.loadFile(_filename, *this);
	}

	std::string Memory::toHex6(const TWord _value)
	{
		char buf[16];
		// Pads to six digits but does not cut: 0xabcabcab comes out with all eight.
		std::snprintf(buf, sizeof(buf), "%06x", _value);
		return buf;
	}

	bool Memory::saveAsBinary(const std::string& _filename, const EMemArea _area) const
	{
		std::ofstream out(_filename, std::ios::binary | std::ios::trunc);
		if (!out.is_open())
			return false;

		std::vector<char> chunk;
		chunk.reserve(3 * 65536);
		const uint32_t size = areaSize(_area);
		for (uint32_t a = 0; a < size; ++a)
		{
			const TWord w = get(_area, a);
			chunk.push_back(static_cast<char>(w >> 16));
			chunk.push_back(static_cast<char>(w >> 8));
			chunk.push_back(static_cast<char>(w));
			// A full chunk is exactly 65536 words, so no word is split; P's 0x2000 words (24576
			// bytes) go out in the final write alone.
			if (chunk.size() >= 3 * 65536)
			{
				out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
				chunk.clear();
			}
		}
		out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
		return out.good();
	}

	bool Memory::saveAsText(const std::string& _filename, const EMemArea _area, const TWord _first, const TWord _count) const
	{
		std::ofstream out(_filename, std::ios::trunc);
		if (!out.is_open())
			return false;

		std::string line;
		for (TWord i = 0; i < _count; ++i)
		{
			const TWord a = _first + i;
			if (i % 8 == 0)
				line = "0x" + toHex6(a) + ":";
			line += " " + toHex6(get(_area, a));
			// Also ends a short last line: ten words from $10 give lines at 0x000010 and 0x000018,
			// the second with two words.
			if (i % 8 == 7 || i + 1 == _count)
				out << line << '\n';
		}
		return out.good();
	}

	bool Memory::saveAssembly(const std::string& _filename, const std::function<void(Disassembler&)>& _addSymbols) const
	{
		std::ofstream out(_filename, std::ios::trunc);
		if (!out.is_open())
			return false;

		const Opcodes opcodes;
		Disassembler disassembler(opcodes);
		disassembler.addSymbols(*this);
		if (_addSymbols)
			_addSymbols(disassembler);

		// The general constructor allows a smaller P, and m_p is read without a bounds check.
		const uint32_t count = std::min<uint32_t>(areaSize(MemArea_P), 0x2000);
		const std::vector<TWord> words(m_p, m_p + count);
		std::string listing;
		disassembler.disassembleMemory(listing, words);
		out << listing;
		return out.good();
	}
} // namespace dsp56k
