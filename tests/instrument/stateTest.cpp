// The patch state store between host and firmware: storing, answering, forwarding, state
// export and the start-up sequence.

#include "fakeInstrument.h"
#include "instrument/state.h"
#include "synth/midiToSysex.h"
#include "testHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kxLib::State;
using Bytes = std::vector<uint8_t>;
using DumpType = State::DumpType;

namespace
{
	// A dump of the type that passes its validity test, with the checksum in place.
	Bytes makeDump(DumpType _type, uint8_t _bank = 0, uint8_t _program = 0, uint8_t _fill = 0x11)
	{
		const auto& d = State::dumpOf(_type);
		Bytes m(d.dumpSize, _fill);
		m[0] = 0xF0;
		m[1] = 0x3E;
		m[2] = 0x10;
		m[3] = 0x00;
		m[4] = d.cmdDump;
		if (_type == DumpType::Single || _type == DumpType::Multi || _type == DumpType::Drum)
		{
			m[5] = _bank;
			m[6] = _program;
		}
		switch (_type)
		{
		case DumpType::Single:
			m[7] = 1;
			break;
		case DumpType::Multi:
			m[7] = 3;
			break;
		case DumpType::Drum:
			m[12] = 4;
			break;
		case DumpType::Global:
			m[5] = 0x31;
			break;
		default:
			break;
		}
		m.back() = 0xF7;
		State::updateChecksum(m.data(), m.size());
		return m;
	}

	struct StateFixture : ::testing::Test
	{
		kxTest::FakeInstrument instrument;
		std::unique_ptr<State> state = std::make_unique<State>(instrument);
		State::Responses responses;

		bool host(const Bytes& _m) { return state->parseSysex(responses, _m, State::sourceHost); }
		bool device(const Bytes& _m) { return state->parseSysex(responses, _m, State::sourceDevice); }
		bool shortEvent(uint8_t _a, uint8_t _b, uint8_t _c, uint32_t _source = State::sourceHost)
		{
			return state->receive(responses, synthLib::SMidiEvent(_a, _b, _c), _source);
		}
	};
} // namespace

TEST_F(StateFixture, HostDumpIsStoredAndForwarded)
{
	const Bytes single = makeDump(DumpType::Single, 1, 5);
	EXPECT_TRUE(host(single));
	ASSERT_EQ(instrument.sent.size(), 1u);
	EXPECT_EQ(instrument.sent[0], single);
	EXPECT_TRUE(std::equal(single.begin(), single.end(), state->getSingleDump(1, 5)));
	EXPECT_EQ(state->getSingleDump(65, 5), state->getSingleDump(1, 5));
	EXPECT_TRUE(responses.empty());

	// One byte short: not stored, left for the device to pass on.
	Bytes shortSingle = makeDump(DumpType::Single, 1, 6);
	shortSingle.erase(shortSingle.begin() + 100);
	EXPECT_FALSE(host(shortSingle));
	EXPECT_EQ(instrument.sent.size(), 1u);
	EXPECT_EQ(state->getSingleDump(1, 6)[0], 0);
}

TEST_F(StateFixture, RequestsAreAnsweredOnceTheFirmwareDumpPassed)
{
	const Bytes request{0xF0, 0x3E, 0x10, 0x00, 0x00, 0x00, 0x05, 0xF7};
	EXPECT_TRUE(host(request));
	EXPECT_TRUE(responses.empty());
	ASSERT_EQ(instrument.sent.size(), 1u);
	EXPECT_EQ(instrument.sent[0], request);

	// The firmware's answer is stored on its way to the host and not echoed back.
	const Bytes dump = makeDump(DumpType::Single, 0, 5, 0x22);
	EXPECT_TRUE(device(dump));
	EXPECT_EQ(instrument.sent.size(), 1u);

	EXPECT_TRUE(host(request));
	ASSERT_EQ(responses.size(), 1u);
	EXPECT_EQ(responses[0], dump);
	EXPECT_EQ(instrument.sent.size(), 1u);
}

// The firmware answers a request with the slot as the request found it and takes what came
// after the request only then: a change sent meanwhile goes onto its answer, a dump or a restore
// sent meanwhile replaced the slot, and the answer tells of the one before.
TEST_F(StateFixture, AnswerToAnEarlierRequestKeepsWhatCameAfterIt)
{
	const Bytes request{0xF0, 0x3E, 0x10, 0x00, 0x00, 0x30, 0x02, 0xF7};
	const Bytes change{0xF0, 0x3E, 0x10, 0x00, 0x20, 0x02, 0x00, 0x0A, 55, 0xF7}; // byte 17
	const Bytes old = makeDump(DumpType::Single, 0x30, 2, 0x22);
	const Bytes replacement = makeDump(DumpType::Single, 0x30, 2, 0x33);

	struct Case
	{
		const char* what;
		std::function<void()> meanwhile;
		uint8_t byte17;
		uint8_t byte20;
	};
	const Case cases[] = {
		{"nothing", [] {}, 0x22, 0x22},
		{"a change", [&] { EXPECT_TRUE(host(change)); }, 55, 0x22},
		{"a dump", [&] { EXPECT_TRUE(host(replacement)); }, 0x33, 0x33},
		{"a restore", [&] { EXPECT_TRUE(state->restore(replacement)); }, 0x33, 0x33},
		{"a change, then a dump",
		 [&]
		 {
			 EXPECT_TRUE(host(change));
			 EXPECT_TRUE(host(replacement));
		 },
		 0x33, 0x33},
	};
	for (const auto& c : cases)
	{
		state = std::make_unique<State>(instrument);
		EXPECT_TRUE(host(request));
		c.meanwhile();
		EXPECT_TRUE(device(old));
		const uint8_t* slot = state->getSingleDump(0x30, 2);
		EXPECT_EQ(slot[17], c.byte17) << c.what;
		EXPECT_EQ(slot[20], c.byte20) << c.what;
		// Answered: the firmware's next dump of the slot is what it holds.
		EXPECT_TRUE(device(old));
		EXPECT_EQ(state->getSingleDump(0x30, 2)[17], 0x22) << c.what;
	}

	// Two requests before the change: both answers are from before it.
	state = std::make_unique<State>(instrument);
	EXPECT_TRUE(host(request));
	EXPECT_TRUE(host(request));
	EXPECT_TRUE(host(change));
	EXPECT_TRUE(device(old));
	EXPECT_TRUE(device(old));
	EXPECT_EQ(state->getSingleDump(0x30, 2)[17], 55);
}

// The firmware's answer would carry the sum of its current bytes; so does the store's, after
// parameter changes have changed the stored dump.
TEST_F(StateFixture, AnswersCarryTheChecksumOfWhatTheyHold)
{
	Bytes global = makeDump(DumpType::Global);
	global[5 + State::globalInstrumentSelect] = 0;
	global[5 + State::globalMultiMode] = 0;
	State::updateChecksum(global.data(), global.size());
	Bytes single = makeDump(DumpType::Single, 0x30, 0);
	EXPECT_TRUE(host(global));
	EXPECT_TRUE(host(single));
	EXPECT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x24, 0x00, 0x2A, 0x01, 0xF7}));
	EXPECT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x00, 0x01, 0x00, 0x7E, 0xF7}));
	global[5 + 0x2A] = 0x01;
	single[7 + 128] = 0x7E;
	State::updateChecksum(global.data(), global.size());
	State::updateChecksum(single.data(), single.size());

	EXPECT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x04, 0xF7}));
	EXPECT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x00, 0x30, 0x00, 0xF7}));
	ASSERT_EQ(responses.size(), 2u);
	EXPECT_EQ(responses[0], global);
	EXPECT_EQ(responses[1], single);
}

TEST_F(StateFixture, DumpAddressing)
{
	struct Case
	{
		DumpType type;
		uint8_t bank, program;
		bool stored;
	};
	const Case cases[] = {
		{DumpType::Single, 2, 99, true},	{DumpType::Single, 66, 0, true},	 {DumpType::Single, 0, 100, false},
		{DumpType::Single, 3, 0, false},	{DumpType::Single, 0x48, 0, false},	 {DumpType::Single, 0x30, 47, true},
		{DumpType::Single, 0x30, 4, false}, {DumpType::Single, 0x30, 48, false}, {DumpType::Single, 0x20, 0, true},
		{DumpType::Multi, 64, 99, true},	{DumpType::Multi, 0, 100, false},	 {DumpType::Multi, 0x20, 7, true},
		{DumpType::Multi, 1, 0, false},		{DumpType::Drum, 0, 19, true},		 {DumpType::Drum, 0, 20, false},
		{DumpType::Drum, 1, 0, false},		{DumpType::Drum, 0x48, 0, false},	 {DumpType::Drum, 0x20, 0, true},
	};
	for (const auto& c : cases)
		EXPECT_EQ(host(makeDump(c.type, c.bank, c.program)), c.stored)
			<< "type " << int(c.type) << " bank " << int(c.bank) << " program " << int(c.program);

	// Part 0x30 programs 16 to 47 are the drum parts; 0 to 3 the instruments outside multi mode.
	EXPECT_NE(state->getSingleDump(0x30, 16), state->getSingleDump(0x30, 0));
	EXPECT_EQ(state->getSingleDump(0x20, 0), state->getSingleDump(0x30, 0));
	EXPECT_EQ(state->getMultiDump(0x20, 99), state->getMultiDump(0x20, 0));
}

TEST_F(StateFixture, SingleParameterChangeOutsideMultiMode)
{
	const Bytes change{0xF0, 0x3E, 0x10, 0x00, 0x20, 0x02, 0x00, 0x0A, 55, 0xF7};
	EXPECT_TRUE(host(change));
	EXPECT_EQ(state->getSingleDump(0x30, 2)[17], 55);
	ASSERT_EQ(instrument.sent.size(), 1u);
	EXPECT_EQ(instrument.sent[0], change);

	// Page 3, index 10: address 401 lies beyond the 392 bytes; index 0 (address 391) is the F7.
	EXPECT_FALSE(host({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x02, 0x03, 0x0A, 55, 0xF7}));
	// Addresses 390 and 391 are the checksum and the closing F7, no parameters.
	EXPECT_FALSE(host({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x02, 0x02, 0x7F, 55, 0xF7}));
	EXPECT_FALSE(host({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x02, 0x03, 0x00, 55, 0xF7}));
	EXPECT_EQ(state->getSingleDump(0x30, 2)[391], 0);
	// Part 4 has no instrument single; a message without its value byte addresses nothing.
	EXPECT_FALSE(host({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x04, 0x00, 0x0A, 55, 0xF7}));
	EXPECT_FALSE(host({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x02, 0x00, 0x0A, 0xF7}));
	EXPECT_FALSE(host({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x02, 0xF7}));
	EXPECT_EQ(instrument.sent.size(), 1u);

	// Part 3 never received its dump: a change of its byte 7, also its presence mark, does not make
	// it present, so it stays out of the state and a request for it goes to the firmware.
	EXPECT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x03, 0x00, 0x00, 0x01, 0xF7}));
	Bytes none;
	EXPECT_FALSE(state->getState(none));
	EXPECT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x00, 0x30, 0x03, 0xF7}));
	EXPECT_TRUE(responses.empty());
	EXPECT_EQ(instrument.sent.size(), 3u);

	// The stored checksum is left as it was.
	const Bytes dump = makeDump(DumpType::Single, 0x30, 1);
	EXPECT_TRUE(host(dump));
	EXPECT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x01, 0x01, 0x00, 0x7E, 0xF7}));
	EXPECT_EQ(state->getSingleDump(0x30, 1)[135], 0x7E);
	EXPECT_EQ(state->getSingleDump(0x30, 1)[390], dump[390]);
}

TEST_F(StateFixture, ParameterRequestIsAnsweredFromTheStore)
{
	Bytes dump = makeDump(DumpType::Single, 0x30, 1);
	dump[12] = 0x5C;
	EXPECT_TRUE(host(dump));
	instrument.sent.clear();

	EXPECT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x30, 0x01, 0x00, 0x05, 0xF7}));
	ASSERT_EQ(responses.size(), 1u);
	EXPECT_EQ(responses[0], (Bytes{0xF0, 0x3E, 0x10, 0x00, 0x30, 0x01, 0x00, 0x05, 0x5C, 0xF7}));
	EXPECT_TRUE(instrument.sent.empty());

	// Beyond the dump: the firmware gets the request.
	responses.clear();
	EXPECT_FALSE(host({0xF0, 0x3E, 0x10, 0x00, 0x30, 0x01, 0x04, 0x00, 0xF7}));
	EXPECT_TRUE(responses.empty());

	// Multi edit buffer parameters: page in byte 5, index in byte 6.
	Bytes multi = makeDump(DumpType::Multi, 0x20, 0);
	multi[7 + 130] = 0x42;
	EXPECT_TRUE(host(multi));
	EXPECT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x31, 0x01, 0x02, 0xF7}));
	ASSERT_EQ(responses.size(), 1u);
	EXPECT_EQ(responses[0], (Bytes{0xF0, 0x3E, 0x10, 0x00, 0x31, 0x01, 0x02, 0x42, 0xF7}));
}

// What parameter messages address can never turn the saved state into something the device
// refuses to restore: a slot no dump was stored in stays out of the state (and of the answers),
// and the F7 of a stored dump is no parameter, neither to change nor to ask for.
TEST_F(StateFixture, ParameterMessagesKeepTheStoredDumpsWhole)
{
	// The version parameter (index 0, value 1) into a part that never received a dump.
	EXPECT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x03, 0x00, 0x00, 0x01, 0xF7}));
	Bytes out;
	EXPECT_FALSE(state->getState(out));
	host({0xF0, 0x3E, 0x10, 0x00, 0x00, 0x30, 0x03, 0xF7});
	EXPECT_TRUE(responses.empty());

	const Bytes single = makeDump(DumpType::Single, 0x30, 1);
	const Bytes global = makeDump(DumpType::Global, 0, 0, 0x00); // not in multi mode
	ASSERT_TRUE(host(single));
	ASSERT_TRUE(host(global));
	instrument.sent.clear();

	struct Case
	{
		Bytes message;
		bool taken;
	};
	const Case cases[] = {
		{{0xF0, 0x3E, 0x10, 0x00, 0x20, 0x01, 0x02, 0x7E, 0x05, 0xF7}, true},  // the single's last parameter, byte 389
		{{0xF0, 0x3E, 0x10, 0x00, 0x20, 0x01, 0x03, 0x00, 0x05, 0xF7}, false}, // its F7
		{{0xF0, 0x3E, 0x10, 0x00, 0x30, 0x01, 0x03, 0x00, 0xF7}, false},	   // a request of its F7
		{{0xF0, 0x3E, 0x10, 0x00, 0x24, 0x01, 0x47, 0x05, 0xF7}, true},		   // the global's last parameter, byte 204
		{{0xF0, 0x3E, 0x10, 0x00, 0x24, 0x01, 0x49, 0x05, 0xF7}, false},	   // its F7
	};
	for (const auto& c : cases)
	{
		responses.clear();
		EXPECT_EQ(host(c.message), c.taken) << "byte 6 " << int{c.message[6]} << ", byte 7 " << int{c.message[7]};
		EXPECT_TRUE(responses.empty());
	}
	EXPECT_EQ(state->getSingleDump(0x30, 1)[391], 0xF7);
	EXPECT_EQ(state->getGlobalDump()[206], 0xF7);

	out.clear();
	ASSERT_TRUE(state->getState(out));
	std::vector<Bytes> messages;
	synthLib::MidiToSysex::splitMultipleSysex(messages, out);
	ASSERT_EQ(messages.size(), 2u);
	EXPECT_EQ(messages[0].size(), global.size());
	EXPECT_EQ(messages[1].size(), single.size());
}

// A message with a status byte among its data is not the store's: neither a dump nor a
// parameter value of it is kept, so no answer or saved state can carry one.
TEST_F(StateFixture, MessagesWithStatusBytesInsideAreNotStored)
{
	const Bytes global = makeDump(DumpType::Global, 0, 0, 0x00);
	ASSERT_TRUE(host(global));

	Bytes dump = makeDump(DumpType::Single, 0x30, 1);
	dump[100] = 0x90;
	Bytes globalChange = global;
	globalChange[20] = 0xB0;
	const Bytes cases[] = {
		dump, globalChange, {0xF0, 0x3E, 0x10, 0x00, 0x24, 0x01, 0x10, 0x85, 0xF7}, // a global parameter set to 0x85
	};
	for (const auto& m : cases)
		EXPECT_FALSE(host(m)) << "command " << int{m[4]};

	EXPECT_NE(state->getSingleDump(0x30, 1)[0], 0xF0) << "the single is not stored";
	EXPECT_TRUE(std::equal(global.begin(), global.end(), state->getGlobalDump()));
	Bytes out;
	ASSERT_TRUE(state->getState(out));
	EXPECT_TRUE(std::none_of(out.begin(), out.end(), [](uint8_t _b) { return _b >= 0x80 && _b != 0xF0 && _b != 0xF7; }));
}

TEST_F(StateFixture, MultiModeRoutesPartsToTheMultiPartSingles)
{
	const uint8_t* instrumentPart = state->getSingleDump(0x30, 3);
	EXPECT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x24, 0x00, 0x15, 0x01, 0xF7}));
	EXPECT_EQ(state->getGlobalDump()[26], 1);
	EXPECT_EQ(state->getGlobalParameter(State::globalMultiMode), 1);
	EXPECT_NE(state->getSingleDump(0x30, 3), instrumentPart);
	EXPECT_NE(state->getSingleDump(0x30, 15), nullptr);
	EXPECT_NE(state->getSingleDump(0x30, 16), state->getSingleDump(0x30, 15));
}

// Singles stored in either mode's parts come back where they were: restoring a saved state and
// saving it again gives the same state, whichever mode the global dump was in.
TEST_F(StateFixture, SavedStateRoundTripsWithSinglesOfBothModes)
{
	ASSERT_TRUE(host(makeDump(DumpType::Global, 0, 0, 0x00)));
	ASSERT_TRUE(host(makeDump(DumpType::Single, 0x30, 2, 0x22))); // an instrument single
	ASSERT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x24, 0x00, 0x15, 0x01, 0xF7}));
	ASSERT_TRUE(host(makeDump(DumpType::Single, 0x30, 5, 0x33))); // a multi part single

	Bytes saved;
	ASSERT_TRUE(state->getState(saved));
	ASSERT_TRUE(state->setState(saved));
	Bytes again;
	ASSERT_TRUE(state->getState(again));
	EXPECT_EQ(again, saved);

	kxTest::FakeInstrument otherInstrument;
	State other(otherInstrument);
	ASSERT_TRUE(other.setState(saved));
	Bytes restored;
	ASSERT_TRUE(other.getState(restored));
	EXPECT_EQ(restored, saved);
	EXPECT_EQ(other.getSingleDump(0x30, 5)[7 + 1], 0x33);
	EXPECT_NE(other.getSingleDump(0x30, 2)[0], 0xF0) << "the instrument single landed on a multi part";
}

// A single sent to the edit buffer is kept in the instrument part the global dump selects then.
// Once the selection has moved, its own header would bring it back onto the newly selected part:
// it stays out of the saved state, which restores to itself.
TEST_F(StateFixture, SavedStateKeepsAMovedEditBufferSingleOffTheSelectedPart)
{
	Bytes global = makeDump(DumpType::Global, 0, 0, 0x00);
	global[5 + State::globalInstrumentSelect] = 2;
	State::updateChecksum(global.data(), global.size());
	ASSERT_TRUE(host(global));
	ASSERT_TRUE(host(makeDump(DumpType::Single, 0x20, 0, 0x22)));
	ASSERT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x24, 0x00, 0x14, 0x01, 0xF7})); // select part 1
	ASSERT_TRUE(host(makeDump(DumpType::Single, 0x30, 1, 0x11)));

	Bytes saved;
	ASSERT_TRUE(state->getState(saved));
	kxTest::FakeInstrument otherInstrument;
	State other(otherInstrument);
	ASSERT_TRUE(other.setState(saved));
	EXPECT_EQ(other.getSingleDump(0x30, 1)[8], 0x11) << "part 1 kept its own single";
	EXPECT_EQ(other.getSingleDump(0x20, 0), other.getSingleDump(0x30, 1));
	Bytes restored;
	ASSERT_TRUE(other.getState(restored));
	EXPECT_EQ(restored, saved);
}

TEST_F(StateFixture, ProgramChangeRequestsTheEditBuffer)
{
	const Bytes singleRequest{0xF0, 0x3E, 0x10, 0x7F, 0x00, 0x20, 0x00, 0xF7};
	const Bytes multiRequest{0xF0, 0x3E, 0x10, 0x7F, 0x01, 0x20, 0x00, 0xF7};

	EXPECT_FALSE(shortEvent(0xC0, 0x05, 0x00));
	ASSERT_EQ(instrument.sent.size(), 1u);
	EXPECT_EQ(instrument.sent[0], singleRequest);

	EXPECT_FALSE(shortEvent(0xB3, 32, 80));
	EXPECT_FALSE(shortEvent(0xB3, 0, 5)); // bank select MSB changes nothing
	EXPECT_FALSE(shortEvent(0xC3, 0x01, 0x00));
	ASSERT_EQ(instrument.sent.size(), 2u);
	EXPECT_EQ(instrument.sent[1], multiRequest);

	EXPECT_FALSE(shortEvent(0xB0, 32, 65));
	EXPECT_FALSE(shortEvent(0xC0, 0x01, 0x00));
	EXPECT_EQ(instrument.sent.back(), singleRequest);

	EXPECT_FALSE(shortEvent(0xB0, 32, 3));
	EXPECT_FALSE(shortEvent(0xC0, 0x01, 0x00));
	EXPECT_EQ(instrument.sent.size(), 3u);

	// In multi mode the firmware is left alone.
	EXPECT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x24, 0x00, 0x15, 0x01, 0xF7}));
	instrument.sent.clear();
	EXPECT_FALSE(shortEvent(0xB0, 32, 80));
	EXPECT_FALSE(shortEvent(0xC0, 0x01, 0x00));
	EXPECT_FALSE(shortEvent(0x90, 0x3C, 0x64));
	EXPECT_TRUE(instrument.sent.empty());
	EXPECT_TRUE(responses.empty());
}

TEST_F(StateFixture, ShortMessagesFromTheDeviceAreLogged)
{
	kxTest::LogCapture log;
	shortEvent(0xC2, 0x0A, 0x00, State::sourceDevice);
	shortEvent(0x90, 0x3C, 0x64, State::sourceHost);
	ASSERT_EQ(log.lines().size(), 1u);
	EXPECT_EQ(log.lines()[0], "Recv: c2 0a 00");
	EXPECT_EQ(log.fullLines()[0].rfind("kxLib::State::receive@", 0), 0u);
}

TEST_F(StateFixture, ForeignAndMalformedMessagesPassOn)
{
	const Bytes cases[] = {
		{0xF0, 0x41, 0x10, 0x00, 0x10, 0xF7},
		{0xF0, 0x3E, 0x11, 0x00, 0x10, 0xF7},
		{0xF0, 0x3E, 0x10, 0x00, 0x05, 0x00, 0x00, 0xF7}, // no type with nibble 5
		{0xF0, 0x3E, 0x10, 0x00, 0x40, 0x00, 0x00, 0xF7}, // no kind 4
		{0xF0, 0x3E, 0x10, 0x00, 0x50, 0xF7},
		{0xF0, 0x3E, 0x10, 0x00, 0x00, 0x00, 0x05}, // no end byte
		{0xF0, 0x3E, 0x10, 0xF7},
		{},
	};
	for (const auto& c : cases)
		EXPECT_FALSE(host(c));
	EXPECT_TRUE(instrument.sent.empty());

	// A single request without bank and program addresses nothing: the firmware answers it.
	EXPECT_TRUE(host({0xF0, 0x3E, 0x10, 0x00, 0x00, 0xF7}));
	EXPECT_EQ(instrument.sent.size(), 1u);
	EXPECT_TRUE(responses.empty());
}

TEST_F(StateFixture, StateHoldsEditBuffersAndPartsWithFreshChecksums)
{
	Bytes out{0xAB};
	EXPECT_TRUE(state->getState(out));
	EXPECT_EQ(out, Bytes{0xAB});
	out.clear();
	EXPECT_FALSE(state->getState(out));
	EXPECT_TRUE(out.empty());

	Bytes instrument0 = makeDump(DumpType::Single, 0x30, 0, 0x01);
	const uint8_t goodChecksum = instrument0[390];
	instrument0[390] = static_cast<uint8_t>(goodChecksum ^ 0x15);
	const Bytes drumPart = makeDump(DumpType::Single, 0x30, 16, 0x02);
	const Bytes multiEdit = makeDump(DumpType::Multi, 0x20, 0, 0x03);
	const Bytes global = makeDump(DumpType::Global, 0, 0, 0x00);
	ASSERT_TRUE(host(instrument0));
	ASSERT_TRUE(host(drumPart));
	ASSERT_TRUE(host(multiEdit));
	ASSERT_TRUE(host(global));
	ASSERT_TRUE(host(makeDump(DumpType::Single, 0, 0))); // bank singles are not part of the state
	ASSERT_TRUE(host(makeDump(DumpType::Dump7)));

	ASSERT_TRUE(state->getState(out));
	std::vector<Bytes> messages;
	synthLib::MidiToSysex::splitMultipleSysex(messages, out);
	ASSERT_EQ(messages.size(), 4u);
	EXPECT_EQ(messages[0], global);
	EXPECT_EQ(messages[1], multiEdit);
	EXPECT_EQ(messages[2], drumPart);
	EXPECT_EQ(messages[3][390], goodChecksum);

	// The state applied to a fresh store reproduces it.
	kxTest::FakeInstrument other;
	auto copy = std::make_unique<State>(other);
	EXPECT_TRUE(copy->setState(out));
	EXPECT_EQ(other.sent.size(), 4u);
	Bytes again;
	copy->getState(again);
	EXPECT_EQ(again, out);

	EXPECT_FALSE(copy->setState({0x01, 0x02, 0xF7}));
}

TEST_F(StateFixture, InitializeCollectsTheGlobalDumpAndSendsItBack)
{
	Bytes global = makeDump(DumpType::Global, 0, 0, 0x09);
	global[205] = 0x33; // the firmware's checksum byte, stale once parameters are forced
	// The firmware answers in the third block, its dump split across two blocks, after a note.
	instrument.firmwareOutput = {
		{}, {0x90, 0x3C, 0x64}, Bytes(global.begin(), global.begin() + 100), Bytes(global.begin() + 100, global.end())};

	const Bytes patches = kxTest::smfWithSysex({makeDump(DumpType::Single, 0, 0, 0x05), makeDump(DumpType::Multi, 0, 3)});
	const kxTest::TempFile patchFile("patches.mid", patches);

	EXPECT_TRUE(state->initialize(patchFile.path()));
	EXPECT_EQ(instrument.blocks, 4u);
	EXPECT_EQ(instrument.lastFrames, 8u);
	EXPECT_EQ(instrument.lastLatency, 0u);

	ASSERT_EQ(instrument.sent.size(), 5u);
	EXPECT_EQ(instrument.sent[0], (Bytes{0xF0, 0x3E, 0x10, 0x7F, 0x04, 0xF7}));

	const Bytes& sentGlobal = instrument.sent[1];
	ASSERT_EQ(sentGlobal.size(), 207u);
	uint32_t sum = 0;
	for (size_t i = 4; i < 205; ++i)
		sum += sentGlobal[i];
	EXPECT_EQ(sentGlobal[205], sum & 0x7F) << "the checksum of what is sent";
	EXPECT_EQ(state->getGlobalDump()[205], sum & 0x7F);
	const std::pair<uint32_t, uint8_t> forced[] = {{20, 0}, {22, 0}, {9, 0},  {10, 0}, {11, 0}, {12, 0}, {1, 0},	{2, 1},
												   {3, 2},	{4, 3},	 {5, 64}, {6, 64}, {7, 2},	{8, 1},	 {15, 0},	{19, 2},
												   {24, 0}, {25, 0}, {26, 1}, {57, 2}, {74, 2}, {21, 0}, {0, 0x31}, {30, 0x09}};
	for (const auto& [param, value] : forced)
	{
		EXPECT_EQ(sentGlobal[5 + param], value) << "global parameter " << param;
		EXPECT_EQ(state->getGlobalParameter(param), value) << "global parameter " << param;
	}

	// The initial patches go to the firmware, then bank A's first single becomes the edit buffer.
	EXPECT_EQ(instrument.sent[2].size(), 392u);
	EXPECT_EQ(instrument.sent[3].size(), 394u);
	const Bytes& editBuffer = instrument.sent[4];
	ASSERT_EQ(editBuffer.size(), 392u);
	EXPECT_EQ(editBuffer[5], 0x20);
	EXPECT_EQ(editBuffer[6], 0x00);
	EXPECT_EQ(editBuffer[8], 0x05);
	Bytes summed = editBuffer;
	State::updateChecksum(summed.data(), summed.size());
	EXPECT_EQ(editBuffer[390], summed[390]) << "the sum follows the new bank byte";
	EXPECT_EQ(state->getSingleDump(0, 0)[5], 0x00);
}

TEST_F(StateFixture, InitializeWithoutPatchesSendsNoEditBuffer)
{
	instrument.firmwareOutput = {makeDump(DumpType::Global)};
	EXPECT_TRUE(state->initialize(""));
	EXPECT_EQ(instrument.sent.size(), 2u);
}

TEST_F(StateFixture, InitializeGivesUpWhenTheFirmwareNeverAnswers)
{
	kxTest::LogCapture log;
	EXPECT_FALSE(state->initialize(""));
	EXPECT_EQ(instrument.blocks, State::globalDumpTimeoutBlocks);
	EXPECT_EQ(instrument.sent.size(), 1u);
	EXPECT_FALSE(log.lines().empty());
}

// While the DSP produces no audio the instrument's time stands still: the wait goes by the wall
// clock, however many blocks that takes, and still ends.
TEST_F(StateFixture, InitializeWaitsByTimeNotByBlocks)
{
	instrument.advancesTime = false;

	// The answer comes after more blocks than ten seconds of instrument time would hold; a loaded
	// machine may take seconds for them.
	State::WaitLimits answered;
	answered.wallTime = kxTest::slowMachineLimit;
	instrument.firmwareOutput.assign(State::globalDumpTimeoutBlocks + 10, Bytes{});
	instrument.firmwareOutput.push_back(makeDump(DumpType::Global));
	EXPECT_TRUE(state->initialize("", answered));

	// No answer at all: only the wall clock ends the wait.
	State::WaitLimits unanswered;
	unanswered.wallTime = std::chrono::milliseconds(300);
	kxTest::LogCapture log;
	auto other = std::make_unique<State>(instrument);
	const auto start = std::chrono::steady_clock::now();
	EXPECT_FALSE(other->initialize("", unanswered));
	EXPECT_GE(std::chrono::steady_clock::now() - start, unanswered.wallTime);
	EXPECT_TRUE(log.contains("did not send its global dump"));
}
