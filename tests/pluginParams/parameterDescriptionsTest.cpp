/*
 * Checks how ParameterDescriptions turns JSON text into descriptions, value lists and parameter
 * links, and which messages it logs on the way. Each faulty text is read while a LogCapture is
 * alive, so it must be created before the ParameterDescriptions whose constructor does the
 * reading. The outcomes fall into three groups: a message with the entry kept, a message with the
 * entry dropped, and a fatal error that leaves no descriptions at all. Most texts come from
 * makeJson, which supplies property defaults and value lists; those written out in full do without
 * them.
 */
#include "pluginParams/parameterDescriptions.h"

#include "logCapture.h"
#include "testJson.h"

#include <gtest/gtest.h>

namespace pluginLib::test
{
	namespace
	{
		// Returns null for an unknown name. The descriptions must outlive the returned pointer,
		// which refers to an entry and owns nothing.
		const Description* find(const ParameterDescriptions& _d, const std::string& _name)
		{
			// Left unset on purpose of the lookup: it is read only after getIndexByName() has
			// returned true.
			uint32_t i;
			if (!_d.getIndexByName(i, _name))
				return nullptr;
			return &_d.getDescriptions()[i];
		}
	} // namespace

	TEST(ParameterDescriptions, ReadsAValidFileWithoutMessages)
	{
		LogCapture log;
		const ParameterDescriptions d(makeJson(R"([
			{"name": "Cutoff", "index": 5, "displayName": "Filter Cutoff", "default": 100},
			{"name": "Pan", "index": 130, "isBipolar": true},
			{"name": "MultiVol", "page": 1, "index": 300, "min": 10, "max": 20, "class": "Global|NonPartSensitive"},
			{"name": "Switch", "index": 7, "max": 1, "toText": "onOff", "isBool": 1, "isPublic": 0, "step": 2, "mask": "7f"}
		])"));

		// Properties may use 1 and 0 for booleans, and a list may hold more texts than the range
		// needs: Switch has two values, onOff three texts.
		EXPECT_TRUE(log.empty()) << log.all();
		ASSERT_EQ(d.getDescriptions().size(), 4u);

		const auto* cutoff = find(d, "Cutoff");
		ASSERT_NE(cutoff, nullptr);
		EXPECT_EQ(cutoff->displayName, "Filter Cutoff");
		EXPECT_EQ(cutoff->defaultValue, 100);
		EXPECT_EQ(cutoff->valueList.texts.size(), 128u);
		EXPECT_TRUE(cutoff->isPublic);

		const auto* pan = find(d, "Pan");
		ASSERT_NE(pan, nullptr);
		// Indices above 127 fold into pages of 128: 130 = 1 * 128 + 2 gives page 1, index 2.
		EXPECT_EQ(pan->page, 1);
		EXPECT_EQ(pan->index, 2);
		EXPECT_EQ(pan->defaultValue, 64); // 63.5 rounds to even
		EXPECT_EQ(pan->displayName, "Pan");

		const auto* multi = find(d, "MultiVol");
		ASSERT_NE(multi, nullptr);
		// The fold adds to the page already given: 300 = 2 * 128 + 44, so page 1 becomes 3 and the
		// index 44.
		EXPECT_EQ(multi->page, 3);
		EXPECT_EQ(multi->index, 44);
		// Without a default the minimum is used; only a bipolar parameter such as Pan starts in
		// the middle.
		EXPECT_EQ(multi->defaultValue, 10);
		// Words joined by "|" add up as bits: Global is 1 and NonPartSensitive is 4.
		EXPECT_EQ(multi->classFlags, 5);

		const auto* sw = find(d, "Switch");
		ASSERT_NE(sw, nullptr);
		EXPECT_TRUE(sw->isBool);
		EXPECT_FALSE(sw->isPublic);
		EXPECT_EQ(sw->step, 2);
		EXPECT_EQ(sw->valueList.textToValue.at("Off"), 0u); // first occurrence of a repeated text
		EXPECT_EQ(sw->valueList.texts.size(), 3u);
	}

	struct DescriptionCase
	{
		// JSON of one array element, placed ahead of a valid entry named "Last".
		const char* description;
		const char* message;
		// Counts "Last" as well: 1 means the faulty entry was dropped, 2 that it was reported but
		// kept.
		size_t kept;
	};

	class DescriptionErrors : public testing::TestWithParam<DescriptionCase>
	{
	};

	TEST_P(DescriptionErrors, AreCollectedAndLogged)
	{
		const auto& c = GetParam();
		LogCapture log;
		const ParameterDescriptions d(makeJson(std::string("[") + c.description + ", {\"name\": \"Last\"}]"));
		EXPECT_TRUE(log.contains("ParameterDescription parsing issues:\n")) << log.all();
		EXPECT_TRUE(log.contains(c.message)) << log.all();
		EXPECT_EQ(d.getDescriptions().size(), c.kept);
		// Reading has to go on after a faulty entry, so the valid one behind it must still arrive.
		EXPECT_EQ(d.getDescriptions().back().name, "Last");
	}

	// Range errors, a missing name, an unknown list and a negative index drop the entry. A wrong
	// number or boolean type, a list that is too short, an unknown class word and a repeated name
	// are only reported. A toText that isn't a string also costs the entry. The gap in "Class  is
	// unknown" is the empty word behind the trailing "|".
	INSTANTIATE_TEST_SUITE_P(
		ParameterDescriptions, DescriptionErrors,
		testing::Values(
			DescriptionCase{"5", "Parameter desc 0 has no properties defined\n", 1},
			DescriptionCase{"{}", "Parameter desc 0 has no properties defined\n", 1},
			DescriptionCase{R"({"displayName": "x"})", "Parameter desc 0 doesn't have a name\n", 1},
			DescriptionCase{R"({"name": "A", "min": -1})",
							"A: min value for parameter desc A must be in range 0-127 but min is set to -1\n", 1},
			DescriptionCase{R"({"name": "A", "max": 128})",
							"A: max value for parameter desc A must be in range 0-127 but max is set to 128\n", 1},
			DescriptionCase{R"({"name": "A", "min": 5, "max": 4})", "A: max value must be larger than min value but min is 5, max is 4\n",
							1},
			DescriptionCase{R"({"name": "A", "default": 200})",
							"A: default value must be within parameter range 0 to 127 but default value is specified as 200\n", 1},
			DescriptionCase{R"({"name": "A", "toText": "nope"})", "A: Value list nope not found\n", 1},
			DescriptionCase{R"({"name": "A", "index": -3})", "A: index must not be negative but is -3\n", 1},
			DescriptionCase{R"({"name": "A", "toText": "onOff"})",
							"A: value list onOff contains only 3 entries but parameter range is 0-127\n", 2},
			DescriptionCase{R"({"name": "A", "min": 3.7})", "Property min of parameter desc A is not of type int \n", 2},
			DescriptionCase{R"({"name": "A", "isBool": "yes"})", "Property isBool of parameter desc A is not of type bool \n", 2},
			DescriptionCase{R"({"name": "A", "toText": 5})", "Property toText of parameter desc A is not of type string\n", 1},
			DescriptionCase{R"({"name": "A", "class": "Global|"})", "Class  is unknown\n", 2},
			DescriptionCase{R"({"name": "Last"})", "Parameter named Last is already defined\n", 2}));

	TEST(ParameterDescriptions, PropertiesWithoutDefaultAreReported)
	{
		LogCapture log;
		// Written without makeJson, so no defaults stand behind the missing properties.
		const ParameterDescriptions d(R"({"parameterdescriptions": [{"name": "A", "toText": "l"}], "valuelists": {"l": ["x"]}})");
		for (const char* key : {"min", "max", "page", "index", "isPublic", "class"})
			EXPECT_TRUE(log.contains(std::string("Property ") + key + " not found for parameter description A and no default provided\n"))
				<< key;
		ASSERT_EQ(d.getDescriptions().size(), 1u);
		// The entry survives its messages. Its max falls back to 0, and the range 0 to 0 is
		// covered by the single text in the list.
		EXPECT_EQ(d.getDescriptions()[0].max, 0);
	}

	TEST(ParameterDescriptions, ClassWordsAndRealNumbers)
	{
		LogCapture log;
		const ParameterDescriptions d(
			makeJson(R"([{"name": "A", "min": 3.7, "class": "Global|"}, {"name": "B", "class": "MultiOrSingle"}])"));
		ASSERT_EQ(d.getDescriptions().size(), 2u);
		// The fraction is cut off, not rounded: 3.7 becomes 3.
		EXPECT_EQ(d.getDescriptions()[0].min, 3);
		// The empty word after "|" adds no bit, so Global's 1 remains.
		EXPECT_EQ(d.getDescriptions()[0].classFlags, 1);
		EXPECT_EQ(d.getDescriptions()[1].classFlags, 2);
	}

	TEST(ParameterDescriptions, DroppedEntriesShiftLaterIndicesAndDuplicatesResolveToTheFirst)
	{
		LogCapture log;
		const ParameterDescriptions d(
			makeJson(R"([{"name": "A"}, {"name": "Bad", "max": 200}, {"name": "C", "index": 9}, {"name": "C", "index": 10}])"));
		ASSERT_EQ(d.getDescriptions().size(), 3u);
		// Starts at a value no entry can have, so the check below proves that the lookup wrote it.
		uint32_t i = 99;
		ASSERT_TRUE(d.getIndexByName(i, "C"));
		// The result is the position among the kept entries, not the "index" property. With "Bad"
		// gone, the first C moves from position 2 to 1, and its own index is 9.
		EXPECT_EQ(i, 1u);
		EXPECT_EQ(d.getDescriptions()[i].index, 9);
		EXPECT_FALSE(d.getIndexByName(i, "Bad"));
	}

	TEST(ParameterDescriptions, FoldedIndicesWrapThePageInItsEightBits)
	{
		LogCapture log;
		// 2147483647 + 2 would overflow an int; the stored page is its low 8 bits, 0x01.
		const ParameterDescriptions d(makeJson(R"([{"name": "A", "page": 2147483647, "index": 300}])"));
		ASSERT_EQ(d.getDescriptions().size(), 1u);
		// The low byte of 2147483647 is 0xff; adding the 2 pages folded out of 300 gives 0x101,
		// which is stored as 1.
		EXPECT_EQ(d.getDescriptions()[0].page, 1);
		EXPECT_EQ(d.getDescriptions()[0].index, 44);
	}

	struct FatalCase
	{
		// Owns its text, because the case with a million brackets is built at run time and a bare
		// pointer to it would dangle.
		std::string json;
		std::string message;
	};

	class FatalErrors : public testing::TestWithParam<FatalCase>
	{
	};

	TEST_P(FatalErrors, EndTheReadingWithoutThrowing)
	{
		LogCapture log;
		// Declared outside the assertion, whose statement runs in a scope of its own, so that the
		// object can be inspected afterwards.
		std::unique_ptr<ParameterDescriptions> d;
		// An assertion and not an expectation: after a throw the pointer would be null, and the
		// lines below dereference it.
		ASSERT_NO_THROW(d = std::make_unique<ParameterDescriptions>(GetParam().json));
		EXPECT_TRUE(log.contains(GetParam().message)) << log.all();
		EXPECT_TRUE(d->getDescriptions().empty());
		EXPECT_TRUE(d->getMidiPackets().empty());
	}

	// Messages are matched as fragments, so the parser's own wording may follow the prefix. A
	// missing "parameterdescriptions" key is fatal, unlike the empty array tested further down,
	// and so is a value list that is empty or not an array.
	INSTANTIATE_TEST_SUITE_P(
		ParameterDescriptions, FatalErrors,
		testing::Values(FatalCase{"{", "Failed to parse JSON: "},
						// JUCE's reader stepped over the end of a lead byte's missing sequence
						FatalCase{"{\"parameterdescriptions\": [], \"v\": \"\xfa", "Failed to parse JSON: the text is not UTF-8"},
						// once beyond the stack of JUCE's recursive parser
						FatalCase{std::string(1000000, '['), "Failed to parse JSON: nested 1000000 levels deep"},
						FatalCase{R"({"valuelists": {"l": ["x"]}})", "Parameter descriptions are empty"},
						FatalCase{R"({"parameterdescriptions": [{"name": "A"}]})", "value lists are not defined"},
						FatalCase{R"({"parameterdescriptions": [{"name": "A"}], "valuelists": {"l": []}})",
								  "value list l is not a valid array of strings"},
						FatalCase{R"({"parameterdescriptions": [{"name": "A"}], "valuelists": {"l": 3}})",
								  "value list l is not a valid array of strings"},
						// a "//" inside a string cuts the rest of the line
						FatalCase{R"({"parameterdescriptions": [], "valuelists": {"l": ["http://x"]}})", "Failed to parse JSON: "}));

	TEST(ParameterDescriptions, EmptyDescriptionArrayIsNoProblem)
	{
		LogCapture log;
		const ParameterDescriptions d(R"({"parameterdescriptions": [], "valuelists": {"l": ["x"]}})");
		EXPECT_TRUE(d.getDescriptions().empty());
		EXPECT_TRUE(log.empty()) << log.all();
		// Value lists are read even when no parameter uses them.
		EXPECT_EQ(d.getValueLists().size(), 1u);
	}

	TEST(ParameterDescriptions, RemovesLineCommentsBeforeBlockComments)
	{
		struct Case
		{
			std::string in, out;
		};
		const Case cases[] = {
			{"a // x\nb", "a b"},
			{"a // x", "a "},
			{"a /* x */b", "a b"},
			{"a /* x", "a "},
			// the "//" inside the block comment takes its closing marker with it
			{"a /* see http://x */\nb */c", "a c"},
			{"a /* see http://x */\nb", "a "},
		};
		for (const auto& c : cases)
			EXPECT_EQ(ParameterDescriptions::removeComments(c.in), c.out) << c.in;
	}

	TEST(ParameterDescriptions, CommentedFileReads)
	{
		LogCapture log;
		// The newline inside the text is essential: without it the line comment would swallow the
		// rest of the array.
		const ParameterDescriptions d(makeJson("[ // the parameters\n {\"name\": /* inline */ \"A\"}]"));
		ASSERT_EQ(d.getDescriptions().size(), 1u);
		EXPECT_TRUE(log.empty()) << log.all();
	}

	TEST(ParameterDescriptions, ParameterLinks)
	{
		struct Case
		{
			const char* link;
			const char* message; // null: stored
		};
		// Condition parameter and condition values go together: either one without the other is
		// refused. An empty value list counts as none, so the third case is stored.
		const Case cases[] = {
			{R"({"source": "A", "dest": "B", "link": "relative"})", nullptr},
			{R"({"source": "A", "dest": "B", "link": "absolute", "conditionParameter": "C", "conditionValues": [1, 3]})", nullptr},
			{R"({"source": "A", "dest": "B", "link": "absolute", "conditionValues": []})", nullptr},
			{R"({"source": "X", "dest": "B", "link": "relative"})", "Source parameter X not found for parameter link\n"},
			{R"({"source": "A", "dest": "X", "link": "relative"})", "Destination parameter X not found for parameter link\n"},
			{R"({"source": "A", "dest": "A", "link": "relative"})", "Cannot link source parameter A to itself\n"},
			{R"({"source": "A", "dest": "B", "link": "sideways"})",
			 "Parameter link mode sideways is not a value value, must be either relative or absolute\n"},
			{R"({"source": "A", "dest": "B", "link": "relative", "conditionParameter": "C"})",
			 "Condition parameter list is empty or invalid although the condition parameter C has been specified for parameter link of A "
			 "to B. "
			 "Either specify no condition parameter and no values, or specify both\n"},
			{R"({"source": "A", "dest": "B", "link": "relative", "conditionParameter": "X", "conditionValues": [1]})",
			 "Link condition parameter X not found for parameter link\n"},
			{R"({"source": "A", "dest": "B", "link": "relative", "conditionValues": [1]})",
			 "Condition parameter not specified for conditional parameter link of A to B. Either specify no condition parameter and no "
			 "values, or "
			 "specify both\n"},
		};

		for (const auto& c : cases)
		{
			// Created anew for each case, so a message from one link can't satisfy or spoil the
			// check of the next.
			LogCapture log;
			const ParameterDescriptions d(
				makeJson(R"([{"name": "A"}, {"name": "B"}, {"name": "C"}])", "{}", std::string("[") + c.link + "]"));
			if (!c.message)
			{
				EXPECT_TRUE(log.empty()) << c.link << log.all();
				EXPECT_EQ(d.getParameterLinks().size(), 1u) << c.link;
			}
			else
			{
				EXPECT_TRUE(log.contains(c.message)) << c.link << log.all();
				EXPECT_TRUE(d.getParameterLinks().empty()) << c.link;
			}
		}

		// Reads the second case again to look at the stored fields. Names are resolved to
		// positions in the description array: A is 0, B is 1 and C is 2.
		const ParameterDescriptions d(
			makeJson(R"([{"name": "A"}, {"name": "B"}, {"name": "C"}])", "{}", std::string("[") + cases[1].link + "]"));
		ASSERT_EQ(d.getParameterLinks().size(), 1u);
		const auto& l = d.getParameterLinks()[0];
		EXPECT_EQ(l.source, 0u);
		EXPECT_EQ(l.dest, 1u);
		EXPECT_EQ(l.conditionParameter, 2u);
		EXPECT_EQ(l.conditionValues, (std::set<uint8_t>{1, 3}));
		EXPECT_EQ(l.mode, ParameterLinkType::Absolute);
	}
} // namespace pluginLib::test
