#pragma once

// JSON texts from outside (skins, parameter descriptions) read with JUCE's parser, which trusts its
// text: a malformed UTF-8 sequence, bytes behind a NUL, very deep nesting or a minus sign at the
// very end make it step past the text or exhaust the stack. Every JSON reader of the plug-in goes
// through parseJson, which checks the text and hands JUCE only what it reads safely.
// Any thread; allocates; never throws (beyond std::bad_alloc).

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

namespace pluginLib
{
	// The text to hand JUCE's parser for _size bytes at _text, or why there is none: the text ends
	// at its first NUL; it must be UTF-8 and nest at most synthLib::maxJsonNesting levels. JUCE
	// parses the returned text as it would the original: it never reads past its end.
	struct JsonText
	{
		std::string text;
		// Empty when text can be parsed; else, for example, "the text is not UTF-8".
		std::string error;
	};
	JsonText prepareJsonText(const char* _text, size_t _size);

	// Parses _size bytes at _text into _result (void for a blank text). Returns an empty string on
	// success, else the reason: prepareJsonText's, or JUCE's parse error ("line:column: error: ...").
	std::string parseJson(const char* _text, size_t _size, juce::var& _result);
} // namespace pluginLib
