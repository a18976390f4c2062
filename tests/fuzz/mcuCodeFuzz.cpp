// The microcontroller runs whatever memory holds, with its on-chip modules (timer, system
// integration, serial module, host port) at their addresses, for a fixed number of instructions.
// No instruction may crash, hang or reach outside the board's memory.
//
// Input: the first bytes of memory, from address 0, so the reset vectors at 0 and 4 come from it
// too; the rest of the 1 MB, which repeats over the whole address space, starts at zero. This
// thread is the rest of the board: it answers the host port with a word whenever the program
// reads an empty one, feeds the serial receiver a byte now and then, takes whatever the program
// transmits, and lists an instruction with the disassembler every so often.

#include "fuzzSupport.h"

#include "../mcu/peripherals/testBoard.h"

#include "mcu/cpu/disasm/disassembler.h"

#include <algorithm>
#include <vector>
#include <memory>

namespace
{
	constexpr uint32_t stepBudget = 10000; // instructions per input
	constexpr uint32_t serialByteInterval = 61;
	constexpr uint32_t disassemblyInterval = 32;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	// The board of the modules' tests: 1 MB of RAM repeating over the address space, the
	// modules' windows served by the microcontroller.
	const auto board = std::make_unique<mc68kTest::TestBoard>();
	const size_t size = std::min<size_t>(_size, mc68kTest::TestBoard::ramMask + 1);
	for (size_t i = 0; i < size; i += 2)
		board->pokeWords(static_cast<uint32_t>(i), {static_cast<uint16_t>((_data[i] << 8) | (i + 1 < size ? _data[i + 1] : 0))});

	auto& hdi08 = board->getHdi08();
	uint32_t hostWord = 0;
	hdi08.setRxEmptyCallback(
		[&](bool _reading)
		{
			if (_reading)
				hdi08.writeRx(++hostWord & 0xFFFFFF);
		});

	auto& qsm = board->getQsm();
	std::vector<uint16_t> transmitted;

	board->reset();

	char text[cpu68k::dasmTextCapacity];
	for (uint32_t step = 0; step < stepBudget; ++step)
	{
		if (step % serialByteInterval == 0)
		{
			qsm.writeSciRxData(static_cast<uint16_t>(step & 0xFF));
			qsm.readSciTxData(transmitted);
		}
		if (step % disassemblyInterval == 0)
			board->disassemble(board->getPC(), text);

		board->exec();
	}
	return 0;
}
