/*
 * Feeds raw MIDI bytes to the parser and compares the resulting events as text. The tables cover
 * the length of each kind of message and how messages split, interrupt one another or stay
 * unfinished across writes. Further tests cover flushing, handing out events once, and dropping a
 * sysex that grows past the limit. Events wait in the parser until getEvents appends them to the
 * caller's vector.
 */
#include "synth/midiBufferParser.h"

#include "../support/logCapture.h"
#include "../support/rateLimitedLog.h"

#include <gtest/gtest.h>

#include <sstream>

namespace synthLib
{
	namespace
	{
		// One event as text: short events as their meaningful bytes, sysex as all its bytes.
		std::string toText(const SMidiEvent& _ev)
		{
			std::vector<uint8_t> bytes(_ev.sysex.begin(), _ev.sysex.end());
			if (bytes.empty())
			{
				const uint8_t all[] = {_ev.a, _ev.b, _ev.c};
				// The length is 0 for F0 and F7, so at least the first byte is shown. C0 05 has
				// length 2 and its unused third byte stays out of the text.
				const int len = std::max(1, MidiBufferParser::lengthFromStatusByte(_ev.a));
				bytes.assign(all, all + len);
			}
			std::stringstream ss;
			ss << std::hex << std::uppercase;
			for (size_t i = 0; i < bytes.size(); ++i)
				ss << (i ? " " : "") << (bytes[i] < 0x10 ? "0" : "") << int(bytes[i]);
			return ss.str();
		}

		// Each inner vector is one write call. Events are fetched once at the end and without a
		// flush, so a sysex still open at that point gives no text.
		std::vector<std::string> parse(const std::vector<std::vector<uint8_t>>& _writes)
		{
			MidiBufferParser parser;
			for (const auto& w : _writes)
				parser.write(w);
			std::vector<SMidiEvent> events;
			parser.getEvents(events);
			std::vector<std::string> result;
			for (const auto& e : events)
			{
				EXPECT_EQ(e.offset, 0);
				EXPECT_EQ(e.source, 0);
				result.push_back(toText(e));
			}
			return result;
		}
	} // namespace

	TEST(MidiBufferParser, LengthFromStatusByte)
	{
		// 0 stands for a length that the status byte does not tell, as for sysex. Bytes below 0x80
		// count as 1, since a stray data byte becomes an event of its own.
		const std::pair<uint8_t, int> cases[] = {
			{0x80, 3}, {0x9f, 3}, {0xb0, 3}, {0xbf, 3}, {0xc0, 2}, {0xc5, 2}, {0xd0, 2}, {0xdf, 2},
			{0xe0, 3}, {0xe7, 3}, {0xef, 3}, {0xf0, 0}, {0xf7, 0}, {0xf1, 2}, {0xf3, 2}, {0xf2, 3},
			{0xf4, 1}, {0xf6, 1}, {0xf8, 1}, {0xff, 1}, {0x00, 1}, {0x40, 1}, {0x7f, 1},
		};
		for (const auto& [status, len] : cases)
			EXPECT_EQ(MidiBufferParser::lengthFromStatusByte(status), len) << std::hex << int(status);
	}

	TEST(MidiBufferParser, ByteStreams)
	{
		struct Case
		{
			const char* name;
			std::vector<std::vector<uint8_t>> writes;
			std::vector<std::string> events;
		};
		// Inside a sysex, F8 and F1 come out ahead of the message they interrupt. F1 normally
		// takes a data byte, but here the following 02 stays with the sysex and the event reads F1
		// 00. A channel status such as 90 closes the sysex with an added F7 and starts its own
		// message. Inside a short message, though, a status byte is taken as data: 90 3C 80 is
		// complete, and the next 3C stands alone.
		const Case cases[] = {
			{"two short messages", {{0x90, 0x3c, 0x7f, 0xc0, 0x05}}, {"90 3C 7F", "C0 05"}},
			{"real-time byte inside sysex comes first", {{0xf0, 0x01, 0x02, 0xf8, 0x03, 0xf7}}, {"F8", "F0 01 02 03 F7"}},
			{"system-common byte inside sysex", {{0xf0, 0x01, 0xf1, 0x02, 0xf7}}, {"F1 00", "F0 01 02 F7"}},
			{"status interrupts sysex", {{0xf0, 0x01, 0x02, 0x90, 0x3c, 0x7f}}, {"F0 01 02 F7", "90 3C 7F"}},
			{"new sysex closes the open one", {{0xf0, 0x01, 0xf0, 0x02, 0xf7}}, {"F0 01 F7", "F0 02 F7"}},
			{"sysex split across writes", {{0xf0, 0x01}, {0x02, 0xf7}}, {"F0 01 02 F7"}},
			{"short message split across writes", {{0x90}, {0x3c}, {0x7f}}, {"90 3C 7F"}},
			{"data byte outside a message", {{0x45}}, {"45"}},
			{"no running status", {{0x90, 0x3c, 0x7f, 0x3d, 0x7f}}, {"90 3C 7F", "3D", "7F"}},
			{"status inside a short message is data", {{0x90, 0x3c, 0x80, 0x3c}}, {"90 3C 80", "3C"}},
			{"stray F7 is dropped", {{0xf7, 0x90, 0x3c, 0x7f}}, {"90 3C 7F"}},
			{"stray F7 after sysex is dropped", {{0xf0, 0x01, 0xf7, 0xf7, 0xc0, 0x01}}, {"F0 01 F7", "C0 01"}},
			{"unfinished sysex stays open", {{0xf0, 0x01, 0x02}}, {}},
			{"empty input", {{}}, {}},
		};
		for (const auto& c : cases)
			EXPECT_EQ(parse(c.writes), c.events) << c.name;
	}

	TEST(MidiBufferParser, FlushClosesOpenSysexAndGetEventsAppends)
	{
		MidiBufferParser parser;
		parser.write({0xf0, 0x41, 0x10});
		parser.flushSysex();
		parser.flushSysex(); // nothing open any more: no second event

		// The event already in the vector has to stay in front of the flushed one.
		std::vector<SMidiEvent> events(1, SMidiEvent(0xfe));
		parser.getEvents(events);
		ASSERT_EQ(events.size(), 2u);
		EXPECT_EQ(events[0].a, 0xfe);
		EXPECT_EQ(events[1].sysex, (std::vector<uint8_t>{0xf0, 0x41, 0x10, 0xf7}));

		std::vector<SMidiEvent> again;
		// The first call emptied the parser, so a second one has nothing to add.
		parser.getEvents(again);
		EXPECT_TRUE(again.empty());

		// The parser carries on normally after a flush.
		parser.write({0xb0, 0x07, 0x64});
		parser.getEvents(again);
		ASSERT_EQ(again.size(), 1u);
		EXPECT_EQ(toText(again[0]), "B0 07 64");
	}

	// A sender that opens a message and never ends it: the buffer stops at the limit, the
	// message goes whole, its further bytes with it; real-time bytes and what follows its end
	// come through.
	TEST(MidiBufferParser, AMessageWithoutEndIsDroppedAtTheLimit)
	{
		orvekTest::LogCapture log;
		const orvekTest::RateLimitWindow window;
		MidiBufferParser parser;
		// Together with the F0 this is one byte more than the limit, so the first body alone is
		// already too long and the second arrives while the message is being dropped.
		const std::vector<uint8_t> body(MidiBufferParser::MaxSysexBytes, 0x11);
		// The two ways out of a dropped message. In the first round F7 ends it and a new sysex
		// follows; in the second the status 90 ends it and is itself the start of a note. Each
		// round leaves F8 and one later event, which makes four texts and two dropped messages.
		for (const auto& end : {std::vector<uint8_t>{0xF7, 0xF0, 0x01, 0xF7}, std::vector<uint8_t>{0x90, 0x3C, 0x7F}})
		{
			parser.write({0xF0});
			parser.write(body);
			parser.write({0xF8});
			parser.write(body);
			parser.write(end);
		}
		std::vector<SMidiEvent> events;
		parser.getEvents(events);
		std::vector<std::string> texts;
		for (const auto& e : events)
			texts.push_back(toText(e));
		EXPECT_EQ(texts, (std::vector<std::string>{"F8", "F0 01 F7", "F8", "90 3C 7F"}));
		EXPECT_EQ(parser.getDroppedSysexCount(), 2u);
		EXPECT_GE(log.count("bytes dropped"), 1u);
		EXPECT_LE(log.count("bytes dropped"), window.allowedLines()) << "once a second at most";
	}
} // namespace synthLib
