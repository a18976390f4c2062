// The embedded resources: the naming rule of the resource compiler, the lookups, and the
// parameter descriptions the module carries.

#include "kxJucePlugin/embeddedResources.h"
#include "kxJucePlugin/kxController.h"

#include "logCapture.h"
#include "namingResources.h"
#include "pluginParams/parameterDescriptions.h"
#include "synth/os.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
	// The function-local static is built on first use and lives until the process ends, so the
	// returned reference stays valid across tests.
	const kxJucePlugin::ResourceTable& namingTable()
	{
		static const kxJucePlugin::ResourceTable table{namingResources::namedResourceListSize, namingResources::namedResourceList,
													   namingResources::originalFilenames, &namingResources::getNamedResource};
		return table;
	}

	// A null pointer becomes the text "<null>" and its size is ignored, so a failed lookup can be
	// compared like any other result; constructing a std::string from null would be undefined.
	std::string resourceText(const char* _data, const size_t _size)
	{
		return _data ? std::string(_data, _size) : "<null>";
	}
} // namespace

TEST(EmbeddedResources, NamesAreFileNamesWithUnderscoresAndRepeatsCounted)
{
	ASSERT_EQ(namingResources::namedResourceListSize, 3);
	EXPECT_STREQ(namingResources::namedResourceList[0], "button_png");
	EXPECT_STREQ(namingResources::namedResourceList[1], "Digital_ttf");
	EXPECT_STREQ(namingResources::namedResourceList[2], "button_png2");
	EXPECT_STREQ(namingResources::originalFilenames[2], "button.png");

	// The suffix 2 marks the second button.png, whose own content must come back rather than the
	// first one's.
	int size = 0;
	const auto* second = namingResources::getNamedResource("button_png2", size);
	EXPECT_EQ(resourceText(second, static_cast<size_t>(size)), "second copy");
}

TEST(EmbeddedResources, LookupByFileNameFindsTheFirstOfExactlyThatName)
{
	struct Case
	{
		const char* filename;
		const char* expected;
	};
	// button.png occurs twice in the table and the first entry wins. Button.png misses because
	// case counts, and button_png misses because it is a resource name, not a file name.
	for (const auto& c : {Case{"button.png", "first copy"}, Case{"Digital.ttf", "font"}, Case{"Button.png", "<null>"},
						  Case{"button", "<null>"}, Case{"button_png", "<null>"}, Case{"", "<null>"}})
	{
		// The odd start value shows that a miss leaves the size untouched, whereas getResource
		// sets it to 0.
		uint32_t size = 12345;
		const auto* data = kxJucePlugin::findResourceByFilename(namingTable(), c.filename, size);
		EXPECT_EQ(resourceText(data, size), c.expected) << c.filename;
		if (!data)
		{
			EXPECT_EQ(size, 12345u) << c.filename;
		}
	}
}

TEST(EmbeddedResources, LookupByResourceName)
{
	int size = 7;
	// The file name with its dot is no resource name here; size starts at 7 so that the 0 below
	// must have been written by the call.
	EXPECT_EQ(embeddedResources::getResource("parameterDescriptions.json", size), nullptr);
	EXPECT_EQ(size, 0);
	EXPECT_EQ(embeddedResources::getResource("", size), nullptr);
	EXPECT_EQ(embeddedResources::getResource(nullptr, size), nullptr);

	const auto* data = embeddedResources::getResource("parameterDescriptions_kx_json", size);
	ASSERT_NE(data, nullptr);
	uint32_t byFile = 0;
	// Comparing pointers proves that both lookups reach the same embedded bytes, not merely equal
	// ones.
	EXPECT_EQ(kxJucePlugin::findEmbeddedResource("parameterDescriptions_kx.json", byFile), data);
	EXPECT_EQ(byFile, static_cast<uint32_t>(size));

	const auto& table = kxJucePlugin::getEmbeddedResources();
	ASSERT_GT(table.count, 0);
	EXPECT_STREQ(embeddedResources::getOriginalFilename(table.resourceNames[0]), "parameterDescriptions_kx.json");
	// The pointer into the table counts, not an equal text elsewhere.
	const std::string copy = table.resourceNames[0];
	EXPECT_EQ(embeddedResources::getOriginalFilename(copy.c_str()), nullptr);
}

TEST(ParameterDescriptionsFile, LoadsWithoutAMessageAndEveryPacketItemNamesADescription)
{
	// The capture has to exist before the descriptions load, or messages from parsing would be
	// missed.
	pluginLib::test::LogCapture log;
	const pluginLib::ParameterDescriptions descriptions(Controller::loadParameterDescriptions());
	EXPECT_TRUE(log.empty()) << log.all();

	const auto& all = descriptions.getDescriptions();
	ASSERT_EQ(all.size(), 819u);
	EXPECT_EQ(descriptions.getValueLists().size(), 29u);

	for (uint32_t t = 0; t < Controller::PacketCount; ++t)
	{
		const auto* name = Controller::midiPacketName(static_cast<Controller::MidiPacketType>(t));
		const auto* packet = descriptions.getMidiPacket(name);
		ASSERT_NE(packet, nullptr) << name;
		for (const auto& d : packet->getDefinitions())
		{
			uint32_t index;
			// Only items of type Parameter refer to a description by name, so the others are
			// skipped.
			if (d.type == pluginLib::MidiDataType::Parameter)
			{
				EXPECT_TRUE(descriptions.getIndexByName(index, d.paramName)) << name << ": " << d.paramName;
			}
		}
	}
	// The loop found a packet for each enum value; the equal count then rules out additional
	// packets in the file, as long as the enum's names are distinct.
	EXPECT_EQ(descriptions.getMidiPackets().size(), static_cast<size_t>(Controller::PacketCount));
	EXPECT_EQ(descriptions.getMidiPacket("singledump")->size(), 392u);
	EXPECT_EQ(descriptions.getMidiPacket("globaldump")->size(), 207u);
}
