#include "flowTestFixture.h"
#include "../../support/rateLimitedLog.h"

#include <algorithm>
#include <iterator>

// Conditional execution and transfer, address calculation, DEBUG, RESET, the cache
// instructions, and the list of instructions that only report themselves.

namespace dsp56k::test
{
	namespace
	{
		using ProgramControl = FlowTest;

		// An ALU half of our own: A = $123 << 24, and flags Z and V set (N pending).
		void fakeAluHalf(DSP& _dsp, TWord)
		{
			_dsp.reg.a = 0x123ull << 24;
			_dsp.sr_set(SR_Z | SR_V);
			_dsp.setCcrDirty(0, 0xff000000000000ull);
		}

		TEST_F(ProgramControl, IfccKeepsTheFlagsIfccUUpdatesThem)
		{
			struct Case
			{
				const char* name;
				void (*handler)(DSP&, TWord);
				TWord cc;
				bool runs, flagsUpdated;
			};
			const Case cases[] = {
				{"ifcc true", &DSP::op_Ifcc, 0, true, false},
				{"ifcs false", &DSP::op_Ifcc, 8, false, false},
				{"ifcc.u true", &DSP::op_Ifcc_U, 0, true, true},
				{"ifcs.u false", &DSP::op_Ifcc_U, 8, false, false},
			};
			auto prepare = [&]
			{
				dsp.reg.a = 0;
				dsp.setSR(0x300 | SR_L);
				dsp.setCcrDirty(1, 0x80000000000000ull); // pending flags of a negative B
			};
			// What the ALU half alone leaves in SR.
			prepare();
			fakeAluHalf(dsp, 0);
			const TWord srOfAlu = dsp.getSR();

			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.name);
				prepare();
				const TWord srBefore = dsp.getSR();
				dsp.setCcrDirty(1, 0x80000000000000ull);
				dsp.pcCurrentInstruction = 0x100;
				dsp.getOpCacheEntry(0x100).opAlu = &fakeAluHalf;

				c.handler(dsp, 0x202000 | (c.cc << 8) | 0x01);

				EXPECT_EQ(dsp.reg.a, c.runs ? 0x123ull << 24 : 0ull);
				EXPECT_EQ(dsp.getSR(), c.flagsUpdated ? srOfAlu : srBefore);
			}
			EXPECT_NE(srOfAlu, dsp.getSR());
		}

		TEST_F(ProgramControl, IfccThroughTheDecoderWithARealAluHalf)
		{
			// add x0,a ifeq / ifeq.u: the ALU byte 0x40 is ADD X0,A.
			for (const bool update : {false, true})
			{
				SCOPED_TRACE(update);
				dsp.reg.a = 0;
				dsp.reg.x = 0x400000; // X0
				dsp.setSR(0x300 | SR_Z);
				execAt(0x100, {(update ? 0x203000u : 0x202000u) | (10u << 8) | 0x40});
				EXPECT_EQ(dsp.reg.a, 0x400000ull << 24);
				// The result is positive and not zero: only IFcc.U clears Z.
				EXPECT_EQ(dsp.getSR() & SR_Z, update ? 0u : SR_Z);

				dsp.reg.a = 0;
				dsp.setSR(0x300);
				execAt(0x100, {(update ? 0x203000u : 0x202000u) | (10u << 8) | 0x40});
				EXPECT_EQ(dsp.reg.a, 0u);
				EXPECT_EQ(dsp.getSR(), 0x300u);
			}
		}

		TEST_F(ProgramControl, TccTransfersOnlyWhenTheConditionHolds)
		{
			for (const bool holds : {false, true})
			{
				SCOPED_TRACE(holds);
				const TWord cc = holds ? 10 : 2; // EQ / NE with Z set
				dsp.setSR(0x300 | SR_Z);
				dsp.reg.a = 0x11223344556677ull;
				dsp.reg.b = 0x00aabbccddeeffull;
				dsp.reg.r[1] = 0x111;
				dsp.reg.r[2] = 0x222;

				execAt(0x100, {0x020008 | (cc << 12)}); // tcc a,b
				EXPECT_EQ(dsp.reg.b, holds ? 0x11223344556677ull : 0x00aabbccddeeffull);

				dsp.reg.b = 0x00aabbccddeeffull;
				execAt(0x100, {0x030102 | (cc << 12)}); // tcc b,a r1,r2
				EXPECT_EQ(dsp.reg.a, holds ? 0x00aabbccddeeffull : 0x11223344556677ull);
				EXPECT_EQ(dsp.reg.r[2], holds ? 0x111u : 0x222u);

				dsp.reg.r[2] = 0x222;
				dsp.reg.r[1] = 0x333;
				execAt(0x100, {0x020902 | (cc << 12)}); // tcc r1,r2
				EXPECT_EQ(dsp.reg.r[2], holds ? 0x333u : 0x222u);
				EXPECT_EQ(dsp.getSR(), 0x300u | SR_Z);
			}
		}

		TEST_F(ProgramControl, LuaFormsTheUpdatedAddressWithoutUpdating)
		{
			struct Case
			{
				const char* name;
				TWord word, r, n, m;
				uint32_t destIsN; // 0: R register 3, 1: N register 3 (checked at index 3)
				TWord expected;
			};
			// Source register 0 (ea forms, a56's encodings) or 2 (the (Rn + aa) form).
			const Case cases[] = {
				{"lua (r0)+,n3", 0x04581b, 5, 0, 0xffffff, 1, 6},
				{"lua (r0)-,r3", 0x045013, 5, 0, 0xffffff, 0, 4},
				{"lua (r0)+n0,r3", 0x044813, 5, 3, 0xffffff, 0, 8},
				{"lua (r0)-n0,r3", 0x044013, 5, 3, 0xffffff, 0, 2},
				{"lua (r0)+,r3 mod 8 wraps", 0x045813, 7, 0, 7, 0, 0},
				{"lua (r2+0),n3", 0b0000'0100'0000'0010'0000'1011, 0x13, 0, 0xffffff, 1, 0x13},
				{"lua (r2-3),n3 mod 16 wraps", 0b0000'0100'0011'1010'1101'1011, 0x11, 0, 15, 1, 0x1e},
				{"lua (r2+63),r3", 0b0000'0100'0001'1010'1111'0011, 0x100, 0, 0xffffff, 0, 0x13f},
			};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.name);
				const uint32_t src = (c.word & 0xfc0000) == 0x040000 && !(c.word & 0x004000) ? 2 : 0;
				dsp.resetHW();
				dsp.reg.r[src] = c.r;
				dsp.reg.n[src] = c.n;
				dsp.set_m(src, c.m);
				execAt(0x100, {c.word});
				EXPECT_EQ(c.destIsN ? dsp.reg.n[3] : dsp.reg.r[3], c.expected);
				EXPECT_EQ(dsp.reg.r[src], c.r);
			}
		}

		TEST_F(ProgramControl, LraIsRelativeToItself)
		{
			execAt(0x100, {0b0000'0100'0100'0000'0101'0100, 0xfffff0}); // lra -$10,r4
			EXPECT_EQ(dsp.reg.r[4], 0xf0u);
			EXPECT_EQ(dsp.reg.pc, 0x102u);
		}

		struct CountingDebugger : DebuggerInterface
		{
			void onAttach() override {}
			void onDetach() override {}
			void onJitBlockCreated(uint32_t, const JitBlockInfo*) override {}
			void onDebug() override { ++calls; }
			int calls = 0;
		};

		// Without a debugger, DEBUG is most likely a stray run through the DEBUG filler of the
		// board's P memory: its report comes once a second, with a count, not per instruction.
		TEST_F(ProgramControl, DebugWithoutADebuggerReportsOnceASecond)
		{
			CapturedLog log;
			const orvekTest::RateLimitWindow window;
			for (int i = 0; i < 1000; ++i)
				execAt(0x100, {0x000200}); // debug
			dsp.setSR(0x300 | SR_Z);
			for (int i = 0; i < 1000; ++i)
				execAt(0x100, {0x00030a}); // debugeq: holds
			const size_t conditional = log.count("Entering DEBUG mode because condition is met");
			const size_t plain = log.count("Entering DEBUG mode") - conditional;
			for (const size_t lines : {plain, conditional})
			{
				EXPECT_GE(lines, 1u);
				EXPECT_LE(lines, window.allowedLines());
			}
			EXPECT_EQ(dsp.reg.pc, 0x101u);
		}

		TEST_F(ProgramControl, DebugLogsAndContinuesWithoutADebugger)
		{
			CapturedLog log;
			execAt(0x100, {0x000200}); // debug
			EXPECT_EQ(log.count("dsp56k::DSP::op_Debug@"), 1u);
			EXPECT_EQ(log.count("Entering DEBUG mode"), 1u);
			EXPECT_EQ(dsp.reg.pc, 0x101u);

			CountingDebugger debugger;
			dsp.setDebugger(&debugger);
			dsp.setSR(0x300 | SR_Z);
			execAt(0x100, {0x00030a}); // debugeq: holds
			EXPECT_EQ(debugger.calls, 1);
			EXPECT_EQ(log.count("dsp56k::DSP::op_Debugcc@"), 1u);
			EXPECT_EQ(log.count("Entering DEBUG mode because condition is met"), 1u);
			EXPECT_EQ(log.count("Entering DEBUG mode"), 3u);

			execAt(0x100, {0x000302}); // debugne: does not hold
			EXPECT_EQ(debugger.calls, 1);
			EXPECT_EQ(log.count("Entering DEBUG mode"), 3u);
			dsp.setDebugger(nullptr);
		}

		TEST_F(ProgramControl, TrapccReportsOnlyWhenTheConditionHolds)
		{
			CapturedLog log;
			dsp.setSR(0x300 | SR_Z);
			execAt(0x100, {0x000012}); // trapne
			EXPECT_EQ(log.count("Not Implemented: "), 0u);
			execAt(0x100, {0x00001a}); // trapeq
			EXPECT_EQ(log.count("Not Implemented: TRAPcc\n"), 1u);
		}

		TEST_F(ProgramControl, ResetResetsThePeripheralsOnly)
		{
			dsp.reg.r[3] = 0x333;
			dsp.setSR(0x300 | SR_C | SR_LF);
			dsp.reg.la = 0x44;
			DspRegisterSnapshot before;
			dsp.readAllRegisters(before);
			const int resetsX = periphX.resets, resetsY = periphY.resets;
			execAt(0x100, {0x000084}); // reset
			EXPECT_EQ(periphX.resets, resetsX + 1);
			EXPECT_EQ(periphY.resets, resetsY + 1);
			DspRegisterSnapshot after;
			dsp.readAllRegisters(after);
			after.values[Reg_PC - Reg_X0] = before.values[Reg_PC - Reg_X0];
			after.values[Reg_ICTR - Reg_X0] = before.values[Reg_ICTR - Reg_X0];
			EXPECT_EQ(after.x, before.x);
			EXPECT_EQ(after.y, before.y);
			EXPECT_EQ(after.a, before.a);
			EXPECT_EQ(after.b, before.b);
			EXPECT_TRUE(std::equal(std::begin(after.values), std::end(after.values), std::begin(before.values)));
		}

		TEST_F(ProgramControl, PlockLocksTheSectorAndPfreeUnlocksAll)
		{
			auto& cache = dsp.getInstructionCache();
			execAt(0x100, {0x0bf081, 0x000280}); // plock $280
			const uint32_t sector = cache.findSector(0x280);
			ASSERT_NE(sector, InstructionCache::NoSector);
			EXPECT_TRUE(cache.isLocked(sector));
			EXPECT_EQ(dsp.reg.pc, 0x102u);

			execAt(0x100, {0x000001}); // pflushun: nothing
			EXPECT_TRUE(cache.isLocked(sector));
			execAt(0x100, {0x000002}); // pfree
			for (uint32_t s = 0; s < InstructionCache::SectorCount; ++s)
				EXPECT_FALSE(cache.isLocked(s));
		}

		// Which instructions only report "Not Implemented: " (each with the name it reports);
		// every other instruction id has a handler that does its work.
		TEST_F(ProgramControl, EveryInstructionHasAHandlerOrReportsItself)
		{
			// clang-format off
			const std::map<Instruction, const char*> reporting = {
				// loops and program control
				{Do_Forever, "DO FOREVER"}, {Dor_Forever, "DOR FOREVER"}, {Brkcc, "BRKcc"}, {Rep_ea, "REP"}, {Rep_aa, "REP"},
				{Lra_Rn, "LRA"}, {Norm, "NORM"}, {Normf, "NORMF"}, {Illegal, "ILLEGAL"}, {Stop, "STOP"}, {Wait, "WAIT"},
				{Trap, "TRAP"}, {Trapcc, "TRAPcc"}, {Pflush, "PFLUSH"}, {Plockr, "PLOCKR"}, {Punlock, "PUNLOCK"},
				{Punlockr, "PUNLOCKR"},
				// ALU
				{Adc, "ADC"}, {Clb, "CLB"}, {Cmpu, "CMPU"}, {Eor_xx, "EOR"}, {Eor_xxxx, "EOR"}, {Extract_S1S2, "EXTRACT"},
				{Extract_CO, "EXTRACT"}, {Maci, "MACI"}, {Macri, "MACRI"}, {Merge, "MERGE"},
				{Mpyri, "MPYRI"}, {Ror, "ROR"}, {Sbc, "SBC"}, {Vsl, "VSL"},
				// moves
				{Movem_aa, "MOVE(M) S,P:aa"}, {Movep_Peaqq, "MOVE"},
			};
			// clang-format on
			// The families of this file's neighbours: branches, loops, program control, bits.
			auto isFlowFamily = [](Instruction _id)
			{
				const auto flags = Opcodes::getOpcodeInfo(_id).flags;
				const std::string syntax = Opcodes::getOpcodeInfo(_id).syntax;
				for (const char* prefix : {"B", "J", "DO", "ENDDO", "REP", "IF", "T", "LUA", "LRA", "P", "NOP", "NORM", "DEBUG", "ILLEGAL",
										   "RESET", "STOP", "WAIT", "RT"})
				{
					if (syntax.rfind(prefix, 0) == 0 && syntax != "TFR S,D" && syntax != "TST S")
						return true;
				}
				return (flags & (OpcodeInfo::Branch | OpcodeInfo::Loop | OpcodeInfo::CacheControl)) != 0;
			};

			std::vector<std::string> pendingElsewhere;
			Memory mem{nullptr, false};
			PeripheralsNop nop;
			DSP d(mem, &nop, &nop, &InterpreterJit::create);
			for (int i = 0; i < ResolveCache; ++i)
			{
				const auto id = static_cast<Instruction>(i);
				const auto handler = Jumptable::instance().getHandlers()[id];
				if (!handler)
				{
					// Specialised variants only: every opcode of the id finds one, once the move
					// family has added them.
					if (Jumptable::instance().getVariants(id).empty())
						pendingElsewhere.push_back(std::string(Opcodes::getOpcodeInfo(id).syntax) + " (variants)");
					continue;
				}

				// Loops must end: counts from zeroed memory or registers, a body of NOPs up to $110.
				d.resetHW();
				for (TWord a = 0; a < 64; ++a)
				{
					EMemArea x = MemArea_X, y = MemArea_Y;
					d.memWrite(x, a, 0);
					d.memWrite(y, a, 0);
				}
				d.opWordB = 0x110;
				d.reg.pc = 0x101;
				d.pcCurrentInstruction = 0x100;
				d.getOpCacheEntry(0x100).opAlu = &DSP::op_Nop;
				d.setSR(0x300 | SR_Z); // TRAPcc: the table's word is TRAPCC, which holds with C clear
				CapturedLog log;
				handler(d, Opcodes::getOpcodeInfo(id).mask1);
				const bool reports = log.count("Not Implemented: ") > 0;

				const auto it = reporting.find(id);
				const std::string syntax = Opcodes::getOpcodeInfo(id).syntax;
				if (isFlowFamily(id) || it != reporting.end())
				{
					if (!isFlowFamily(id) && reports && it != reporting.end() && log.count("Not Implemented: " + syntax + "\n"))
					{
						pendingElsewhere.push_back(syntax);
						continue;
					}
					EXPECT_EQ(reports, it != reporting.end()) << syntax;
					if (it != reporting.end())
					{
						EXPECT_EQ(log.count(std::string("Not Implemented: ") + it->second + "\n"), 1u) << syntax;
					}
				}
				else if (reports)
					pendingElsewhere.push_back(syntax);
			}
			if (!pendingElsewhere.empty())
			{
				std::string list;
				for (const auto& s : pendingElsewhere)
					list += "\n  " + s;
				ADD_FAILURE() << pendingElsewhere.size() << " handlers of the ALU and move families only report themselves:" << list;
			}
		}
	} // namespace
} // namespace dsp56k::test
