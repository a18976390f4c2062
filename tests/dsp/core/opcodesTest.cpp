#include "dsp/core/opcodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace dsp56k
{
	namespace
	{
		const Opcodes& opcodes()
		{
			static const Opcodes o;
			return o;
		}

		// The rows of a list that are valid for a word (a search answers the last of them).
		uint32_t countValid(const Opcodes::OpcodeList& _list, TWord _word, Instruction* _last = nullptr)
		{
			uint32_t n = 0;
			for (const auto* oi : _list)
			{
				if (Opcodes::isValid(*oi, _word))
				{
					++n;
					if (_last)
						*_last = oi->instruction;
				}
			}
			return n;
		}
	} // namespace

	TEST(Opcodes, TableAndListSizes)
	{
		for (int i = 0; i < InstructionCount; ++i)
		{
			EXPECT_EQ(g_opcodes[i].instruction, i);
			EXPECT_EQ(std::strlen(g_opcodes[i].pattern), 24u) << i;
			EXPECT_EQ(g_opcodes[i].mask0 & g_opcodes[i].mask1, 0u) << i;
		}
		EXPECT_EQ(InstructionCount, 238);
		EXPECT_EQ(Field_COUNT, 70u);

		const auto& o = opcodes();
		EXPECT_EQ(o.getNonParallelOpcodes().size(), 188u);
		EXPECT_EQ(o.getParallelMoveOpcodes().size(), 17u);
		EXPECT_EQ(o.getParallelAluOpcodes().size(), 32u);

		auto contains = [](const Opcodes::OpcodeList& _l, Instruction _i)
		{ return std::any_of(_l.begin(), _l.end(), [_i](const OpcodeInfo* _oi) { return _oi->instruction == _i; }); };
		EXPECT_FALSE(contains(o.getNonParallelOpcodes(), ResolveCache));
		EXPECT_FALSE(contains(o.getParallelMoveOpcodes(), ResolveCache));
		EXPECT_TRUE(contains(o.getNonParallelOpcodes(), Parallel));
		EXPECT_TRUE(contains(o.getParallelMoveOpcodes(), Ifcc));
		EXPECT_TRUE(contains(o.getParallelAluOpcodes(), Abs));

		// Lists keep table order.
		for (const auto* l : {&o.getNonParallelOpcodes(), &o.getParallelMoveOpcodes(), &o.getParallelAluOpcodes()})
			EXPECT_TRUE(std::is_sorted(l->begin(), l->end(),
									   [](const OpcodeInfo* _a, const OpcodeInfo* _b) { return _a->instruction < _b->instruction; }));
	}

	TEST(Opcodes, FieldTable)
	{
		struct Case
		{
			Instruction i;
			Field f;
			uint32_t shift, width;
		};
		const Case cases[] = {
			{Bcc_xxx, Field_aaaa, 6, 4},
			{Bcc_xxx, Field_aaaaa, 0, 5},
			{Bcc_xxx, Field_CCCC, 12, 4},
			{Bcc_xxx, Field_a, 0, 0},
			{Move_XY, Field_MM, 11, 2},
			{Move_XY, Field_mm, 20, 2},
			{Move_XY, Field_w, 22, 1},
			{Move_XY, Field_W, 15, 1},
			{Abs, Field_MoveBits, 8, 16},
			{Abs, Field_d, 3, 1},
			{Ifcc, Field_AluByte, 0, 8},
			{Abs, Field_AluByte, 0, 0},
			{Jmp_xxx, Field_aaaaaaaaaaaa, 0, 12},
			{Lua_Rn, Field_aaa, 11, 3},
			{Lua_Rn, Field_aaaa, 4, 4},
			{Lua_Rn, Field_dddd, 0, 4},
			{Move_Lea, Field_L, 19, 1},
			{Move_Lea, Field_LL, 16, 2},
			{Movep_SXqq, Field_q, 6, 1},
			{Movep_SXqq, Field_qqqqq, 0, 5},
			{Move_XeaR, Field_ff, 18, 2},
			{Move_XeaR, Field_F, 16, 1},
			{Move_XeaR, Field_d, 17, 1},
			{Add_xxxx, Field_ooooo, 9, 5},
			{Add_xxxx, Field_oo, 4, 2},
			{Div, Field_oooooo, 8, 6},
			{Div, Field_ooo, 0, 3},
			{Dmac, Field_s, 8, 1},
		};
		for (const auto& c : cases)
		{
			const auto& fi = Opcodes::getFieldInfo(c.i, c.f);
			EXPECT_EQ(fi.width, c.width) << g_opcodes[c.i].syntax << " field " << c.f;
			if (c.width)
			{
				EXPECT_EQ(fi.shift, c.shift) << g_opcodes[c.i].syntax << " field " << c.f;
				EXPECT_EQ(fi.mask, (1u << c.width) - 1);
			}
		}
		EXPECT_FALSE(Opcodes::hasField(Nop, Field_l));

		// An operand split over two runs: Bcc xxx with displacement 0x1ff.
		const TWord bcc = 0x050000 | (0xa << 12) | (0xf << 6) | 0x1f;
		EXPECT_EQ(Opcodes::getFieldValue(Bcc_xxx, Field_aaaa, Field_aaaaa, bcc), 0x1ffu);
		EXPECT_EQ(Opcodes::getFieldValue(Bcc_xxx, Field_CCCC, bcc), 0xau);

		EXPECT_TRUE(Opcodes::isNonParallel(Jmp_xxx));
		EXPECT_FALSE(Opcodes::isNonParallel(Ifcc));
		EXPECT_FALSE(Opcodes::isNonParallel(Add_SD));
	}

	TEST(Opcodes, DecodingTheTrickyWords)
	{
		const auto& o = opcodes();
		Instruction a, b;

		// Word 0: NOP first; the plain list alone would answer the internal row.
		EXPECT_EQ(o.getInstructionTypes(0, a, b), 1u);
		EXPECT_EQ(a, Nop);
		EXPECT_EQ(b, InvalidInstruction);
		ASSERT_NE(o.findNonParallelOpcodeInfo(0), nullptr);
		EXPECT_EQ(o.findNonParallelOpcodeInfo(0)->instruction, Parallel);
		EXPECT_EQ(o.getInstructionLength(0), 1u);

		// ALU byte 0x19 fits TFR (JJJ = 001) and RND; TFR gives way.
		const TWord moveXY = 0x200000 | (0x04 << 13) | (0x05 << 8); // MOVE X0,X1 (S,D)
		EXPECT_EQ(o.getInstructionTypes(moveXY | 0x19, a, b), 2u);
		EXPECT_EQ(a, Rnd);
		EXPECT_EQ(b, Move_SD);

		// ALU byte 0 never decodes an ALU half.
		EXPECT_EQ(o.getInstructionTypes(moveXY, a, b), 1u);
		EXPECT_EQ(a, Move_SD);
		EXPECT_EQ(b, InvalidInstruction);

		// MOVE X:(Rn + xxxx) against JCLR with MMM = 110: the JCLR row's extension kind forbids it.
		const TWord moveRnxxxx = 0x0a70c4 | (2 << 8); // MOVE X:(R2 + xxxx),A
		EXPECT_TRUE(g_opcodes[Jclr_ea].match(moveRnxxxx));
		EXPECT_FALSE(Opcodes::isValid(g_opcodes[Jclr_ea], moveRnxxxx));
		EXPECT_EQ(o.getInstructionTypes(moveRnxxxx, a, b), 1u);
		EXPECT_EQ(a, Move_XRnxxxx);
		EXPECT_EQ(o.getInstructionLength(moveRnxxxx), 2u);

		// Bit number 24 makes every bit instruction invalid for the word.
		const TWord bsetX = 0x0a4020 | (3 << 11); // BSET #n,X:(R0)+
		EXPECT_EQ(o.findNonParallelOpcodeInfo(bsetX | 23)->instruction, Bset_ea);
		EXPECT_EQ(o.findNonParallelOpcodeInfo(bsetX | 24), nullptr);

		// CMP with JJJ 1-3 gives way to the rows that own those codes.
		EXPECT_EQ(o.findParallelAluOpcodeInfo(0x200000 | 0x1d)->instruction, Max);
		EXPECT_EQ(o.findParallelAluOpcodeInfo(0x200000 | 0x15)->instruction, Maxm);
		EXPECT_EQ(o.findParallelAluOpcodeInfo(0x200000 | 0x25)->instruction, Sbc);
		EXPECT_EQ(o.findParallelAluOpcodeInfo(0x200000 | 0x45)->instruction, Cmp_S1S2);

		// A parallel word with no valid move half decodes to nothing.
		EXPECT_EQ(o.getInstructionTypes(0x200000 | (0x00 << 13) | (0x05 << 8) | 0x00, a, b), 0u);
		EXPECT_EQ(o.getInstructionLength(0x200000 | (0x00 << 13) | (0x05 << 8)), 0u);

		// An undecodable non-parallel word still counts one instruction, of no kind.
		EXPECT_EQ(o.getInstructionTypes(0x000007, a, b), 1u);
		EXPECT_EQ(a, InvalidInstruction);
	}

	TEST(Opcodes, Lengths)
	{
		EXPECT_EQ(Opcodes::getOpcodeLength(Add_xxxx, 0x0140c0), 2u);
		EXPECT_EQ(Opcodes::getOpcodeLength(Add_xx, 0x014080), 1u);
		EXPECT_EQ(Opcodes::getOpcodeLength(Bchg_ea, 0x0b5800), 1u); // MMM = 011
		EXPECT_EQ(Opcodes::getOpcodeLength(Bchg_ea, 0x0b7000), 2u); // MMM:RRR = 110 000
		EXPECT_EQ(Opcodes::getOpcodeLength(Do_xxx, 0x060080), 2u);
		EXPECT_EQ(Opcodes::getOpcodeLength(Bra_xxxx, 0x0d10c0), 2u);
		EXPECT_EQ(Opcodes::getOpcodeLength(Move_Xea, 0x44f400), 2u); // #xxxxxx,X0
		EXPECT_EQ(Opcodes::getOpcodeLength(Move_Xea, 0x44d800), 1u);
		EXPECT_EQ(Opcodes::getInstructionLength(Abs, Move_Xea, 0x44f426), 2u);
		EXPECT_EQ(Opcodes::getInstructionLength(Abs, InvalidInstruction, 0x200026), 1u);
		EXPECT_EQ(Opcodes::getInstructionLength(InvalidInstruction, InvalidInstruction, 0x200026), 0u);
	}

	TEST(Opcodes, FlagsAndProgramWrites)
	{
		const auto& o = opcodes();
		EXPECT_EQ(Opcodes::getFlags(Bscc_xxxx, InvalidInstruction), OpcodeInfo::Branch | OpcodeInfo::Conditional | OpcodeInfo::PushesStack);
		EXPECT_EQ(Opcodes::getFlags(Abs, Move_Xea), OpcodeInfo::WritesCcr);
		EXPECT_EQ(Opcodes::getFlags(InvalidInstruction, InvalidInstruction), 0u);
		EXPECT_TRUE(Opcodes::isRep(g_opcodes[Rep_xxx]));
		EXPECT_TRUE(Opcodes::isRep(g_opcodes[Rep_S]));
		EXPECT_FALSE(Opcodes::isRep(g_opcodes[Do_xxx]));

		// MOVEM A,P:(R0)+ writes P; MOVEM P:(R0)+,A does not.
		EXPECT_TRUE(o.writesProgramMemory(0x07588e));
		EXPECT_FALSE(o.writesProgramMemory(0x07d88e));
		EXPECT_FALSE(o.writesProgramMemory(0));
		EXPECT_TRUE(Opcodes::isProgramWrite(Movep_Peapp, 0x084000));
		EXPECT_FALSE(Opcodes::isProgramWrite(Movep_Peapp, 0x08c000));
		EXPECT_FALSE(Opcodes::isProgramWrite(Movep_Spp, 0x084000));
	}

	TEST(Opcodes, MemoryAddressOfAnOperand)
	{
		const auto& o = opcodes();
		TWord addr;
		EMemArea area;

		// MOVE X:$12,A (X:aa)
		EXPECT_TRUE(o.getMemoryAddress(0x561200, 0, addr, area));
		EXPECT_EQ(area, MemArea_X);
		EXPECT_EQ(addr, 0x12u);

		// MOVE Y:$1234,A (absolute ea with extension word)
		EXPECT_TRUE(o.getMemoryAddress(0x5ef000, 0x1234, addr, area));
		EXPECT_EQ(area, MemArea_Y);
		EXPECT_EQ(addr, 0x1234u);

		// MOVE X:(R0)+,A: register based.
		EXPECT_TRUE(o.getMemoryAddress(0x56d800, 0, addr, area));
		EXPECT_EQ(addr, 0xff000000u);

		// MOVEP X:(R0),Y:$ffffc5 (pp): the peripheral side wins, s = 1 is Y.
		EXPECT_TRUE(o.getMemoryAddress(0x09e085, 0, addr, area));
		EXPECT_EQ(area, MemArea_Y);
		EXPECT_EQ(addr, 0xffffc5u);

		// No W field: nothing.
		EXPECT_FALSE(o.getMemoryAddress(0x0c0123, 0, addr, area));
		EXPECT_EQ(area, MemArea_None);
		EXPECT_EQ(addr, 0xffffffffu);
	}

	// Every word, against the scan of whole lists: each list's decode table answers the row the
	// scan answers; no list holds two valid rows for a word, except the plain list for word 0;
	// getInstructionTypes answers the one valid row of each half.
	TEST(OpcodesExhaustive, TablesAnswerAsTheScanForEveryWord)
	{
		const auto& o = opcodes();
		constexpr uint32_t chunk = 1 << 16;
		constexpr uint32_t words = 1 << 24;

		// The scan of a whole list, in list order. Rows whose fixed bits in the top byte differ
		// from the word's cannot be valid and are left out beforehand, per top byte.
		struct Scan
		{
			const Opcodes::OpcodeList* list;
			std::vector<std::vector<size_t>> rowsByTopByte;

			explicit Scan(const Opcodes::OpcodeList& _list) : list(&_list), rowsByTopByte(256)
			{
				for (uint32_t top = 0; top < 256; ++top)
				{
					for (size_t r = 0; r < _list.size(); ++r)
					{
						const OpcodeInfo& oi = *_list[r];
						if ((((top << 16) ^ oi.mask1) & (oi.mask0 | oi.mask1) & 0xff0000) == 0)
							rowsByTopByte[top].push_back(r);
					}
				}
			}

			// The number of valid rows; the last one into _last.
			uint32_t run(TWord _w, const OpcodeInfo*& _last) const
			{
				uint32_t n = 0;
				_last = nullptr;
				for (const size_t r : rowsByTopByte[_w >> 16])
				{
					if (Opcodes::isValid(*(*list)[r], _w))
					{
						++n;
						_last = (*list)[r];
					}
				}
				return n;
			}
		};
		const Scan scans[3] = {Scan(o.getNonParallelOpcodes()), Scan(o.getParallelMoveOpcodes()), Scan(o.getParallelAluOpcodes())};

		std::atomic<uint32_t> next{0};
		std::mutex mutex;
		std::vector<TWord> ambiguous, disagree, tableDiffers;
		std::atomic<uint64_t> decoded{0};

		auto worker = [&]
		{
			std::vector<TWord> localAmbiguous, localDisagree, localTableDiffers;
			uint64_t localDecoded = 0;
			for (;;)
			{
				const uint32_t begin = next.fetch_add(chunk);
				if (begin >= words)
					break;
				for (TWord w = begin; w < begin + chunk; ++w)
				{
					const OpcodeInfo* found[3];
					uint32_t valid[3];
					for (int l = 0; l < 3; ++l)
					{
						valid[l] = scans[l].run(w, found[l]);
						if (o.findOpcodeInfo(w, *scans[l].list) != found[l] && localTableDiffers.size() < 16)
							localTableDiffers.push_back(w);
					}
					auto id = [](const OpcodeInfo* _oi) { return _oi ? _oi->instruction : InvalidInstruction; };

					Instruction a, b;
					const uint32_t count = o.getInstructionTypes(w, a, b);
					bool ok;
					if (isNonParallelOpcode(w))
					{
						if (valid[0] > 1 && w != 0)
							localAmbiguous.push_back(w);
						ok = w == 0 ? a == Nop : (a == id(found[0]) && count == 1);
						localDecoded += found[0] != nullptr;
					}
					else
					{
						const Instruction move = id(found[1]);
						const Instruction alu = (w & 0xff) ? id(found[2]) : InvalidInstruction;
						if (valid[1] > 1 || ((w & 0xff) && valid[2] > 1))
							localAmbiguous.push_back(w);
						if (alu != InvalidInstruction)
							ok = a == alu && b == move && count == (move != InvalidInstruction ? 2u : 1u);
						else
							ok = a == move && b == InvalidInstruction && count == (move != InvalidInstruction ? 1u : 0u);
						localDecoded += move != InvalidInstruction;
					}
					if (!ok && localDisagree.size() < 16)
						localDisagree.push_back(w);
				}
			}
			std::lock_guard lock(mutex);
			ambiguous.insert(ambiguous.end(), localAmbiguous.begin(), localAmbiguous.end());
			disagree.insert(disagree.end(), localDisagree.begin(), localDisagree.end());
			tableDiffers.insert(tableDiffers.end(), localTableDiffers.begin(), localTableDiffers.end());
			decoded += localDecoded;
		};

		const unsigned threads = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
		std::vector<std::thread> pool;
		for (unsigned t = 0; t < threads; ++t)
			pool.emplace_back(worker);
		for (auto& t : pool)
			t.join();

		auto first = [](std::vector<TWord>& _v)
		{
			std::sort(_v.begin(), _v.end());
			return _v.empty() ? 0 : _v[0];
		};
		EXPECT_TRUE(tableDiffers.empty()) << "a decode table and the scan disagree at " << std::hex << first(tableDiffers);
		EXPECT_TRUE(ambiguous.empty()) << ambiguous.size() << " words match two rows, first " << std::hex << first(ambiguous);
		EXPECT_TRUE(disagree.empty()) << "getInstructionTypes disagrees at " << std::hex << first(disagree);
		EXPECT_GT(decoded.load(), words / 2) << "most words decode";
		EXPECT_EQ(countValid(o.getNonParallelOpcodes(), 0), 2u);
	}

	// A list that is not one of the decoder's own is searched by the scan.
	TEST(Opcodes, OtherListsAreScanned)
	{
		const auto& o = opcodes();
		const Opcodes::OpcodeList onlyAbs = {&g_opcodes[Abs]};
		const TWord absA = 0x200026; // ABS A with a register move
		EXPECT_EQ(o.findOpcodeInfo(absA, onlyAbs), &g_opcodes[Abs]);
		EXPECT_EQ(o.findOpcodeInfo(absA, onlyAbs), Opcodes::findOpcodeInfoByScan(absA, onlyAbs));
		EXPECT_EQ(o.findOpcodeInfo(0x000007, onlyAbs), nullptr);
	}
} // namespace dsp56k
