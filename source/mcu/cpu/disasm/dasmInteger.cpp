// Text routines of the integer instructions and the placeholders. Operands are formed into locals
// first, so that extension words are fetched in their encoding order whatever order the format
// writes them in.

#include "dasmRoutines.h"

namespace cpu68k
{
	namespace
	{
		int size(const DasmOpcodeEntry& row)
		{
			return row.size;
		}

		DasmOperandText ea(DasmContext& ctx, const DasmOpcodeEntry& row)
		{
			return dasmEaText(ctx, ctx.ir, size(row));
		}

		// Reads pc as it stands, so it gives the right base just while no extension word has been
		// fetched; callers must take it before their first fetch.
		uint32_t branchBase(const DasmContext& ctx)
		{
			return ctx.pc;
		} // right after the opcode

		// Together with regNumber this splits the register field that extension words keep in
		// their top four bits: bit 15 picks address or data, bits 12-14 the number, so 0x9800 is
		// A1.
		char regLetter(uint32_t x)
		{
			return (x & 0x8000) ? 'A' : 'D';
		}
		uint32_t regNumber(uint32_t x)
		{
			return (x >> 12) & 7;
		}
	} // namespace

	void dasmIllegal(DasmContext& ctx, const DasmOpcodeEntry&)
	{
		ctx.print("dc.w $%04x; ILLEGAL", ctx.ir);
	}

	void dasmLinePlaceholder(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		dasmPrintRow(ctx, row.format, ctx.ir);
	}

	void dasmEaReg(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmOperandText source = ea(ctx, row);
		dasmPrintRow(ctx, row.format, source.s, dasmRx(ctx));
	}

	void dasmRegEa(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmOperandText destination = ea(ctx, row);
		dasmPrintRow(ctx, row.format, dasmRx(ctx), destination.s);
	}

	void dasmRyRx(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		dasmPrintRow(ctx, row.format, dasmRy(ctx), dasmRx(ctx));
	}

	void dasmRxRy(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		dasmPrintRow(ctx, row.format, dasmRx(ctx), dasmRy(ctx));
	}

	// The words of the immediate come ahead of those of the destination address; read the other
	// way round, each would be decoded from the other's words.
	void dasmSignedImmEa(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmNumberText imm = dasmSignedImm(ctx, size(row));
		const DasmOperandText destination = ea(ctx, row);
		dasmPrintRow(ctx, row.format, imm.s, destination.s);
	}

	void dasmUnsignedImmEa(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmNumberText imm = dasmUnsignedImm(ctx, size(row));
		const DasmOperandText destination = ea(ctx, row);
		dasmPrintRow(ctx, row.format, imm.s, destination.s);
	}

	void dasmUnsignedImmOnly(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmNumberText imm = dasmUnsignedImm(ctx, size(row));
		dasmPrintRow(ctx, row.format, imm.s);
	}

	void dasmSignedImmOnly(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmNumberText imm = dasmSignedImm(ctx, size(row));
		dasmPrintRow(ctx, row.format, imm.s);
	}

	void dasmQuick(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmOperandText destination = ea(ctx, row);
		// A quick value of 8 is encoded as 0, which the count table turns back into 8; 1 to 7
		// stand for themselves.
		dasmPrintRow(ctx, row.format, dasmCountTable[dasmRx(ctx)], destination.s);
	}

	void dasmMoveq(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		// dasmSignedHex8 keeps the low byte of the opcode, so 0x70FF prints -$1. The temporary it
		// returns lives until the whole call has finished, so its s can be passed directly.
		dasmPrintRow(ctx, row.format, dasmSignedHex8(ctx.ir).s, dasmRx(ctx));
	}

	void dasmShiftImm(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		dasmPrintRow(ctx, row.format, dasmCountTable[dasmRx(ctx)], dasmRy(ctx));
	}

	void dasmEa(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmOperandText operand = ea(ctx, row);
		dasmPrintRow(ctx, row.format, operand.s);
	}

	void dasmScc(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmOperandText operand = ea(ctx, row);
		dasmPrintRow(ctx, row.format, dasmCc(ctx), operand.s);
	}

	void dasmMove(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmOperandText source = ea(ctx, row);
		// The destination has its halves the other way round from a normal effective address: mode
		// in bits 6-8, register in bits 9-11. They are put into the mode-register order that
		// dasmEaText expects; 0x1280 gives 0x10 | 1 = 0x11, which prints as (A1).
		const uint32_t destinationField = ((ctx.ir >> 3) & 0x38) | ((ctx.ir >> 9) & 7);
		const DasmOperandText destination = dasmEaText(ctx, destinationField, size(row));
		dasmPrintRow(ctx, row.format, source.s, destination.s);
	}

	// Overload that prints a row. The call inside passes the context alone and so reaches the
	// helper that yields a register number; it is not recursion.
	void dasmRy(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		dasmPrintRow(ctx, row.format, dasmRy(ctx));
	}

	void dasmMovepToReg(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t displacement = ctx.fetch16();
		dasmPrintRow(ctx, row.format, displacement, dasmRy(ctx), dasmRx(ctx));
	}

	void dasmMovepToMem(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t displacement = ctx.fetch16();
		dasmPrintRow(ctx, row.format, dasmRx(ctx), displacement, dasmRy(ctx));
	}

	// Predecrement stores the registers from the top down, so the bits of the mask are mirrored,
	// which the true tells dasmMovemList. The mask word stands before any extension words of the
	// address.
	void dasmMovemPredec(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmOperandText list = dasmMovemList(ctx.fetch16(), true);
		const DasmOperandText destination = ea(ctx, row);
		dasmPrintRow(ctx, row.format, list.s, destination.s);
	}

	void dasmMovemToMem(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmOperandText list = dasmMovemList(ctx.fetch16(), false);
		const DasmOperandText destination = ea(ctx, row);
		dasmPrintRow(ctx, row.format, list.s, destination.s);
	}

	void dasmMovemToReg(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmOperandText list = dasmMovemList(ctx.fetch16(), false);
		const DasmOperandText source = ea(ctx, row);
		dasmPrintRow(ctx, row.format, source.s, list.s);
	}

	// Bit 11 of the extension word gives the direction and with it the order of the arguments. The
	// size doubles as the index into the format arrays, so a row that uses this routine must have
	// a size code from 0 to 2.
	void dasmMoves(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		static const char* const toMemory[3] = {"moves.b %c%d, %s; (1+)", "moves.w %c%d, %s; (1+)", "moves.l %c%d, %s; (1+)"};
		static const char* const toRegister[3] = {"moves.b %s, %c%d; (1+)", "moves.w %s, %c%d; (1+)", "moves.l %s, %c%d; (1+)"};
		const uint32_t x = ctx.fetch16();
		const DasmOperandText operand = ea(ctx, row);
		if (x & 0x800)
			dasmPrintRow(ctx, toMemory[size(row)], regLetter(x), regNumber(x), operand.s);
		else
			dasmPrintRow(ctx, toRegister[size(row)], operand.s, regLetter(x), regNumber(x));
	}

	void dasmMovec(DasmContext& ctx, const DasmOpcodeEntry&)
	{
		struct ControlRegister
		{
			uint32_t code;
			const char* name;
			const char* note;
		};
		static const ControlRegister registers[] = {
			{0x000, "SFC", "1+"},  {0x001, "DFC", "1+"},   {0x002, "CACR", "2+"},  {0x003, "TC", "4+"},
			{0x004, "ITT0", "4+"}, {0x005, "ITT1", "4+"},  {0x006, "DTT0", "4+"},  {0x007, "DTT1", "4+"},
			{0x800, "USP", "1+"},  {0x801, "VBR", "1+"},   {0x802, "CAAR", "2,3"}, {0x803, "MSP", "2+"},
			{0x804, "ISP", "2+"},  {0x805, "MMUSR", "4+"}, {0x806, "URP", "4+"},   {0x807, "SRP", "4+"},
		};
		const uint32_t x = ctx.fetch16();
		const uint32_t code = x & 0xFFF;
		// Starts as the hex code so that an unlisted register still shows up: 0xABC prints $abc
		// with the note "?". Twelve bits cannot reach the sign bit of a 16-bit value, so no minus
		// appears. A match overwrites the text in place.
		DasmNumberText name = dasmSignedHex16(code);
		const char* note = "?";
		for (const ControlRegister& r : registers)
		{
			if (r.code == code)
			{
				snprintf(name.s, sizeof(name.s), "%s", r.name);
				note = r.note;
				break;
			}
		}
		// Bit 0 set means general to control register: an extension word of 0x0801 then gives
		// "movec D0, VBR; (1+)".
		if (ctx.ir & 1)
			ctx.print("movec %c%u, %s; (%s)", regLetter(x), regNumber(x), name.s, note);
		else
			ctx.print("movec %s, %c%u; (%s)", name.s, regLetter(x), regNumber(x), note);
	}

	void dasmBcc8(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		// The displacement is the sign-extended low byte of the opcode. Nothing is fetched, so the
		// base can be read inline. For 0x66FE at 0x1000 the target is 0x1002 - 2 = 0x1000.
		dasmPrintRow(ctx, row.format, dasmCc(ctx), branchBase(ctx) + uint32_t(int32_t(int8_t(ctx.ir & 0xFF))));
	}

	void dasmBcc16(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		// Must come before fetch16 moves pc on, or the target would lie two bytes too far.
		const uint32_t base = branchBase(ctx);
		const uint32_t displacement = ctx.fetch16();
		dasmPrintRow(ctx, row.format, dasmCc(ctx), base + uint32_t(int32_t(int16_t(displacement))));
	}

	void dasmBcc32(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t base = branchBase(ctx);
		const uint32_t displacement = ctx.fetch32();
		dasmPrintRow(ctx, row.format, dasmCc(ctx), base + displacement);
	}

	void dasmBra8(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		dasmPrintRow(ctx, row.format, branchBase(ctx) + uint32_t(int32_t(int8_t(ctx.ir & 0xFF))));
	}

	void dasmBra16(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t base = branchBase(ctx);
		const uint32_t displacement = ctx.fetch16();
		dasmPrintRow(ctx, row.format, base + uint32_t(int32_t(int16_t(displacement))));
	}

	void dasmBra32(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t base = branchBase(ctx);
		// The full 32 bits need no sign extension, as unsigned addition wraps: 0xFFFFFFFE means
		// two bytes back.
		const uint32_t displacement = ctx.fetch32();
		dasmPrintRow(ctx, row.format, base + displacement);
	}

	void dasmDbcc(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t base = branchBase(ctx);
		const uint32_t displacement = ctx.fetch16();
		dasmPrintRow(ctx, row.format, dasmCc(ctx), dasmRy(ctx), base + uint32_t(int32_t(int16_t(displacement))));
	}

	void dasmDbra(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t base = branchBase(ctx);
		const uint32_t displacement = ctx.fetch16();
		dasmPrintRow(ctx, row.format, dasmRy(ctx), base + uint32_t(int32_t(int16_t(displacement))));
	}

	void dasmTrapcc(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		dasmPrintRow(ctx, row.format, dasmCc(ctx));
	}

	// The size in the row sets how many bytes the operand takes from the stream, and so where pc
	// ends up.
	void dasmTrapccImm(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmNumberText operand = dasmUnsignedImm(ctx, size(row));
		dasmPrintRow(ctx, row.format, dasmCc(ctx), operand.s);
	}

	void dasmTrap(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		dasmPrintRow(ctx, row.format, ctx.ir & 15);
	}

	// Passing the format through "%s" prints it as plain text, so a percent sign in it would not
	// be read as a conversion.
	void dasmNoOperand(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		ctx.print("%s", row.format);
	}

	void dasmLink(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmNumberText displacement = dasmSignedImm(ctx, size(row));
		dasmPrintRow(ctx, row.format, dasmRy(ctx), displacement.s);
	}

	void dasmRtm(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		dasmPrintRow(ctx, row.format, (ctx.ir & 8) ? 'A' : 'D', dasmRy(ctx));
	}

	void dasmCallm(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmNumberText argumentCount = dasmUnsignedImm(ctx, dasmByte);
		const DasmOperandText module = dasmEaText(ctx, ctx.ir, dasmByte);
		dasmPrintRow(ctx, row.format, argumentCount.s, module.s);
	}

	// The word with offset and width comes before any extension words of the operand, although the
	// text shows them after it.
	void dasmBitfield(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t x = ctx.fetch16();
		const DasmOperandText operand = ea(ctx, row);
		const DasmBitfieldText field = dasmBitfieldSpec(x);
		dasmPrintRow(ctx, row.format, operand.s, field.offset, field.width);
	}

	void dasmBitfieldToReg(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t x = ctx.fetch16();
		const DasmOperandText operand = ea(ctx, row);
		const DasmBitfieldText field = dasmBitfieldSpec(x);
		dasmPrintRow(ctx, row.format, operand.s, field.offset, field.width, regNumber(x));
	}

	// Decodes the same word as dasmBitfieldToReg, but the data register is the source here and so
	// goes first.
	void dasmBitfieldFromReg(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t x = ctx.fetch16();
		const DasmOperandText operand = ea(ctx, row);
		const DasmBitfieldText field = dasmBitfieldSpec(x);
		dasmPrintRow(ctx, row.format, regNumber(x), operand.s, field.offset, field.width);
	}

	// The extension word holds the compare register in bits 0-2 and the update register in bits
	// 6-8: 0x0081 gives 1 and 2.
	void dasmCas(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t x = ctx.fetch16();
		const DasmOperandText operand = ea(ctx, row);
		dasmPrintRow(ctx, row.format, x & 7, (x >> 6) & 7, operand.s);
	}

	void dasmCas2(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		// The two extension words are read as one value, the first in the high half. The arguments
		// are the compare pair, the update pair and the address pair, with the first word's field
		// leading in each. regLetter and regNumber test bits 12-15 and so serve the second word;
		// the first needs its own shifts. 0x80419083 yields 1, 3, 1, 2, A0, A1.
		const uint32_t l = ctx.fetch32();
		dasmPrintRow(ctx, row.format, (l >> 16) & 7, l & 7, (l >> 22) & 7, (l >> 6) & 7, (l & 0x80000000) ? 'A' : 'D', (l >> 28) & 7,
					 regLetter(l), regNumber(l));
	}

	// Both instructions share the opcode, so the mnemonic is an argument, chosen by bit 11 of the
	// extension word.
	void dasmChk2Cmp2(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t x = ctx.fetch16();
		const DasmOperandText operand = ea(ctx, row);
		dasmPrintRow(ctx, row.format, (x & 0x800) ? "chk2" : "cmp2", operand.s, regLetter(x), regNumber(x));
	}

	void dasmMull(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t x = ctx.fetch16();
		const DasmOperandText operand = ea(ctx, row);
		const char letter = (x & 0x800) ? 's' : 'u';
		// Bit 10 asks for a 64-bit product, whose high half goes to the register in bits 0-2:
		// 0x1C02 prints muls.l with D2:D1.
		if (x & 0x400)
			ctx.print("mul%c.l %s, D%u:D%u; (2+)", letter, operand.s, x & 7, regNumber(x));
		else
			ctx.print("mul%c.l  %s, D%u; (2+)", letter, operand.s, regNumber(x));
	}

	void dasmDivl(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t x = ctx.fetch16();
		const DasmOperandText operand = ea(ctx, row);
		const char letter = (x & 0x800) ? 's' : 'u';
		// Bit 10 means a 64-bit dividend. Without it the dividend has 32 bits, and the remainder
		// register is shown if it differs from the quotient register: 0x1802 gives divsl.l with
		// D2:D1, while 0x1801 gives divs.l with D1, since equal numbers mean that no remainder is
		// kept.
		if (x & 0x400)
			ctx.print("div%c.l  %s, D%u:D%u; (2+)", letter, operand.s, x & 7, regNumber(x));
		else if ((x & 7) != regNumber(x))
			ctx.print("div%cl.l %s, D%u:D%u; (2+)", letter, operand.s, x & 7, regNumber(x));
		else
			ctx.print("div%c.l  %s, D%u; (2+)", letter, operand.s, regNumber(x));
	}

	void dasmPackUnpk(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmNumberText adjustment = dasmUnsignedImm(ctx, dasmWord);
		dasmPrintRow(ctx, row.format, dasmRy(ctx), dasmRx(ctx), adjustment.s);
	}
} // namespace cpu68k
