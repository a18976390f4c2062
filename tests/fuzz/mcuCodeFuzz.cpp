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

#include "mcu/cpu/disasm/disassembler.h"
#include "mcu/peripherals/mc68k.h"

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace
{
	constexpr uint32_t stepBudget = 10000; // instructions per input
	constexpr uint32_t ramMask = 0xFFFFF;
	constexpr uint32_t serialByteInterval = 61;
	constexpr uint32_t disassemblyInterval = 32;

	class FuzzBoard final : public mc68k::Mc68k
	{
	public:
		explicit FuzzBoard(const uint8_t* _data, size_t _size) : m_ram(ramMask + 1, 0)
		{
			std::memcpy(m_ram.data(), _data, std::min<size_t>(_size, m_ram.size()));
		}

		uint8_t read8(uint32_t _addr) override { return isPeripheralAddress(_addr) ? Mc68k::read8(_addr) : m_ram[_addr & ramMask]; }
		uint16_t read16(uint32_t _addr) override { return isPeripheralAddress(_addr) ? Mc68k::read16(_addr) : word(_addr); }
		void write8(uint32_t _addr, uint8_t _val) override
		{
			if (isPeripheralAddress(_addr))
				Mc68k::write8(_addr, _val);
			else
				m_ram[_addr & ramMask] = _val;
		}
		void write16(uint32_t _addr, uint16_t _val) override
		{
			if (isPeripheralAddress(_addr))
				return Mc68k::write16(_addr, _val);
			m_ram[_addr & ramMask] = static_cast<uint8_t>(_val >> 8);
			m_ram[(_addr + 1) & ramMask] = static_cast<uint8_t>(_val);
		}
		uint16_t readImm16(uint32_t _addr) override { return word(_addr); }

	private:
		uint16_t word(uint32_t _addr) const { return static_cast<uint16_t>((m_ram[_addr & ramMask] << 8) | m_ram[(_addr + 1) & ramMask]); }

		std::vector<uint8_t> m_ram;
	};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	const auto board = std::make_unique<FuzzBoard>(_data, _size);

	auto& hdi08 = board->getHdi08();
	uint32_t hostWord = 0;
	hdi08.setRxEmptyCallback(
		[&](bool _reading)
		{
			if (_reading)
				hdi08.writeRx(++hostWord & 0xFFFFFF);
		});

	auto& qsm = board->getQsm();
	std::deque<uint16_t> transmitted;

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
