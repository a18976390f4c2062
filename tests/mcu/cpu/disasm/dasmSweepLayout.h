#pragma once

// Layout of the opcode sweep image that the external disassembler reads: one slot per opcode word,
// the opcode followed by a fixed extension word repeated, then NOPs. Whatever the extension words
// decode to after an instruction ends, the NOPs bring the external disassembler back in step
// before the next slot (no instruction is longer than the NOP run).

#include <cstdint>

namespace cpu68kTest
{
	constexpr uint32_t sweepExtensionWords = 10; // enough for the longest instruction (22 bytes)
	constexpr uint32_t sweepNopWords = 11;
	constexpr uint32_t sweepSlotBytes = 2 * (1 + sweepExtensionWords + sweepNopWords);
	constexpr uint16_t sweepNop = 0x4E71;
} // namespace cpu68kTest
