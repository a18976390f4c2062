// Operand texts: numbers, immediates, effective addresses, register lists, bit fields.

#include "dasmContext.h"

#include <cstdarg>
#include <cstring>

namespace cpu68k
{
	const char* const dasmCcNames[16] = {"t", "f", "hi", "ls", "cc", "cs", "ne", "eq", "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};

	// The first 32 entries are the FPU conditions; the rest pad the table to the full range of the
	// six-bit index that the coprocessor routines use.
	const char* const dasmCpCcNames[64] = {"f",	  "eq",	 "ogt", "oge", "olt", "ole", "ogl", "or", "un", "ueq", "ugt", "uge",  "ult",
										   "ule", "ne",	 "t",	"sf",  "seq", "gt",	 "ge",	"lt", "le", "gl",  "gle", "ngle", "ngl",
										   "nle", "nlt", "nge", "ngt", "sne", "st",	 "?",	"?",  "?",	"?",   "?",	  "?",	  "?",
										   "?",	  "?",	 "?",	"?",   "?",	  "?",	 "?",	"?",  "?",	"?",   "?",	  "?",	  "?",
										   "?",	  "?",	 "?",	"?",   "?",	  "?",	 "?",	"?",  "?",	"?",   "?",	  "?"};

	const char* const dasmMmuCcNames[16] = {"bs", "bc", "ls", "lc", "ss", "sc", "as", "ac", "ws", "wc", "is", "ic", "gs", "gc", "cs", "cc"};

	const char* const dasmMmuRegNames[8] = {"tc", "drp", "srp", "crp", "cal", "val", "sccr", "acr"};

	// Three-bit counts, in which 0 stands for 8.
	const uint32_t dasmCountTable[8] = {8, 1, 2, 3, 4, 5, 6, 7};

	// Five-bit widths, in which 0 stands for 32.
	const uint32_t dasmBitfieldWidths[32] = {32, 1,	 2,	 3,	 4,	 5,	 6,	 7,	 8,	 9,	 10, 11, 12, 13, 14, 15,
											 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

	// Reads a big-endian word from the raw buffer if there is one, otherwise from memory. When
	// fewer than two bytes are left it returns 0 and sets truncated, yet pc still advances, so the
	// instruction keeps its full length.
	uint32_t DasmContext::fetch16()
	{
		uint32_t value = 0;
		if (rawBytes)
		{
			// A pc below rawBase wraps to a huge offset and fails the first test, which also keeps
			// the subtraction after it from underflowing.
			const uint32_t offset = pc - rawBase;
			if (offset <= rawLength && rawLength - offset >= 2)
				value = (uint32_t(rawBytes[offset]) << 8) | rawBytes[offset + 1];
			else
				truncated = true;
		}
		else
		{
			value = memory->dasmRead16(pc & addressMask) & 0xFFFF;
		}
		pc += 2;
		return value;
	}

	uint32_t DasmContext::fetch32()
	{
		uint32_t value = 0;
		if (rawBytes)
		{
			const uint32_t offset = pc - rawBase;
			// Four bytes must be left; with two left the value is 0, not the upper half.
			if (offset <= rawLength && rawLength - offset >= 4)
			{
				const uint8_t* p = rawBytes + offset;
				value = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
			}
			else
			{
				truncated = true;
			}
		}
		else
		{
			value = memory->dasmRead32(pc & addressMask);
		}
		pc += 4;
		return value;
	}

	void DasmContext::print(const char* format, ...)
	{
		va_list args;
		va_start(args, format);
		vsnprintf(text, sizeof(text), format, args);
		va_end(args);
	}

	void DasmContext::append(const char* format, ...)
	{
		// Relies on text being terminated already, so callers start with print.
		const size_t used = strlen(text);
		va_list args;
		va_start(args, format);
		vsnprintf(text + used, sizeof(text) - used, format, args);
		va_end(args);
	}

	// Replaces ctx.text. The format comes from a table at run time, so a change to a row's
	// conversions must be matched in the arguments of the routine that uses it.
	void dasmPrintRow(DasmContext& ctx, const char* format, ...)
	{
		va_list args;
		va_start(args, format);
		vsnprintf(ctx.text, sizeof(ctx.text), format, args);
		va_end(args);
	}

	namespace
	{
		DasmNumberText signedHex(uint32_t value, uint32_t signBit)
		{
			DasmNumberText t;
			// For a sign bit of 0x80 the mask is 0xFF, and 0xF0 becomes (0 - 0xF0) & 0xFF = 0x10,
			// printed as -$10. Masking first lets a caller pass a whole opcode for its low byte.
			const uint32_t all = signBit | (signBit - 1);
			value &= all;
			if (value & signBit)
				snprintf(t.s, sizeof(t.s), "-$%x", (0u - value) & all); // the most negative value is its own magnitude
			else
				snprintf(t.s, sizeof(t.s), "$%x", value);
			return t;
		}

		uint32_t fetchImm(DasmContext& ctx, int size)
		{
			switch (size)
			{
			case dasmByte:
				return ctx.fetch8();
			case dasmWord:
				return ctx.fetch16();
			default:
				return ctx.fetch32();
			}
		}

		// "%c%d.%c" of the index register, then the scale when it is not 1.
		void indexText(char* out, size_t capacity, uint32_t ext)
		{
			// The scale field is a power of two: ext 0x9C00 gives A1.l*4.
			const uint32_t scale = (ext >> 9) & 3;
			int n = snprintf(out, capacity, "%c%u.%c", (ext & 0x8000) ? 'A' : 'D', (ext >> 12) & 7, (ext & 0x800) ? 'l' : 'w');
			if (scale && n > 0)
				snprintf(out + n, capacity - size_t(n), "*%d", 1 << scale);
		}

		// Serves the indexed modes of both An and PC. Bit 8 of the extension word separates the
		// brief form, with its 8-bit displacement, from the full form with optional base, index,
		// two displacements and memory indirection.
		DasmOperandText indexedText(DasmContext& ctx, const char* base)
		{
			DasmOperandText t;
			const uint32_t ext = ctx.fetch16();
			char index[16];
			indexText(index, sizeof(index), ext);

			if (!(ext & 0x100))
			{
				if (ext & 0xFF)
					snprintf(t.s, sizeof(t.s), "(%s,%s,%s)", dasmSignedHex8(ext).s, base, index);
				else
					snprintf(t.s, sizeof(t.s), "(%s,%s)", base, index);
				return t;
			}

			const bool bs = ext & 0x80;
			const bool is = ext & 0x40;
			const uint32_t bd = (ext >> 4) & 3;
			const uint32_t iis = ext & 7;

			// Base and index are suppressed and neither displacement has words to fetch, so
			// nothing but zero is left to show.
			if (bs && is && !(ext & 0x20) && ((ext & 4) || !(ext & 2)))
			{
				snprintf(t.s, sizeof(t.s), "0");
				return t;
			}

			uint32_t baseDisp = 0;
			if (bd == 2)
				baseDisp = ctx.fetch16();
			else if (bd == 3)
				baseDisp = ctx.fetch32();

			uint32_t outerDisp = 0;
			const uint32_t od = iis & 3;
			// With the index suppressed, selectors from 4 up take no outer displacement, hence the
			// bound. The base displacement comes first in the stream and must already have been
			// fetched.
			if (od >= 2 && (ext & 0x47) < 0x44)
				outerDisp = od == 2 ? ctx.fetch16() : ctx.fetch32();

			const bool preIndexed = iis >= 1 && iis <= 3;
			const bool postIndexed = iis >= 5;
			const char* baseText = bs ? "" : base;
			const char* indexPart = is ? "" : index;

			char* p = t.s;
			char* const end = t.s + sizeof(t.s);
			bool any = false;
			auto put = [&](const char* s)
			{
				const size_t n = strlen(s);
				if (size_t(end - p) > n)
				{
					memcpy(p, s, n);
					p += n;
					*p = 0;
				}
			};
			auto separate = [&]()
			{
				if (any)
					put(",");
				any = true;
			};

			put("(");
			// The bracket closes after the index when pre-indexed and before it when post-indexed.
			// With base A0, base displacement $10 and outer displacement $20, ext 0x0122 gives
			// ([$10,A0,D0.w],$20) and 0x0126 gives ([$10,A0],D0.w,$20).
			if (preIndexed || postIndexed)
				put("[");
			if (baseDisp)
			{
				put(bd == 2 ? dasmSignedHex16(baseDisp).s : dasmSignedHex32(baseDisp).s);
				any = true;
			}
			if (*baseText)
			{
				separate();
				put(baseText);
			}
			if (postIndexed)
			{
				put("]");
				any = true;
			}
			if (*indexPart)
			{
				separate();
				put(indexPart);
			}
			if (preIndexed)
			{
				put("]");
				any = true;
			}
			if (outerDisp)
			{
				if (any)
					put(",");
				put(od == 2 ? dasmSignedHex16(outerDisp).s : dasmSignedHex32(outerDisp).s);
			}
			put(")");
			return t;
		}
	} // namespace

	DasmNumberText dasmSignedHex8(uint32_t value)
	{
		return signedHex(value, 0x80);
	}
	DasmNumberText dasmSignedHex16(uint32_t value)
	{
		return signedHex(value, 0x8000);
	}
	DasmNumberText dasmSignedHex32(uint32_t value)
	{
		return signedHex(value, 0x80000000);
	}

	DasmNumberText dasmSignedImm(DasmContext& ctx, int size)
	{
		const uint32_t value = fetchImm(ctx, size);
		const DasmNumberText hex = size == dasmByte	  ? dasmSignedHex8(value)
								   : size == dasmWord ? dasmSignedHex16(value)
													  : dasmSignedHex32(value);
		DasmNumberText t;
		t.s[0] = '#';
		memcpy(t.s + 1, hex.s, sizeof(t.s) - 1); // at most "-$80000000"
		t.s[sizeof(t.s) - 1] = 0;
		return t;
	}

	DasmNumberText dasmUnsignedImm(DasmContext& ctx, int size)
	{
		DasmNumberText t;
		snprintf(t.s, sizeof(t.s), "#$%x", fetchImm(ctx, size));
		return t;
	}

	// Uses just the low six bits of ea, so callers can pass the whole opcode. The size matters for
	// the immediate form alone, where it sets how much is fetched.
	DasmOperandText dasmEaText(DasmContext& ctx, uint32_t ea, int size)
	{
		DasmOperandText t;
		const uint32_t reg = ea & 7;
		switch ((ea >> 3) & 7)
		{
		case 0:
			snprintf(t.s, sizeof(t.s), "D%u", reg);
			break;
		case 1:
			snprintf(t.s, sizeof(t.s), "A%u", reg);
			break;
		case 2:
			snprintf(t.s, sizeof(t.s), "(A%u)", reg);
			break;
		case 3:
			snprintf(t.s, sizeof(t.s), "(A%u)+", reg);
			break;
		case 4:
			snprintf(t.s, sizeof(t.s), "-(A%u)", reg);
			break;
		case 5:
			snprintf(t.s, sizeof(t.s), "(%s,A%u)", dasmSignedHex16(ctx.fetch16()).s, reg);
			break;
		case 6:
		{
			char base[12];
			snprintf(base, sizeof(base), "A%u", reg);
			return indexedText(ctx, base);
		}
		default:
			switch (reg)
			{
			case 0:
				snprintf(t.s, sizeof(t.s), "$%x.w", ctx.fetch16());
				break;
			case 1:
				snprintf(t.s, sizeof(t.s), "$%x.l", ctx.fetch32());
				break;
			case 2:
			{
				// A PC-relative address counts from its extension word, so pc is kept before the
				// fetch. With that word at 0x1002 and a displacement of 0x10, the comment shows
				// $1012.
				const uint32_t where = ctx.pc;
				const uint32_t disp = ctx.fetch16();
				snprintf(t.s, sizeof(t.s), "(%s,PC)", dasmSignedHex16(disp).s);
				snprintf(ctx.comment, sizeof(ctx.comment), "; ($%x)", where + uint32_t(int32_t(int16_t(disp))));
				break;
			}
			case 3:
				return indexedText(ctx, "PC");
			case 4:
				snprintf(t.s, sizeof(t.s), "%s", dasmUnsignedImm(ctx, size).s);
				break;
			default:
				snprintf(t.s, sizeof(t.s), "INVALID %x", ea & 0x3F);
				break;
			}
		}
		return t;
	}

	DasmOperandText dasmMovemList(uint32_t mask, bool predecrement)
	{
		DasmOperandText t;
		t.s[0] = 0;
		size_t used = 0;
		// Normally D0 is bit 0 and A7 is bit 15; with predecrement D0 is bit 15 and A7 is bit 0.
		auto named = [&](int r) -> bool
		{
			// r: 0-7 data, 8-15 address registers
			const int bit = predecrement ? (r < 8 ? 15 - r : 7 - (r - 8)) : r;
			return (mask >> bit) & 1;
		};
		for (int bank = 0; bank < 2; ++bank)
		{
			const char letter = bank ? 'A' : 'D';
			for (int r = 0; r < 8; ++r)
			{
				if (!named(bank * 8 + r))
					continue;
				int last = r;
				// Joins neighbours into a range, which stops at the end of its bank: 0x0307
				// without predecrement gives D0-D2/A0-A1.
				while (last < 7 && named(bank * 8 + last + 1))
					++last;
				int n = snprintf(t.s + used, sizeof(t.s) - used, "%s%c%d", used ? "/" : "", letter, r);
				used += size_t(n);
				if (last != r)
				{
					n = snprintf(t.s + used, sizeof(t.s) - used, "-%c%d", letter, last);
					used += size_t(n);
				}
				r = last;
			}
		}
		return t;
	}

	// Bits 11 and 5 tell whether offset and width are in data registers or immediate. 0x0100 gives
	// offset 4 and, from a width field of 0, width 32.
	DasmBitfieldText dasmBitfieldSpec(uint32_t x)
	{
		DasmBitfieldText t;
		if (x & 0x800)
			snprintf(t.offset, sizeof(t.offset), "D%u", (x >> 6) & 7);
		else
			snprintf(t.offset, sizeof(t.offset), "%u", (x >> 6) & 31);
		if (x & 0x20)
			snprintf(t.width, sizeof(t.width), "D%u", x & 7);
		else
			snprintf(t.width, sizeof(t.width), "%u", dasmBitfieldWidths[x & 31]);
		return t;
	}

	// Modes 0 to 6 are tested against mask bits 11 down to 5; mode 7 looks its bit up by register.
	// Registers 5 to 7 have no bit there and fail, unless the mask is zero, which lifts the check.
	int dasmEaAllowed(uint32_t ea, uint32_t eaMask)
	{
		if (!eaMask)
			return 1;
		const uint32_t mode = (ea >> 3) & 7;
		if (mode < 7)
			return (eaMask >> (11 - mode)) & 1;
		static const uint32_t mode7Bits[8] = {0x010, 0x008, 0x002, 0x001, 0x004, 0, 0, 0};
		return (eaMask & mode7Bits[ea & 7]) ? 1 : 0;
	}

	// Needs no table row: the top four bits of the opcode choose between the F-line text and the
	// illegal one.
	void dasmModelPlaceholder(DasmContext& ctx)
	{
		if ((ctx.ir & 0xF000) == 0xF000)
			ctx.print("dc.w    $%04x; opcode 1111", ctx.ir);
		else
			ctx.print("dc.w $%04x; ILLEGAL", ctx.ir);
	}
} // namespace cpu68k
