/*
 * Builds a fixed list of DSP56000 assembler lines, each with the instruction ids and word count
 * expected of it, and turns such a list into source text. makeCorpus passes one Builder through
 * the add functions, which append to its vector; addParallel first collects arithmetic operations
 * and moves apart, then joins them into parallel words. List order is address order: the source
 * starts at zero, and only the word counts tell where a form begins, so a wrong count misplaces
 * all forms behind it. Nothing depends on input or chance, so repeated calls give the same list.
 */
#include "corpusForms.h"

#include <sstream>

namespace dsp56k::a56
{
	namespace
	{
		using Strings = std::vector<std::string>;

		// Registers by kind, spelled as a56 takes them.
		const Strings g_dataRegs = {"x0", "x1", "y0", "y1", "a0", "b0", "a2", "b2", "a1", "b1", "a",  "b",	"r0", "r1",
									"r2", "r3", "r4", "r5", "r6", "r7", "n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7"};
		const Strings g_controlRegs = {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "sr", "omr", "sp", "ssh", "ssl", "la", "lc"};
		const Strings g_longRegs = {"a10", "b10", "x", "y", "a", "b", "ab", "ba"};
		const Strings g_conditions = {"cc", "cs", "ec", "eq", "es", "ge", "gt", "lc", "le", "ls", "lt", "mi", "ne", "nr", "pl", "nn"};

		// The register-based effective addresses (MMM != 110) of address register _r.
		Strings eaModes(int _r)
		{
			// Seven modes, none needing an extension word. Callers index the result with % 7, so a
			// change in number or order here changes which forms they make.
			const auto r = std::to_string(_r);
			return {"(r" + r + ")-n" + r, "(r" + r + ")+n" + r,		 "(r" + r + ")-", "(r" + r + ")+",
					"(r" + r + ")",		  "(r" + r + "+n" + r + ")", "-(r" + r + ")"};
		}

		// The four modes of the X:Y double move and of MOVE (Rn) updates.
		Strings shortModes(int _r)
		{
			// Callers that pick a single mode index this with % 4.
			const auto r = std::to_string(_r);
			return {"(r" + r + ")+n" + r, "(r" + r + ")-", "(r" + r + ")+", "(r" + r + ")"};
		}

		// Breaks the move text into words at its punctuation and tests their first letters:
		// "x:(r0)+,a1" gives x, r0 and a1, which uses 'a' but not 'b'.
		bool usesAccumulator(const std::string& _text, char _acc)
		{
			// Any register name that contains the accumulator's letter as a register: a, a0-a2, a10, ab, ba.
			std::istringstream in(_text);
			std::string tok;
			std::string cleaned = _text;
			for (auto& c : cleaned)
			{
				// The marks #, $ and < are not separators: they stay in front of a number, so a
				// hex digit a or b never starts a word and passes for an accumulator.
				if (c == ',' || c == ':' || c == '(' || c == ')' || c == '+' || c == '-')
					c = ' ';
			}
			std::istringstream words(cleaned);
			while (words >> tok)
			{
				if (tok == "move" || tok == "x" || tok == "y" || tok == "l")
					continue;
				// ab and ba hold both accumulators, so they count for either letter, not just for
				// their first.
				if (tok[0] == _acc || (tok.size() == 2 && (tok == "ab" || tok == "ba")))
					return true;
			}
			return false;
		}

		struct Builder
		{
			std::vector<CorpusForm> forms;

			// For instructions without a parallel move half. addParallel fills forms itself,
			// because its entries can carry a second id.
			void add(const std::string& _text, Instruction _i, uint32_t _words = 1)
			{
				forms.push_back({_text, _i, InvalidInstruction, _words});
			}
		};

		struct Alu
		{
			std::string text;
			Instruction id;
			// The accumulator the operation names last. For cmp, cmpm and tst nothing is written
			// to it, but the moves beside them are kept off it all the same.
			char dest;
		};

		// Gives 125 forms on a, then the same 125 on b. addParallel walks this list in a circle,
		// so a move that names a is paired from the b half.
		std::vector<Alu> aluForms()
		{
			std::vector<Alu> alu;
			for (const char d : {'a', 'b'})
			{
				const std::string D(1, d);
				// The two-accumulator forms take the opposite one as source, as in "add b,a".
				const std::string other = d == 'a' ? "b" : "a";
				const std::pair<const char*, Instruction> single[] = {{"abs", Abs},	  {"neg", Neg},	  {"clr", Clr},	  {"asl", Asl_D},
																	  {"asr", Asr_D}, {"lsl", Lsl_D}, {"lsr", Lsr_D}, {"not", Not},
																	  {"rnd", Rnd},	  {"rol", Rol},	  {"ror", Ror},	  {"tst", Tst}};
				for (const auto& [m, id] : single)
					alu.push_back({std::string(m) + " " + D, id, d});

				for (const char* s : {"x", "y"})
				{
					alu.push_back({"adc " + std::string(s) + "," + D, Adc, d});
					alu.push_back({"sbc " + std::string(s) + "," + D, Sbc, d});
				}
				for (const std::string& s : {other, std::string("x"), std::string("y"), std::string("x0"), std::string("y0"),
											 std::string("x1"), std::string("y1")})
				{
					alu.push_back({"add " + s + "," + D, Add_SD, d});
					alu.push_back({"sub " + s + "," + D, Sub_SD, d});
				}
				alu.push_back({"addl " + other + "," + D, Addl, d});
				alu.push_back({"addr " + other + "," + D, Addr, d});
				alu.push_back({"subl " + other + "," + D, Subl, d});
				alu.push_back({"subr " + other + "," + D, Subr, d});
				for (const char* s : {"x0", "x1", "y0", "y1"})
				{
					alu.push_back({"and " + std::string(s) + "," + D, And_SD, d});
					alu.push_back({"or " + std::string(s) + "," + D, Or_SD, d});
					alu.push_back({"eor " + std::string(s) + "," + D, Eor_SD, d});
				}
				for (const std::string& s : {other, std::string("x0"), std::string("y0"), std::string("x1"), std::string("y1")})
				{
					alu.push_back({"cmp " + s + "," + D, Cmp_S1S2, d});
					alu.push_back({"cmpm " + s + "," + D, Cmpm, d});
					alu.push_back({"tfr " + s + "," + D, Tfr, d});
				}
				// The encoding offers eight source pairs; x1,x1 and y1,y1 are not among them.
				const char* pairs[] = {"x0,x0", "y0,y0", "x1,x0", "y1,y0", "x0,y1", "y0,x0", "x1,y0", "y1,x1"};
				const std::pair<const char*, Instruction> mults[] = {
					{"mpy", Mpy_S1S2}, {"mpyr", Mpyr_S1S2}, {"mac", Mac_S1S2}, {"macr", Macr_S1S2}};
				for (const auto& [m, id] : mults)
				{
					for (const char* p : pairs)
					{
						alu.push_back({std::string(m) + " " + p + "," + D, id, d});
						// The minus sign is one bit of the same instruction, so the expected id
						// does not change.
						alu.push_back({std::string(m) + " -" + p + "," + D, id, d});
					}
				}
			}
			return alu;
		}

		struct Move
		{
			// Kept bare because the same operands also follow an ALU operation, where the word
			// "move" is not written.
			std::string text; // the move operands, without "move"
			Instruction id;
			// Two when an absolute address or a long immediate fills an extension word, else one.
			uint32_t words;
		};

		std::vector<Move> moveForms()
		{
			std::vector<Move> mv;
			const auto& regs = g_dataRegs;
			const size_t n = regs.size();

			// The < mark asks for the 8-bit immediate inside the opcode word.
			for (const auto& d : regs)
				mv.push_back({"#<$12," + d, Move_xx, 1});
			// The step of 5 in 28 registers makes each one source once and destination once, never
			// its own partner: x0 goes to b0, and n5 wraps round to y0.
			for (size_t i = 0; i < n; ++i)
				mv.push_back({regs[i] + "," + regs[(i + 5) % n], Move_SD, 1});
			for (int r = 0; r < 8; ++r)
			{
				for (const auto& m : shortModes(r))
				{
					// Drops plain (rN), which updates nothing and so is no move by itself; three
					// modes per register remain.
					if (m.find("+n") != std::string::npos || m.find(")-") != std::string::npos || m.find(")+") != std::string::npos)
						mv.push_back({m, Move_ea, 1});
				}
			}

			// X: and Y: with every register-based mode, both directions.
			for (const char space : {'x', 'y'})
			{
				const std::string S(1, space);
				const Instruction ea = space == 'x' ? Move_Xea : Move_Yea;
				const Instruction aa = space == 'x' ? Move_Xaa : Move_Yaa;
				// Runs on over all 56 register and mode pairs, so the 28 data registers are each
				// loaded twice and stored twice per space. The store is three registers ahead: k =
				// 0 gives "x:(r0)-n0,x0" and "y1,x:(r0)-n0".
				size_t k = 0;
				for (int r = 0; r < 8; ++r)
				{
					for (const auto& m : eaModes(r))
					{
						mv.push_back({S + ":" + m + "," + regs[k % n], ea, 1});
						mv.push_back({regs[(k + 3) % n] + "," + S + ":" + m, ea, 1});
						++k;
					}
				}
				for (const auto& d : regs)
				{
					mv.push_back({S + ":$1234," + d, ea, 2});
					mv.push_back({d + "," + S + ":$1234", ea, 2});
					// With < the address sits in six bits of the opcode word, so $3f is the
					// highest it can name.
					mv.push_back({S + ":<$12," + d, aa, 1});
					mv.push_back({d + "," + S + ":<$3f", aa, 1});
				}
			}
			// The value does not fit 8 bits, so it takes a second word. It is encoded as an
			// effective address without a space of its own, and the X id is the one expected.
			for (const auto& d : regs)
				mv.push_back({"#$123456," + d, Move_Xea, 2});

			// L: moves.
			size_t k = 0;
			for (const auto& l : g_longRegs)
			{
				// k counts long registers here, so each has an address register to itself: a10
				// goes with r0, ba with r7.
				for (const auto& m : eaModes(static_cast<int>(k % 8)))
				{
					mv.push_back({"l:" + m + "," + l, Move_Lea, 1});
					mv.push_back({l + ",l:" + m, Move_Lea, 1});
				}
				mv.push_back({"l:$1234," + l, Move_Lea, 2});
				mv.push_back({l + ",l:$1234", Move_Lea, 2});
				mv.push_back({"l:<$12," + l, Move_Laa, 1});
				mv.push_back({l + ",l:<$12", Move_Laa, 1});
				++k;
			}

			// X:ea with a register move (X:R) and a register move with Y:ea (R:Y).
			k = 0;
			for (const char* d1 : {"x0", "x1", "a", "b"})
			{
				for (const char* s2 : {"a", "b"})
				{
					for (const char* d2 : {"y0", "y1"})
					{
						// Register and mode advance together with periods 8 and 7, so no pair
						// comes back within 56 steps. k = 9 gives r1 and mode 2, "(r1)-".
						const auto m = eaModes(static_cast<int>(k % 8))[k % 7];
						mv.push_back({"x:" + m + "," + d1 + " " + s2 + "," + d2, Move_XeaR, 1});
						mv.push_back({std::string(d1) + ",x:" + m + " " + s2 + "," + d2, Move_XeaR, 1});
						++k;
					}
				}
				mv.push_back({std::string("x:$1234,") + d1 + " a,y0", Move_XeaR, 2});
				mv.push_back({std::string("#$123456,") + d1 + " b,y1", Move_XeaR, 2});
			}
			for (const char* s1 : {"a", "b"})
			{
				for (const char* d1 : {"x0", "x1"})
				{
					for (const char* d2 : {"y0", "y1", "a", "b"})
					{
						const auto m = eaModes(static_cast<int>(k % 8))[k % 7];
						mv.push_back({std::string(s1) + "," + d1 + " y:" + m + "," + d2, Move_RYea, 1});
						mv.push_back({std::string(s1) + "," + d1 + " " + d2 + ",y:" + m, Move_RYea, 1});
						++k;
					}
				}
				mv.push_back({std::string(s1) + ",x0 y:$1234,y1", Move_RYea, 2});
				mv.push_back({std::string(s1) + ",x1 #$123456,a", Move_RYea, 2});
			}

			// The X:Y double move: X side r0-r3, Y side r4-r7, every mode and register.
			const char* xRegs[] = {"x0", "x1", "a", "b"};
			const char* yRegs[] = {"y0", "y1", "a", "b"};
			k = 0;
			// The two bits of dir are the directions: bit 0 makes the X side a store, bit 1 the Y
			// side.
			for (int dir = 0; dir < 4; ++dir)
			{
				for (int i = 0; i < 16; ++i, ++k)
				{
					// i % 4 picks register, mode and address register of the X side, i / 4 those
					// of the Y side. With dir 0, i = 6 gives "x:(r2)+,a y:(r5)-,y1".
					const auto mx = shortModes(static_cast<int>(k % 4))[i % 4];
					const auto my = shortModes(4 + static_cast<int>((k / 4) % 4))[(i / 4) % 4];
					const std::string xr = xRegs[i % 4];
					const std::string yr = yRegs[(i / 4) % 4];
					if (dir == 0 && xr == yr)
						continue; // one register cannot receive both reads
					const std::string xPart = (dir & 1) ? xr + ",x:" + mx : "x:" + mx + "," + xr;
					const std::string yPart = (dir & 2) ? yr + ",y:" + my : "y:" + my + "," + yr;
					mv.push_back({xPart + " " + yPart, Move_XY, 1});
				}
			}

			// A -> X:ea, X0 -> A and Y0 -> A, A -> Y:ea.
			for (const char* acc : {"a", "b"})
			{
				for (int r = 0; r < 8; ++r)
				{
					// r7 wraps round to mode 0, "(r7)-n7".
					const auto m = eaModes(r)[static_cast<size_t>(r) % 7];
					mv.push_back({std::string(acc) + ",x:" + m + " x0," + acc, Move_ABXeaX0, 1});
					mv.push_back({std::string("y0,") + acc + " " + acc + ",y:" + m, Move_Y0ABYea, 1});
				}
				mv.push_back({std::string(acc) + ",x:$1234 x0," + acc, Move_ABXeaX0, 2});
				mv.push_back({std::string("y0,") + acc + " " + acc + ",y:$1234", Move_Y0ABYea, 2});
			}
			return mv;
		}

		void addParallel(Builder& _b)
		{
			const auto alu = aluForms();
			const auto moves = moveForms();

			// An ALU operation written alone still has a move half, which decodes as Move_Nop and
			// not as InvalidInstruction.
			for (const auto& a : alu)
				_b.forms.push_back({a.text, a.id, Move_Nop, 1});

			// Kept from move to move, so that the partners spread over the whole ALU list instead
			// of starting at "abs a" each time.
			size_t next = 0;
			for (const auto& m : moves)
			{
				_b.forms.push_back({"move " + m.text, m.id, InvalidInstruction, m.words});

				// The same move beside an ALU operation that does not write what the move touches.
				for (size_t tries = 0; tries < alu.size(); ++tries)
				{
					const auto& a = alu[next++ % alu.size()];
					if (usesAccumulator(m.text, a.dest))
						continue;
					// The operation shares the opcode word with the move, so the length is the
					// move's.
					_b.forms.push_back({a.text + " " + m.text, a.id, m.id, m.words});
					break;
				}
			}
		}

		void addBitOperations(Builder& _b)
		{
			struct Op
			{
				const char* m;
				Instruction ea, aa, pp, d;
			};
			const Op ops[] = {{"bchg", Bchg_ea, Bchg_aa, Bchg_pp, Bchg_D},
							  {"bclr", Bclr_ea, Bclr_aa, Bclr_pp, Bclr_D},
							  {"bset", Bset_ea, Bset_aa, Bset_pp, Bset_D},
							  {"btst", Btst_ea, Btst_aa, Btst_pp, Btst_D}};
			// Carried over all operations and modes, so the bit numbers 0 to 23 keep changing with
			// the operand. The fixed forms below pin the ends, #0 and #23.
			int bit = 0;
			for (const auto& op : ops)
			{
				const std::string m = op.m;
				for (const char* space : {"x", "y"})
				{
					for (int r = 0; r < 8; r += 3)
					{
						for (const auto& ea : eaModes(r))
							_b.add(m + " #" + std::to_string(bit++ % 24) + "," + space + ":" + ea, op.ea);
					}
					_b.add(m + " #23," + space + ":$1234", op.ea, 2);
					_b.add(m + " #0," + space + ":<$12", op.aa);
					// The << mark selects the short I/O address, held in the opcode word, so the
					// form stays at one word.
					_b.add(m + " #7," + space + ":<<$ffe5", op.pp);
				}
				for (const auto& d : g_dataRegs)
					_b.add(m + " #" + std::to_string(bit++ % 24) + "," + d, op.d);
				for (const auto& d : g_controlRegs)
					_b.add(m + " #" + std::to_string(bit++ % 24) + "," + d, op.d);
			}
		}

		// All these take two words, the second being the jump target. That leaves no room for an
		// absolute operand address, hence no $1234 form. The target * is the instruction's own
		// address.
		void addBitBranches(Builder& _b)
		{
			struct Op
			{
				const char* m;
				Instruction ea, aa, pp, s;
			};
			const Op ops[] = {{"jclr", Jclr_ea, Jclr_aa, Jclr_pp, Jclr_S},
							  {"jset", Jset_ea, Jset_aa, Jset_pp, Jset_S},
							  {"jsclr", Jsclr_ea, Jsclr_aa, Jsclr_pp, Jsclr_S},
							  {"jsset", Jsset_ea, Jsset_aa, Jsset_pp, Jsset_S}};
			int bit = 0;
			for (const auto& op : ops)
			{
				const std::string m = op.m;
				for (const char* space : {"x", "y"})
				{
					// The mode list is made once, before bit moves on, so the register stays put
					// for seven modes: the first operation tests bits 0 to 6 through r0 in X, then
					// 7 to 13 through r7 in Y.
					for (const auto& ea : eaModes(bit % 8))
						_b.add(m + " #" + std::to_string(bit++ % 24) + "," + space + ":" + ea + ",*", op.ea, 2);
					_b.add(m + " #1," + space + ":<$12,*", op.aa, 2);
					_b.add(m + " #2," + space + ":<<$ffc0,*", op.pp, 2);
				}
				for (const auto& d : g_dataRegs)
					_b.add(m + " #" + std::to_string(bit++ % 24) + "," + d + ",*", op.s, 2);
				for (const auto& d : g_controlRegs)
					_b.add(m + " #" + std::to_string(bit++ % 24) + "," + d + ",*", op.s, 2);
			}
		}

		void addJumps(Builder& _b)
		{
			for (const auto& cc : g_conditions)
			{
				// < keeps the target in 12 bits of the opcode word; $1234 is too large for that
				// and needs a second word.
				_b.add("j" + cc + " <$123", Jcc_xxx);
				_b.add("j" + cc + " $1234", Jcc_ea, 2);
				// The conditions all have two letters, so the register is r2.
				_b.add("j" + cc + " (r" + std::to_string(cc.size() % 8) + ")+", Jcc_ea);
				_b.add("js" + cc + " <$456", Jscc_xxx);
				_b.add("js" + cc + " $2345", Jscc_ea, 2);
				_b.add("js" + cc + " (r3)-n3", Jscc_ea);
			}
			for (int r = 0; r < 8; ++r)
			{
				for (const auto& ea : eaModes(r))
				{
					_b.add("jmp " + ea, Jmp_ea);
					_b.add("jsr " + ea, Jsr_ea);
				}
			}
			_b.add("jmp <$fff", Jmp_xxx);
			_b.add("jsr <$001", Jsr_xxx);
			_b.add("jmp $12345", Jmp_ea, 2);
			_b.add("jsr $12345", Jsr_ea, 2);
		}

		void addLoops(Builder& _b)
		{
			// Each loop gets a body, and nothing a loop forbids follows REP.
			auto loop = [&](const std::string& _text, Instruction _id, uint32_t _words)
			{
				_b.add(_text, _id, _words);
				_b.add("nop", Nop);
			};
			for (const char* space : {"x", "y"})
			{
				for (const auto& ea : eaModes(2))
				{
					// DO fills * and *+1 and its nop lies at *+2, so *+3 is the address just
					// behind the body. REP needs no end address: it repeats the nop that follows.
					loop(std::string("do ") + space + ":" + ea + ",*+3", Do_ea, 2);
					loop(std::string("rep ") + space + ":" + ea, Rep_ea, 1);
				}
				loop(std::string("do ") + space + ":<$12,*+3", Do_aa, 2);
				loop(std::string("rep ") + space + ":<$12", Rep_aa, 1);
			}
			// From the smallest to the largest 12-bit count.
			for (const char* count : {"#0", "#1", "#$ff", "#$fff"})
			{
				loop(std::string("do ") + count + ",*+3", Do_xxx, 2);
				loop(std::string("rep ") + count, Rep_xxx, 1);
			}
			// Pointers, because a braced list of the vectors themselves would copy them.
			for (const auto* regs : {&g_dataRegs, &g_controlRegs})
			{
				for (const auto& d : *regs)
				{
					loop("do " + d + ",*+3", Do_S, 2);
					loop("rep " + d, Rep_S, 1);
				}
			}
			_b.add("enddo", Enddo);
		}

		void addMoves(Builder& _b)
		{
			// MOVEC
			size_t k = 0;
			for (const auto& c : g_controlRegs)
			{
				// Mode, address register and space all follow k: omr is k = 9 and gets "y:(r1)-".
				const auto ea = eaModes(static_cast<int>(k % 8))[k % 7];
				const char* space = (k & 1) ? "y" : "x";
				_b.add("movec " + std::string(space) + ":" + ea + "," + c, Movec_ea);
				_b.add("movec " + c + "," + space + ":" + ea, Movec_ea);
				_b.add("movec " + std::string(space) + ":$1234," + c, Movec_ea, 2);
				_b.add("movec #$123456," + c, Movec_ea, 2);
				_b.add("movec " + std::string(space) + ":<$12," + c, Movec_aa);
				_b.add("movec " + c + "," + space + ":<$21", Movec_aa);
				_b.add("movec #<$12," + c, Movec_xx);
				_b.add("movec " + g_dataRegs[k % g_dataRegs.size()] + "," + c, Movec_S1D2);
				_b.add("movec " + c + "," + g_dataRegs[(k + 7) % g_dataRegs.size()], Movec_S1D2);
				// Moves between two control registers share the id with those to and from data
				// registers. The last, lc, wraps round to m0.
				_b.add("movec " + c + "," + g_controlRegs[(k + 1) % g_controlRegs.size()], Movec_S1D2);
				++k;
			}

			// MOVEM
			k = 0;
			for (const auto& d : g_dataRegs)
			{
				const auto ea = eaModes(static_cast<int>(k % 8))[k % 7];
				_b.add("movem p:" + ea + "," + d, Movem_ea);
				_b.add("movem " + d + ",p:" + ea, Movem_ea);
				_b.add("movem p:<$12," + d, Movem_aa);
				_b.add("movem " + d + ",p:<$3f", Movem_aa);
				++k;
			}
			for (const auto& c : g_controlRegs)
			{
				_b.add("movem p:(r5)+n5," + c, Movem_ea);
				_b.add("movem " + c + ",p:<$20", Movem_aa);
			}
			_b.add("movem p:$1234,x0", Movem_ea, 2);
			_b.add("movem m3,p:$1234", Movem_ea, 2);

			// MOVEP
			k = 0;
			// Three bits of k choose the peripheral space, the memory space and the lower or upper
			// end of the I/O range. k = 5 gives "movep y:<<$ffc0,x:(r0+n0)".
			for (int r = 0; r < 8; ++r)
			{
				for (const auto& ea : eaModes(r))
				{
					const char* periph = (k & 1) ? "y" : "x";
					const char* mem = (k & 2) ? "y" : "x";
					const std::string pp = std::string(periph) + ":<<$ff" + ((k & 4) ? "c0" : "ff");
					_b.add("movep " + pp + "," + mem + ":" + ea, Movep_ppea);
					_b.add("movep " + std::string(mem) + ":" + ea + "," + pp, Movep_ppea);
					_b.add("movep " + pp + ",p:" + ea, Movep_Peapp);
					_b.add("movep p:" + ea + "," + pp, Movep_Peapp);
					++k;
				}
			}
			_b.add("movep x:$1234,y:<<$ffe0", Movep_ppea, 2);
			_b.add("movep #$123456,x:<<$ffe0", Movep_ppea, 2);
			_b.add("movep p:$1234,x:<<$ffe0", Movep_Peapp, 2);
			for (const auto& d : g_dataRegs)
			{
				_b.add("movep " + d + ",x:<<$ffe5", Movep_Spp);
				_b.add("movep y:<<$ffd0," + d, Movep_Spp);
			}
			for (const auto& c : g_controlRegs)
				_b.add("movep " + c + ",y:<<$fff0", Movep_Spp);
		}

		void addProgramControl(Builder& _b)
		{
			for (const char* reg : {"mr", "ccr", "omr"})
			{
				_b.add(std::string("andi #$fe,") + reg, Andi);
				_b.add(std::string("ori #$01,") + reg, Ori);
			}
			for (const char* s : {"x0", "y0", "x1", "y1"})
			{
				_b.add(std::string("div ") + s + ",a", Div);
				_b.add(std::string("div ") + s + ",b", Div);
			}
			for (int r = 0; r < 8; ++r)
			{
				const auto rs = std::to_string(r);
				// Three registers on, so that LUA never writes the number it reads from: r6 goes
				// with r1.
				const auto other = std::to_string((r + 3) % 8);
				_b.add("norm r" + rs + "," + ((r & 1) ? "b" : "a"), Norm);
				_b.add("lua (r" + rs + ")+n" + rs + ",r" + other, Lua_ea);
				_b.add("lua (r" + rs + ")-n" + rs + ",n" + other, Lua_ea);
				_b.add("lua (r" + rs + ")+,r" + other, Lua_ea);
				_b.add("lua (r" + rs + ")-,n" + other, Lua_ea);
			}
			size_t k = 0;
			for (const auto& cc : g_conditions)
			{
				const char* srcs[] = {"b,a", "a,b", "x0,a", "y0,b", "x1,a", "y1,b"};
				const auto src = srcs[k % 6];
				const auto rs = std::to_string(k % 8);
				// The offset of 5 keeps source and destination apart. The last condition, k = 15,
				// gives "tnn y0,b r7,r4".
				const auto rd = std::to_string((k + 5) % 8);
				_b.add("t" + cc + " " + src, Tcc_S1D1);
				_b.add("t" + cc + " " + src + " r" + rs + ",r" + rd, Tcc_S1D1S2D2);
				++k;
			}
			_b.add("illegal", Illegal);
			_b.add("reset", Reset);
			_b.add("rti", Rti);
			_b.add("rts", Rts);
			_b.add("stop", Stop);
			_b.add("wait", Wait);
			// The DSP56000 name for what the decoder calls Trap.
			_b.add("swi", Trap);
			_b.add("nop", Nop);
		}
	} // namespace

	// New groups can go between any two calls here, but the source must then be assembled again,
	// since all later addresses move.
	std::vector<CorpusForm> makeCorpus()
	{
		Builder b;
		addParallel(b);
		addBitOperations(b);
		addBitBranches(b);
		addJumps(b);
		addLoops(b);
		addMoves(b);
		addProgramControl(b);
		return b.forms;
	}

	std::string corpusSource(const std::vector<CorpusForm>& _forms)
	{
		// The tab keeps the mnemonic out of the first column, where an assembler expects a label.
		// The origin must stay 0, as the tests count addresses from there.
		std::string s = "; Generated: one instruction form per line.\n\torg p:$0\n";
		for (const auto& f : _forms)
			s += "\t" + f.text + "\n";
		return s;
	}
} // namespace dsp56k::a56
