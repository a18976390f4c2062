// The skin description reader on any bytes: the JSON parse, the node tree with its property blocks,
// tab groups and controller links, and the property texts read as the styles read them. A bad
// skin may only end in the skin error (std::runtime_error) that the editor reports.

#include "fuzzSupport.h"

#include "skinUi/uiObject.h"
#include "skinUi/valueText.h"

#include <set>
#include <stdexcept>
#include <string>

namespace
{
	// The keys the skin code reads from nodes.
	const char* const g_keys[] = {"alignH",			"alignV",	 "backgroundColor",
								  "bold",			"color",	 "enableOnParameter",
								  "enableOnValues", "fontFile",	 "fontName",
								  "height",			"isToggle",	 "italic",
								  "offsetB",		"offsetL",	 "offsetR",
								  "offsetT",		"parameter", "radioGroupId",
								  "scale",			"style",	 "text",
								  "textHeight",		"texture",	 "tileSizeX",
								  "tileSizeY",		"tooltip",	 "url",
								  "width",			"x",		 "y"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	try
	{
		const genericUI::UiObject root(genericUI::readSkinJson(reinterpret_cast<const char*>(_data), static_cast<uint32_t>(_size)));
		for (const char* key : g_keys)
		{
			root.getPropertyInt(key);
			root.getPropertyFloat(key);

			std::set<std::string> values;
			root.collectVariants(values, key);
			for (const auto& v : values)
			{
				genericUI::readLeadingInt(v);
				genericUI::readLeadingNumber(v);
				genericUI::readColourARGB(v);
			}
		}
		root.getConditionCount();
		root.getControllerLinkCount();
	}
	catch (const std::runtime_error&)
	{
		// The skin's author sees this one; nothing else may come out.
	}
	return 0;
}
