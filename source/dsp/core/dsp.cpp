#include "dsp/core/dsp.h"

#include <cerrno>
#include <cstring>

namespace dsp56k
{
	DSP::DSP(Memory& _memory, IPeripherals* _peripheralsX, IPeripherals* _peripheralsY, JitFactory _jitFactory)
		: m_memory(_memory), m_periph{_peripheralsX, _peripheralsY}, m_pSize(_memory.areaSize(MemArea_P))
	{
		// The engine comes first: nothing it does at construction may read registers.
		m_jit = _jitFactory(*this);

		std::memset(&reg, 0, sizeof(reg));
		processingMode = ProcessingNormal;
		ccrDirtyValue = 0;
		setExecHook(&DSP::execPeripheralsIfDue);

		m_cache.reset();

		// The ring, the decoder, the change history and the trace flags start in their member
		// initialisers; previous register values start zeroed so the first comparison marks
		// exactly the registers that are not zero.

		m_disasm.addSymbols(m_memory);

		m_periph[0]->setDSP(this);
		m_periph[1]->setDSP(this);
		m_tickPeriphY = !dynamic_cast<PeripheralsNop*>(m_periph[1]);
		m_periph[0]->setSymbols(m_disasm);
		m_periph[1]->setSymbols(m_disasm);

		resetOpCache();
		resetHW();
	}

	DSP::~DSP() = default;

	void DSP::resetHW()
	{
		m_terminating.store(false, std::memory_order_release);
		resetPeripherals();

		for (uint32_t i = 0; i < 8; ++i)
		{
			reg.m[i] = WordMask;
			reg.mMask[i] = WordMask;
			reg.mModulo[i] = 0;
			reg.r[i] = 0;
			reg.n[i] = 0;
		}

		m_periph[0]->write(0xffffff, 0); // IPRC
		m_periph[0]->write(0xfffffe, 0); // IPRP

		reg.sp = 0;
		reg.sc = 0;
		reg.sz = 0xbadbad;
		reg.sr = resetSR(reg.sr);
		ccrDirty = 0;

		m_cache.reset();
		reg.sr &= ~SR_CE;

		reg.vba = 0;
		reg.omr = 0;
		reg.pc = 0;
		reg.ictr = 0;
		m_notImplementedLog.clear();

		m_jit->selectChain();
	}

	void DSP::readAllRegisters(DspRegisterSnapshot& _snapshot)
	{
		_snapshot.x = reg.x;
		_snapshot.y = reg.y;
		_snapshot.a = reg.a;
		_snapshot.b = reg.b;
		for (uint32_t id = Reg_X0; id < Reg_COUNT; ++id)
		{
			auto& slot = _snapshot.values[id - Reg_X0];
			if (id == Reg_A2)
				slot = reg8ToWord(extByte(reg.a));
			else if (id == Reg_B2)
				slot = reg8ToWord(extByte(reg.b));
			else if (id != Reg_SC)
				readReg(id, slot);
		}
	}

	TWord DSP::readPeripheralRegister(TWord _address)
	{
		return m_periph[0]->read(_address, Nop);
	}

	bool DSP::memWriteP(TWord _address, TWord _value)
	{
		// The old word is read first; an address with no word behind it (from the P size up to
		// the bridge, or beyond the external memory) is reported by that read.
		const TWord old = m_memory.get(MemArea_P, _address);

		// Internal P words are compared for the decode cache; from the bridge upward the word is
		// shared external memory and is stored by Memory's rule like any other space's.
		if (_address >= m_pSize)
		{
			EMemArea area = MemArea_P;
			m_memory.set(area, _address, _value);
			return true;
		}
		m_memory.p()[_address] = _value & WordMask;
		if (_address < m_opCache.size() && (_value & WordMask) != old)
		{
			m_opCache[_address].op = &DSP::op_ResolveCache;
			m_jit->notifyProgramMemWrite(_address);
		}
		return true;
	}

	void DSP::invalidateOpCache(TWord _address)
	{
		resetOpCacheEntry(_address);
		m_jit->notifyProgramMemWrite(_address);
	}

	void DSP::resetOpCacheEntry(TWord _address)
	{
		m_opCache[_address].op = &DSP::op_ResolveCache;
	}

	void DSP::resetOpCache()
	{
		m_opCache.clear();
		m_opCache.resize(m_pSize, OpCacheEntry{&DSP::op_ResolveCache, nullptr, nullptr});
	}

	bool DSP::memWrite(EMemArea _area, TWord _address, TWord _value)
	{
		m_memory.set(_area, _address, _value);
		return true;
	}

	TWord DSP::fetchPC()
	{
		TWord op;
		memReadOpcode(reg.pc, op, opWordB);
		++reg.pc;
		return op;
	}

	bool DSP::memWritePeriph(uint32_t _space, TWord _address, TWord _value)
	{
		m_periph[_space]->write(_address, _value);
		return true;
	}

	TWord DSP::memReadPeriph(uint32_t _space, TWord _address, uint32_t _instructionId)
	{
		return m_periph[_space]->read(_address, _instructionId);
	}

	void DSP::terminate()
	{
		m_terminating.store(true, std::memory_order_release);
		m_periph[0]->terminate();
		m_periph[1]->terminate();
	}

	void DSP::resetPeripherals()
	{
		m_periph[0]->reset();
		if (m_periph[1] != m_periph[0])
			m_periph[1]->reset();
	}

	void DSP::setDebugger(DebuggerInterface* _debugger)
	{
		if (_debugger == m_debugger)
			return;
		if (m_debugger)
			m_debugger->onDetach();
		m_debugger = _debugger;
		if (!_debugger)
			return;

		_debugger->onAttach();

		// Every block once, the first time it covers an address of its chain.
		uint32_t lastKey = 0xffffffff;
		const JitBlockInfo* last = nullptr;
		m_jit->visitBlocks(
			[&](uint32_t _modeKey, const JitBlockInfo* _block)
			{
				if (_block && (_block != last || _modeKey != lastKey))
					_debugger->onJitBlockCreated(_modeKey, _block);
				last = _block;
				lastKey = _modeKey;
			});
	}

	namespace
	{
		// The register file from X up to and including EP.
		constexpr size_t RegisterImageBytes = offsetof(DspRegs, ep) + sizeof(TWord);
	} // namespace

	bool DSP::saveState(FILE* _file)
	{
		// SR as any reader would see it: the pending flags are not part of the image.
		updateDirtyCCR();

		const auto pcLow = static_cast<uint8_t>(pcCurrentInstruction);
		const bool written = fwrite(&reg, 1, RegisterImageBytes, _file) == RegisterImageBytes && fwrite(&pcLow, 1, 1, _file) == 1 &&
							 fwrite(&m_cache.getState(), sizeof(InstructionCache::State), 1, _file) == 1 && fflush(_file) == 0;
		if (!written)
			LOG("DSP state not written: " << std::strerror(errno));
		return written;
	}

	bool DSP::loadState(FILE* _file)
	{
		// Read whole before anything is taken, so a short or damaged image leaves the DSP as it was.
		DspRegs regs{};
		uint8_t pcLow = 0;
		InstructionCache::State cache;
		if (fread(&regs, 1, RegisterImageBytes, _file) != RegisterImageBytes || fread(&pcLow, 1, 1, _file) != 1 ||
			fread(&cache, sizeof(cache), 1, _file) != 1)
		{
			LOG("DSP state file too short, nothing loaded");
			return false;
		}
		if (!m_cache.setState(cache))
		{
			LOG("DSP state file has no valid instruction cache order, nothing loaded");
			return false;
		}

		std::memcpy(&reg, &regs, RegisterImageBytes);
		pcCurrentInstruction = pcLow;
		// The image's SR is settled; a result pending from before must not overwrite it.
		ccrDirty = 0;
		// M and SR may select another addressing mode than the one running so far.
		m_jit->selectChain();
		return true;
	}

	uint32_t IJit::computeModeKey(const DspRegs& _regs)
	{
		uint32_t key = 0;
		for (uint32_t i = 0; i < 8; ++i)
		{
			const TWord m = _regs.m[i];
			uint32_t mode;
			if (m == WordMask)
				mode = 0;
			else if ((m & 0xffff) >= 0x8000)
				mode = 2;
			else if ((m & 0xffff) == 0)
				mode = 3;
			else
				mode = 1;
			key |= mode << (i * 2);
		}
		return key | ((_regs.sr & 0x300c00) << 8);
	}
} // namespace dsp56k

namespace dsp56k
{
	// The unresolved state of every decode-cache entry. Decoding is the interpreter's work; the
	// engine knows it, so the core does not depend on the interpreter.
	void DSP::op_ResolveCache(DSP& _dsp, TWord _op)
	{
		_dsp.m_jit->resolveOpCache(_op);
	}
} // namespace dsp56k
