#pragma once

// The board's AMD-style 512 KB flash chip as the firmware programs it: writes into the flash
// range are bus cycles of a command sequence (chip erase, sector erase, program), and a command
// runs on the first write that continues no sequence, with that write's offset and value. The
// contents change only through a completed command; programming can only clear bits.
// Microcontroller thread only.

#include <array>
#include <cstdint>
#include <vector>

class Am29f
{
public:
	struct BusCycle
	{
		uint16_t offset;
		uint16_t data;
	};

	enum Sequence : int32_t
	{
		ChipErase = 0,
		SectorErase = 1,
		Program = 2,
		None = -1
	};

	// _data holds _size bytes; both outlive the chip.
	Am29f(uint8_t* _data, uint32_t _size);

	// One bus cycle at _offset from the start of the flash.
	void write(uint32_t _offset, uint16_t _value);
	void execCommand(int32_t _sequence, uint32_t _offset, uint16_t _value);

	// Start and size of the sector that an erase at _offset addresses; false for no sector.
	static bool findSector(uint32_t _offset, uint32_t& _start, uint32_t& _size);

private:
	uint8_t* data;
	uint32_t size;
	std::array<std::vector<BusCycle>, 3> sequences;
	uint32_t matchCount = 0;
	int32_t completedSequence = None;
};
