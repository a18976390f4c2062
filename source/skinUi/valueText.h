#pragma once

// How a skin's property texts read as numbers and colours. Pure functions, any thread.

#include <cstdint>
#include <optional>
#include <string>

namespace genericUI
{
	// Optional blanks and sign, then digits; the rest is ignored. No digits gives 0. Clamped to int.
	int readLeadingInt(const std::string& _text);

	// The leading decimal floating-point number (digits, '.', exponent); none gives 0.
	double readLeadingNumber(const std::string& _text);

	// "RRGGBBAA", exactly eight hexadecimal digits; anything else gives nothing. Result is ARGB.
	std::optional<uint32_t> readColourARGB(const std::string& _text);
} // namespace genericUI
