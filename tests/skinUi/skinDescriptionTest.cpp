/*
 * Checks the description tree by itself, without an editor: JSON text is parsed into a juce::var,
 * a UiObject is built from it, and its properties, counts and collected names are read back.
 * Faults in tab groups and controller links are raised while the tree is being constructed, so
 * readError() needs nothing more than the constructor to get their messages. The colour test calls
 * a free function and uses no tree.
 */
#include "skinUi/uiObject.h"
#include "skinUi/valueText.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using genericUI::UiObject;

namespace
{
	juce::var parse(const std::string& _json)
	{
		juce::var v;
		// A parse failure is recorded but does not stop the test; the text is shown to identify
		// the case.
		EXPECT_TRUE(juce::JSON::parse(juce::String::fromUTF8(_json.c_str()), v).wasOk()) << _json;
		return v;
	}

	// Returns an empty string when the tree is accepted. Exceptions of other types are not caught
	// and fail the test.
	std::string readError(const std::string& _json)
	{
		try
		{
			UiObject o(parse(_json));
		}
		catch (const std::runtime_error& e)
		{
			return e.what();
		}
		return {};
	}
} // namespace

TEST(SkinDescription, PropertiesComeFromTheFirstBlockByNameOrder)
{
	// Both blocks define x. "rotary" sorts before "spritesheet", so 109.15 wins although it is
	// written second, and reading it as an int gives 109. A number such as "ignored" is no
	// component, and neither is "children", even when it holds an object.
	const UiObject o(parse(R"({"name":"knob","spritesheet":{"x":"5","texture":"film"},"rotary":{"x":"109.15"},
		"parameterAttachment":{"parameter":"Cutoff"},"ignored":7,"children":{"name":"x"}})"));
	EXPECT_EQ(o.getName(), "knob");
	EXPECT_TRUE(o.hasComponent("rotary"));
	EXPECT_TRUE(o.hasComponent("spritesheet"));
	EXPECT_FALSE(o.hasComponent("ignored"));
	EXPECT_FALSE(o.hasComponent("children"));
	EXPECT_EQ(o.getPropertyInt("x"), 109);
	EXPECT_EQ(o.getProperty("texture"), "film");
	EXPECT_EQ(o.getProperty("parameter"), "Cutoff");
	EXPECT_EQ(o.getProperty("missing", "dflt"), "dflt");
	EXPECT_EQ(o.getPropertyInt("missing", -1), -1);
	// With no fallback given, a missing float reads as 1, which the "empty" case in the next test
	// relies on as well.
	EXPECT_FLOAT_EQ(o.getPropertyFloat("missing"), 1.0f);
}

TEST(SkinDescription, TypedValuesFollowTheLeadingTextRules)
{
	const UiObject o(parse(R"({"b":{"abc":"abc","neg":"  -12px","empty":"","num":"1.5e1x","hex":"0x10","inf":"inf","plain":3,
		"flag":true}})"));
	// The property exists, so text without a leading number gives 0 and not the fallback 9.
	EXPECT_EQ(o.getPropertyInt("abc", 9), 0);
	// Leading spaces are skipped and reading stops at the first character that does not fit, here
	// the p.
	EXPECT_EQ(o.getPropertyInt("neg"), -12);
	EXPECT_EQ(o.getPropertyInt("empty", 9), 9);
	EXPECT_EQ(o.getPropertyInt("plain"), 3);
	EXPECT_EQ(o.getPropertyInt("flag"), 1);
	EXPECT_FLOAT_EQ(o.getPropertyFloat("num"), 15.0f);
	EXPECT_FLOAT_EQ(o.getPropertyFloat("empty"), 1.0f);
	EXPECT_FLOAT_EQ(o.getPropertyFloat("abc"), 0.0f);
	// Unlike strtod, which would give 16 and infinity for these two, the reader stops at the x and
	// does not know "inf".
	EXPECT_FLOAT_EQ(o.getPropertyFloat("hex"), 0.0f);
	EXPECT_FLOAT_EQ(o.getPropertyFloat("inf"), 0.0f);
}

TEST(SkinDescription, ColoursNeedExactlyEightHexDigits)
{
	// The text is ordered red, green, blue, alpha; the last pair, 44, moves to the top of the ARGB
	// value.
	EXPECT_EQ(genericUI::readColourARGB("11223344"), 0x44112233u);
	EXPECT_EQ(genericUI::readColourARGB("ffFFffFF"), 0xffffffffu);
	for (const char* bad : {"1122334", "112233445", "", "1122334g"})
		EXPECT_FALSE(genericUI::readColourARGB(bad).has_value()) << bad;
}

TEST(SkinDescription, ChildrenAndVariantsWalkTheWholeTree)
{
	const UiObject o(parse(R"({"name":"root","root":{"texture":"bg"},"children":[
		{"name":"a","image":{"texture":"knobs"}},
		"not an object",
		{"name":"b","label":{"texture":"bg","fontFile":"f"},"children":[{"name":"c","image":{"texture":"deep"}}]}]})"));
	// The string among the children adds nothing and does not end the walk. "bg" is used by two
	// nodes but collected once, and "deep" comes from two levels down.
	std::set<std::string> textures, fonts;
	o.collectVariants(textures, "texture");
	o.collectVariants(fonts, "fontFile");
	EXPECT_EQ(textures, (std::set<std::string>{"bg", "deep", "knobs"}));
	EXPECT_EQ(fonts, (std::set<std::string>{"f"}));
}

TEST(SkinDescription, NonObjectsGiveEmptyNodes)
{
	// A root that is no object is accepted without an error and behaves like a node with no name
	// and no blocks.
	const UiObject arrayRoot(parse("[1,2]"));
	EXPECT_EQ(arrayRoot.getName(), "");
	EXPECT_FALSE(arrayRoot.hasComponent("root"));

	UiObject o(parse("{}"));
	EXPECT_FALSE(o.parse(nullptr));
}

TEST(SkinDescription, TabGroupAndLinkErrorsInCheckOrder)
{
	struct Case
	{
		const char* json;
		const char* message;
	};
	// Several texts hold more than one fault, and the message shows which check runs first. With
	// buttons ["a",""] and pages [""], the empty button name is reported ahead of the empty page
	// name and the unequal counts. In the last case both lists are empty, so the counts match, and
	// a controllerlinks entry that is no array is skipped.
	const Case cases[] = {
		{R"({"tabgroup":{"buttons":[],"pages":[]}})", "tab group needs to have a name"},
		{R"({"tabgroup":{}})", "tab group needs to have a name"},
		{R"({"tabgroup":{"name":"g"}})", "tab group needs to define at least one button but 'buttons' array not found"},
		{R"({"tabgroup":{"name":"g","buttons":["a"]}})", "tab group needs to define at least one page but 'pages' array not found"},
		{R"({"tabgroup":{"name":"g","buttons":["a",""],"pages":[""]}})", "tab group button name must not be empty"},
		{R"({"tabgroup":{"name":"g","buttons":["a"],"pages":[""]}})", "tab group page name must not be empty"},
		{R"({"tabgroup":{"name":"g","buttons":["a","b"],"pages":["p"]}})", "tab group page count must match tap group button count"},
		{R"({"controllerlinks":[{"dest":"d","condition":"c"}]})", "source for controller link needs to have a name"},
		{R"({"controllerlinks":[{"source":"s","condition":"c"}]})", "destination for controller link needs to have a name"},
		{R"({"controllerlinks":[{"source":"s","dest":"d"}]})", "condition for controller link needs to have a name"},
		{R"({"children":[{"children":[{"tabgroup":{"name":""}}]}]})", "tab group needs to have a name"},
		{R"({"tabgroup":{"name":"g","buttons":[],"pages":[]},"controllerlinks":"ignored"})", ""},
	};
	for (const auto& c : cases)
		EXPECT_EQ(readError(c.json), c.message) << c.json;
}

TEST(SkinDescription, LinksAreCounted)
{
	const UiObject o(parse(R"({"controllerlinks":[{"source":"s","dest":"d","condition":"c"}],
		"children":[{"controllerlinks":[{"source":"s","dest":"d","condition":"c"},{"source":"s","dest":"e","condition":"c"}]}]})"));
	// One link on the root and two on its child: the count covers the whole tree.
	EXPECT_EQ(o.getControllerLinkCount(), 3u);
	EXPECT_EQ(o.getConditionCount(), 0u);
}
