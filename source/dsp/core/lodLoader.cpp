/*
 * Turns program text into writes to DSP memory and its symbol table, one line at a time, with the
 * open section kept in members between lines. A header line sets the area and start address, and
 * the lines after it are read according to that state, so line order matters. Data lines are
 * checked as a whole before their first word is stored, and each stored word moves the address on.
 * Errors are logged and passed up as false without stopping the lines that follow.
 */
#include "dsp/core/lodLoader.h"

#include "dsp/core/logging.h"
#include "dsp/core/memory.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace dsp56k
{
	namespace
	{
		int hexDigit(char _c)
		{
			if (_c >= '0' && _c <= '9')
				return _c - '0';
			if (_c >= 'a' && _c <= 'f')
				return _c - 'a' + 10;
			if (_c >= 'A' && _c <= 'F')
				return _c - 'A' + 10;
			return -1;
		}

		// Six hexadecimal digits at _pos, all inside the line.
		bool isHexWord(const std::string& _line, size_t _pos)
		{
			if (_pos + 6 > _line.size())
				return false;
			for (size_t i = 0; i < 6; ++i)
			{
				if (hexDigit(_line[_pos + i]) < 0)
					return false;
			}
			return true;
		}

		bool isSeparator(char _c)
		{
			return _c == ' ' || _c == '\t' || _c == '\r';
		}

		bool startsWith(const std::string& _s, const char* _prefix)
		{
			// Searching backwards from position 0 can match only at the start, so the rest of a
			// long line is not scanned.
			return _s.rfind(_prefix, 0) == 0;
		}
	} // namespace

	// A terminator inside the six digits ends the read, and the missing digits count as zeros:
	// "12" gives 0x120 at the terminator, then the shift by 12 bits makes it 0x120000.
	TWord LodLoader::parseHex(const char* _text)
	{
		TWord v = 0;
		for (int i = 0; i < 6; ++i)
		{
			const int d = hexDigit(_text[i]);
			v = (v << 4) | static_cast<TWord>(d < 0 ? 0 : d);
			if (!_text[i])
				return v << (4 * (5 - i));
		}
		return v;
	}

	bool LodLoader::loadFile(const std::string& _filename, Memory& _memory)
	{
		std::ifstream in(_filename, std::ios::binary);
		if (!in.is_open())
		{
			LOG("Failed to open DSP program file " << _filename);
			return false;
		}
		std::vector<std::string> lines;
		for (std::string l; std::getline(in, l);)
			lines.push_back(std::move(l));
		in.close();
		const bool ok = parse(lines, _memory);
		if (!ok)
			LOG("DSP program file " << _filename << " has malformed lines, they were skipped");
		return ok;
	}

	bool LodLoader::parse(const std::vector<std::string>& _lines, Memory& _memory)
	{
		closeSection();
		m_lineNumber = 0;
		bool ok = true;
		for (const auto& l : _lines)
		{
			++m_lineNumber;
			// &= does not short-circuit, so the lines after a malformed one are still parsed.
			ok &= parseLine(l, _memory);
		}
		return ok;
	}

	bool LodLoader::parseLine(const std::string& _line, Memory& _memory)
	{
		if (_line.empty())
			return true;
		if (_line[0] == '_')
			return parseHeader(_line);
		// Data is tested before symbols because a data header leaves m_symbolArea set; an open
		// data section therefore takes the line.
		if (m_area != MemArea_None)
			return parseData(_line, _memory);
		if (m_symbolArea)
			return parseSymbol(_line, _memory);
		return true;
	}

	void LodLoader::closeSection()
	{
		m_area = MemArea_None;
		m_address = 0;
		m_bitsPerEntry = 0;
		m_bytesPerEntry = 0;
	}

	bool LodLoader::error(const std::string& _line, const char* _reason) const
	{
		// The quoted line is cut to 80 characters. The result is always false, so callers can log
		// and fail in one return.
		LOG("DSP program line " << m_lineNumber << ": " << _reason << ": " << _line.substr(0, 80));
		return false;
	}

	bool LodLoader::parseHeader(const std::string& _line)
	{
		bool ok = true;
		// Closing first means that after a malformed header no words are stored at the previous
		// section's address.
		closeSection();

		if (startsWith(_line, "_DATA "))
		{
			// "_DATA P 000100": the area at column 6, six address digits from column 8.
			if (_line.size() < 14 || !isHexWord(_line, 8))
				ok = error(_line, "data header without an area and a six-digit address");
			else
			{
				switch (_line[6])
				{
				case 'P':
					m_area = MemArea_P;
					m_bitsPerEntry = 24;
					break;
				case 'X':
					m_area = MemArea_X;
					m_bitsPerEntry = 24;
					break;
				case 'Y':
					m_area = MemArea_Y;
					m_bitsPerEntry = 24;
					break;
				// An L section is kept as X with 48 bits per entry; parseData takes that width as
				// the sign to write Y too.
				case 'L':
					m_area = MemArea_X;
					m_bitsPerEntry = 48;
					break;
				default:
					break;
				}
				m_bytesPerEntry = m_bitsPerEntry / 8;
				m_address = parseHex(_line.c_str() + 8);
			}
		}

		if (startsWith(_line, "_SYMBOL "))
		{
			if (_line.size() < 9)
			{
				m_symbolArea = 0;
				ok = error(_line, "symbol header without an area");
			}
			else
				m_symbolArea = _line[8];
		}
		return ok;
	}

	bool LodLoader::parseData(const std::string& _line, Memory& _memory)
	{
		const bool pairs = m_bitsPerEntry == 48;
		const size_t stride = pairs ? 14 : 7;
		const size_t minLength = pairs ? 13 : 6;
		if (_line.size() < minLength)
			return _line.find_first_not_of(" \t\r") == std::string::npos ? true : error(_line, "incomplete data word");

		// The added 1 stands for the separator the last word may lack: 13 characters, "000001
		// 000002", give 14 / 7 = 2 words. In an L section 13 characters make one pair, 14 / 14.
		const size_t count = (_line.size() + 1) / stride;

		// Every word complete and hexadecimal, each followed by a separator, nothing after the
		// last one: otherwise nothing of the line is stored.
		for (size_t k = 0; k < count; ++k)
		{
			for (size_t w = 0; w < (pairs ? 2u : 1u); ++w)
			{
				const size_t pos = k * stride + w * 7;
				if (!isHexWord(_line, pos))
					return error(_line, "data word is not six hexadecimal digits");
				if (pos + 6 < _line.size() && !isSeparator(_line[pos + 6]))
					return error(_line, "data words must be separated by a blank");
			}
		}
		// Catches a tail too short to be counted: "000001 0000" has 11 characters, so count is 1
		// and the text from column 7 is rejected.
		if (count * stride < _line.size() && _line.find_first_not_of(" \t\r", count * stride) != std::string::npos)
			return error(_line, "incomplete data word at the end of the line");

		bool inRange = true;
		// The address advances for dropped words too, so later words keep their places. An invalid
		// X address drops the whole pair, while an invalid Y address drops only the Y half.
		for (size_t k = 0; k < count; ++k, ++m_address)
		{
			const TWord first = parseHex(_line.c_str() + k * stride);
			EMemArea area = m_area;
			if (!_memory.isValidAddress(area, m_address))
			{
				inRange = false;
				continue;
			}
			_memory.set(area, m_address, first & WordMask);
			if (pairs)
			{
				EMemArea y = MemArea_Y;
				if (_memory.isValidAddress(y, m_address))
					_memory.set(y, m_address, parseHex(_line.c_str() + k * stride + 7) & WordMask);
				else
					inRange = false;
			}
		}
		return inRange ? true : error(_line, "data words outside memory were dropped");
	}

	bool LodLoader::parseSymbol(const std::string& _line, Memory& _memory)
	{
		const size_t firstBlank = _line.find(' ');
		const size_t lastBlank = _line.rfind(' ');
		if (firstBlank == std::string::npos || lastBlank == std::string::npos)
			return true;
		// A floating-point constant, not an address.
		if (lastBlank > 0 && _line[lastBlank - 1] == 'F')
			return true;

		std::string text = _line.substr(lastBlank + 1);
		// getline removes only the newline, so a line ending in CR LF still carries its '\r' here.
		while (!text.empty() && (text.back() == '\r' || text.back() == '\t'))
			text.pop_back();
		// Eight hexadecimal digits are at most 32 bits, which strtoul's result can hold.
		if (text.empty() || text.size() > 8)
			return error(_line, "symbol without a hexadecimal address");
		// strtoul alone would accept a sign or an "0x" prefix and stop quietly at the first bad
		// character.
		for (const char c : text)
		{
			if (hexDigit(c) < 0)
				return error(_line, "symbol without a hexadecimal address");
		}
		const auto address = static_cast<TWord>(std::strtoul(text.c_str(), nullptr, 16));
		_memory.setSymbol(m_symbolArea, address, _line.substr(0, firstBlank));
		return true;
	}
} // namespace dsp56k
