#pragma once

// The instruction ids, operand field ids and table rows of the DSP instruction decoder.
// Constant data: any thread.

#include "dsp/core/instructionList.h"
#include "dsp/core/types.h"

#include <cstdint>

namespace dsp56k
{
	// The instruction id: a row of the opcode table, in table order (instructionList.h). ResolveCache
	// and Parallel encode nothing of their own: they name states of the interpreter's decode cache.
	enum Instruction : int32_t
	{
#define DSP56K_INSTRUCTION_ID(id, ...) id,
		DSP56K_INSTRUCTIONS(DSP56K_INSTRUCTION_ID)
#undef DSP56K_INSTRUCTION_ID

			InstructionCount,
		InvalidInstruction = -1
	};

	// The operand fields: a pattern letter and a run length, both spelled in the name. Letters are
	// case-sensitive. Field_l is used by no pattern.
	// clang-format off
	enum Field : uint32_t
	{
		Field_a, Field_aaa, Field_aaaa, Field_aaaaa, Field_aaaaaa, Field_aaaaaaaaaaaa,
		Field_bbbbb,
		Field_CCCC,
		Field_d, Field_dd, Field_ddd, Field_dddd, Field_ddddd, Field_dddddd,
		Field_D, Field_DDDD, Field_DDDDD, Field_DDDDDD,
		Field_e, Field_ee, Field_EE, Field_eeeee, Field_eeeeee,
		Field_ff, Field_F,
		Field_ggg,
		Field_hhhh,
		Field_i, Field_iiiii, Field_iiiiii, Field_iiiiiiii,
		Field_J, Field_JJ, Field_JJJ,
		Field_k,
		Field_L, Field_LL,
		Field_mm, Field_MM, Field_MMM,
		Field_pppppp,
		Field_qq, Field_qqq, Field_q, Field_qqqqq, Field_qqqqqq,
		Field_QQ, Field_QQQ, Field_QQQQ,
		Field_rr, Field_RRR,
		Field_s, Field_sss, Field_ssss, Field_sssss,
		Field_S, Field_SSS,
		Field_ttt, Field_TTT,
		Field_w, Field_W,
		Field_l,
		Field_o, Field_oo, Field_ooo, Field_oooo, Field_ooooo, Field_oooooo,
		Field_AluByte,	// the 8 '?' of a move row: the ALU half
		Field_MoveBits, // the 16 '?' of an ALU row: the move half

		Field_COUNT
	};
	// clang-format on

	// Where a field sits in a word; width 0 when the instruction has no such field.
	struct FieldInfo
	{
		uint32_t shift;
		uint32_t width;
		uint32_t mask;
	};

	// One row of the opcode table. The pattern is 24 characters, the first one bit 23: '0' and '1'
	// are fixed, '?' belongs to the other half of a parallel instruction, letters are fields
	// ('o' marks bits the instruction ignores).
	struct OpcodeInfo
	{
		// What the second instruction word holds.
		enum ExtensionKind : uint32_t
		{
			NoExtension = 0,
			EffectiveAddress = 1, // MMM:RRR may be 110 000: the extension word is the address
			ImmediateData = 2,	  // immediate data; MMM:RRR 110 100 allowed with an ea field
			EffectiveAddressOrImmediate = 3,
			AbsoluteAddress = 4, // always: loop end of DO, target of JCLR and relatives
			PcRelative = 8,		 // always: a PC-relative displacement
		};

		enum Flags : uint32_t
		{
			Branch = 0x001,
			Loop = 0x002,
			Conditional = 0x004,
			CacheControl = 0x008,
			Return = 0x010,
			RepImmediate = 0x020,
			RepOperand = 0x040,
			PushesStack = 0x080,
			WritesCcr = 0x100,
			WritesSr = 0x200,
			DoLoop = 0x400,
		};

		constexpr OpcodeInfo(Instruction _instruction, const char* _pattern, const char* _syntax, uint32_t _extensionKind, uint32_t _flags)
			: instruction(_instruction), pattern(_pattern), syntax(_syntax), extensionKind(_extensionKind),
			  mask0(patternMask(_pattern, '0')), mask1(patternMask(_pattern, '1')), flags(_flags)
		{
		}

		// A word matches when its fixed bits are those of the pattern.
		constexpr bool match(TWord _word) const { return (_word & (mask0 | mask1)) == mask1; }

		bool isParallelAlu() const { return pattern[0] == '?'; }

		Instruction instruction;
		const char* pattern;
		const char* syntax;
		uint32_t extensionKind;
		uint32_t mask0; // 1 where the pattern has '0'
		uint32_t mask1; // 1 where the pattern has '1'
		uint32_t flags;

	private:
		static constexpr uint32_t patternMask(const char* _pattern, char _c)
		{
			uint32_t m = 0;
			for (int i = 0; i < 24; ++i)
				m = (m << 1) | (_pattern[i] == _c ? 1u : 0u);
			return m;
		}
	};

	// The 238 rows, indexed by instruction id, are g_opcodes of opcodeRows.h.

	// The field table: one entry per instruction and field, computed from the patterns at
	// compile time.
	struct FieldTable
	{
		FieldInfo info[InstructionCount][Field_COUNT];
	};
	extern const FieldTable g_fieldTable;
} // namespace dsp56k
