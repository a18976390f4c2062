// Text routines of the F-line: coprocessor interface, floating-point unit, PMMU and the 68040
// cache and MOVE16 forms.

#include "dasmRoutines.h"

namespace cpu68k
{
	namespace
	{
		// Bits 9-11 of the opcode word hold the coprocessor number, so 0xF200 gives 1.
		uint32_t coprocessorId(const DasmContext& ctx)
		{
			return (ctx.ir >> 9) & 7;
		}

		// Widens a displacement so that it can be added to an unsigned address: 0xFFFE becomes
		// 0xFFFFFFFE, and the wrapping sum lies two bytes back.
		uint32_t signExtend16(uint32_t v)
		{
			return uint32_t(int32_t(int16_t(v & 0xFFFF)));
		}

		// Searches a sparse table for the 7-bit operation code. A code without an entry, such as
		// 0x05, yields a placeholder and not a null, so dasmFpu can print the result directly.
		const char* fpuOperationName(uint32_t op)
		{
			struct Operation
			{
				uint8_t code;
				const char* name;
			};
			static const Operation operations[] = {
				{0x00, "fmove"},   {0x01, "fint"},	  {0x02, "fsinh"},	 {0x03, "fintrz"},	{0x04, "fsqrt"},  {0x06, "flognp1"},
				{0x08, "fetoxm1"}, {0x09, "ftanh1"},  {0x0A, "fatan"},	 {0x0C, "fasin"},	{0x0D, "fatanh"}, {0x0E, "fsin"},
				{0x0F, "ftan"},	   {0x10, "fetox"},	  {0x11, "ftwotox"}, {0x12, "ftentox"}, {0x14, "flogn"},  {0x15, "flog10"},
				{0x16, "flog2"},   {0x18, "fabs"},	  {0x19, "fcosh"},	 {0x1A, "fneg"},	{0x1C, "facos"},  {0x1D, "fcos"},
				{0x1E, "fgetexp"}, {0x1F, "fgetman"}, {0x20, "fdiv"},	 {0x21, "fmod"},	{0x22, "fadd"},	  {0x23, "fmul"},
				{0x24, "fsgldiv"}, {0x25, "frem"},	  {0x26, "fscale"},	 {0x27, "fsglmul"}, {0x28, "fsub"},	  {0x38, "fcmp"},
				{0x3A, "ftst"},	   {0x41, "fssqrt"},  {0x45, "fdsqrt"},	 {0x58, "fsabs"},	{0x5A, "fsneg"},  {0x5C, "fdabs"},
				{0x5E, "fdneg"},   {0x60, "fsdiv"},	  {0x62, "fsadd"},	 {0x63, "fsmul"},	{0x64, "fddiv"},  {0x66, "fdadd"},
				{0x67, "fdmul"},   {0x68, "fssub"},	  {0x6C, "fdsub"},
			};
			// These eight codes share one mnemonic because their low three bits name the register
			// that receives the cosine, so a range test replaces eight table entries.
			if (op >= 0x30 && op <= 0x37)
				return "fsincos";
			for (const Operation& o : operations)
			{
				if (o.code == op)
					return o.name;
			}
			return "FPU (?)";
		}

		// FMOVEM.L control registers, in their fixed order.
		void appendControlList(DasmContext& ctx, uint32_t x)
		{
			if (x & 0x1000)
				ctx.append("fpcr");
			if (x & 0x0800)
				ctx.append("/fpsr");
			if (x & 0x0400)
				ctx.append("/fpiar");
		}

		// Appends the registers named in the low eight bits, with a space after each. Bit 12 sets
		// the numbering: when it is set, bit 0 means FP7 and bit 7 means FP0; when it is clear,
		// bit and register numbers agree.
		void appendFpList(DasmContext& ctx, uint32_t x)
		{
			for (uint32_t i = 0; i < 8; ++i)
			{
				if (x & (1u << i))
					ctx.append("FP%u ", (x & 0x1000) ? 7 - i : i);
			}
		}
	} // namespace

	void dasmCpBcc16(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		// Saved before the fetches below advance pc, because the target counts from the word after
		// the opcode: with the opcode at 0x1000 and a displacement of 0x10, it is 0x1012.
		const uint32_t base = ctx.pc;
		const uint32_t x = ctx.fetch16();
		const uint32_t displacement = ctx.fetch16();
		const DasmNumberText word = dasmSignedImm(ctx, dasmWord);
		dasmPrintRow(ctx, row.format, coprocessorId(ctx), dasmCpCcNames[ctx.ir & 0x3F], word.s, base + signExtend16(displacement), x);
	}

	void dasmCpBcc32(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t base = ctx.pc;
		const uint32_t x = ctx.fetch16();
		const uint32_t displacement = ctx.fetch32();
		const DasmNumberText word = dasmSignedImm(ctx, dasmWord);
		dasmPrintRow(ctx, row.format, coprocessorId(ctx), dasmCpCcNames[ctx.ir & 0x3F], word.s, base + displacement, x);
	}

	void dasmCpDbcc(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t base = ctx.pc;
		// The condition has a word of its own here, as the low bits of the opcode are taken up by
		// the register number.
		const uint32_t condition = ctx.fetch16();
		const uint32_t x = ctx.fetch16();
		const uint32_t displacement = ctx.fetch16();
		const DasmNumberText word = dasmSignedImm(ctx, dasmWord);
		dasmPrintRow(ctx, row.format, coprocessorId(ctx), dasmCpCcNames[condition & 0x3F], dasmRy(ctx), word.s,
					 base + signExtend16(displacement), x);
	}

	// Shows the 32 bits after the opcode as one hex number; the command is not decoded further.
	void dasmCpGen(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmNumberText command = dasmUnsignedImm(ctx, dasmLong);
		dasmPrintRow(ctx, row.format, coprocessorId(ctx), command.s);
	}

	void dasmCpScc(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t condition = ctx.fetch16();
		const uint32_t x = ctx.fetch16();
		const DasmOperandText operand = dasmEaText(ctx, ctx.ir, dasmByte);
		dasmPrintRow(ctx, row.format, coprocessorId(ctx), dasmCpCcNames[condition & 0x3F], operand.s, x);
	}

	void dasmCpTrapcc(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t condition = ctx.fetch16();
		const uint32_t x = ctx.fetch16();
		dasmPrintRow(ctx, row.format, coprocessorId(ctx), dasmCpCcNames[condition & 0x3F], x);
	}

	void dasmCpTrapccImm(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t condition = ctx.fetch16();
		const uint32_t x = ctx.fetch16();
		const DasmNumberText operand = dasmUnsignedImm(ctx, row.size);
		dasmPrintRow(ctx, row.format, coprocessorId(ctx), dasmCpCcNames[condition & 0x3F], operand.s, x);
	}

	void dasmCpRestore(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmOperandText operand = dasmEaText(ctx, ctx.ir, dasmByte);
		// Coprocessor 1 is the floating-point unit, which has its own mnemonic for this opcode;
		// other numbers get the generic text of the row.
		if (coprocessorId(ctx) == 1)
			ctx.print("frestore %s", operand.s);
		else
			dasmPrintRow(ctx, row.format, coprocessorId(ctx), operand.s);
	}

	void dasmCpSave(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmOperandText operand = dasmEaText(ctx, ctx.ir, dasmByte);
		if (coprocessorId(ctx) == 1)
			ctx.print("fsave   %s", operand.s);
		else
			dasmPrintRow(ctx, row.format, coprocessorId(ctx), operand.s);
	}

	// The command word x decides the whole text, so the row is not used. Its top three bits give
	// the class: 0 is register to register, 2 is operand to register, 3 is register to operand, 4
	// and 5 move control registers, 6 and 7 move lists of data registers.
	void dasmFpu(DasmContext& ctx, const DasmOpcodeEntry&)
	{
		static const char* const formatLetters[8] = {".l", ".s", ".x", ".p", ".w", ".d", ".b", ".p"};
		const uint32_t x = ctx.fetch16();
		const uint32_t sourceFormat = (x >> 10) & 7;
		const uint32_t destinationRegister = (x >> 7) & 7;

		switch (x >> 13)
		{
		case 2:
			// In this class format code 7 is no data size but marks the constant ROM form, with
			// the ROM offset in the low seven bits. It has no effective address, so none is read.
			if (sourceFormat == 7)
			{
				ctx.print("fmovecr   #$%0x, fp%u", x & 0x7F, destinationRegister);
				break;
			}
			[[fallthrough]];
		case 0:
		{
			const char* name = fpuOperationName(x & 0x7F);
			// Bit 14 separates the two classes again after the fall-through. When it is clear, the
			// source field is an FP register number, not a format, and no operand words are
			// consumed.
			if (!(x & 0x4000))
			{
				ctx.print("%s.x   FP%u, FP%u", name, sourceFormat, destinationRegister);
			}
			else
			{
				const DasmOperandText source = dasmEaText(ctx, ctx.ir, dasmLong);
				ctx.print("%s%s   %s, FP%u", name, formatLetters[sourceFormat], source.s, destinationRegister);
			}
			break;
		}
		case 1:
			ctx.print("FPU (?) ");
			break;
		case 3:
		{
			const DasmOperandText destination = dasmEaText(ctx, ctx.ir, dasmLong);
			const char* letter = formatLetters[sourceFormat];
			// Packed decimal needs a k-factor. Format 3 carries it in the low seven bits, and the
			// shifts by 25 sign-extend it: 0x7F prints as -1 and 0x40 as -64. Format 7 names the
			// data register that holds it.
			if (sourceFormat == 3)
				ctx.print("fmove%s   FP%u, %s {#%d}", letter, destinationRegister, destination.s, int32_t(x << 25) >> 25);
			else if (sourceFormat == 7)
				ctx.print("fmove%s   FP%u, %s {D%u}", letter, destinationRegister, destination.s, (x >> 4) & 7);
			else
				ctx.print("fmove%s   FP%u, %s", letter, destinationRegister, destination.s);
			break;
		}
		case 4:
		{
			const DasmOperandText source = dasmEaText(ctx, ctx.ir, dasmLong);
			ctx.print("fmovem.l   %s, ", source.s);
			appendControlList(ctx, x);
			break;
		}
		case 5:
		{
			const DasmOperandText destination = dasmEaText(ctx, ctx.ir, dasmLong);
			ctx.print("fmovem.l   ");
			appendControlList(ctx, x);
			ctx.append(", %s", destination.s);
			break;
		}
		case 6:
		{
			const DasmOperandText source = dasmEaText(ctx, ctx.ir, dasmLong);
			// Bit 11 marks a dynamic list: the mask sits in a data register at run time, so the
			// text can name just that register.
			if (x & 0x800)
			{
				ctx.print("fmovem.x   %s, D%u", source.s, (x >> 4) & 7);
			}
			else
			{
				ctx.print("fmovem.x   %s, ", source.s);
				appendFpList(ctx, x);
			}
			break;
		}
		default:
		{
			const DasmOperandText destination = dasmEaText(ctx, ctx.ir, dasmLong);
			if (x & 0x800)
			{
				ctx.print("fmovem.x   D%u, %s", (x >> 4) & 7, destination.s);
			}
			else
			{
				ctx.print("fmovem.x   ");
				appendFpList(ctx, x);
				ctx.append(", %s", destination.s);
			}
			break;
		}
		}
	}

	// Tells the PMMU instructions apart by bit patterns in the extension word, and the order of
	// the tests matters: 0x2000 satisfies both of the first two, so swapping them would print a
	// pload as a pflushr.
	void dasmPmmuGeneral(DasmContext& ctx, const DasmOpcodeEntry&)
	{
		const uint32_t x = ctx.fetch16();
		const DasmOperandText operand = dasmEaText(ctx, ctx.ir, dasmLong);

		if ((x & 0xFDE0) == 0x2000)
		{
			if (x & 0x200)
				ctx.print("pload  #%u, %s", x & 0x1F, operand.s);
			else
				ctx.print("pload  %s, #%u", operand.s, x & 0x1F);
		}
		else if ((x & 0xE200) == 0x2000)
		{
			ctx.print("pflushr %x, %x, %s", x & 0x1F, (x >> 5) & 0xF, operand.s);
		}
		else if (x == 0xA000)
		{
			ctx.print("pflushr %s", operand.s);
		}
		else if ((x & 0xE000) == 0x8000)
		{
			ctx.print("ptest #%u, %s", x & 0x1F, operand.s);
		}
		else if ((x >> 13) == 0 || (x >> 13) == 2)
		{
			// Bits 10-12 choose the register, so 0x4800 gives index 2, "srp". Bit 9 gives the
			// direction, which is shown by swapping the two arguments of the same format.
			const char* reg = dasmMmuRegNames[(x >> 10) & 7];
			const char* format = (x & 0x100) ? "pmovefd  %s, %s" : "pmove  %s, %s";
			if (x & 0x200)
				dasmPrintRow(ctx, format, reg, operand.s);
			else
				dasmPrintRow(ctx, format, operand.s, reg);
		}
		else if ((x >> 13) == 3)
		{
			if (x & 0x200)
				ctx.print("pmove  mmusr, %s", operand.s);
			else
				ctx.print("pmove  %s, mmusr", operand.s);
		}
		else
		{
			ctx.print("pmove [unknown form] %s", operand.s);
		}
	}

	void dasmPmmuBcc16(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t base = ctx.pc;
		const uint32_t displacement = ctx.fetch16();
		dasmPrintRow(ctx, row.format, dasmMmuCcNames[ctx.ir & 0xF], base + signExtend16(displacement));
	}

	void dasmPmmuBcc32(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t base = ctx.pc;
		const uint32_t displacement = ctx.fetch32();
		dasmPrintRow(ctx, row.format, dasmMmuCcNames[ctx.ir & 0xF], base + displacement);
	}

	void dasmPmmuDbcc(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const uint32_t base = ctx.pc;
		const uint32_t condition = ctx.fetch16();
		const uint32_t displacement = ctx.fetch16();
		dasmPrintRow(ctx, row.format, dasmMmuCcNames[condition & 0xF], base + signExtend16(displacement));
	}

	namespace
	{
		// Bits 3-4 of the opcode give the scope: 1 is a line, 2 a page, 3 the whole cache. The
		// forms must be in that order, and their conversions differ: form 3 takes the cache number
		// alone, forms 1 and 2 also take an address register, form 0 takes nothing.
		void cacheLine(DasmContext& ctx, const char* const (&forms)[4])
		{
			const uint32_t caches = (ctx.ir >> 6) & 3;
			const uint32_t scope = (ctx.ir >> 3) & 3;
			if (scope == 0)
				ctx.print("%s", forms[0]);
			else if (scope == 3)
				dasmPrintRow(ctx, forms[3], caches);
			else
				dasmPrintRow(ctx, forms[scope], caches, dasmRy(ctx));
		}
	} // namespace

	void dasmCinv(DasmContext& ctx, const DasmOpcodeEntry&)
	{
		static const char* const forms[4] = {"cinv (illegal scope); (4)", "cinvl   %d, (A%d); (4)", "cinvp   %d, (A%d); (4)",
											 "cinva   %d; (4)"};
		cacheLine(ctx, forms);
	}

	void dasmCpush(DasmContext& ctx, const DasmOpcodeEntry&)
	{
		static const char* const forms[4] = {"cpush (illegal scope); (4)", "cpushl  %d, (A%d); (4)", "cpushp  %d, (A%d); (4)",
											 "cpusha  %d; (4)"};
		cacheLine(ctx, forms);
	}

	// Bit 4 selects the flush of all entries, and a clear bit 3 adds the "n": low opcode bits 0x10
	// give "pflushan", 0x18 give "pflusha".
	void dasmPflush040(DasmContext& ctx, const DasmOpcodeEntry&)
	{
		const char* nonGlobal = (ctx.ir & 8) ? "" : "n";
		if (ctx.ir & 0x10)
			ctx.print("pflusha%s", nonGlobal);
		else
			ctx.print("pflush%s(A%u)", nonGlobal, dasmRy(ctx));
	}

	void dasmMove16PostInc(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		// The opcode has room for one register; the second number comes from bits 12-14 of the
		// extension word.
		const uint32_t x = ctx.fetch16();
		dasmPrintRow(ctx, row.format, dasmRy(ctx), (x >> 12) & 7);
	}

	void dasmMove16RegAbs(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmNumberText address = dasmUnsignedImm(ctx, dasmLong);
		dasmPrintRow(ctx, row.format, dasmRy(ctx), address.s);
	}

	void dasmMove16AbsReg(DasmContext& ctx, const DasmOpcodeEntry& row)
	{
		const DasmNumberText address = dasmUnsignedImm(ctx, dasmLong);
		dasmPrintRow(ctx, row.format, address.s, dasmRy(ctx));
	}
} // namespace cpu68k
