// The DSP as the board sets it up: memory filled with DEBUG, the bootstrap copied and relocated
// to P:$1500, the audio clock and reserve, and the bootstrap loading a program over the host port.

#include "dsp/interpreter/interpreterJit.h"
#include "dsp/jit/jit.h"
#include "dsp/jitops/jitOps.h"
#include "instrument/dspUnit.h"
#include "testHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

using dsp56k::TWord;
using kxLib::DspUnit;

TEST(DspUnit, ProgramMemoryBootstrapAndMode)
{
	auto unit = std::make_unique<DspUnit>();
	auto& dsp = unit->dsp;
	const auto& boot = DspUnit::getBootstrapProgram();
	const TWord end = DspUnit::bootstrapAddress + static_cast<TWord>(boot.size());

	EXPECT_EQ(dsp.memRead(dsp56k::MemArea_P, 0), DspUnit::programFiller);
	EXPECT_EQ(dsp.memRead(dsp56k::MemArea_P, 0x14ff), DspUnit::programFiller);
	EXPECT_EQ(dsp.memRead(dsp56k::MemArea_P, end), DspUnit::programFiller);
	EXPECT_EQ(dsp.memRead(dsp56k::MemArea_P, 0x1fff), DspUnit::programFiller);
	EXPECT_EQ(dsp.memRead(dsp56k::MemArea_P, 0x1500), boot[0]);

	// Addresses inside the bootstrap move with it; every other word stays as written.
	uint32_t relocated = 0;
	for (size_t i = 0; i < boot.size(); ++i)
	{
		const TWord stored = dsp.memRead(dsp56k::MemArea_P, DspUnit::bootstrapAddress + static_cast<TWord>(i));
		if ((boot[i] & 0xffff00) == 0xff0000)
		{
			EXPECT_EQ(stored, 0x1500u | (boot[i] & 0xff)) << i;
			++relocated;
		}
		else
			EXPECT_EQ(stored, boot[i]) << i;
	}
	EXPECT_EQ(relocated, 4u);

	EXPECT_EQ(dsp.reg.pc, DspUnit::bootstrapAddress);
	EXPECT_EQ(dsp.reg.omr & 0xf, 0xfu);
	EXPECT_EQ(unit->peripheralsX.getEsai().getAudioInputs().size(), DspUnit::reserveInputFrames);
	EXPECT_TRUE(unit->peripheralsX.getEsai().getAudioOutputs().empty());
}

TEST(DspUnit, AudioClockAndTranslatorOptions)
{
	// The board's choice is made on the translator's defaults and lands in the translator; the
	// interpreter-backed engine only keeps it.
	for (const auto engine : {&dsp56k::createJit, &dsp56k::InterpreterJit::create})
	{
		auto unit = std::make_unique<DspUnit>(engine);
		auto& clock = unit->peripheralsX.getEsaiClock();
		EXPECT_EQ(clock.getExternalClockFrequency(), DspUnit::externalClockHz);
		EXPECT_EQ(clock.getSamplerate(), DspUnit::sampleRateHz);

		const auto& o = unit->getJitOptions();
		EXPECT_TRUE(o.bitReverseAddressing && o.multipleWrapAddressing && o.cacheSingleOpBlocks && o.linkBlocks &&
					o.dynamicPeripheralAccess);
		EXPECT_FALSE(o.nopBetweenInstructions);
		EXPECT_EQ(o.maxInstructionsPerBlock, 0u);
		EXPECT_FALSE(o.memWritesViaHelper || o.asmjitValidation);

		const auto* jit = unit->getTranslator();
		ASSERT_EQ(jit != nullptr, engine == &dsp56k::createJit);
		if (jit)
		{
			const auto& j = jit->getOptions();
			EXPECT_EQ(std::make_tuple(j.bitReverseAddressing, j.multipleWrapAddressing, j.cacheSingleOpBlocks, j.linkBlocks,
									  j.nopBetweenInstructions, j.dynamicPeripheralAccess, j.maxInstructionsPerBlock),
					  std::make_tuple(o.bitReverseAddressing, o.multipleWrapAddressing, o.cacheSingleOpBlocks, o.linkBlocks,
									  o.nopBetweenInstructions, o.dynamicPeripheralAccess, o.maxInstructionsPerBlock));
		}
	}
}

TEST(DspUnit, TheEnvironmentChoosesTheBoardsEngine)
{
	const char* was = std::getenv("ORVEK_DSP_ENGINE");
	const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
	auto runsOnTranslator = [](const char* _value)
	{
		if (_value)
			setenv("ORVEK_DSP_ENGINE", _value, 1);
		else
			unsetenv("ORVEK_DSP_ENGINE");
		return DspUnit::defaultEngine() == &dsp56k::createJit;
	};

	const bool own = runsOnTranslator(nullptr);
	EXPECT_TRUE(runsOnTranslator("jit"));
	EXPECT_TRUE(std::make_unique<DspUnit>()->getTranslator() != nullptr);
	EXPECT_FALSE(runsOnTranslator("interpreter"));
	EXPECT_TRUE(std::make_unique<DspUnit>()->getTranslator() == nullptr);
	// A name of no engine is reported and changes nothing; so does an empty one.
	EXPECT_EQ(runsOnTranslator("translator"), own);
	EXPECT_EQ(runsOnTranslator(""), own);
	// A factory given to the unit wins over the environment.
	runsOnTranslator("jit");
	EXPECT_TRUE(std::make_unique<DspUnit>(&dsp56k::InterpreterJit::create)->getTranslator() == nullptr);

	if (saved)
		setenv("ORVEK_DSP_ENGINE", saved->c_str(), 1);
	else
		unsetenv("ORVEK_DSP_ENGINE");
}

TEST(DspUnit, BootstrapLoadsAndStartsAProgramFromTheHostPort)
{
	const auto program = kxTest::readA56(DSP_HOST_HELLO);
	ASSERT_FALSE(program.empty());
	const TWord start = program.front().first;

	auto unit = std::make_unique<DspUnit>();
	auto& hdi = unit->peripheralsX.getHDI08();

	// Nothing arrives: the bootstrap keeps waiting in itself.
	for (int i = 0; i < 2000; ++i)
		unit->dsp.exec();
	EXPECT_GE(unit->dsp.reg.pc, DspUnit::bootstrapAddress);
	EXPECT_LT(unit->dsp.reg.pc, DspUnit::bootstrapAddress + DspUnit::getBootstrapProgram().size());

	hdi.writeRX(static_cast<TWord>(program.size()));
	hdi.writeRX(start);
	for (const auto& [addr, word] : program)
		hdi.writeRX(word);

	for (int i = 0; i < 20000 && !hdi.hasTX(); ++i)
		unit->dsp.exec();
	ASSERT_TRUE(hdi.hasTX());
	EXPECT_EQ(hdi.readTX(), 0xabcdefu);
	for (const auto& [addr, word] : program)
		EXPECT_EQ(unit->dsp.memRead(dsp56k::MemArea_P, addr), word) << std::hex << addr;
	EXPECT_TRUE(hdi.rxEmpty());
}
