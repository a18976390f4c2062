/*
 * Assembles a JSON parameter description as text by pasting the caller's fragments between fixed
 * defaults and two value lists. The fragments go in unescaped, so each must already be valid JSON.
 */
#pragma once

#include <string>

namespace pluginLib::test
{
	// A small parameter-description text: two value lists, defaults, and the given sections.
	inline std::string makeJson(const std::string& _descriptions, const std::string& _packets = "{}", const std::string& _links = "[]")
	{
		std::string lists = R"("valuelists": {
			"zeroTo127": [)";
		// The comma goes before each entry but the first, giving "0","1" and so on up to "127".
		for (int i = 0; i < 128; ++i)
			lists += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
		lists += R"(],
			"onOff": ["Off", "On", "Off"]
		})";

		return R"({
		"parameterdescriptiondefaults": {"isPublic": true, "isBipolar": false, "toText": "zeroTo127", "class": "",
			"min": 0, "max": 127, "isBool": false, "isDiscrete": false, "page": 0, "index": 0, "step": 0},
		"parameterdescriptions": )" +
			   _descriptions + ",\n" + lists + ",\n\"midipackets\": " + _packets + ",\n\"parameterlinks\": " + _links + "\n}";
	}
} // namespace pluginLib::test
