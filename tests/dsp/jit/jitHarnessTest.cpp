#include "jitHarness.h"
#include "jitTestSupport.h"

#include "dsp/jit/jit.h"
#include "dsp/jitops/jitOpEmitter.h"
#include "dsp/jitops/jitOps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace dsp56k::test
{
	namespace
	{
		// Runs the streams of a test (its fixed seed list, or ORVEK_JIT_HARNESS_STREAMS of them) and
		// returns the reports of those that disagreed.
		std::vector<std::string> runStreams(JitHarness& _harness, uint64_t _firstSeed, uint64_t _count)
		{
			std::vector<std::string> failures;
			const auto run = HarnessRun::fromEnvironment(_firstSeed, _count);
			for (uint64_t seed = run.firstSeed; seed < run.firstSeed + run.count; ++seed)
			{
				std::string report;
				if (!_harness.runStream(seed, report))
				{
					failures.push_back(report);
					if (failures.size() >= 3)
						break;
				}
			}
			return failures;
		}

		HarnessConfig configFromEnvironment()
		{
			HarnessConfig c;
			c.families = HarnessRun::fromEnvironment(0, 0).families;
			return c;
		}

		struct OptionRow
		{
			const char* name;
			std::function<void(HarnessConfig&)> apply;
		};
	} // namespace

	// The seed list of CI, over the rows of the option matrix.
	TEST(JitHarness, translatorAgreesWithTheInterpreter)
	{
		const OptionRow rows[] = {
			{"defaults", [](HarnessConfig&) {}},
			{"shared memory mapping", [](HarnessConfig& _c) { _c.sharedMemory = true; }},
			{"linking off", [](HarnessConfig& _c) { _c.options.linkBlocks = false; }},
			{"writes via helper", [](HarnessConfig& _c) { _c.options.memWritesViaHelper = true; }},
			{"BMI2 off", [](HarnessConfig& _c) { _c.bmi2 = false; }},
			{"dynamic peripheral access", [](HarnessConfig& _c) { _c.options.dynamicPeripheralAccess = true; }},
			{"dispatch while idle", [](HarnessConfig& _c) { _c.options.dispatchWhileIdle = true; }},
			{"nop between instructions, one instruction per block",
			 [](HarnessConfig& _c)
			 {
				 _c.options.nopBetweenInstructions = true;
				 _c.options.maxInstructionsPerBlock = 1;
			 }},
			// What the instrument runs: its DSP wiring's options (kxLib::DspUnit::chooseJitOptions)
			// on the shared memory mapping.
			{"the instrument's options",
			 [](HarnessConfig& _c)
			 {
				 _c.sharedMemory = true;
				 _c.options.bitReverseAddressing = true;
				 _c.options.linkBlocks = true;
				 _c.options.dynamicPeripheralAccess = true;
				 _c.options.dispatchWhileIdle = true;
				 _c.options.maxInstructionsPerBlock = 0;
			 }},
		};
		uint64_t firstSeed = 1;
		for (const auto& row : rows)
		{
			SCOPED_TRACE(row.name);
			auto config = configFromEnvironment();
			row.apply(config);
			JitHarness harness(config);
			for (const auto& f : runStreams(harness, firstSeed, 150))
				ADD_FAILURE() << f;
			firstSeed += 1000;
		}
	}

	// Every id the generator may draw is drawn over the seed list: an encoding the decoder rejects
	// would otherwise leave its emitter untested without a word.
	TEST(JitHarness, everyBuiltIdIsDrawn)
	{
		JitHarness harness(configFromEnvironment());
		runStreams(harness, 1, 1000);
		for (const auto id : harness.drawable())
		{
			if (jitOpState(id) == JitOpState::Built && !harnessNeverDraws(id))
			{
				EXPECT_GT(harness.drawn()[id], 0u) << g_opcodes[id].syntax;
			}
		}
	}

	// The draw reaches M: MOVEC #xx and #xxxx into M among the streams, and a new mode, from an
	// immediate or from memory, right before a REP whose word updates that register (each form
	// some ten times in the streams drawn, which are only drawn, not run).
	TEST(JitHarness, drawsModeWritesAndRepeatsThroughThem)
	{
		// Every family: a long run's family filter (Loop, say) leaves out the moves this counts,
		// and the streams are only drawn.
		JitHarness harness(HarnessConfig{});
		const auto mRegister = [](const StreamInstruction& _in) -> int32_t
		{
			switch (_in.first)
			{
			case Movec_xx:
			case Movec_ea:
				return Opcodes::getFieldValue(_in.first, Field_DDDDD, _in.op) < 8
						   ? static_cast<int32_t>(Opcodes::getFieldValue(_in.first, Field_DDDDD, _in.op))
						   : -1;
			case Move_XRnxxxx:
			case Move_YRnxxxx:
			{
				const TWord code = Opcodes::getFieldValue(_in.first, Field_DDDDDD, _in.op);
				return code >= 32 && code < 40 ? static_cast<int32_t>(code - 32) : -1;
			}
			default:
				return -1;
			}
		};
		std::set<Instruction> writes, beforeRepeat;
		for (uint64_t seed = 1; seed <= 20000; ++seed)
		{
			const auto s = harness.drawStream(seed);
			for (size_t i = 0; i < s.instructions.size(); ++i)
			{
				const auto& in = s.instructions[i];
				const int32_t k = mRegister(in);
				if (k < 0)
					continue;
				writes.insert(in.first);
				// The REP right behind it, or behind the MOVE that sets its count.
				for (size_t r = i + 1; r <= i + 2 && r + 1 < s.instructions.size(); ++r)
				{
					if (s.instructions[r].first != Rep_xxx && s.instructions[r].first != Rep_S)
						continue;
					const auto& repeated = s.instructions[r + 1];
					for (const auto id : {repeated.first, repeated.second})
					{
						if (id != InvalidInstruction && Opcodes::hasField(id, Field_RRR) &&
							Opcodes::getFieldValue(id, Field_RRR, repeated.op) == static_cast<TWord>(k))
							beforeRepeat.insert(in.first);
					}
					break;
				}
			}
		}
		for (const auto id : {Movec_xx, Movec_ea})
			EXPECT_TRUE(writes.count(id)) << g_opcodes[id].syntax;
		for (const auto id : {Movec_xx, Movec_ea, Move_XRnxxxx, Move_YRnxxxx})
			EXPECT_TRUE(beforeRepeat.count(id)) << g_opcodes[id].syntax;
	}

	namespace
	{
		// The real emitters, except that TFR also flips bit 24 of its destination.
		class BrokenTfr final : public JitForwardingInstructionSet
		{
		public:
			JitInstructionResult emitInstruction(JitBlockBuilder& _builder, JitBlockInfo& _block, TWord _pc, TWord _op,
												 TWord _next) const override
			{
				JitOpEmitter e(_builder, _block);
				e.emitOpcode(_pc, _op, _next);
				Instruction first, second;
				_builder.dsp().getOpcodes().getInstructionTypes(_op, first, second);
				if (first == Tfr)
				{
					JitAccumulatorRef d(_builder, field<Tfr, Field_d>(_op), JitAccess::ReadWrite);
					_builder.builder().btc(d.get(), 24);
				}
				return e.result();
			}
		};

		std::unique_ptr<IJit> createBrokenJit(DSP& _dsp)
		{
			static const BrokenTfr broken;
			return std::make_unique<Jit>(_dsp, broken);
		}
	} // namespace

	// The harness can fail: a deliberately wrong emitter is caught, and the report names the
	// instruction and the seed.
	TEST(JitHarness, catchesAWrongEmitter)
	{
		HarnessConfig config;
		config.factory = &createBrokenJit;
		config.families = {JitOpFamily::Alu};
		JitHarness harness(config);
		const auto failures = runStreams(harness, 1, 100);
		ASSERT_FALSE(failures.empty());
		EXPECT_NE(std::string::npos, failures.front().find("TFR")) << failures.front();
		EXPECT_NE(std::string::npos, failures.front().find("ORVEK_JIT_HARNESS_SEED=")) << failures.front();
	}
} // namespace dsp56k::test
