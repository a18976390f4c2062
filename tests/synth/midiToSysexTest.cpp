/*
 * Builds small MIDI files in memory, writes them to a temporary file and checks which sysex
 * messages the reader gets out of them. The builders nest: events go into a track, tracks and
 * other chunks into a file behind a fixed header. The tables hold well-formed, truncated and
 * foreign input, with the return value checked apart from the bytes, since a failed read still
 * delivers the messages it completed. The last test splits plain byte streams without a file.
 */
#include "synth/midiToSysex.h"
#include "synth/os.h"

#include "testDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace synthLib
{
	namespace
	{
		using Bytes = std::vector<uint8_t>;

		void append(Bytes& _b, const Bytes& _more)
		{
			_b.insert(_b.end(), _more.begin(), _more.end());
		}

		// The identifier must have four characters; the size follows as 32 bits, high byte first,
		// so a body of 300 bytes gives 00 00 01 2C.
		Bytes chunk(const char* _id, const Bytes& _body)
		{
			Bytes b(_id, _id + 4);
			const auto n = static_cast<uint32_t>(_body.size());
			append(b,
				   {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
			append(b, _body);
			return b;
		}

		// Format 0, one track, 96 ticks per quarter note. The count stays 1 even where a case has
		// two tracks, and both are still expected to be read.
		Bytes header()
		{
			return chunk("MThd", {0x00, 0x00, 0x00, 0x01, 0x00, 0x60});
		}

		const Bytes EndOfTrack{0x00, 0xff, 0x2f, 0x00};

		Bytes smf(const std::vector<Bytes>& _chunks)
		{
			Bytes file = header();
			for (const auto& c : _chunks)
				append(file, c);
			return file;
		}

		// Without the end-of-track event the chunk size still matches its bytes, so the data just
		// stops where the reader expects another event.
		Bytes track(Bytes _events, bool _endOfTrack = true)
		{
			if (_endOfTrack)
				append(_events, EndOfTrack);
			return chunk("MTrk", _events);
		}

		struct Result
		{
			bool ok;
			Bytes sysex;
		};

		// Puts the process id into the file name, so test programs running side by side do not
		// share a file. The marker 0xaa is checked and then taken off, so the cases list only what
		// the reader added.
		Result read(const Bytes& _file, const std::string& _name = "test.mid")
		{
			const auto path = std::filesystem::temp_directory_path() / ("orvekSynth_" + std::to_string(::getpid()) + "_" + _name);
			EXPECT_TRUE(writeFile(path.string(), _file));
			Result r{false, {0xaa}};
			r.ok = MidiToSysex::readFile(r.sysex, path.string());
			std::filesystem::remove(path);
			// The caller's previous contents stay in front.
			EXPECT_FALSE(r.sysex.empty());
			if (!r.sysex.empty())
			{
				EXPECT_EQ(r.sysex.front(), 0xaa);
				r.sysex.erase(r.sysex.begin());
			}
			return r;
		}
	} // namespace

	TEST(MidiToSysex, ReadsStandardMidiFiles)
	{
		// A meta text event whose length needs two bytes: 200 bytes of text.
		Bytes longMeta{0x00, 0xff, 0x01, 0x81, 0x48};
		// The length 81 48 carries seven bits per byte: 1 * 128 + 72 = 200, just the number of
		// bytes added here.
		longMeta.resize(longMeta.size() + 200, 0x41);
		append(longMeta, {0x00, 0xf0, 0x02, 0x7e, 0xf7});

		Bytes hugeSkip = chunk("XFIH", {});
		// Index 4 is the highest byte of the size, right behind the identifier. The chunk has no
		// body at all, and the case below expects the reading to end there without an error.
		hugeSkip[4] = 0x7f; // declares about 2 GB

		struct Case
		{
			const char* name;
			Bytes file;
			bool ok;
			Bytes sysex;
		};
		// An F0 event runs to its F7 whatever length it declares, and a closing F8 is stored as
		// F7. Delta times use seven bits per byte: 83 60 is 480 ticks, 81 80 00 is 16384. On
		// truncated input the finished messages stay and the open one goes: F0 01 F7 is kept, the
		// 05 06 behind it is not. Five bytes in a row with the top bit set are an error, as a
		// quantity has at most four bytes.
		const Case cases[] = {
			{"one message", smf({track({0x00, 0xf0, 0x04, 0x41, 0x10, 0x00, 0xf7})}), true, {0xf0, 0x41, 0x10, 0x00, 0xf7}},
			{"declared length does not matter",
			 smf({track({0x00, 0xf0, 0x7f, 0x41, 0x10, 0x00, 0xf7})}),
			 true,
			 {0xf0, 0x41, 0x10, 0x00, 0xf7}},
			{"F8 ends a message as F7", smf({track({0x00, 0xf0, 0x03, 0x41, 0x10, 0xf8})}), true, {0xf0, 0x41, 0x10, 0xf7}},
			{"meta event skipped",
			 smf({track({0x00, 0xff, 0x03, 0x04, 0xf0, 0xf0, 0xf0, 0xf7, 0x00, 0xf0, 0x01, 0xf7})}),
			 true,
			 {0xf0, 0xf7}},
			{"meta length is a variable-length quantity", smf({track(longMeta)}), true, {0xf0, 0x7e, 0xf7}},
			{"foreign chunk between tracks",
			 smf({track({0x00, 0xf0, 0x01, 0x01, 0xf7}), chunk("XFIH", {0xf0, 0x05, 0xf7}), track({0x83, 0x60, 0xf0, 0x01, 0x02, 0xf7})}),
			 true,
			 {0xf0, 0x01, 0xf7, 0xf0, 0x02, 0xf7}},
			{"two messages in one track, delta times of several bytes",
			 smf({track({0x00, 0xf0, 0x01, 0x01, 0xf7, 0x81, 0x80, 0x00, 0xf0, 0x01, 0x02, 0xf7})}),
			 true,
			 {0xf0, 0x01, 0xf7, 0xf0, 0x02, 0xf7}},
			{"no end of track",
			 smf({track({0x00, 0xf0, 0x01, 0x01, 0xf7, 0x00, 0xf0, 0x01, 0x02, 0xf7}, false)}),
			 false,
			 {0xf0, 0x01, 0xf7, 0xf0, 0x02, 0xf7}},
			{"truncated inside a message",
			 smf({track({0x00, 0xf0, 0x01, 0x01, 0xf7, 0x00, 0xf0, 0x09, 0x05, 0x06}, false)}),
			 false,
			 {0xf0, 0x01, 0xf7}},
			{"truncated between meta status and length",
			 smf({track({0x00, 0xf0, 0x01, 0x01, 0xf7, 0x00, 0xff, 0x03}, false)}),
			 false,
			 {0xf0, 0x01, 0xf7}},
			{"meta length beyond the end",
			 smf({track({0x00, 0xf0, 0x01, 0x01, 0xf7, 0x00, 0xff, 0x01, 0x8f, 0xff, 0xff, 0x7f}, false)}),
			 false,
			 {0xf0, 0x01, 0xf7}},
			{"endless variable-length quantity",
			 smf({track({0x00, 0xf0, 0x01, 0x01, 0xf7, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00}, false)}),
			 false,
			 {0xf0, 0x01, 0xf7}},
			{"chunk length beyond the end ends the reading",
			 smf({track({0x00, 0xf0, 0x01, 0x01, 0xf7}), hugeSkip}),
			 true,
			 {0xf0, 0x01, 0xf7}},
			{"header only", header(), true, {}},
			{"not a MIDI file", chunk("RIFF", {0xf0, 0x01, 0xf7}), false, {}},
			{"shorter than a tag", {'M', 'T'}, false, {}},
		};

		for (const auto& c : cases)
		{
			const auto r = read(c.file);
			EXPECT_EQ(r.ok, c.ok) << c.name;
			EXPECT_EQ(r.sysex, c.sysex) << c.name;
		}
	}

	TEST(MidiToSysex, FailuresAreLogged)
	{
		{
			test::CapturedLog log;
			Bytes out;
			EXPECT_FALSE(MidiToSysex::readFile(out, "/nonexistent/folder/x.mid"));
			EXPECT_TRUE(out.empty());
			EXPECT_EQ(log.count("synthLib::MidiToSysex::readFile@"), 1u);
			EXPECT_EQ(log.count("Failed to open file /nonexistent/folder/x.mid"), 1u);
		}
		{
			test::CapturedLog log;
			// The reader looks for another delta time behind the last message and finds the end of
			// the data, which gives exactly one line.
			read(smf({track({0x00, 0xf0, 0x01, 0x01, 0xf7}, false)}));
			EXPECT_EQ(log.count("Failed to read variable length variable"), 1u);
		}
		{
			test::CapturedLog log;
			// A file of another kind is refused without a word in the log, unlike a damaged MIDI
			// file.
			read(chunk("RIFF", {}));
			EXPECT_TRUE(log.lines().empty());
		}
	}

	TEST(MidiToSysex, FileNamesAreUtf8)
	{
		// Two-byte UTF-8 characters around a t. The hex escapes end where they should, because
		// neither t nor the dot is a hex digit.
		const auto r = read(smf({track({0x00, 0xf0, 0x01, 0x01, 0xf7})}), "\xc3\xa9t\xc3\xa9.mid");
		EXPECT_TRUE(r.ok);
		EXPECT_EQ(r.sysex, (Bytes{0xf0, 0x01, 0xf7}));
	}

	TEST(MidiToSysex, SplitMultipleSysex)
	{
		struct Case
		{
			Bytes in;
			std::vector<Bytes> out;
		};
		// A message runs from F0 to the next F7, and a second F0 in between is just one of its
		// bytes. In 12 F7 F0 F7 F0 the first two bytes lie outside any message, F0 F7 is one, and
		// the last F0 never ends and is dropped.
		const Case cases[] = {
			{{0xf0, 0x01, 0xf7, 0x00, 0xf0, 0x02, 0xf7}, {{0xf0, 0x01, 0xf7}, {0xf0, 0x02, 0xf7}}},
			{{0xf0, 0x01, 0xf0, 0x02, 0xf7}, {{0xf0, 0x01, 0xf0, 0x02, 0xf7}}},
			{{0xf0, 0x01, 0x02}, {}},
			{{0x12, 0xf7, 0xf0, 0xf7, 0xf0}, {{0xf0, 0xf7}}},
			{{}, {}},
		};
		for (const auto& c : cases)
		{
			// The entry already there shows that the results are appended.
			std::vector<Bytes> out{{0x99}};
			MidiToSysex::splitMultipleSysex(out, c.in);
			ASSERT_FALSE(out.empty());
			EXPECT_EQ(out.front(), Bytes{0x99});
			out.erase(out.begin());
			EXPECT_EQ(out, c.out);
		}

		std::vector<Bytes> found;
		EXPECT_FALSE(MidiToSysex::extractSysexFromData(found, {0xf0, 0x01}));
		EXPECT_TRUE(MidiToSysex::extractSysexFromData(found, {0xf0, 0x01, 0xf7}));
		// Still one after both calls: the unfinished message returned false and added nothing.
		EXPECT_EQ(found.size(), 1u);
	}
} // namespace synthLib
