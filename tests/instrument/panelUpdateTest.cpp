// The microcontroller board looks at its panel only after steps that changed something the
// panel reads. Proof that nothing else changes: the same panel firmware runs on a board that
// looks after every instruction, the way it used to, and on the board as it is, with the same
// button presses and encoder turns at the same steps; every port read of the firmware and the
// whole panel state after every instruction must agree.

#include "instrument/kxMc.h"
#include "instrument/rom.h"
#include "testHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

using kxLib::KxMc;
using kxLib::Rom;

namespace
{
	std::vector<uint8_t> panelScanImage()
	{
		std::vector<uint8_t> image(Rom::imageSize, 0xFF);
		const auto program = kxTest::readBinary(PANEL_SCAN_PROGRAM);
		EXPECT_FALSE(program.empty()) << "cannot read " << PANEL_SCAN_PROGRAM;
		std::copy(program.begin(), program.end(), image.begin() + (KxMc::entryPoint - KxMc::flashBase));
		return image;
	}

	// The panel looked at after every instruction.
	class EveryStepKxMc : public KxMc
	{
	public:
		using KxMc::KxMc;
		uint32_t exec() override
		{
			const uint32_t cycles = mc68k::Mc68k::exec();
			updatePanel();
			return cycles;
		}
	};

	struct Read
	{
		uint64_t step;
		uint32_t addr;
		uint32_t value;
		bool operator==(const Read& _o) const { return step == _o.step && addr == _o.addr && value == _o.value; }
	};

	// Every read of a peripheral register, with the step that made it.
	template <typename Board> class Recording : public Board
	{
	public:
		using Board::Board;

		uint8_t read8(uint32_t _addr) override { return record(_addr, Board::read8(_addr)); }
		uint16_t read16(uint32_t _addr) override { return record(_addr, Board::read16(_addr)); }

		uint64_t step = 0;
		std::vector<Read> reads;

	private:
		template <typename T> T record(uint32_t _addr, T _value)
		{
			if (mc68k::Mc68k::isPeripheralAddress(_addr))
				reads.push_back({step, _addr, _value});
			return _value;
		}
	};

	// What the panel and its pins show after a step.
	struct PanelState
	{
		uint32_t pc = 0;
		uint64_t cycles = 0;
		std::string lcd;
		std::array<uint32_t, kxLib::Leds::ledCount> leds{};
		std::array<uint8_t, kxLib::Buttons::encoderCount> encoders{};
		std::array<uint8_t, 8> ports{}; // direction and data of GP, E, F, QS
		bool dspReset = false;
		bool qsPin6 = false;

		explicit PanelState(KxMc& _mc)
			: pc(_mc.getPC()), cycles(_mc.getCycles()), lcd(_mc.getLcd().getTextString()), dspReset(_mc.isDspResetAsserted()),
			  qsPin6(_mc.getPortQsPin6())
		{
			for (uint32_t i = 0; i < leds.size(); ++i)
				leds[i] = _mc.getLeds().getLedState(i);
			for (uint32_t i = 0; i < encoders.size(); ++i)
				encoders[i] = _mc.getButtons().getEncoderPosition(i);
			const mc68k::Port* p[] = {&_mc.getPortGP(), &_mc.getPortE(), &_mc.getPortF(), &_mc.getPortQS()};
			for (size_t i = 0; i < 4; ++i)
			{
				ports[2 * i] = p[i]->getDirection();
				ports[2 * i + 1] = p[i]->getData();
			}
		}

		bool operator==(const PanelState& _o) const
		{
			return pc == _o.pc && cycles == _o.cycles && lcd == _o.lcd && leds == _o.leds && encoders == _o.encoders && ports == _o.ports &&
				   dspReset == _o.dspReset && qsPin6 == _o.qsPin6;
		}

		std::string text() const
		{
			std::stringstream s;
			s << std::hex << "pc " << pc << std::dec << " cycles " << cycles << " dspReset " << dspReset << " qsPin6 " << qsPin6
			  << " ports";
			for (const auto b : ports)
				s << ' ' << std::hex << static_cast<uint32_t>(b) << std::dec;
			s << " encoders";
			for (const auto e : encoders)
				s << ' ' << static_cast<uint32_t>(e);
			s << " leds ";
			for (const auto l : leds)
				s << l;
			s << " lcd '" << lcd << "'";
			return s.str();
		}
	};
} // namespace

TEST(PanelUpdates, OnChangeEqualsAfterEveryInstruction)
{
	const kxTest::TempFile imageFile{"panelScanImage.bin", panelScanImage()};
	const Rom rom{imageFile.path()};
	Recording<EveryStepKxMc> reference{rom};
	Recording<KxMc> board{rom};

	uint32_t random = 12345;
	auto next = [&](uint32_t _range)
	{
		random = random * 1103515245u + 12345u;
		return (random >> 16) % _range;
	};

	constexpr uint64_t steps = 60000;
	uint32_t events = 0;
	for (uint64_t step = 0; step < steps; ++step)
	{
		// From time to time a button or an encoder changes between two instructions, the same
		// on both boards.
		if (next(120) == 0)
		{
			++events;
			if (next(3) == 0)
			{
				const uint32_t encoder = next(kxLib::Buttons::encoderCount);
				const int32_t delta = static_cast<int32_t>(next(7)) - 3;
				reference.getButtons().rotate(encoder, delta);
				board.getButtons().rotate(encoder, delta);
			}
			else
			{
				const uint32_t button = next(kxLib::Buttons::buttonCount);
				const uint8_t pressed = reference.getButtons().getButtonState(button) ? 0 : 1;
				reference.getButtons().setButton(button, pressed);
				board.getButtons().setButton(button, pressed);
			}
		}

		reference.step = board.step = step;
		reference.exec();
		board.exec();
		// A DSP held in reset is reported as booted, here only after some steps, so that the
		// report also comes after the firmware has let go of the line.
		if (reference.isDspResetAsserted() && next(4) == 0)
		{
			reference.notifyDSPBooted();
			if (board.isDspResetAsserted())
				board.notifyDSPBooted();
		}

		const PanelState expected(reference), actual(board);
		ASSERT_EQ(actual, expected) << "after step " << step << "\n  expected " << expected.text() << "\n  actual   " << actual.text();
		ASSERT_EQ(board.reads.size(), reference.reads.size()) << "after step " << step;
		if (!reference.reads.empty())
		{
			const auto& r = reference.reads.back();
			const auto& b = board.reads.back();
			ASSERT_EQ(b, r) << "step " << step << ": read of " << std::hex << r.addr << " gives " << b.value << ", expected " << r.value;
		}
	}
	EXPECT_EQ(board.reads, reference.reads);

	// The firmware went round its loop many times, and the panel had something to show.
	EXPECT_GT(events, steps / 200);
	EXPECT_GT(reference.reads.size(), steps / 20);
	EXPECT_NE(reference.getLcd().getTextString().find('Z'), std::string::npos);
	EXPECT_FALSE(reference.getCpuState().stopped);
}
