// Standard MIDI Files and raw byte streams read as system-exclusive messages: any file ends in a
// result, and what comes out is whole messages, F0 first and F7 last.

#include "fuzzSupport.h"

#include "synth/midiToSysex.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	using synthLib::MidiToSysex;

	static orvekFuzz::MemoryFile file;

	std::vector<uint8_t> sysex;
	MidiToSysex::readFile(sysex, file.set(_data, _size));
	if (!sysex.empty())
	{
		FUZZ_CHECK(sysex.front() == 0xf0, "messages from a MIDI file start with F0");
		FUZZ_CHECK(sysex.back() == 0xf7, "messages from a MIDI file end with F7");
	}

	std::vector<std::vector<uint8_t>> messages;
	MidiToSysex::extractSysexFromData(messages, orvekFuzz::toVector(_data, _size));
	for (const auto& m : messages)
	{
		FUZZ_CHECK(m.size() >= 2 && m.front() == 0xf0 && m.back() == 0xf7, "a split message is F0 ... F7");
		FUZZ_CHECK(std::find(m.begin() + 1, m.end() - 1, 0xf7) == m.end() - 1, "a split message ends at its first F7");
	}
	return 0;
}
