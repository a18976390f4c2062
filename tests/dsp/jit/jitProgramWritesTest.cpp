#include "dsp/interpreter/interpreterJit.h"
#include "jitDspFixture.h"

#include "dsp/core/disassembler.h"

#include <cstdlib>
#include <sstream>
#include <vector>

// Program memory that changes between steps, as DMA or a debugger changes it, with the DSP running
// whatever P then holds: blocks are compiled, linked, cached, displaced and destroyed under it all
// the time. Entered through the calling-convention checker, so a block that leaves the host stack
// or a callee-saved register wrong fails at once.
//
// ORVEK_JIT_PWRITE_STEPS sets the steps per seed (10^6 for a long local run), ORVEK_JIT_PWRITE_SEEDS
// how many seeds run.

namespace dsp56k::test
{
	namespace
	{
		uint64_t fromEnvironment(const char* _name, uint64_t _default)
		{
			const char* s = std::getenv(_name);
			return s ? std::strtoull(s, nullptr, 10) : _default;
		}

		struct XorShift
		{
			uint64_t x;
			uint64_t operator()()
			{
				x ^= x << 13;
				x ^= x >> 7;
				x ^= x << 17;
				return x;
			}
		};

		// The seeds, by index: 0 crashed the translator in step 34,526 of the random words (written
		// at P:$01FB) in generated code that jumped into a released block; 5 made it run such code
		// in step 17,209 of the words both engines agree on.
		uint64_t seed(uint64_t _i)
		{
			return _i == 0 ? 88172645463325252ull : 0x9e3779b97f4a7c15ull * _i;
		}

		// What the instrument gives the translator.
		JitOptions instrumentOptions()
		{
			JitOptions o;
			o.bitReverseAddressing = true;
			o.linkBlocks = true;
			o.dynamicPeripheralAccess = true;
			o.dispatchWhileIdle = true;
			o.maxInstructionsPerBlock = 0;
			return o;
		}
	} // namespace

	// Random words, half of them at PC..PC+7: nothing crashes, and the translator's counts stay
	// within what P memory can hold.
	TEST(JitProgramWrites, randomWordsBetweenStepsNeitherCrashNorPileUp)
	{
		const uint64_t steps = fromEnvironment("ORVEK_JIT_PWRITE_STEPS", 2000);
		const uint64_t seeds = fromEnvironment("ORVEK_JIT_PWRITE_SEEDS", 3);
		for (uint64_t s = 0; s < seeds; ++s)
		{
			SCOPED_TRACE(testing::Message() << "seed " << seed(s));
			JitDsp d;
			CapturedLog log; // the random code logs plenty
			d.load(ORVEK_A56_JIT_SMOKE);
			const auto options = instrumentOptions();
			d.jit().setOptions(options);
			const TWord pSize = d.dsp->getPSize();
			d.dsp->reg.pc = d.at("start");
			XorShift rnd{seed(s)};
			for (uint64_t i = 0; i < steps; ++i)
			{
				d.dsp->exec();
				const TWord pc = d.dsp->reg.pc;
				const TWord a = (rnd() & 1) ? static_cast<TWord>((pc + rnd() % 8) % pSize) : static_cast<TWord>(rnd() % pSize);
				d.dsp->memWriteP(a, static_cast<TWord>(rnd() & 0xffffff));
				if (pc >= pSize)
					d.dsp->reg.pc = static_cast<TWord>(rnd() % pSize);

				auto& jit = d.jit();
				// Every word may hold a block, a few cached ones and a displaced one.
				ASSERT_LE(jit.getLiveBlockCount(), 6 * pSize) << "step " << i;
				ASSERT_LE(jit.getChains().size(), options.maxChains) << "step " << i;
				ASSERT_LE(jit.getCodeBytes(), options.codeMemoryLimit + 64 * 1024) << "step " << i;
			}
			log.lines.clear();
		}
	}

	namespace
	{
		// Words on which both engines must agree exactly, drawn for code at P:$00-$3F (ordinary
		// code there, no interrupt is raised): moves of small immediates to R0-R3 (addresses in the
		// code) and N0-N3, NOP, MOVEC #$3f to M0-M3, jumps into the code, REP #0-#3, writes of X0
		// or Y0 into P through (R0-R3)+, and move #>w,n0 whose extension word w is entered too, as
		// jumps land anywhere. M0-M3 are $3f all along, a ring over the code: modulo addressing
		// with Rn outside its ring is undefined on the chip (and the engines differ there), and
		// R0-R3 never leave this one. A REP repeats only the first four kinds: what else it might
		// repeat (a jump, a REP, a two-word instruction, a write of P) is not allowed on the chip,
		// and the interpreter, repeating such code, can keep a handler in its decode cache that no
		// longer matches P.
		constexpr TWord codeWords = 0x40;
		constexpr TWord moveLongN0 = 0x70f400; // move #>w,n0; the word behind it is w

		enum class Kind
		{
			Repeatable, // what X0 and Y0 hold: the program writes it anywhere
			Extension,	// the same or a jump: the word behind move #>w,n0
			Any,
		};

		TWord drawWord(XorShift& _rnd, Kind _kind)
		{
			const auto k = static_cast<TWord>(_rnd() & 3);
			const auto small = static_cast<TWord>(_rnd() % codeWords);
			switch (_rnd() % (_kind == Kind::Repeatable ? 4 : _kind == Kind::Extension ? 6 : 9))
			{
			case 0:
				return encode(Move_xx, {{Field_ddddd, 16 + k}, {Field_iiiiiiii, small}});
			case 1:
				return encode(Move_xx, {{Field_ddddd, 24 + k}, {Field_iiiiiiii, static_cast<TWord>(_rnd() & 0xff)}});
			case 2:
				return 0;
			case 3:
				return encode(Movec_xx, {{Field_DDDDD, k}, {Field_iiiiiiii, codeWords - 1}});
			case 4:
			case 5:
				return encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, small}});
			case 6:
				return encode(Rep_xxx, {{Field_hhhh, 0}, {Field_iiiiiiii, static_cast<TWord>(_rnd() & 3)}});
			case 7:
				return encode(Movem_ea, {{Field_W, 0}, {Field_MMM, 3}, {Field_RRR, k}, {Field_dddddd, (_rnd() & 1) ? 4u : 6u}});
			default:
				return moveLongN0;
			}
		}

		// Puts a drawn word at _a (and its extension word behind it); no REP ends up in front of a
		// word it may not repeat.
		void place(DSP& _dsp, XorShift& _rnd, TWord _a)
		{
			const TWord* p = _dsp.memory().p();
			const auto id = [&](TWord _w)
			{
				Instruction first, second;
				_dsp.getOpcodes().getInstructionTypes(_w, first, second);
				return first;
			};
			const auto isRep = [&](TWord _w) { return id(_w) == Rep_xxx; };
			const auto repeatable = [&](TWord _w)
			{
				const auto i = id(_w);
				return _w == 0 || i == Move_xx || i == Movec_xx;
			};
			TWord w;
			do
			{
				w = drawWord(_rnd, Kind::Any);
			} while ((w == moveLongN0 && _a + 1 >= codeWords) || (!repeatable(w) && _a && isRep(p[_a - 1])) ||
					 (isRep(w) && !repeatable(p[_a + 1])));
			_dsp.memWriteP(_a, w);
			if (w == moveLongN0)
				_dsp.memWriteP(_a + 1, drawWord(_rnd, Kind::Extension));
		}

		// The code as it stood before a step, and where the step began.
		std::string listing(const DSP& _dsp, const std::vector<TWord>& _p, const DspRegs& _regs)
		{
			Disassembler disasm(_dsp.getOpcodes());
			std::stringstream ss;
			ss << "\nbefore the step: pc " << std::hex << _regs.pc << " ictr " << _regs.ictr << " r0-r3";
			for (uint32_t i = 0; i < 4; ++i)
				ss << " " << _regs.r[i];
			ss << " m0-m3";
			for (uint32_t i = 0; i < 4; ++i)
				ss << " " << _regs.m[i];
			for (TWord a = 0; a < codeWords;)
			{
				std::string text;
				const uint32_t words = std::max(1u, disasm.disassemble(text, _p[a], _p[a + 1], a));
				ss << "\n  " << a << ": " << text;
				a += words;
			}
			return ss.str();
		}

		std::string differences(const DSP& _jit, const DSP& _interp)
		{
			std::stringstream ss;
			const auto& a = _jit.reg;
			const auto& b = _interp.reg;
			const auto field = [&](const char* _name, uint64_t _x, uint64_t _y)
			{
				if (_x != _y)
					ss << " " << _name << " " << std::hex << _x << " / " << _y;
			};
			field("pc", a.pc, b.pc);
			field("ictr", a.ictr, b.ictr);
			field("x", a.x, b.x);
			field("y", a.y, b.y);
			field("sr", a.sr, b.sr);
			field("lc", a.lc, b.lc);
			const char* const names[3][4] = {{"r0", "r1", "r2", "r3"}, {"n0", "n1", "n2", "n3"}, {"m0", "m1", "m2", "m3"}};
			for (uint32_t i = 0; i < 4; ++i)
			{
				field(names[0][i], a.r[i], b.r[i]);
				field(names[1][i], a.n[i], b.n[i]);
				field(names[2][i], a.m[i], b.m[i]);
			}
			for (TWord p = 0; p < 4 * codeWords; ++p)
			{
				if (_jit.memRead(MemArea_P, p) != _interp.memRead(MemArea_P, p))
					ss << " p:" << std::hex << p;
				field("", _jit.memRead(MemArea_P, p), _interp.memRead(MemArea_P, p));
			}
			return ss.str();
		}
	} // namespace

	// The same words on both engines, changed between steps on both alike (and by the program
	// itself): after every step of the translator the interpreter, run to the same instruction
	// count, agrees on the registers and P memory. A block that survived a change of its words,
	// ran them in an old mode or jumped into stale code would show.
	TEST(JitProgramWrites, theTranslatorAgreesWithTheInterpreterWhileItsCodeChanges)
	{
		const uint64_t steps = fromEnvironment("ORVEK_JIT_PWRITE_STEPS", 40000);
		const uint64_t seeds = fromEnvironment("ORVEK_JIT_PWRITE_SEEDS", 3);
		for (uint64_t s = 5; s < 5 + seeds; ++s)
		{
			SCOPED_TRACE(testing::Message() << "seed " << seed(s));
			JitDsp j;
			JitDsp i(false, &InterpreterJit::create);
			CapturedLog log;
			j.jit().setOptions(instrumentOptions());
			XorShift rnd{seed(s)};
			// Behind the code every word jumps back to its start.
			for (TWord a = codeWords; a < j.dsp->getPSize(); ++a)
			{
				const TWord back = encode(Jmp_xxx, {{Field_aaaaaaaaaaaa, 0}});
				j.dsp->memWriteP(a, back);
				i.dsp->memWriteP(a, back);
			}
			for (TWord a = 0; a < codeWords; ++a)
			{
				XorShift copy = rnd;
				place(*j.dsp, rnd, a);
				place(*i.dsp, copy, a);
			}
			const TWord x0 = drawWord(rnd, Kind::Repeatable);
			const TWord y0 = drawWord(rnd, Kind::Repeatable);
			for (auto* d : {&j, &i})
			{
				d->dsp->reg.pc = 0;
				d->dsp->reg.x = x0;
				d->dsp->reg.y = y0;
				for (uint32_t k = 0; k < 4; ++k)
					d->dsp->set_m(k, codeWords - 1);
				d->dsp->getJit().selectChain();
			}

			std::vector<TWord> before(4 * codeWords);
			for (uint64_t step = 0; step < steps; ++step)
			{
				const DspRegs regs = j.dsp->reg;
				for (TWord a = 0; a < before.size(); ++a)
					before[a] = j.dsp->memRead(MemArea_P, a);
				j.dsp->exec();
				while (i.dsp->reg.ictr < j.dsp->reg.ictr)
					i.dsp->exec();
				const auto diff = differences(*j.dsp, *i.dsp);
				ASSERT_TRUE(diff.empty()) << "step " << step << ":" << diff << listing(*j.dsp, before, regs);

				const TWord pc = j.dsp->reg.pc;
				const TWord a = (rnd() & 1) ? static_cast<TWord>((pc + rnd() % 8) % codeWords) : static_cast<TWord>(rnd() % codeWords);
				XorShift copy = rnd;
				place(*j.dsp, rnd, a);
				place(*i.dsp, copy, a);
			}
		}
	}
} // namespace dsp56k::test
