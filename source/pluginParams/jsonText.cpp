#include "pluginParams/jsonText.h"

#include "synth/jsonNesting.h"

#include <cstring>
#include <limits>

namespace pluginLib
{
	JsonText prepareJsonText(const char* _text, const size_t _size)
	{
		JsonText r;
		// JUCE's UTF-8 check stops at a NUL, its string constructor and parser do not: what lies
		// behind one would reach the parser unchecked.
		const size_t size = strnlen(_text, _size);
		if (size > static_cast<size_t>(std::numeric_limits<int>::max()) ||
			!juce::CharPointer_UTF8::isValidString(_text, static_cast<int>(size)))
		{
			r.error = "the text is not UTF-8";
			return r;
		}
		if (const auto depth = synthLib::jsonNestingDepth(_text, size); depth > synthLib::maxJsonNesting)
		{
			r.error = "nested " + std::to_string(depth) + " levels deep, more than " + std::to_string(synthLib::maxJsonNesting);
			return r;
		}

		r.text.assign(_text, size);

		// JUCE's number reader takes the character after a minus sign (and white space) as a digit
		// without looking at it: at the end of the text that is the terminator, and the reader goes
		// on through whatever memory follows. A text ending in a minus sign is cut short (a
		// document ends in a bracket), so the parse fails anyway, unless the sign lies behind the
		// document where JUCE never looks; a digit after it keeps both outcomes. The white space is
		// JUCE's own, the same test its parser skips by.
		const juce::String trimmed = juce::String::fromUTF8(r.text.data(), static_cast<int>(r.text.size())).trimEnd();
		if (trimmed.endsWithChar('-'))
			r.text += '0';
		return r;
	}

	std::string parseJson(const char* _text, const size_t _size, juce::var& _result)
	{
		_result = juce::var();
		const auto prepared = prepareJsonText(_text, _size);
		if (!prepared.error.empty())
			return prepared.error;

		const auto result =
			juce::JSON::parse(juce::String::fromUTF8(prepared.text.data(), static_cast<int>(prepared.text.size())), _result);
		if (result.failed())
		{
			_result = juce::var();
			return result.getErrorMessage().toStdString();
		}
		return {};
	}
} // namespace pluginLib
