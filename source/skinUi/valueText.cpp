/*
 * Checks the form of a text by hand before converting it, so bad input ends in 0 or an empty
 * optional and never in an exception. Both number readers use skipBlanksAndSign to find the first
 * digit, then let the C library convert from the start of the text. The colour reader folds its
 * digits itself.
 */
#include "skinUi/valueText.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace genericUI
{
	namespace
	{
		bool isDigit(const char _c)
		{
			return _c >= '0' && _c <= '9';
		}

		size_t skipBlanksAndSign(const std::string& _text, size_t _pos)
		{
			// The cast matters: isspace is undefined for negative values, which a plain char above
			// 0x7F can be.
			while (_pos < _text.size() && std::isspace(static_cast<unsigned char>(_text[_pos])))
				++_pos;
			if (_pos < _text.size() && (_text[_pos] == '+' || _text[_pos] == '-'))
				++_pos;
			return _pos;
		}
	} // namespace

	int readLeadingInt(const std::string& _text)
	{
		const auto start = skipBlanksAndSign(_text, 0);
		if (start >= _text.size() || !isDigit(_text[start]))
			return 0;
		// strtoll saturates instead of wrapping, so even a fifty-digit text reaches the clamps
		// below and gives INT_MAX.
		const long long v = std::strtoll(_text.c_str(), nullptr, 10);
		if (v > INT_MAX)
			return INT_MAX;
		if (v < INT_MIN)
			return INT_MIN;
		return static_cast<int>(v);
	}

	double readLeadingNumber(const std::string& _text)
	{
		// strtod alone would also read "inf", "nan" and hexadecimal; only decimal forms count here.
		size_t pos = skipBlanksAndSign(_text, 0);
		size_t digits = 0;
		while (pos < _text.size() && isDigit(_text[pos]))
			++pos, ++digits;
		if (pos < _text.size() && _text[pos] == '.')
		{
			++pos;
			while (pos < _text.size() && isDigit(_text[pos]))
				++pos, ++digits;
		}
		if (digits == 0)
			return 0.0;
		if (pos < _text.size() && (_text[pos] == 'e' || _text[pos] == 'E'))
		{
			// The exponent counts only with a digit behind it: "1.5e3" gives 1500, "2e+" gives 2.
			size_t e = pos + 1;
			if (e < _text.size() && (_text[e] == '+' || _text[e] == '-'))
				++e;
			if (e < _text.size() && isDigit(_text[e]))
			{
				while (e < _text.size() && isDigit(_text[e]))
					++e;
				pos = e;
			}
		}
		// Passing just the checked part hides the rest from strtod: "0x10" is cut to "0".
		return std::strtod(_text.substr(0, pos).c_str(), nullptr);
	}

	std::optional<uint32_t> readColourARGB(const std::string& _text)
	{
		if (_text.size() != 8)
			return {};
		uint32_t rgba = 0;
		for (const char c : _text)
		{
			if (!std::isxdigit(static_cast<unsigned char>(c)))
				return {};
			const uint32_t nibble = isDigit(c) ? uint32_t(c - '0') : uint32_t(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
			rgba = (rgba << 4) | nibble;
		}
		// Moves alpha from the lowest byte to the highest: 0x11223344 becomes 0x44112233.
		return (rgba >> 8) | (rgba << 24);
	}
} // namespace genericUI
