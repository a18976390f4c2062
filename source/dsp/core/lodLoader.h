#pragma once

// Loads DSP program text files into memory: "_DATA <area> <address>" sections of six-digit
// hexadecimal words (pairs, X first, in an L section) and "_SYMBOL <area>" sections of
// "<name> <type> <address>" lines. Any other line starting with '_' ("_START", "_END") closes a
// data section. Words are stored straight into memory.
//
// Malformed input (short headers, non-hexadecimal or incomplete words, words outside memory,
// unreadable symbol addresses) is logged with its line number and skipped; the rest of the file
// still loads and the load reports false. Nothing is ever read past a line or written outside
// memory. Used by the thread that sets a DSP up; blocks on file I/O.

#include "dsp/core/memArea.h"
#include "dsp/core/types.h"

#include <string>
#include <vector>

namespace dsp56k
{
	class Memory;

	class LodLoader
	{
	public:
		// False when the file cannot be opened or any line was malformed.
		bool loadFile(const std::string& _filename, Memory& _memory);
		bool parse(const std::vector<std::string>& _lines, Memory& _memory);
		// False for a malformed line.
		bool parseLine(const std::string& _line, Memory& _memory);

		// Six hexadecimal digits, most significant first; other characters count as 0 (callers
		// check the digits first).
		static TWord parseHex(const char* _text);

	private:
		bool parseHeader(const std::string& _line);
		bool parseData(const std::string& _line, Memory& _memory);
		bool parseSymbol(const std::string& _line, Memory& _memory);
		void closeSection();
		bool error(const std::string& _line, const char* _reason) const;

		EMemArea m_area = MemArea_None;
		uint32_t m_address = 0;
		uint32_t m_bitsPerEntry = 0; // 24, 48 for L, 0 outside data sections
		uint32_t m_bytesPerEntry = 0;
		char m_symbolArea = 0;
		uint32_t m_lineNumber = 0;
	};
} // namespace dsp56k
