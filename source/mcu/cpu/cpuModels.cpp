/*
 * Configures a CpuState for one of ten processor models and gives access to its registers by
 * number. setCpuType copies one row of a constant table into the record, while init builds the
 * shared opcode tables and installs default callbacks without choosing a model, so a record needs
 * both. The callback setters replace null with a default, so the slots they write are never null.
 * getReg and setReg share helpers that find where each stack pointer currently lives, as the
 * active one is held in A7 and the others in stackBank.
 */
#include "mcu/cpu/cpuState.h"

#include "mcu/cpu/exceptions.h"
#include "mcu/cpu/opcodeTable.h"
#include "mcu/cpu/statusRegister.h"

namespace cpu68k
{
	namespace
	{
		struct ModelConfig
		{
			uint32_t cpuType;
			uint32_t addressMask;
			uint32_t srMask;
			CycleColumn instrColumn;
			ExceptionCycleTable exceptionTable;
			uint32_t hasPmmu;
			int32_t constants[9];
		};

		// Nine values in the order setCpuType unpacks them, from bccByteNotTakenCycles at index 0
		// to resetInstrCycles at index 8. A change of order must be made in both places.
		constexpr int32_t constants68000[9] = {-2, 2, -2, 2, 2, 2, 3, 1, 132};
		constexpr int32_t constants68010[9] = {-4, 0, 0, 6, 0, 2, 3, 1, 130};
		constexpr int32_t constants020Up[9] = {-2, 0, 0, 4, 0, 2, 2, 0, 518};

		// Taking the array by reference to exactly nine elements makes a table of another length a
		// compile error. The elements are listed singly because an array cannot initialise an
		// array member.
		constexpr ModelConfig makeConfig(uint32_t _type, uint32_t _addressMask, uint32_t _srMask, CycleColumn _col,
										 ExceptionCycleTable _exc, uint32_t _pmmu, const int32_t (&_c)[9])
		{
			return ModelConfig{
				_type, _addressMask, _srMask, _col, _exc, _pmmu, {_c[0], _c[1], _c[2], _c[3], _c[4], _c[5], _c[6], _c[7], _c[8]}};
		}

		// By model number 1-10. The SCC68070 is the 68010 with a 32-bit bus.
		constexpr ModelConfig g_models[10] = {
			makeConfig(cpuType68000, 0x00FFFFFF, 0xA71F, column68000, exceptionTable68000, 0, constants68000),
			makeConfig(cpuType68010, 0x00FFFFFF, 0xA71F, column68010, exceptionTable68010, 0, constants68010),
			makeConfig(cpuType68EC020, 0x00FFFFFF, 0xF71F, column68020, exceptionTable68020, 0, constants020Up),
			makeConfig(cpuType68020, 0xFFFFFFFF, 0xF71F, column68020, exceptionTable68020, 0, constants020Up),
			makeConfig(cpuType68EC030, 0xFFFFFFFF, 0xF71F, column68040, exceptionTable68030, 0, constants020Up),
			makeConfig(cpuType68030, 0xFFFFFFFF, 0xF71F, column68040, exceptionTable68030, 1, constants020Up),
			makeConfig(cpuType68EC040, 0xFFFFFFFF, 0xF71F, column68040, exceptionTable68040, 0, constants020Up),
			makeConfig(cpuType68LC040, 0xFFFFFFFF, 0xF71F, column68040, exceptionTable68040, 1, constants020Up),
			makeConfig(cpuType68040, 0xFFFFFFFF, 0xF71F, column68040, exceptionTable68040, 1, constants020Up),
			makeConfig(cpuTypeScc68070, 0xFFFFFFFF, 0xA71F, column68010, exceptionTable68010, 0, constants68010),
		};

		// In user mode A7 is itself the USP; in supervisor mode the USP waits in bank 0. Returning
		// a reference lets one lookup serve both reads and writes.
		uint32_t& uspSlot(CpuState& _cpu)
		{
			return _cpu.sFlag ? _cpu.stackBank[0] : _cpu.regs[15];
		}

		// The ISP is in A7 only with S set and M clear, and in bank 4 otherwise, user mode
		// included.
		uint32_t& ispSlot(CpuState& _cpu)
		{
			return (_cpu.sFlag && !_cpu.mFlag) ? _cpu.regs[15] : _cpu.stackBank[4];
		}

		// The MSP needs both S and M set to be in A7. With sFlag 4 and mFlag 2, A7 is the MSP, the
		// USP is in bank 0 and the ISP in bank 4.
		uint32_t& mspSlot(CpuState& _cpu)
		{
			return (_cpu.sFlag && _cpu.mFlag) ? _cpu.regs[15] : _cpu.stackBank[6];
		}
	} // namespace

	void setCpuType(CpuState& _cpu, uint32_t _model)
	{
		// Must come before the table lookup: model 0 would otherwise index in front of the table.
		if (_model < model68000 || _model > modelScc68070)
			return;
		// Model numbers start at 1, so model68020, number 4, is row 3.
		const ModelConfig& m = g_models[_model - 1];
		_cpu.cpuType = m.cpuType;
		_cpu.addressMask = m.addressMask;
		_cpu.srMask = m.srMask;
		// Both cycle fields point into shared tables; the record owns neither.
		_cpu.instrCycles = instrCycleTables[m.instrColumn];
		_cpu.exceptionCycles = exceptionCycleTables[m.exceptionTable].data();
		_cpu.hasPmmu = m.hasPmmu;
		_cpu.bccByteNotTakenCycles = m.constants[0];
		_cpu.bccWordNotTakenCycles = m.constants[1];
		_cpu.dbccBranchCycles = m.constants[2];
		_cpu.dbccExpiredCycles = m.constants[3];
		_cpu.sccRegTrueCycles = m.constants[4];
		_cpu.movemWordCycleShift = m.constants[5];
		_cpu.movemLongCycleShift = m.constants[6];
		_cpu.shiftCountCycleShift = m.constants[7];
		_cpu.resetInstrCycles = m.constants[8];
	}

	void init(CpuState& _cpu)
	{
		// Calling init again puts the default callbacks back, so an owner's own callbacks must be
		// set after it.
		buildOpcodeTable();
		setIntAckCallback(_cpu, nullptr);
		setResetInstrCallback(_cpu, nullptr);
		setIllegalInstrCallback(_cpu, nullptr);
		_cpu.reservedCallback2 = _cpu.reservedCallback4 = _cpu.reservedCallback5 = _cpu.reservedCallback6 = &defaultReservedCallback;
		_cpu.reservedCallback8 = _cpu.reservedCallback9 = _cpu.reservedCallback10 = &defaultReservedCallback;
	}

	uint32_t defaultIntAck(CpuState& _cpu, uint32_t)
	{
		// Drops the pending request as it is acknowledged, so the same level is not left pending.
		_cpu.intLevel = 0;
		return intAckAutovector;
	}

	void defaultResetInstr(CpuState&) {}

	int defaultIllegalInstr(CpuState&, uint32_t)
	{
		return 0;
	}

	void defaultReservedCallback(CpuState&) {}

	void setIntAckCallback(CpuState& _cpu, IntAckCallback _callback)
	{
		_cpu.intAckCallback = _callback ? _callback : &defaultIntAck;
	}

	void setResetInstrCallback(CpuState& _cpu, ResetInstrCallback _callback)
	{
		_cpu.resetInstrCallback = _callback ? _callback : &defaultResetInstr;
	}

	void setIllegalInstrCallback(CpuState& _cpu, IllegalInstrCallback _callback)
	{
		_cpu.illegalInstrCallback = _callback ? _callback : &defaultIllegalInstr;
	}

	uint32_t getReg(const CpuState& _cpu, uint32_t _reg)
	{
		// The slot helpers return writable references because setReg uses them too; here they are
		// only read through, so the record stays unchanged.
		auto& cpu = const_cast<CpuState&>(_cpu);
		if (_reg < 16)
			return _cpu.regs[_reg];
		switch (_reg)
		{
		case regPc:
			return _cpu.pc;
		case regSr:
			// SR is not stored as one word; getSr assembles it from the separate flags.
			return getSr(_cpu);
		case regSp:
			return _cpu.regs[15];
		case regUsp:
			return uspSlot(cpu);
		case regIsp:
			return ispSlot(cpu);
		case regMsp:
			return mspSlot(cpu);
		case regSfc:
			return _cpu.sfc;
		case regDfc:
			return _cpu.dfc;
		case regVbr:
			return _cpu.vbr;
		case regCacr:
			return _cpu.cacr;
		case regCaar:
			return _cpu.caar;
		case regPpc:
			return _cpu.prevPc;
		case regIr:
			return _cpu.ir;
		case regCpuModel:
			switch (_cpu.cpuType)
			{
			case cpuType68000:
				return model68000;
			case cpuType68010:
				return model68010;
			case cpuType68EC020:
				return model68EC020;
			case cpuType68020:
				return model68020;
			case cpuType68040:
				return model68040;
			default:
				return 0;
			}
		default:
			return 0; // includes the prefetch registers: the core keeps no prefetch
		}
	}

	void setReg(CpuState& _cpu, uint32_t _reg, uint32_t _value)
	{
		if (_reg < 16)
		{
			_cpu.regs[_reg] = _value;
			return;
		}
		switch (_reg)
		{
		case regPc:
			// Stored as given, with neither addressMask nor an alignment check applied.
			_cpu.pc = _value;
			break;
		case regSr:
			setSr(_cpu, _value);
			break;
		case regSp:
			// Writes whichever stack pointer is active now; regUsp, regIsp and regMsp reach a
			// particular one in any mode.
			_cpu.regs[15] = _value;
			break;
		case regUsp:
			uspSlot(_cpu) = _value;
			break;
		case regIsp:
			ispSlot(_cpu) = _value;
			break;
		case regMsp:
			mspSlot(_cpu) = _value;
			break;
		case regSfc:
			_cpu.sfc = _value;
			break;
		case regDfc:
			_cpu.dfc = _value;
			break;
		case regVbr:
			_cpu.vbr = _value;
			break;
		case regCacr:
			_cpu.cacr = _value;
			break;
		case regCaar:
			_cpu.caar = _value;
			break;
		case regPpc:
			_cpu.prevPc = _value;
			break;
		case regIr:
			_cpu.ir = _value;
			break;
		default:
			break; // the model number and the prefetch registers are not writable
		}
	}

	uint32_t contextSize()
	{
		// Counts everything declared before owner, including the table pointers and callbacks. The
		// owner must stay the last member, since a field added after it would be left out of a
		// saved state.
		return static_cast<uint32_t>(offsetof(CpuState, owner));
	}
} // namespace cpu68k
