#include "pluginParams/jsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace pluginLib
{
	namespace
	{
		// JUCE's parser on _text followed by its terminator and then _behind.
		std::string parseWithBytesBehind(const std::string& _text, const std::string& _behind)
		{
			std::string buffer = _text;
			buffer += '\0';
			buffer += _behind;
			return juce::JSON::toString(juce::JSON::fromString(juce::StringRef(buffer.c_str())), true).toStdString();
		}
	} // namespace

	// JUCE's number reader took the terminator after a minus sign at the end of the text for a digit
	// and read on through whatever memory followed (bytes that would close the document made it
	// parse). Whatever lies behind a prepared text must not change what JUCE makes of it.
	TEST(JsonText, JucesParserNeverReadsBehindThePreparedText)
	{
		for (const std::string text : {"[ -", "[-", "{\"a\": -", "{\"a\": [1, -\n\t ", "{} -", "[1, -2]"})
		{
			SCOPED_TRACE(text);
			const auto prepared = prepareJsonText(text.data(), text.size());
			ASSERT_EQ("", prepared.error);
			EXPECT_EQ(parseWithBytesBehind(prepared.text, "x"), parseWithBytesBehind(prepared.text, "1]}]}"));
		}
	}

	TEST(JsonText, ParsesWhatJuceWouldAndRefusesTheRest)
	{
		struct Case
		{
			std::string text;
			std::string error;	// a part of the error; empty: parses
			std::string result; // JSON::toString of the result on one line
		};
		const Case cases[] = {
			{"", "", "null"},
			{" \n\t", "", "null"},
			{"{\"a\": [1, -2]}", "", "{\"a\": [1, -2]}"},
			// a document is read up to its end, whatever follows
			{"{} -", "", "{}"},
			{"{\"a\": -", "error: Expected ',' or '}'", "null"},
			{std::string("{\"a\": 1}\0{\"b\"", 14), "", "{\"a\": 1}"},
			{"[\"\xfa\"]", "the text is not UTF-8", "null"},
			{std::string(300, '[') + std::string(300, ']'), "nested 300 levels deep, more than 256", "null"},
		};
		for (const auto& c : cases)
		{
			SCOPED_TRACE(c.text.substr(0, 40));
			juce::var result(1);
			const auto error = parseJson(c.text.data(), c.text.size(), result);
			if (c.error.empty())
				EXPECT_EQ("", error);
			else
				EXPECT_NE(std::string::npos, error.find(c.error)) << error;
			EXPECT_EQ(c.result, juce::JSON::toString(result, true).toStdString());
		}
	}
} // namespace pluginLib
