// Firmware files, raw images and update MIDI files alike, and the update conversion on messages
// already split: a file either yields a whole image or no image, never a crash or a short one.

#include "fuzzSupport.h"

#include "instrument/rom.h"
#include "synth/midiToSysex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	using kxLib::Rom;

	static orvekFuzz::MemoryFile file;

	const Rom rom(file.set(_data, _size));
	if (rom.isValid())
	{
		FUZZ_CHECK(rom.getData() != nullptr, "a valid image has data");
		FUZZ_CHECK(rom.getSize() >= Rom::imageSize, "an image fills the flash");
	}
	else
	{
		FUZZ_CHECK(rom.getData() == nullptr && rom.getSize() == 0, "no image means no data");
	}

	std::vector<std::vector<uint8_t>> messages;
	synthLib::MidiToSysex::splitMultipleSysex(messages, orvekFuzz::toVector(_data, _size));
	std::vector<uint8_t> image;
	if (Rom::convertUpdate(image, messages))
		FUZZ_CHECK(image.size() >= Rom::imageSize, "a converted update fills the flash");
	return 0;
}
