#pragma once

// Working state of one disassembly and the operand formatters shared by all text routines.
// Internal to the disassembler (and its tests); the public entry points are in disassembler.h.

#include "disassembler.h"

#include <cstdint>
#include <cstdio>

namespace cpu68k
{
	// Model classes: single bits, so a routine tests its model range with one AND.
	constexpr uint32_t dasmClass68000 = 0x01;
	constexpr uint32_t dasmClass68010 = 0x02;
	constexpr uint32_t dasmClass68020 = 0x04;
	constexpr uint32_t dasmClass68030 = 0x08;
	constexpr uint32_t dasmClass68040 = 0x10;

	// Model ranges a row may demand (0: no test).
	constexpr uint8_t dasm010Up = 0x1E;
	constexpr uint8_t dasm020Up = 0x1C;
	constexpr uint8_t dasm020Only = 0x04;
	constexpr uint8_t dasm030Up = 0x18;
	constexpr uint8_t dasm040Only = 0x10;

	// Instruction lists of isValidInstruction: A lacks the 68000, B lacks the 68010, C exists only on
	// the 68040, D is never valid; Module marks CALLM and RTM (68020 only).
	constexpr uint8_t dasmListA = 0x01;
	constexpr uint8_t dasmListB = 0x02;
	constexpr uint8_t dasmListC = 0x04;
	constexpr uint8_t dasmListD = 0x08;
	constexpr uint8_t dasmListModule = 0x10;

	// Operand sizes of dasmEaText and the immediate formatters.
	constexpr int dasmByte = 0;
	constexpr int dasmWord = 1;
	constexpr int dasmLong = 2;

	struct DasmContext;
	struct DasmOpcodeEntry;

	using DasmTextFn = void (*)(DasmContext&, const DasmOpcodeEntry&);

	// One row of the opcode table. textFn writes the text with the row's format string; test is
	// the model range checked before anything is fetched, lists the isValidInstruction lists.
	struct DasmOpcodeEntry
	{
		DasmTextFn textFn;
		uint32_t mask;
		uint32_t match;
		uint32_t eaMask;
		const char* format;
		uint8_t size;
		uint8_t test;
		uint8_t lists;
	};

	// Small texts returned by value, so every result stays valid as long as the caller keeps it.
	struct DasmNumberText
	{
		char s[16];
	};
	struct DasmOperandText
	{
		char s[48];
	};

	struct DasmContext
	{
		uint32_t pc = 0;		  // address of the next word to fetch (never masked)
		uint32_t ir = 0;		  // opcode being disassembled
		uint32_t cpuClass = 0;	  // class of the requested model
		uint32_t addressMask = 0; // applied to memory reads only
		const DasmMemory* memory = nullptr;
		const uint8_t* rawBytes = nullptr; // caller's bytes, or null to read memory
		uint32_t rawBase = 0;
		size_t rawLength = 0;
		bool truncated = false; // a fetch ran past rawLength
		char text[160] = {};
		char comment[32] = {};

		uint32_t fetch16();
		uint32_t fetch8() { return fetch16() & 0xFF; }
		uint32_t fetch32();

		void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
		// Appends to text; used by the routines that compose a line from several parts.
		void append(const char* format, ...) __attribute__((format(printf, 2, 3)));
	};

	// Calls printf-style formatting with a row's format string; rows carry their own formats.
	void dasmPrintRow(DasmContext& ctx, const char* format, ...);

	DasmNumberText dasmSignedHex8(uint32_t value);
	DasmNumberText dasmSignedHex16(uint32_t value);
	DasmNumberText dasmSignedHex32(uint32_t value);
	DasmNumberText dasmSignedImm(DasmContext& ctx, int size);
	DasmNumberText dasmUnsignedImm(DasmContext& ctx, int size);
	DasmOperandText dasmEaText(DasmContext& ctx, uint32_t ea, int size);

	// MOVEM register list from its mask; predecrement reverses the bit order.
	DasmOperandText dasmMovemList(uint32_t mask, bool predecrement);
	// Offset and width of a bit-field extension word, for the rows' " {%s:%s}".
	struct DasmBitfieldText
	{
		char offset[8];
		char width[8];
	};
	DasmBitfieldText dasmBitfieldSpec(uint32_t extension);

	int dasmEaAllowed(uint32_t ea, uint32_t eaMask);

	// The placeholder of a row whose model test fails (fetches nothing).
	void dasmModelPlaceholder(DasmContext& ctx);

	extern const char* const dasmCcNames[16];
	extern const char* const dasmCpCcNames[64];
	extern const char* const dasmMmuCcNames[16];
	extern const char* const dasmMmuRegNames[8];
	extern const uint32_t dasmCountTable[8];
	extern const uint32_t dasmBitfieldWidths[32];

	// Opcode fields used throughout.
	inline uint32_t dasmRy(const DasmContext& c)
	{
		return c.ir & 7;
	}
	inline uint32_t dasmRx(const DasmContext& c)
	{
		return (c.ir >> 9) & 7;
	}
	inline const char* dasmCc(const DasmContext& c)
	{
		return dasmCcNames[(c.ir >> 8) & 15];
	}
} // namespace cpu68k
