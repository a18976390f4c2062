/*
 * Recognises flash commands by comparing each write with the next expected cycle of all three
 * sequences at once, then applies the finished command to the caller's buffer. A single position,
 * matchCount, serves every sequence, and a write that matches none resets it. That same write is
 * the operand of a completed command.
 */
#include "instrument/am29f.h"

#include "dsp/core/logging.h"

#include <algorithm>

namespace
{
	struct Sector
	{
		uint32_t start;
		uint32_t size;
	};

	constexpr Sector sectorLayout[] = {
		{0x00000, 0x04000}, {0x04000, 0x02000}, {0x06000, 0x02000}, {0x08000, 0x08000}, {0x10000, 0x10000}, {0x20000, 0x10000},
		{0x30000, 0x10000}, {0x40000, 0x10000}, {0x50000, 0x10000}, {0x60000, 0x10000}, {0x70000, 0x10000},
	};

	// Offsets the firmware uses to address the top 64 KB sector besides its start.
	constexpr uint32_t topSectorAliases[] = {0x78000, 0x7A000, 0x7C000};
} // namespace

Am29f::Am29f(uint8_t* _data, uint32_t _size) : data(_data), size(_size)
{
	sequences[ChipErase] = {{0xAAA, 0xAA}, {0x554, 0x55}, {0xAAA, 0x80}, {0xAAA, 0xAA}, {0x554, 0x55}, {0xAAA, 0x10}};
	// These five cycles also begin a chip erase, so completion alone cannot start the command: a
	// sixth write of 0x10 to 0xAAA selects ChipErase instead, any other supplies the sector
	// offset.
	sequences[SectorErase] = {{0xAAA, 0xAA}, {0x554, 0x55}, {0xAAA, 0x80}, {0xAAA, 0xAA}, {0x554, 0x55}};
	sequences[Program] = {{0xAAA, 0xAA}, {0x554, 0x55}, {0xAAA, 0xA0}};
}

void Am29f::write(uint32_t _offset, uint16_t _value)
{
	bool matched = false;

	for (size_t s = 0; s < sequences.size(); ++s)
	{
		const auto& seq = sequences[s];
		if (matchCount >= seq.size())
			continue;
		const BusCycle& cycle = seq[matchCount];
		// Only the low byte counts: 0x12AA matches 0xAA.
		if (cycle.offset != _offset || cycle.data != (_value & 0xFF))
			continue;
		matched = true;
		if (matchCount + 1 == seq.size())
			completedSequence = static_cast<int32_t>(s);
	}

	if (matched)
	{
		++matchCount;
		return;
	}

	if (completedSequence >= 0)
		execCommand(completedSequence, _offset, _value);
	matchCount = 0;
	completedSequence = None;
}

bool Am29f::findSector(uint32_t _offset, uint32_t& _start, uint32_t& _size)
{
	for (const auto& s : sectorLayout)
	{
		// Only an exact start matches; 0x10002 finds no sector and leaves the outputs untouched.
		if (s.start == _offset)
		{
			_start = s.start;
			_size = s.size;
			return true;
		}
	}
	if (std::find(std::begin(topSectorAliases), std::end(topSectorAliases), _offset) != std::end(topSectorAliases))
	{
		_start = 0x70000;
		_size = 0x10000;
		return true;
	}
	return false;
}

void Am29f::execCommand(int32_t _sequence, uint32_t _offset, uint16_t _value)
{
	switch (_sequence)
	{
	case SectorErase:
	{
		uint32_t start, bytes;
		// A sector that is only partly inside the buffer is not erased at all.
		if (!findSector(_offset, start, bytes) || start + bytes > size)
		{
			LOG("Unable to erase sector at " << HEXN(_offset, 6) << ", out of bounds!");
			return;
		}
		LOG("Erasing Sector at " << HEXN(start, 6) << ", size " << HEXN(bytes, 6));
		std::fill_n(data + start, bytes, static_cast<uint8_t>(0xFF));
		break;
	}
	case Program:
		// Widened to 64 bits so that an offset near 2^32 cannot wrap past the check.
		if (uint64_t{_offset} + 2 > size)
			return;
		LOG("Programming word at " << HEXN(_offset, 6) << ", value " << HEXN(_value, 4));
		// High byte first; 0xF0 programmed with 0x3C leaves 0x30.
		data[_offset] &= static_cast<uint8_t>(_value >> 8);
		data[_offset + 1] &= static_cast<uint8_t>(_value);
		break;
	case ChipErase:
	default:
		// The firmware never erases the whole chip; the command is accepted and changes nothing.
		break;
	}
}
