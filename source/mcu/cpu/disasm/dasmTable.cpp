// Table build and the entry points.

#include "dasmTable.h"

#include "dasmRoutines.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace cpu68k
{
	namespace
	{
		// Claims every opcode that no row claims.
		const DasmOpcodeEntry unclaimedRow = {dasmIllegal, 0, 0, 0, "dc.w $%04x; ILLEGAL", dasmByte, 0, 0};

		// One pointer per 16-bit opcode. After the build each points into the sorted rows of
		// fillTable() or to unclaimedRow, so lookups need no null check.
		std::array<const DasmOpcodeEntry*, 0x10000> instructionTable;
		std::once_flag tableBuilt;

		// A release store pairs with the acquire loads, so whatever a thread prepared before
		// installing its provider is visible to the thread that calls it.
		std::atomic<DasmMemoryProvider> memoryProvider{nullptr};

		bool isMoveRow(const DasmOpcodeEntry& row)
		{
			return row.textFn == dasmMove;
		}

		bool rowApplies(const DasmOpcodeEntry& row, uint32_t opcode)
		{
			if ((opcode & row.mask) != row.match)
				return false;
			if (isMoveRow(row))
			{
				// MOVE keeps its destination register in bits 11-9 and the mode in bits 8-6, the
				// reverse of the source field. This swaps them into the usual order: 0x22C0,
				// MOVE.L D0,(A1)+, gives 0x18 | 1 = 0x19.
				const uint32_t destination = ((opcode >> 3) & 0x38) | ((opcode >> 9) & 7);
				if (!dasmEaAllowed(destination, 0xBF8))
					return false;
			}
			return dasmEaAllowed(opcode, row.eaMask) != 0;
		}

		void fillTable()
		{
			// Static because instructionTable keeps pointers into this array after the function
			// returns.
			static std::array<DasmOpcodeEntry, dasmOpcodeRowCount + 1> sorted;
			std::copy(std::begin(dasmOpcodeInfo), std::end(dasmOpcodeInfo), sorted.begin());
			// The stable sort leaves rows with equally many mask bits in their table order, which
			// therefore decides between them. The terminator is outside the sorted range and stays
			// last, where the search loop stops on its null textFn.
			std::stable_sort(sorted.begin(), sorted.begin() + dasmOpcodeRowCount,
							 [](const DasmOpcodeEntry& a, const DasmOpcodeEntry& b) { return dasmCompareRows(a, b) < 0; });

			for (uint32_t opcode = 0; opcode < 0x10000; ++opcode)
			{
				instructionTable[opcode] = &unclaimedRow;
				// The first match wins, so a row with mask 0xFFFF is tried before one with mask
				// 0xFFF8 and can carve a special case out of it.
				for (const DasmOpcodeEntry* row = sorted.data(); row->textFn; ++row)
				{
					if (rowApplies(*row, opcode))
					{
						instructionTable[opcode] = row;
						break;
					}
				}
			}
		}

		uint32_t run(char* text, uint32_t pc, uint32_t model, DasmContext& ctx)
		{
			buildDasmTable();
			// Comes before anything is written, so a refused model leaves the caller's text alone.
			// It also sets the class that the row test below needs.
			if (!dasmModelClass(model, ctx.cpuClass, ctx.addressMask))
				return 0;
			ctx.pc = pc;
			ctx.comment[0] = 0;
			ctx.ir = ctx.fetch16();

			const DasmOpcodeEntry& row = *instructionTable[ctx.ir];
			// A test of 0 means the row has no model restriction; otherwise it is a set of class
			// bits, one of which must match.
			if (row.test && !(ctx.cpuClass & row.test))
				dasmModelPlaceholder(ctx);
			else
				row.textFn(ctx, row);

			// The routine has written only into the context so far, so giving up here still leaves
			// the caller's buffer untouched.
			if (ctx.truncated)
				return 0;
			// The line is the instruction text followed by its comment, cut to the line's capacity.
			const size_t textLength = std::min(strlen(ctx.text), dasmMaxLineLength);
			// The comment gets what the instruction text left over: 70 characters of text leave
			// room for 10. The subtraction cannot wrap because textLength is already capped.
			const size_t commentLength = std::min(strlen(ctx.comment), dasmMaxLineLength - textLength);
			memcpy(text, ctx.text, textLength);
			memcpy(text + textLength, ctx.comment, commentLength);
			text[textLength + commentLength] = 0;
			return ctx.pc - pc;
		}
	} // namespace

	int dasmCompareRows(const DasmOpcodeEntry& left, const DasmOpcodeEntry& right)
	{
		// With left 0xFFFF and right 0xF000 this is 4 - 16 = -12, so left goes first.
		return __builtin_popcount(right.mask & 0xFFFF) - __builtin_popcount(left.mask & 0xFFFF);
	}

	void buildDasmTable()
	{
		std::call_once(tableBuilt, fillTable);
	}

	const DasmOpcodeEntry& dasmInstructionRow(uint32_t opcode)
	{
		buildDasmTable();
		return *instructionTable[opcode & 0xFFFF];
	}

	bool dasmModelClass(uint32_t model, uint32_t& cpuClass, uint32_t& addressMask)
	{
		static const uint32_t classes[10] = {0,
											 dasmClass68000,
											 dasmClass68010,
											 dasmClass68020,
											 dasmClass68020,
											 dasmClass68030,
											 dasmClass68030,
											 dasmClass68040,
											 dasmClass68040,
											 dasmClass68040};
		if (model < 1 || model > 9)
			return false;
		cpuClass = classes[model];
		// Models 3 and 4 share a class and differ here: model 3 has 24 address bits, model 4 has
		// 32.
		addressMask = model <= 3 ? 0xFFFFFF : 0xFFFFFFFF;
		return true;
	}

	uint32_t disassemble(char* text, uint32_t pc, uint32_t model, const DasmMemory& memory)
	{
		DasmContext ctx;
		ctx.memory = &memory;
		return run(text, pc, model, ctx);
	}

	uint32_t disassemble(char* text, uint32_t pc, uint32_t model)
	{
		// Loaded once into a local, so another thread removing the provider cannot turn it null
		// between the test and the call.
		const DasmMemoryProvider provider = memoryProvider.load(std::memory_order_acquire);
		const DasmMemory* memory = provider ? provider() : nullptr;
		if (!memory)
		{
			buildDasmTable();
			return 0;
		}
		return disassemble(text, pc, model, *memory);
	}

	const char* disassembleToStatic(uint32_t pc, uint32_t model)
	{
		thread_local char output[dasmTextCapacity];
		// A failed call does not touch the buffer, so without this the previous line would be
		// returned again.
		output[0] = 0;
		disassemble(output, pc, model);
		return output;
	}

	uint32_t disassembleRaw(char* text, uint32_t pc, const uint8_t* bytes, size_t length, uint32_t model)
	{
		if (!bytes)
			length = 0;
		DasmContext ctx;
		// A null buffer is handled as an empty one with a non-null pointer.
		ctx.rawBytes = bytes ? bytes : reinterpret_cast<const uint8_t*>("");
		ctx.rawBase = pc;
		ctx.rawLength = length;
		return run(text, pc, model, ctx);
	}

	int isValidInstruction(uint32_t opcode, uint32_t model)
	{
		const DasmOpcodeEntry& row = dasmInstructionRow(opcode);
		if (row.textFn == dasmIllegal)
			return 0;
		// The lists that rule an opcode out, by model. Model 2 rejects rows on lists B, C or D but
		// still accepts one that is on list A alone.
		static const uint8_t listsByModel[10] = {0,
												 dasmListA | dasmListB | dasmListC | dasmListD,
												 dasmListB | dasmListC | dasmListD,
												 dasmListC | dasmListD,
												 dasmListC | dasmListD,
												 dasmListC | dasmListD,
												 dasmListC | dasmListD,
												 dasmListD,
												 dasmListD,
												 dasmListD};
		if (model >= 1 && model <= 9 && (row.lists & listsByModel[model]))
			return 0;
		// Rows on dasmListModule pass for models 3 and 4 only.
		if (model == 3 || model == 4)
			return 1;
		return (row.lists & dasmListModule) ? 0 : 1;
	}

	void setDasmMemoryProvider(DasmMemoryProvider provider)
	{
		memoryProvider.store(provider, std::memory_order_release);
	}

	DasmMemoryProvider getDasmMemoryProvider()
	{
		return memoryProvider.load(std::memory_order_acquire);
	}
} // namespace cpu68k
