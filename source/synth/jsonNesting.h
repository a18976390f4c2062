#pragma once

// How deeply a JSON text nests its arrays and objects, counted without parsing it. JUCE's JSON
// parser, and every tree built from what it returns, recurse once per level: a text nesting tens
// of thousands of levels deep (a skin or description file of nothing but "[") would exhaust the
// stack of the thread reading it. Readers refuse a text nested deeper than maxJsonNesting before
// JUCE sees it. Brackets inside strings do not count. Any thread.

#include <cstddef>
#include <cstdint>

namespace synthLib
{
	// Far beyond what any skin or description file needs (they nest about ten levels).
	constexpr uint32_t maxJsonNesting = 256;

	inline uint32_t jsonNestingDepth(const char* _text, const size_t _size)
	{
		uint32_t depth = 0;
		uint32_t deepest = 0;
		bool inString = false;
		for (size_t i = 0; i < _size; ++i)
		{
			const char c = _text[i];
			if (inString)
			{
				if (c == '\\')
					++i;
				else if (c == '"')
					inString = false;
				continue;
			}
			switch (c)
			{
			case '"':
				inString = true;
				break;
			case '[':
			case '{':
				if (++depth > deepest)
					deepest = depth;
				break;
			case ']':
			case '}':
				if (depth)
					--depth;
				break;
			default:
				break;
			}
		}
		return deepest;
	}
} // namespace synthLib
