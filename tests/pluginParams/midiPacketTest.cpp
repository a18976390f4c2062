/*
 * Checks how packet definitions read from JSON are laid out as bytes, built into messages and
 * parsed back. The fixture loads two JSON texts, parameters and packets, into
 * ParameterDescriptions while a LogCapture listens, and the tests fetch packets from it by name.
 * Parameter values go into a build keyed by part and name but come out of a parse keyed by part
 * and index, so the tests translate through index(). Definitions that can't be read are covered by
 * a table of cases, where a broken packet is dropped and the log tells why.
 */
#include "pluginParams/parameterDescriptions.h"

#include "logCapture.h"
#include "testJson.h"

#include <gtest/gtest.h>

#include <numeric>

namespace pluginLib::test
{
	namespace
	{
		const char* const g_params = R"([{"name": "VoiceMode"}, {"name": "UnisonoCount"}, {"name": "Flag"}, {"name": "Cutoff"},
			{"name": "Level", "page": 1}])";

		// F0 dev 10 [VoiceMode|UnisonoCount] [Flag] [Cutoff] [null] checksum(1..5) F7
		const char* const g_packets = R"({
			"dump": [
				{"type": "byte", "value": "f0"},
				{"type": "deviceid"},
				{"type": "byte", "value": "0x10"},
				{"type": "param", "name": "VoiceMode", "mask": "7"},
				{"type": "param", "name": "UnisonoCount", "mask": 7, "shift": "4"},
				{"type": "param", "name": "Flag", "mask": "1", "shift": 3},
				{"type": "param", "name": "Cutoff"},
				{"type": "null"},
				{"type": "checksum", "first": 1, "last": 5, "init": 3},
				{"type": "byte", "value": "f7"}
			],
			"change": [
				{"type": "byte", "value": "f0"}, {"type": "part"}, {"type": "page"}, {"type": "paramindex"}, {"type": "paramvalue"},
				{"type": "byte", "value": "f7"}
			],
			"parted": [{"type": "param", "name": "Level", "part": 3}, {"type": "param", "name": "Level", "part": "4", "mask": 0, "shift": 1}],
			"empty": [],
			"hexmask": [{"type": "param", "name": "Cutoff", "mask": 15}, {"type": "param", "name": "Flag", "mask": "ff", "shift": 4}]
		})";

		// Members are built in the order they are declared: log has to stay ahead of descs, or
		// messages from reading the JSON would be missed and the check for an empty log would
		// prove nothing.
		struct Fixture : testing::Test
		{
			LogCapture log;
			ParameterDescriptions descs{makeJson(g_params, g_packets)};

			const MidiPacket& packet(const char* _name)
			{
				const auto* p = descs.getMidiPacket(_name);
				// A reference can't stand for a missing packet, so a wrong name ends the test with
				// an exception that carries it.
				if (!p)
					throw std::runtime_error(std::string("missing packet ") + _name);
				return *p;
			}

			uint32_t index(const char* _name)
			{
				uint32_t i = 0;
				// ASSERT macros need a function that returns void, so a failed lookup is recorded
				// here and the test runs on.
				EXPECT_TRUE(descs.getIndexByName(i, _name));
				return i;
			}

			// Part 0xff is the key for entries of the packet that name no part. The first three
			// values share one byte: 1 | (3 << 4) | (1 << 3) = 0x39.
			MidiPacket::NamedParamValues dumpValues() const
			{
				return {{{0xff, "VoiceMode"}, 1}, {{0xff, "UnisonoCount"}, 3}, {{0xff, "Flag"}, 1}, {{0xff, "Cutoff"}, 0x55}};
			}
		};
	} // namespace

	TEST_F(Fixture, FileReadsCleanlyAndLaysOutBitFields)
	{
		EXPECT_TRUE(log.empty()) << log.all();
		EXPECT_EQ(descs.getMidiPackets().size(), 5u);

		const auto& dump = packet("dump");
		EXPECT_EQ(dump.size(), 8u); // the one-bit Flag shares the byte too, Cutoff (mask ff) starts a new one
		EXPECT_TRUE(dump.hasParameters());
		EXPECT_EQ(dump.getByteIndexForParameterName("UnisonoCount"), 3u);
		EXPECT_EQ(dump.getByteIndexForParameterName("Cutoff"), 4u);
		EXPECT_EQ(dump.getByteIndexForType(MidiDataType::Checksum), 6u);
		EXPECT_EQ(dump.getByteIndexForType(MidiDataType::Bank), MidiPacket::InvalidIndex);
		// Definitions count entries, not bytes: entry 4 is UnisonoCount, which lies in byte 3. Its
		// mask is kept unshifted, and getBits() gives the place in the byte: 0x7 << 4 = 0x70.
		EXPECT_EQ(dump.getDefinitions()[4].paramMask, 0x7);
		EXPECT_EQ(dump.getDefinitions()[4].getBits(), 0x70);

		std::vector<MidiPacket::ParamIndex> atByte;
		ASSERT_TRUE(dump.getParameterIndicesForByteIndex(atByte, descs, 3));
		ASSERT_EQ(atByte.size(), 3u);
		EXPECT_EQ(atByte[2].index, index("Flag"));
		// The packet has 8 bytes, so index 8 is the first one past its end.
		EXPECT_FALSE(dump.getParameterIndicesForByteIndex(atByte, descs, 8));
		// a byte without parameters ends the query with a message
		EXPECT_FALSE(dump.getParameterIndicesForByteIndex(atByte, descs, 0));
		EXPECT_TRUE(log.contains("Failed to retrieve index for parameter "));

		MidiPacket::ParamIndices indices;
		ASSERT_TRUE(dump.getParameterIndices(indices, descs));
		EXPECT_EQ(indices.size(), 4u);

		// mask 0 never starts a byte of its own, a JSON number mask is read as hexadecimal
		const auto& parted = packet("parted");
		EXPECT_EQ(parted.size(), 1u);
		EXPECT_EQ(parted.getDefinitions()[1].paramPart, 4);

		const auto& hexmask = packet("hexmask");
		// The digits of the JSON number 15 are taken as hexadecimal, giving 0x15 and not 0x0f.
		EXPECT_EQ(hexmask.getDefinitions()[0].paramMask, 0x15);
		// 0xff << 4 is cut to one byte, 0xf0. That overlaps 0x15 in bit 4, so Flag can't join
		// Cutoff's byte and the packet has two.
		EXPECT_EQ(hexmask.getDefinitions()[1].getBits(), 0xf0);
		EXPECT_EQ(hexmask.size(), 2u);
	}

	TEST_F(Fixture, BuildsAndParsesSharedBytesAndChecksum)
	{
		const auto& dump = packet("dump");
		// The old content shows that create() replaces what the vector holds instead of appending
		// to it.
		std::vector<uint8_t> msg{1, 2, 3};
		ASSERT_TRUE(dump.create(msg, {{MidiDataType::DeviceId, 0x7f}}, dumpValues()));

		// The sum starts at init 3 and covers bytes 1 to 5, leaving out the leading f0: 3 + 127 +
		// 16 + 57 + 85 + 0 = 288, and 288 & 0x7f = 0x20.
		const uint8_t sum = (3 + 0x7f + 0x10 + 0x39 + 0x55 + 0) & 0x7f;
		EXPECT_EQ(msg, (std::vector<uint8_t>{0xf0, 0x7f, 0x10, 0x39, 0x55, 0x00, sum, 0xf7}));

		MidiPacket::Data data;
		MidiPacket::ParamValues values;
		ASSERT_TRUE(dump.parse(data, values, descs, msg));
		EXPECT_EQ(data.at(MidiDataType::DeviceId), 0x7f);
		EXPECT_EQ(values.size(), 4u);
		EXPECT_EQ(values.at({0xff, index("VoiceMode")}), 1);
		EXPECT_EQ(values.at({0xff, index("UnisonoCount")}), 3);
		EXPECT_EQ(values.at({0xff, index("Flag")}), 1);
		EXPECT_EQ(values.at({0xff, index("Cutoff")}), 0x55);
		EXPECT_FALSE(log.contains("checksum"));
	}

	TEST_F(Fixture, WrongChecksumIsLoggedButParses)
	{
		std::vector<uint8_t> msg;
		ASSERT_TRUE(packet("dump").create(msg, {{MidiDataType::DeviceId, 0}}, dumpValues()));
		// Byte 6 holds the checksum; flipping its lowest bit leaves the parameter bytes intact, so
		// the four values still come out.
		msg[6] ^= 1;
		MidiPacket::Data data;
		MidiPacket::ParamValues values;
		EXPECT_TRUE(packet("dump").parse(data, values, descs, msg));
		EXPECT_TRUE(log.contains("Packet checksum error, calculated ")) << log.all();
		EXPECT_EQ(values.size(), 4u);
	}

	TEST_F(Fixture, ForeignMessagesDoNotParseAndStayQuiet)
	{
		std::vector<uint8_t> good;
		ASSERT_TRUE(packet("change").create(
			good,
			{{MidiDataType::Part, 1}, {MidiDataType::Page, 2}, {MidiDataType::ParameterIndex, 3}, {MidiDataType::ParameterValue, 4}}));
		EXPECT_EQ(good, (std::vector<uint8_t>{0xf0, 1, 2, 3, 4, 0xf7}));

		auto longer = good;
		longer.push_back(0xf7);
		const std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
		auto other = good;
		other[0] = 0xf1;

		log.clear();
		// One byte too many, one too few, and the right length with a different fixed first byte.
		// A mismatch like these is an ordinary result of trying a packet on a message, so it must
		// not reach the log.
		for (const auto& m : {longer, shorter, other})
		{
			MidiPacket::Data data;
			MidiPacket::ParamValues values;
			EXPECT_FALSE(packet("change").parse(data, values, descs, m));
		}
		EXPECT_EQ(log.all(), "");
	}

	TEST_F(Fixture, MissingValuesFailTheBuild)
	{
		std::vector<uint8_t> msg;
		// Without the device id, byte 1 can't be filled; the second call supplies it, so that the
		// build gets as far as the missing parameter values.
		EXPECT_FALSE(packet("dump").create(msg, {}, dumpValues()));
		EXPECT_TRUE(log.contains("Failed to find data of type 2 to fill byte 1 of midi packet")) << log.all();
		EXPECT_FALSE(packet("dump").create(msg, {{MidiDataType::DeviceId, 0}}, {}));
		EXPECT_TRUE(log.contains("Failed to find value for parameter VoiceMode, part 255")) << log.all();
	}

	TEST_F(Fixture, EmptyPacketIsOneByte)
	{
		const auto& p = packet("empty");
		// A definition without entries still has size 1: it builds a single zero byte, and since
		// no entry fixes that byte, parsing accepts another value such as 0x42.
		EXPECT_EQ(p.size(), 1u);
		std::vector<uint8_t> msg;
		ASSERT_TRUE(p.create(msg, {}));
		EXPECT_EQ(msg, std::vector<uint8_t>{0});
		MidiPacket::Data data;
		MidiPacket::ParamValues values;
		EXPECT_TRUE(p.parse(data, values, descs, {0x42}));
	}

	// The packet is put together by hand, without JSON. The first checksum is 0x11 + 0x22 = 0x33,
	// and the second covers bytes 0 to 2 and so includes it: 0x11 + 0x22 + 0x33 = 0x66. Were byte
	// 2 still zero when the second is summed, that would come out as 0x33 too.
	TEST(MidiPacket, ChecksumCoveringAnEarlierChecksumSeesItsFinalValue)
	{
		std::vector<MidiDataDefinition> defs(5);
		defs[0].type = MidiDataType::Byte;
		defs[0].byte = 0x11;
		defs[1].type = MidiDataType::Byte;
		defs[1].byte = 0x22;
		defs[2].type = MidiDataType::Checksum;
		defs[2].checksumFirstIndex = 0;
		defs[2].checksumLastIndex = 1;
		defs[3].type = MidiDataType::Checksum;
		defs[3].checksumFirstIndex = 0;
		defs[3].checksumLastIndex = 2;
		defs[4].type = MidiDataType::Byte;
		defs[4].byte = 0xf7;
		const MidiPacket p("p", std::move(defs));
		std::vector<uint8_t> msg;
		ASSERT_TRUE(p.create(msg, {}));
		EXPECT_EQ(msg[2], 0x33);
		EXPECT_EQ(msg[3], 0x66);
	}

	// One broken definition and the log text it has to cause.
	struct PacketCase
	{
		// JSON pasted in as the value of the packet "bad", so it has to be valid JSON but need not
		// be an array.
		const char* items;
		// Searched for as a part of the whole log; a '\n' at its end makes sure that the message
		// stops there.
		const char* message;
	};

	class PacketErrors : public testing::TestWithParam<PacketCase>
	{
	};

	// The sound packet "ok" sits next to the broken one to show that an error costs only the
	// packet it is in.
	TEST_P(PacketErrors, DropThePacket)
	{
		// Has to exist before the descriptions, which log while they are being constructed.
		LogCapture log;
		const ParameterDescriptions d(makeJson(g_params, std::string(R"({"ok": [{"type": "null"}], "bad": )") + GetParam().items + "}"));
		EXPECT_TRUE(log.contains(GetParam().message)) << log.all();
		EXPECT_EQ(d.getMidiPacket("bad"), nullptr);
		EXPECT_NE(d.getMidiPacket("ok"), nullptr);
	}

	// Several cases sit just past a limit: byte "100" is hexadecimal, so 256, shift 8 follows 7,
	// and part 16 follows 15. The range 0-2 is refused because the checksum is itself byte 2 and
	// would have to cover its own value. The last case spans two log lines: the check goes on
	// after the first unknown name and reports the second as well.
	INSTANTIATE_TEST_SUITE_P(
		MidiPacket, PacketErrors,
		testing::Values(
			PacketCase{"3", "midi packet bad is empty\n"},
			PacketCase{R"([{"type": "byte"}])", "no value specified for type byte, midi packet bad, index 0\n"},
			PacketCase{R"([{"type": "null"}, {"type": "byte", "value": "100"}])", "Midi byte must be in range 0-255\n"},
			PacketCase{R"([{"type": "param"}])", "no parameter name specified for type param, midi packet bad, index 0\n"},
			PacketCase{R"([{"type": "param", "name": "Cutoff", "mask": "1ff"}])", "mask needs to be between 00 and ff but got 1ff\n"},
			PacketCase{R"([{"type": "param", "name": "Cutoff", "shift": 8}])", "shift value needs to be between 0 and 7 but got 8\n"},
			PacketCase{R"([{"type": "param", "name": "Cutoff", "part": 16}])", "part needs to be between 0 and 15 but got 16\n"},
			PacketCase{R"([{"type": "checksum", "first": 3, "last": 3}])",
					   "specified checksum range 3-3 is not valid, midi packet bad, index 0\n"},
			PacketCase{R"([{"type": "null"}, {"type": "word"}])", "Unknown midi packet data type word, midi packet bad, index 1\n"},
			PacketCase{R"([7])", "Unknown midi packet data type , midi packet bad, index 0\n"},
			PacketCase{R"([{"type": "null"}, {"type": "null"}, {"type": "checksum", "first": 0, "last": 2}])",
					   "specified checksum range 0-2 is out of range 0-3\n"},
			PacketCase{R"([{"type": "param", "name": "Nope"}, {"type": "param", "name": "Nix"}])",
					   "specified parameter Nope does not exist\nspecified parameter Nix does not exist\n"}));
} // namespace pluginLib::test
