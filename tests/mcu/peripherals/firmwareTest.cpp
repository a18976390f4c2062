// Small firmware on the microcontroller: MIDI echoed through the serial interface, by polling and
// by interrupt, and 24-bit words exchanged through the host port. The programs are assembled at
// build time; a program whose instructions the core cannot execute yet is skipped.

#include "testBoard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using mc68k::Hdi08;
using mc68k::Qsm;
using mc68kTest::TestBoard;

namespace
{
	constexpr uint32_t programOrigin = 0x400;

	std::vector<uint8_t> readImage(const char* _path)
	{
		std::ifstream in(_path, std::ios::binary);
		return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
	}

	// The first instruction of a code-only image that has no handler in the core yet, empty when
	// every one of them has.
	std::string firstMissingInstruction(const std::vector<uint8_t>& _image)
	{
		char text[cpu68k::dasmTextCapacity];
		for (size_t off = 0; off + 1 < _image.size();)
		{
			const auto pc = static_cast<uint32_t>(programOrigin + off);
			const uint32_t length = cpu68k::disassembleRaw(text, pc, _image.data() + off, _image.size() - off, cpu68k::model68020);
			if (!length)
				return "undecodable word at " + std::to_string(pc);
			const auto opcode = static_cast<uint16_t>((_image[off] << 8) | _image[off + 1]);
			if (cpu68k::opcodeHandlers[opcode] == &cpu68k::op_Illegal)
				return text;
			off += length;
		}
		return {};
	}

	// Loads the program at the origin and starts it in supervisor state (mask 7); fails the test
	// when the core lacks one of its instructions.
#define LOAD_PROGRAM(board, path)                                                                                                          \
	do                                                                                                                                     \
	{                                                                                                                                      \
		const auto image_ = readImage(path);                                                                                               \
		ASSERT_FALSE(image_.empty()) << "cannot read " << (path);                                                                          \
		const std::string missing_ = firstMissingInstruction(image_);                                                                      \
		ASSERT_TRUE(missing_.empty()) << "the 68k core cannot execute \"" << missing_ << "\"";                                             \
		(board).prepare(programOrigin, 7);                                                                                                 \
		(board).loadFile(path, programOrigin);                                                                                             \
	} while (false)

	// Runs the board step by step, collecting what the firmware transmits with the step numbers.
	struct MidiRun
	{
		std::vector<uint16_t> bytes;
		std::vector<uint64_t> steps;
	};

	void collect(TestBoard& _mc, MidiRun& _run, uint64_t _step)
	{
		std::vector<uint16_t> out;
		_mc.getQsm().readSciTxData(out);
		for (const uint16_t b : out)
		{
			_run.bytes.push_back(b);
			_run.steps.push_back(_step);
		}
	}

	const std::vector<uint16_t> g_midi = {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00, 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

	void expectPaced(const MidiRun& _run)
	{
		for (size_t i = 1; i < _run.steps.size(); ++i)
		{
			const uint64_t gap = _run.steps[i] - _run.steps[i - 1];
			EXPECT_GE(gap, Qsm::sciRxPacingSteps) << "byte " << i;
			EXPECT_LE(gap, Qsm::sciRxPacingSteps + 12) << "byte " << i;
		}
	}
} // namespace

TEST(Firmware, MidiEchoByPolling)
{
	TestBoard mc;
	LOAD_PROGRAM(mc, MIDI_ECHO_PROGRAM);

	// Two audio blocks' worth: the second arrives while the first is still being echoed.
	MidiRun run;
	for (size_t i = 0; i < 8; ++i)
		mc.getQsm().writeSciRxData(g_midi[i]);
	for (uint64_t step = 1; step <= 4000; ++step)
	{
		if (step == 1000)
			for (size_t i = 8; i < g_midi.size(); ++i)
				mc.getQsm().writeSciRxData(g_midi[i]);
		mc.exec();
		collect(mc, run, step);
	}
	EXPECT_EQ(run.bytes, g_midi);
	expectPaced(run);
}

TEST(Firmware, MidiEchoByInterrupt)
{
	TestBoard mc;
	LOAD_PROGRAM(mc, MIDI_ECHO_IRQ_PROGRAM);
	mc.poke32(0x40 * 4, programOrigin + 2); // rxIrq

	MidiRun run;
	for (const uint16_t b : g_midi)
		mc.getQsm().writeSciRxData(b);
	uint64_t sleepingSteps = 0;
	for (uint64_t step = 1; step <= 3000; ++step)
	{
		mc.exec();
		sleepingSteps += mc.cpu().stopped ? 1 : 0;
		collect(mc, run, step);
	}
	EXPECT_EQ(run.bytes, g_midi);
	expectPaced(run);
	EXPECT_GT(sleepingSteps, 2000u); // between bytes the firmware sleeps in STOP
	EXPECT_EQ(mc.cpu().intMask, 0u);
}

TEST(Firmware, HostPortWordsBothWays)
{
	TestBoard mc;
	LOAD_PROGRAM(mc, HOST_PORT_WORDS_PROGRAM);

	std::vector<uint32_t> sent;
	std::vector<uint8_t> hostCommands;
	auto& hdi = mc.getHdi08();
	hdi.setWriteTxCallback([&](uint32_t _w) { sent.push_back(_w); });
	hdi.setHostCommandCallback([&](uint8_t _v) { hostCommands.push_back(_v); });

	const std::vector<uint32_t> toFirmware = {0x000001, 0x7FFFFF, 0xFFFFFF, 0x123456};
	size_t delivered = 0;
	for (int step = 0; step < 2000; ++step)
	{
		// The DSP side hands over the next word once the firmware has answered the previous one.
		if (delivered < toFirmware.size() && sent.size() == 2 + delivered && hdi.canReceiveData())
			hdi.writeRx(toFirmware[delivered++]);
		mc.exec();
	}
	EXPECT_EQ(hostCommands, (std::vector<uint8_t>{0x24}));
	EXPECT_EQ(sent, (std::vector<uint32_t>{0x123456, 0xABCDEF, 0x000002, 0x800000, 0x000000, 0x123457}));
}

TEST(Firmware, MissingInstructionsAreFound)
{
	TestBoard mc; // builds the dispatch table
	// NOP and RTE exist; the opcode word 0x0000 (ORI.B #0, D0 with its extension) is checked
	// against the table as it stands.
	EXPECT_EQ(firstMissingInstruction({0x4E, 0x71, 0x4E, 0x73}), "");
	const std::string ori = firstMissingInstruction({0x4E, 0x71, 0x00, 0x00, 0x00, 0x00});
	EXPECT_EQ(ori.empty(), cpu68k::opcodeHandlers[0x0000] != &cpu68k::op_Illegal);
}
