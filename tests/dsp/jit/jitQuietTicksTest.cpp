#include "../a56Output.h"
#include "../logCapture.h"
#include "dsp/core/dsp.h"
#include "dsp/interpreter/interpreterJit.h"
#include "dsp/jit/jit.h"
#include "dsp/jitops/jitOps.h"
#include "dsp/peripherals/peripherals56362.h"
#include "jitCallChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Quiet ticks change when the peripherals run, never what the program sees: the same engine on
// the same program must see every peripheral access, with the same value at the same ICTR,
// whether the ticks the map declares quiet are skipped or run one by one.

namespace dsp56k::test
{
	namespace
	{
		struct Access
		{
			char kind;
			uint32_t ictr;
			TWord address;
			TWord value;
			bool operator==(const Access& _o) const
			{
				return kind == _o.kind && ictr == _o.ictr && address == _o.address && value == _o.value;
			}
		};

		std::ostream& operator<<(std::ostream& _s, const Access& _a)
		{
			return _s << _a.kind << " ictr " << _a.ictr << " $" << std::hex << _a.address << " = $" << _a.value << std::dec;
		}

		// The DSP56362 map with every register access traced; without quietness (the map's answer
		// hidden), every tick runs the map as before quiet ticks existed.
		class TracedMap final : public IPeripherals
		{
		public:
			explicit TracedMap(bool _quiet) : m_quiet(_quiet) {}

			TWord read(TWord _address, uint32_t _instructionId) override
			{
				const TWord v = map.read(_address, _instructionId);
				trace.push_back({'r', getDSP()->reg.ictr, _address, v});
				return v;
			}
			TWord* getRegisterPointer(TWord _address) override { return map.getRegisterPointer(_address); }
			DirectRead getDirectRead(TWord _address) override { return map.getDirectRead(_address); }
			void write(TWord _address, TWord _value) override
			{
				trace.push_back({'w', getDSP()->reg.ictr, _address, _value});
				map.write(_address, _value);
			}
			void exec() override
			{
				++execs;
				map.exec();
			}
			uint32_t getQuietInstructions() override { return m_quiet ? map.getQuietInstructions() : 0; }
			void catchUpQuietTicks(uint32_t _lastTickIctr) override { map.catchUpQuietTicks(_lastTickIctr); }
			void reset() override { map.reset(); }
			void setSymbols(Disassembler& _d) override { map.setSymbols(_d); }
			void terminate() override { map.terminate(); }

			Peripherals56362 map;
			std::vector<Access> trace;
			uint64_t execs = 0;

		private:
			const bool m_quiet;
		};

		enum class Engine
		{
			Interpreter,
			Translator
		};

		struct TracedRun
		{
			std::vector<Access> trace;
			uint64_t execs = 0;
		};

		constexpr uint32_t Instructions = 400000;

		// The program until ICTR passes Instructions. The host writes a word every few ESAI
		// frames from the audio callback (inside a tick), and, on the interpreter, whose steps are
		// single instructions either way, also between steps at fixed ICTRs.
		TracedRun runProgram(Engine _engine, bool _quiet, const char* _program = ORVEK_A56_QUIET_TICKS, uint32_t _slotInstructions = 700)
		{
			const JitCallChecker::Installed checker;
			const auto memory = std::make_unique<Memory>(nullptr, false);
			auto periphX = std::make_unique<TracedMap>(_quiet);
			PeripheralsNop periphY;
			auto& map = periphX->map;
			map.getEsaiClock().setPredefinedCyclesPerSample(_slotInstructions);
			uint32_t frames = 0;
			map.getEsai().setCallback(
				[&](Audio* _audio)
				{
					auto& outputs = _audio->getAudioOutputs();
					while (!outputs.empty())
						outputs.pop_front();
					if (++frames % 5 == 0)
						map.getHDI08().writeRX(0x100000 + frames);
				},
				0);
			DSP dsp(*memory, periphX.get(), &periphY, _engine == Engine::Interpreter ? &InterpreterJit::create : &createJit);
			map.setDSP(&dsp);
			if (_engine == Engine::Translator)
			{
				auto& jit = static_cast<Jit&>(dsp.getJit());
				auto o = jit.getOptions();
				o.dynamicPeripheralAccess = true;
				o.dispatchWhileIdle = true;
				jit.setOptions(o);
			}
			readA56(_program, [&](TWord _a, TWord _w) { dsp.memWriteP(_a, _w); });
			dsp.reg.pc = 0;

			uint32_t nextHostWord = 9001;
			while (static_cast<int32_t>(dsp.reg.ictr - Instructions) < 0)
			{
				if (_engine == Engine::Interpreter && static_cast<int32_t>(dsp.reg.ictr - nextHostWord) >= 0)
				{
					map.getHDI08().writeRX(nextHostWord);
					nextHostWord += 7919;
				}
				dsp.exec();
			}
			map.getEsai().setCallback({}, 0);

			TracedRun r;
			for (const auto& a : periphX->trace)
			{
				if (static_cast<int32_t>(a.ictr - Instructions) < 0)
					r.trace.push_back(a);
			}
			r.execs = periphX->execs;
			return r;
		}
	} // namespace

	TEST(QuietTicks, eachEngineSeesThePeripheralsAtTheSameInstructionsWithQuietTicksAsWithout)
	{
		const CapturedLog log; // the ESAI's underruns
		for (const auto engine : {Engine::Interpreter, Engine::Translator})
		{
			SCOPED_TRACE(engine == Engine::Interpreter ? "interpreter" : "translator");
			const TracedRun plain = runProgram(engine, false);
			const TracedRun quiet = runProgram(engine, true);

			// The program did what it is for: timer interrupts, host words taken, frame-sync answers
			// other than 0, TX writes.
			const auto count = [&](char _kind, TWord _address, TWord _bits)
			{
				size_t n = 0;
				for (const auto& a : plain.trace)
					n += a.kind == _kind && a.address == _address && (!_bits || (a.value & _bits));
				return n;
			};
			// The timer's service routine traces TCSR with its compare flag (translated code reads
			// the timer registers without the map).
			EXPECT_GT(count('w', 0xffff90, Timers::TCF), 20u) << "timer interrupts";
			EXPECT_GT(count('r', 0xffffc6, 0), 20u) << "host words";
			EXPECT_GT(count('r', 0xffffac, WordMask), 20u) << "frame-sync answers";
			EXPECT_GT(count('w', 0xffffa0, 0), 20u) << "ESAI writes";
			// Most ticks were skipped.
			EXPECT_LT(quiet.execs * 3, plain.execs);

			ASSERT_EQ(plain.trace.size(), quiet.trace.size());
			for (size_t i = 0; i < plain.trace.size(); ++i)
				ASSERT_EQ(plain.trace[i], quiet.trace[i]) << "access " << i;
		}
	}

	// The translator's ESAI waits skip over the quiet ticks in their way, making them as their passes
	// would, also more of them than translated code may make before it leaves to the step (slots of
	// 5000 instructions): the peripherals see every other access where they see it with every tick
	// run.
	TEST(QuietTicks, theEsaiWaitsSkipTheQuietTicksInTheirWayWithoutMovingAnAccess)
	{
		const CapturedLog log; // the ESAI's underruns
		const auto isQuery = [](const Access& _a) { return _a.kind == 'r' && (_a.address == 0xffffac || _a.address == 0xffffad); };
		const auto withoutQueries = [&](const TracedRun& _r)
		{
			std::vector<Access> t;
			std::copy_if(_r.trace.begin(), _r.trace.end(), std::back_inserter(t), [&](const Access& _a) { return !isQuery(_a); });
			return t;
		};
		for (const uint32_t slot : {700u, 5000u})
		{
			SCOPED_TRACE("slots of " + std::to_string(slot) + " instructions");
			const TracedRun plain = runProgram(Engine::Translator, false, ORVEK_A56_ESAI_WAITS, slot);
			const TracedRun quiet = runProgram(Engine::Translator, true, ORVEK_A56_ESAI_WAITS, slot);

			// The waits skipped past ticks (an answer above one tick's instructions), the program
			// saw timer interrupts and host words.
			const auto crossing =
				std::count_if(quiet.trace.begin(), quiet.trace.end(),
							  [&](const Access& _a) { return isQuery(_a) && _a.value > DSP::PeripheralTickInstructions; });
			EXPECT_GT(crossing, 20);
			const auto traced = [&](TWord _bits)
			{
				return std::count_if(quiet.trace.begin(), quiet.trace.end(),
									 [&](const Access& _a)
									 { return _a.kind == 'w' && _a.address == 0xffff90 && (_a.value & _bits) == _bits; });
			};
			EXPECT_GT(traced(Timers::TCF), 3) << "timer interrupts";
			EXPECT_GT(traced(0x100000), 3) << "host words";

			const auto expected = withoutQueries(plain);
			const auto seen = withoutQueries(quiet);
			ASSERT_EQ(expected.size(), seen.size());
			for (size_t i = 0; i < expected.size(); ++i)
				ASSERT_EQ(expected[i], seen[i]) << "access " << i;
		}
	}
} // namespace dsp56k::test
