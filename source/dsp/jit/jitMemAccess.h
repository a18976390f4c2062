#pragma once

// The code a block emits to read and write DSP memory (X, Y, P and L, the X:Y pair at one
// address), peripheral registers, and host memory such as the register block and the JIT's own
// records. DSP memory is a host array of 32-bit slots, one per 24-bit word; generated code indexes
// it directly. Calls out of generated code happen only for peripheral registers without plain
// storage and, with the option memWritesViaHelper, for word writes.
//
// Address rules, the same as Memory's (Memory::get / set): from the bridge (0x80000) up to
// 0x800000 X, Y and P name one shared external word; a constant address outside every area reads
// 0 and writes nothing. A register address is reduced to its area for reads (and with the area
// size less one, so X:(R0) with R0 = 0x800005 reads X:5 and P:(R1) with R1 = 0x2003 reads P:3)
// and skipped for writes at or above the area size. Both memory layouts are served: the shared
// mapping, where every area's pointer reaches the external words, and the fallback block, where
// only P's pointer does (X and Y accesses there are bridged by a cmov).
//
// Which accesses go to the peripherals ($FFFF80 and up in X and Y) is the callers' choice; every
// peripheral read carries the id of the instruction that makes it.
//
// Emission runs on the compiling (DSP) thread; the helpers it calls run on the DSP thread inside
// a block. Values are DspValue operands; an address register holds a 24-bit word address.

#include "dsp/core/memArea.h"
#include "dsp/core/opcodeTypes.h"
#include "dsp/core/peripherals.h"
#include "dsp/core/types.h"
#include "dsp/jit/jitDspValue.h"

#include <asmjit/x86.h>

namespace dsp56k
{
	class JitBlockBuilder;
	class JitBlockChain;
	struct JitOptions;
	struct JitPeripheralReads;

	// The host register a DSP-memory operand is based on where r8 does not reach the area: the
	// register cache's memory-base slot, locked while held (one register serves every area of the
	// mapping, and stays loaded from access to access), or a temporary slot loaded with an address
	// of its own. Given back by its destructor.
	class JitAreaBase
	{
	public:
		explicit JitAreaBase(JitBlockBuilder& _builder);

		void acquireMemBase();
		void acquireTemp();
		bool isAcquired() const { return m_lock.isAcquired() || m_temp.isAcquired(); }
		bool isMemBase() const { return m_lock.isAcquired(); }
		asmjit::x86::Gp get() const { return m_lock.isAcquired() ? m_lock.get() : m_temp.get(); }

	private:
		JitDspRegLock m_lock;
		JitDspTempSlot m_temp;
	};

	class JitMemAccess
	{
	public:
		explicit JitMemAccess(JitBlockBuilder& _builder);

		// The chain the block is compiled for; its mode key fixes the addressing modes.
		void setChain(JitBlockChain* _chain) { m_chain = _chain; }
		JitBlockChain* getChain() const { return m_chain; }

		// --- Host memory.
		// lea reg, [r8 + disp] when r8 reaches the address, else mov reg, imm64.
		void loadHostAddress(const asmjit::x86::Gp& _reg64, const void* _host);
		// By the operand size of _mem: 1 byte movzx, 4 bytes mov r32, 8 bytes mov r64.
		void loadSized(const asmjit::x86::Gp& _dst, const asmjit::x86::Mem& _mem);
		void storeSized(const asmjit::x86::Mem& _mem, const asmjit::x86::Gp& _src);
		// _size 1, 4 or 8 bytes.
		void storeToHost(const void* _host, const asmjit::x86::Gp& _reg, uint32_t _size);
		// An immediate value through storeImmediate, a register value with 4 bytes.
		void storeToHost(const void* _host, DspValue& _value);
		void storeImmediate(const void* _host, uint32_t _value);
		void storeImmediate(const void* _host, uint64_t _value);

		// --- DSP memory words (area P, X or Y).
		// Reads: _dst gets a 24-bit temporary when it holds no register. A constant address outside
		// every area loads 0.
		void readDspMem(DspValue& _dst, EMemArea _area, DspValue& _address, JitDspTempSlot& _pBase);
		void readDspMemAbs(DspValue& _dst, EMemArea _area, TWord _address, JitDspTempSlot* _pBase = nullptr);
		// An immediate address takes the constant form, any other the register form.
		void readDspMemEa(DspValue& _dst, EMemArea _area, DspValue& _address);
		// X then Y, sharing one P base.
		void readDspMemXY(DspValue& _dstX, DspValue& _dstY, DspValue& _addressX, DspValue& _addressY);
		// The X and the Y word at one address.
		void readDspMemL(DspValue& _dstX, DspValue& _dstY, DspValue& _address);
		void readDspMemL(DspValue& _dstX, DspValue& _dstY, TWord _address);

		// Writes: the value must hold a 24-bit word (register or immediate).
		void writeDspMem(EMemArea _area, DspValue& _address, DspValue& _value, JitDspTempSlot& _pBase);
		void writeDspMemAbs(EMemArea _area, TWord _address, DspValue& _value, JitDspTempSlot* _pBase = nullptr);
		void writeDspMemEa(EMemArea _area, DspValue& _address, DspValue& _value);
		void writeDspMemXY(DspValue& _addressX, DspValue& _valueX, DspValue& _addressY, DspValue& _valueY);
		void writeDspMemL(DspValue& _address, DspValue& _valueX, DspValue& _valueY);
		void writeDspMemL(TWord _address, DspValue& _valueX, DspValue& _valueY);

		// mov [mem], value at the operand's size; an immediate value is stored as one.
		void storeWord(const asmjit::x86::Mem& _mem, DspValue& _value);

		// --- Peripherals (area X or Y).
		// A register the map lets generated code read (IPeripherals::getDirectRead) is loaded from
		// its word, with the read flag set; any other is read through the runtime helper with
		// the instruction id. At a run-time address ($FFFF80-$FFFFFF) the choice is made at run
		// time, from the JIT's table of the map's answers.
		void readPeriph(DspValue& _dst, EMemArea _area, TWord _address, Instruction _id);
		void readPeriph(DspValue& _dst, EMemArea _area, DspValue& _address, Instruction _id);
		void writePeriph(EMemArea _area, TWord _address, DspValue& _value);
		void writePeriph(EMemArea _area, DspValue& _address, DspValue& _value);

		// --- A run-time address in X or Y that may name a peripheral register ($FFFF80 and up):
		// memory below, the peripheral above, tested at run time. Neither path changes what the
		// register cache holds, so nothing is written back around the access.
		// _likely (0: none) is the address the register most probably holds, such as its value
		// while the block is compiled: where the map lets generated code read the register there,
		// that address is tested first and its word loaded directly, so that a poll through an
		// address register costs no table lookup. Any other address takes the general path.
		void readDspMemOrPeriph(DspValue& _dst, EMemArea _area, DspValue& _address, Instruction _id, TWord _likely = 0);
		void writeDspMemOrPeriph(EMemArea _area, DspValue& _address, DspValue& _value);

		// Whether Memory has a word at the constant address (after bridging).
		bool isValidAddress(EMemArea _area, TWord _address) const;

		// While set, every register address a read is given lies inside its area (its caller has
		// tested that before the code that reads): the read neither reduces nor range-checks it.
		void setRegisterAddressesInArea(bool _inArea) { m_addressesInArea = _inArea; }
		bool registerAddressesInArea() const { return m_addressesInArea; }

	private:
		asmjit::x86::Builder& builder() const;
		const JitOptions& options() const;
		// The word of a register the map lets generated code read, its read flag set.
		void loadDirect(DspValue& _dst, const IPeripherals::DirectRead& _direct);
		// The runtime table of the map's direct reads (taken now the first time), null when the
		// map has none.
		const JitPeripheralReads* peripheralReads(EMemArea _area);
		// The operand of the word at a constant address, which must be valid.
		asmjit::x86::Mem operandAbs(EMemArea _area, TWord _address, JitAreaBase& _base, JitDspTempSlot* _pBase);
		// The operand of the word at the address in _ra (a 64-bit register with the address in its
		// low 32 bits, the upper half zero).
		asmjit::x86::Mem operandReg(EMemArea _area, const asmjit::x86::Gp& _ra, JitAreaBase& _base, JitDspTempSlot& _pBase);
		// Takes now the temporary slots operandReg will take, so that code emitted after a
		// conditional jump changes no register assignment the other path would not see.
		void reserveOperandReg(EMemArea _area, JitAreaBase& _base, JitDspTempSlot& _pBase);
		// The displacement of _host from the memory base, where the base can address it.
		bool memBaseDisplacement(const void* _host, int32_t& _disp) const;
		// _address reduced to the area for a read: in place when it is a temporary, else in a copy.
		asmjit::x86::Gp readAddress(EMemArea _area, DspValue& _address, DspValue& _copy);
		// The same, with the jump to _skip for an area whose size is not a power of two.
		asmjit::x86::Gp readAddress(EMemArea _area, DspValue& _address, DspValue& _copy, const asmjit::Label& _skip);
		// The X and then the Y word of an L: access at a constant address inside X: _use(operand,
		// isY) for each; from the bridge on both are the one shared word.
		template <typename TUse> void forLWords(TWord _address, TUse&& _use);
		void writeViaHelper(EMemArea _area, DspValue& _address, DspValue& _value);
		// writeDspMem with the temporary slots of operandReg taken already.
		void writeDspMemReserved(EMemArea _area, DspValue& _address, DspValue& _value, JitAreaBase& _base, JitDspTempSlot& _pBase);
		// The peripheral helper _write or not: the DSP, the peripheral index, the address
		// (_addressReg, else the constant), the fourth argument (_fourthReg, else the constant);
		// the result in eax. In the Win64 convention, or where the host has its own, in the
		// host's.
		void callPeriph(bool _write, EMemArea _area, DspValue* _addressReg, TWord _address, uint32_t _fourth, DspValue* _fourthReg);

		JitBlockBuilder& m_builder;
		JitBlockChain* m_chain = nullptr;
		bool m_addressesInArea = false;
	};
} // namespace dsp56k
