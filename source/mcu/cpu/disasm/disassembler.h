#pragma once

// 68000-family disassembler for the diagnostic dumps of the microcontroller and the instrument.
//
// One call turns the instruction at an address into one line of text (mnemonic and operands,
// followed by an optional comment, no line end, at most dasmMaxLineLength characters) and
// returns the number of bytes the instruction occupies. It shares nothing with the interpreter:
// it has its own opcode table and its own notion of the model.
//
// Models are the core's model numbers: 1 68000, 2 68010, 3 68EC020, 4 68020, 5 68EC030,
// 6 68030, 7 68EC040, 8 68LC040, 9 68040. Any other number (0 for "no number", 10 for the
// SCC68070) is refused: the length is 0 and the caller's text is left as it was.
//
// Threads: every entry point may be called from any thread, also concurrently; the working state
// of one disassembly lives on the caller's stack. The opcode table is built once per process on
// first use (guarded). None of the calls block, apart from the first one building the table, and
// none allocate.

#include <cstddef>
#include <cstdint>

namespace cpu68k
{
	// Longest line, without the terminating zero; text buffers need dasmTextCapacity bytes.
	constexpr size_t dasmMaxLineLength = 80;
	constexpr size_t dasmTextCapacity = dasmMaxLineLength + 1;

	// Longest instruction in bytes: a MOVE between two full-format operands with long base and
	// outer displacements.
	constexpr uint32_t dasmMaxInstructionBytes = 22;

	// Where the words of an instruction come from. The reads must be free of side effects: a
	// source that serves emulated memory must not read peripheral registers through their
	// read handlers (a diagnostic dump would pop a byte off a serial queue), but answer for
	// them from plain memory or with 0. Both reads are big-endian; addresses arrive already
	// reduced to the model's address bus. Called on the disassembling thread.
	class DasmMemory
	{
	public:
		virtual ~DasmMemory() = default;
		virtual uint16_t dasmRead16(uint32_t address) const = 0;
		virtual uint32_t dasmRead32(uint32_t address) const = 0;
	};

	// Disassembles the instruction at pc, reading its words from memory. Writes the line into text
	// (room for dasmTextCapacity bytes) and returns its length in bytes (2 for the opcode plus 2 for
	// every extension word); 0 for a refused model, with text untouched.
	uint32_t disassemble(char* text, uint32_t pc, uint32_t model, const DasmMemory& memory);

	// As above, reading through the process-wide default memory (setDasmMemoryProvider). Without a
	// provider, or while it answers with no memory, the result is 0 and text stays untouched.
	uint32_t disassemble(char* text, uint32_t pc, uint32_t model);

	// As disassemble(text, pc, model) into a buffer owned by the calling thread; the result stays
	// valid until the same thread calls this again. A refused call gives the empty string.
	const char* disassembleToStatic(uint32_t pc, uint32_t model);

	// As disassemble, but every word comes from bytes[0 .. length), whose first byte lies at pc.
	// The bytes are never read past length: an instruction that does not fit in them (as at the end
	// of a dump window) yields 0 and leaves text untouched, like a refused model.
	uint32_t disassembleRaw(char* text, uint32_t pc, const uint8_t* bytes, size_t length, uint32_t model);

	// 1 when the opcode (low 16 bits) is an instruction of the model, else 0. Coarser than the text:
	// it follows the instruction lists of the family, not each row's model test.
	int isValidInstruction(uint32_t opcode, uint32_t model);

	// The process-wide default memory of disassemble(text, pc, model) and disassembleToStatic. The
	// provider is asked once per call, on the calling thread, and may answer nullptr (no memory
	// available: the call yields 0). The microcontroller installs one that answers with its newest
	// instance; nullptr removes it. Safe to call at any time from any thread.
	using DasmMemoryProvider = const DasmMemory* (*)();
	void setDasmMemoryProvider(DasmMemoryProvider provider);
	DasmMemoryProvider getDasmMemoryProvider();
} // namespace cpu68k
