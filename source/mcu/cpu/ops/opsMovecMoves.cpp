// MOVEC and MOVES, the supervisor moves of the 68010 and later: a general register to or from a
// control register, and an operand to or from memory (address spaces are not distinguished, so
// SFC and DFC are not consulted). Neither changes the condition codes.

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeRows.h"
#include "mcu/cpu/ops/opcodeFamilies.h"

namespace cpu68k
{
	namespace
	{
		enum class Direction
		{
			ToGeneral,	 // MOVEC Rc,Rn
			FromGeneral, // MOVEC Rn,Rc
		};

		// Model test and privilege test, in that order, before any extension word.
		bool supervisorMoveAllowed(CpuState& _cpu)
		{
			if (!(_cpu.cpuType & models010Up))
			{
				exceptionIllegal(_cpu);
				return false;
			}
			if (!_cpu.sFlag)
			{
				exceptionPrivilege(_cpu);
				return false;
			}
			return true;
		}

		// The control register of a MOVEC number, or nullptr for one the core keeps no state for
		// (the 68040 translation registers: reads leave the general register alone, writes are
		// dropped). Sets _accepted to false for a number the model lacks.
		uint32_t* controlRegister(CpuState& _cpu, uint32_t _number, bool& _accepted)
		{
			const uint32_t t = _cpu.cpuType;
			// MOVEC runs in supervisor state only, so A7 is the MSP when M is set, else the ISP.
			uint32_t& msp = _cpu.mFlag ? _cpu.regs[15] : _cpu.stackBank[6];
			uint32_t& isp = _cpu.mFlag ? _cpu.stackBank[4] : _cpu.regs[15];
			_accepted = true;
			switch (_number)
			{
			case 0x000:
				return &_cpu.sfc;
			case 0x001:
				return &_cpu.dfc;
			case 0x800:
				return &_cpu.stackBank[0];
			case 0x801:
				return &_cpu.vbr;
			case 0x002:
			case 0x802:
			case 0x803:
			case 0x804:
				_accepted = (t & models020Up) != 0;
				return _number == 0x002 ? &_cpu.cacr : _number == 0x802 ? &_cpu.caar : _number == 0x803 ? &msp : &isp;
			case 0x003: // TC
			case 0x004: // ITT0
			case 0x005: // ITT1
			case 0x006: // DTT0
			case 0x007: // DTT1
			case 0x805: // MMUSR
			case 0x806: // URP
			case 0x807: // SRP
				_accepted = (t & models040) != 0;
				return nullptr;
			default:
				_accepted = false;
				return nullptr;
			}
		}
	} // namespace

	// Extension word: the general register in bits 15-12 (D0-D7, A0-A7), the control register
	// number in bits 11-0.
	template <Direction D> void op_Movec(CpuState& _cpu)
	{
		if (!supervisorMoveAllowed(_cpu))
			return;
		const uint32_t ext = readImm16(_cpu);
		const uint32_t number = ext & 0xFFF;
		uint32_t& general = _cpu.regs[ext >> 12];
		bool accepted;
		uint32_t* control = controlRegister(_cpu, number, accepted);
		if (!accepted)
		{
			exceptionIllegal(_cpu);
			return;
		}
		if (!control)
			return;
		if constexpr (D == Direction::ToGeneral)
			general = *control;
		else if (number <= 0x001)
			*control = general & 7;
		else if (number == 0x002 && !(_cpu.cpuType & models040))
			*control = general & 0xF;
		else
			*control = general;
	}

	// Extension word: the register in bits 15-12 (bit 15 set for an address register), bit 11
	// set for register to memory.
	template <Size S, EaMode M> void op_Moves(CpuState& _cpu)
	{
		if (!supervisorMoveAllowed(_cpu))
			return;
		const uint32_t ext = readImm16(_cpu);
		const uint32_t addr = Ea<M, S>::address(_cpu);
		const uint32_t reg = ext >> 12;
		if (ext & 0x800)
		{
			// Read after the address step: MOVES.B A0,(A0)+ stores the incremented A0.
			writeMemory<S>(_cpu, addr, _cpu.regs[reg]);
			if constexpr (S == Size::Long)
			{
				if (_cpu.cpuType & models020Only)
					_cpu.remainingCycles -= 2;
			}
		}
		else
		{
			const uint32_t v = readMemory<S>(_cpu, addr);
			if (reg >= 8)
				_cpu.regs[reg] = signExtend(S, v);
			else
				writeDataRegister<S>(_cpu, reg, v);
			if (_cpu.cpuType & models020Only)
				_cpu.remainingCycles -= 2;
		}
	}

	namespace
	{
		// The 68010 charges MOVES by its own counts, not base plus addend.
		constexpr uint8_t moves68010Cycles(EaMode _m, Size _s)
		{
			const bool isLong = _s == Size::Long;
			switch (_m)
			{
			case EaMode::AnInd:
			case EaMode::AnPostInc:
			case EaMode::A7PostInc:
				return isLong ? 22 : 18;
			case EaMode::AnPreDec:
			case EaMode::A7PreDec:
				return isLong ? 28 : 20;
			case EaMode::AnDisp:
			case EaMode::AbsW:
				return isLong ? 32 : 26;
			default: // (d8,An,Xn), abs.L
				return isLong ? 36 : 30;
			}
		}

		template <Size S, EaMode... Ms> constexpr auto movesRows(EaModes<Ms...>, uint32_t _base)
		{
			return std::array<OpcodeHandlerEntry, sizeof...(Ms)>{
				{row(&op_Moves<S, Ms>, hasRegisterField(Ms) ? 0xFFF8 : 0xFFFF, _base | modeField(Ms),
					 {0, moves68010Cycles(Ms, S), static_cast<uint8_t>(5 + eaCycleAddend(Ms, S, column68020)),
					  static_cast<uint8_t>(5 + eaCycleAddend(Ms, S, column68040))})...}};
		}
	} // namespace

	RowSpan rowsMovecMoves()
	{
		static constexpr auto rows =
			joinRows(std::array<OpcodeHandlerEntry, 2>{{
						 row(&op_Movec<Direction::ToGeneral>, 0xFFFF, 0x4E7A, {0, 12, 6, 6}),
						 row(&op_Movec<Direction::FromGeneral>, 0xFFFF, 0x4E7B, {0, 10, 12, 12}),
					 }},
					 movesRows<Size::Byte>(ModesMemoryAlterable{}, 0x0E00), movesRows<Size::Byte>(ModesA7Byte{}, 0x0E00),
					 movesRows<Size::Word>(ModesMemoryAlterable{}, 0x0E40), movesRows<Size::Long>(ModesMemoryAlterable{}, 0x0E80));
		return spanOf(rows);
	}
} // namespace cpu68k
