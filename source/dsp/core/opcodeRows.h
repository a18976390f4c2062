#pragma once

// The opcode table: one row per instruction id, in id order, made from the instruction list
// (instructionList.h), and the rule that finds an operand field in a row's pattern. Constant data, visible to the compiler so that a
// handler or an emitter reading a field through Opcodes::getFieldValue<Id, Field> gets its shift and mask fixed at build time, and fails to
// compile when its row has no such field. Any thread.

#include "dsp/core/opcodeTypes.h"

namespace dsp56k
{
	inline constexpr OpcodeInfo g_opcodes[InstructionCount] = {
#define DSP56K_OPCODE_ROW(id, interpreter, handler, translator, state, extension, flags, pattern, syntax)                                  \
	{id, pattern, syntax, extension, flags},
		DSP56K_INSTRUCTIONS(DSP56K_OPCODE_ROW)
#undef DSP56K_OPCODE_ROW
	};

	namespace opcodeRows
	{
		struct FieldSpelling
		{
			char letter;
			uint32_t length;
		};

		// clang-format off
		inline constexpr FieldSpelling g_fieldSpellings[Field_COUNT] = {
			{'a', 1}, {'a', 3}, {'a', 4}, {'a', 5}, {'a', 6}, {'a', 12},
			{'b', 5},
			{'C', 4},
			{'d', 1}, {'d', 2}, {'d', 3}, {'d', 4}, {'d', 5}, {'d', 6},
			{'D', 1}, {'D', 4}, {'D', 5}, {'D', 6},
			{'e', 1}, {'e', 2}, {'E', 2}, {'e', 5}, {'e', 6},
			{'f', 2}, {'F', 1},
			{'g', 3},
			{'h', 4},
			{'i', 1}, {'i', 5}, {'i', 6}, {'i', 8},
			{'J', 1}, {'J', 2}, {'J', 3},
			{'k', 1},
			{'L', 1}, {'L', 2},
			{'m', 2}, {'M', 2}, {'M', 3},
			{'p', 6},
			{'q', 2}, {'q', 3}, {'q', 1}, {'q', 5}, {'q', 6},
			{'Q', 2}, {'Q', 3}, {'Q', 4},
			{'r', 2}, {'R', 3},
			{'s', 1}, {'s', 3}, {'s', 4}, {'s', 5},
			{'S', 1}, {'S', 3},
			{'t', 3}, {'T', 3},
			{'w', 1}, {'W', 1},
			{'l', 1},
			{'o', 1}, {'o', 2}, {'o', 3}, {'o', 4}, {'o', 5}, {'o', 6},
			{'?', 8},
			{'?', 16},
		};
		// clang-format on

		// A field is the first run of its letter with exactly its length; a letter that occurs
		// in runs of several lengths gives several fields ("aaaa0aaaaa").
		constexpr FieldInfo findField(const char* _pattern, FieldSpelling _f)
		{
			int i = 0;
			while (i < 24)
			{
				if (_pattern[i] != _f.letter)
				{
					++i;
					continue;
				}
				int run = 0;
				while (i + run < 24 && _pattern[i + run] == _f.letter)
					++run;
				if (static_cast<uint32_t>(run) == _f.length)
				{
					const uint32_t shift = 24 - _f.length - static_cast<uint32_t>(i);
					return {shift, _f.length, (1u << _f.length) - 1};
				}
				i += run;
			}
			return {0, 0, 0};
		}

		constexpr FieldInfo fieldOf(Instruction _i, Field _f)
		{
			return findField(g_opcodes[_i].pattern, g_fieldSpellings[_f]);
		}
	} // namespace opcodeRows
} // namespace dsp56k
