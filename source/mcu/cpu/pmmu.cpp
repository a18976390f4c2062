// Table walk and PMOVE of the paged memory-management unit.

#include "mcu/cpu/pmmu.h"

#include "mcu/cpu/fpu.h"
#include "mcu/cpu/memoryAccess.h"

namespace cpu68k
{
	namespace
	{
		// The low _n bits of _v; _n outside 0-32 is clamped (a tc whose widths add up to 32 or
		// more has no meaningful page offset).
		uint32_t lowBits(uint32_t _v, int _n)
		{
			if (_n <= 0)
				return 0;
			if (_n >= 32)
				return _v;
			return _v & ((1u << _n) - 1);
		}

		// The _width bits of _v that follow its top _skip bits, computed in 64 bits so that widths
		// and skips of 0 or 32 never shift a 32-bit value by its width.
		uint32_t indexBits(uint32_t _v, uint32_t _skip, uint32_t _width)
		{
			const uint64_t aligned = (uint64_t{_v} << _skip) & 0xFFFFFFFFull;
			return static_cast<uint32_t>(aligned >> (32 - _width));
		}

		struct Descriptor
		{
			uint32_t type;
			uint32_t address;
		};

		// Entry _index of a table of short (4-byte) or long (8-byte) descriptors.
		Descriptor readDescriptor(CpuState& _cpu, uint32_t _table, bool _long, uint32_t _index)
		{
			if (_long)
			{
				const uint32_t at = _table + 8 * _index;
				const uint32_t first = read32(_cpu, at);
				return Descriptor{first & 3, read32(_cpu, at + 4)};
			}
			const uint32_t d = read32(_cpu, _table + 4 * _index);
			return Descriptor{d & 3, d};
		}
	} // namespace

	uint32_t pmmuTranslate(CpuState& _cpu, uint32_t _logical)
	{
		const bool useSrp = (_cpu.tc & 0x02000000u) && _cpu.sFlag;
		const uint64_t root = useSrp ? _cpu.srp : _cpu.crp;
		const uint32_t is = (_cpu.tc >> 16) & 15;
		const uint32_t tia = (_cpu.tc >> 12) & 15;
		const uint32_t tib = (_cpu.tc >> 8) & 15;
		const uint32_t tic = (_cpu.tc >> 4) & 15;

		const uint32_t rootType = static_cast<uint32_t>(root >> 32) & 3;
		if (rootType < 2)
		{
			fpuLog("680x0 PMMU: Unhandled root mode\n");
			return _logical;
		}
		const uint32_t tableA = static_cast<uint32_t>(root) & 0xFFFFFFFCu;
		const Descriptor a = readDescriptor(_cpu, tableA, rootType == 3, indexBits(_logical, is, tia));
		if (a.type == 1)
			return (a.address & 0xFFFFFF00u) + lowBits(_logical, 32 - static_cast<int>(is + tia));
		if (a.type == 0)
		{
			fpuLog("680x0 PMMU: Unhandled Table A mode %d (addr_in %08x)\n", 0, _logical);
			return _logical;
		}

		const Descriptor b = readDescriptor(_cpu, a.address & 0xFFFFFFF0u, a.type == 3, indexBits(_logical, is + tia, tib));
		if (b.type == 1)
			return (b.address & 0xFFFFFF00u) + lowBits(_logical, 32 - static_cast<int>(is + tia + tib));
		if (b.type == 0)
		{
			fpuLog("680x0 PMMU: Unhandled Table B mode %d (addr_in %08x PC %x)\n", 0, _logical, _cpu.pc);
			return _logical;
		}

		const Descriptor c = readDescriptor(_cpu, b.address & 0xFFFFFFF0u, b.type == 3, indexBits(_logical, is + tia + tib, tic));
		if (c.type == 1)
			return (c.address & 0xFFFFFF00u) + lowBits(_logical, 32 - static_cast<int>(is + tia + tib + tic));
		// No level D: a table descriptor here is as unsupported as an invalid one.
		fpuLog("680x0 PMMU: Unhandled Table B mode %u (addr_in %08x PC %x)\n", b.type, _logical, _cpu.pc);
		return _logical;
	}

	namespace
	{
		void pmove(CpuState& _cpu, uint32_t _ext)
		{
			const bool toMemory = (_ext & 0x0200) != 0;
			const uint32_t format = (_ext >> 13) & 7;
			switch (format)
			{
			case 0:
			case 2:
			{
				const uint32_t n = (_ext >> 10) & 7;
				switch (n)
				{
				case 0:
					if (toMemory)
						fpWriteEa32(_cpu, _cpu.tc);
					else
					{
						_cpu.tc = fpReadEa32(_cpu);
						_cpu.pmmuEnabled = _cpu.tc >> 31;
					}
					return;
				case 2:
				case 3:
				{
					uint64_t& rp = n == 2 ? _cpu.srp : _cpu.crp;
					if (toMemory)
						fpWriteEa64(_cpu, rp);
					else
						rp = fpReadEa64(_cpu);
					return;
				}
				default:
					if (toMemory)
						fpuLog("680x0: PMOVE from unknown MMU register %x, PC %x\n", n, _cpu.pc);
					else
						fpuLog("680x0: PMOVE to unknown MMU register %x, PC %x\n", n, _cpu.pc);
					return;
				}
			}
			case 3:
				if (toMemory)
					fpWriteEa32(_cpu, _cpu.mmusr);
				else
					_cpu.mmusr = static_cast<uint16_t>(fpReadEa32(_cpu));
				return;
			default:
				fpuLog("680x0: unknown PMOVE mode %x (modes %04x) (PC %x)\n", format, _ext, _cpu.pc);
				return;
			}
		}
	} // namespace

	void pmmuOp(CpuState& _cpu)
	{
		const uint32_t top = _cpu.ir & 0xFFC0;
		if (top == 0xF080 || top == 0xF0C0)
		{
			fpuLog("680x0: unhandled PBcc\n");
			return;
		}
		const uint32_t id = (_cpu.ir >> 9) & 7;
		if (id != 0)
		{
			fpuLog("680x0: unknown PMMU instruction group %u\n", id);
			return;
		}

		const uint32_t ext = readImm16(_cpu);
		if ((ext & 0xFDE0) == 0x2000)
			fpuLog("680x0: unhandled PLOAD\n");
		else if ((ext & 0xE200) == 0x2000)
			fpuLog("680x0: unhandled PFLUSH PC=%x\n", _cpu.pc);
		else if (ext == 0xA000)
			fpuLog("680x0: unhandled PFLUSHR\n");
		else if (ext == 0x2800)
			fpuLog("680x0: unhandled PVALID1\n");
		else if ((ext & 0xFFF8) == 0x2C00)
			fpuLog("680x0: unhandled PVALID2\n");
		else if ((ext & 0xE000) == 0x8000)
			fpuLog("680x0: unhandled PTEST\n");
		else
			pmove(_cpu, ext);
	}
} // namespace cpu68k
