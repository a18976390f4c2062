#include "dsp/interpreter/bitOperand.h"

#include <algorithm>

// Hardware loops: DO and DOR run their loop as a nested call (doLoop steps the DSP until the
// loop ends), REP repeats the next instruction through its decode-cache entry. A DO occupies
// two stack entries: the outer loop's LA:LC, then the body's first address with the SR of
// before the loop.

namespace dsp56k
{
	namespace
	{
		constexpr TWord ForeverCount = 65536;

		template <Instruction Inst> TWord immediateCount(TWord _op)
		{
			return field<Inst, Field_hhhh, Field_iiiiiiii>(_op);
		}

		// The memory word at an effective address, peripherals included.
		template <Instruction Inst> TWord eaCount(DSP& _dsp, TWord _op)
		{
			const auto loc = bitOperand::locate<Inst, bitOperand::Form::Ea>(_dsp, _op);
			return bitOperand::read<Inst>(_dsp, loc);
		}

		template <Instruction Inst> TWord aaCount(DSP& _dsp, TWord _op)
		{
			return _dsp.memRead(bitOperand::memArea(bitOperand::space<Inst>(_op)), field<Inst, Field_aaaaaa>(_op));
		}

		template <Instruction Inst> TWord registerCount(DSP& _dsp, TWord _op)
		{
			return _dsp.decode_dddddd_read(field<Inst, Field_DDDDDD>(_op));
		}

		TWord dorLastAddress(DSP& _dsp)
		{
			return _dsp.pcCurrentInstruction + signextend24(_dsp.fetchOpWordB());
		}

		// Counts the loops or repeats in progress while it lives.
		struct ScopedCount
		{
			uint32_t& count;
			explicit ScopedCount(uint32_t& _count) : count(_count) { ++count; }
			~ScopedCount() { --count; }
			ScopedCount(const ScopedCount&) = delete;
			ScopedCount& operator=(const ScopedCount&) = delete;
		};
	} // namespace

	bool DSP::doLoop(TWord _count, TWord _lastAddress)
	{
		if (m_loopNesting >= maxLoopNesting)
		{
			// Logged at the 1st, 2nd, 4th, 8th ... skip: a program stuck doing this must not
			// flood the log.
			++m_loopsSkipped;
			if ((m_loopsSkipped & (m_loopsSkipped - 1)) == 0)
				LOG("DO at P:$" << HEX(pcCurrentInstruction) << " nested deeper than " << maxLoopNesting << " loops, skipped ("
								<< m_loopsSkipped << " so far)");
			reg.pc = _lastAddress + 1;
			return true;
		}

		if (_count == 0)
		{
			if (!(reg.sr & SR_SC))
			{
				reg.pc = _lastAddress + 1;
				return true;
			}
			_count = ForeverCount;
		}

		const ScopedCount nesting(m_loopNesting);

		incSP();
		reg.ss[reg.sp & 15] = (static_cast<uint64_t>(reg.la & WordMask) << 24) | (reg.lc & WordMask);
		reg.la = _lastAddress;
		reg.lc = _count;
		pushPCSR();

		const uint8_t level = reg.sc;
		sr_set(SR_LF);
		++reg.ictr;

		while (true)
		{
			// The DSP is being stopped: the loop's state stays as it is, nobody steps it again.
			if (isTerminating())
				return true;

			exec();

			// The body left program memory, where there is nothing to step: the loop can only
			// come back through an interrupt, which the steps of the DSP's own caller serve as
			// well. Returning keeps this step from stepping a frozen DSP for ever (in a long
			// interrupt, or behind a masked one, nothing ever moves again).
			if (reg.pc >= m_pSize)
				return true;

			if (reg.pc == reg.la + 1)
			{
				if (!(reg.sr & SR_LF))
					return true;
				if (reg.lc <= 1)
				{
					doEnd();
					return true;
				}
				--reg.lc;
				reg.pc = static_cast<TWord>(reg.ss[reg.sp & 15] >> 24);
			}

			if (reg.sc < level)
				return true;
		}
	}

	bool DSP::doEnd()
	{
		const auto start = reg.ss[reg.sp & 15];
		sr_setLF((start & SR_LF) != 0);
		decSP();

		const auto outer = reg.ss[reg.sp & 15];
		reg.lc = static_cast<TWord>(outer & WordMask);
		reg.la = static_cast<TWord>(outer >> 24) & WordMask;
		decSP();
		return true;
	}

	bool DSP::repExec(TWord _count)
	{
		// A REP repeated by a REP would multiply their counts, up to 2^48 instructions in one
		// step; the DSP56300 does not allow it. The inner one runs its instruction once.
		if (m_repNesting)
		{
			LOG_LIMITED(m_repLog, "REP at P:$" << HEX(reg.pc - 1) << " is repeated by a REP, its instruction runs once");
			_count = 1;
		}
		const ScopedCount nesting(m_repNesting);

		const TWord savedLC = reg.lc;
		reg.lc = _count;
		++reg.ictr;

		pcCurrentInstruction = reg.pc;
		if (reg.pc >= m_pSize)
		{
			LOG_LIMITED(m_repLog, "REP at P:$" << HEX(reg.pc - 1) << " has no instruction to repeat");
			reg.lc = savedLC;
			return true;
		}
		const TWord op = m_memory.p()[reg.pc];
		opWordB = reg.pc + 1 < m_pSize ? m_memory.p()[reg.pc + 1] : 0;
		++reg.pc;

		// A count of 0 runs the instruction once, as a count of 1 does (LC reads 0 during it),
		// instead of wrapping to 2^24 - 1; the translator runs it the same way.
		int32_t remaining = std::max(static_cast<int32_t>(_count) - 1, 0);
		reg.lc = static_cast<TWord>(remaining) & WordMask;
		opWordCount = 1;

		const TWord address = pcCurrentInstruction;
		m_opCache[address].op(*this, op);
		if (pcCurrentInstruction == address)
			++reg.ictr;

		// A DSP being stopped ends the repetitions early, as it ends hardware loops.
		while (remaining > 0 && !isTerminating())
		{
			--remaining;
			reg.lc = static_cast<TWord>(remaining);
			m_opCache[address].op(*this, op);
			++reg.ictr;
		}

		reg.lc = savedLC;
		return true;
	}

	// --- DO: the extension word is the loop's last address, consumed before the count is read.

	void DSP::op_Do_ea(DSP& _dsp, TWord _op)
	{
		const TWord la = _dsp.fetchOpWordB();
		_dsp.doLoop(eaCount<Do_ea>(_dsp, _op), la);
	}

	void DSP::op_Do_aa(DSP& _dsp, TWord _op)
	{
		const TWord la = _dsp.fetchOpWordB();
		_dsp.doLoop(aaCount<Do_aa>(_dsp, _op), la);
	}

	void DSP::op_Do_xxx(DSP& _dsp, TWord _op)
	{
		const TWord la = _dsp.fetchOpWordB();
		_dsp.doLoop(immediateCount<Do_xxx>(_op), la);
	}

	void DSP::op_Do_S(DSP& _dsp, TWord _op)
	{
		const TWord la = _dsp.fetchOpWordB();
		_dsp.doLoop(registerCount<Do_S>(_dsp, _op), la);
	}

	void DSP::op_Do_Forever(DSP& _dsp, TWord)
	{
		_dsp.errNotImplemented("DO FOREVER");
	}

	// --- DOR: the last address is relative to the DOR itself; the count is read first.

	void DSP::op_Dor_ea(DSP& _dsp, TWord _op)
	{
		TWord count;
		if (bitOperand::isImmediate<Dor_ea>(_op))
			count = _dsp.opWordB;
		else
			count = eaCount<Dor_ea>(_dsp, _op);
		const TWord la = dorLastAddress(_dsp);
		_dsp.doLoop(count, la);
	}

	void DSP::op_Dor_aa(DSP& _dsp, TWord _op)
	{
		const TWord count = aaCount<Dor_aa>(_dsp, _op);
		const TWord la = dorLastAddress(_dsp);
		_dsp.doLoop(count, la);
	}

	void DSP::op_Dor_xxx(DSP& _dsp, TWord _op)
	{
		const TWord la = dorLastAddress(_dsp);
		_dsp.doLoop(immediateCount<Dor_xxx>(_op), la);
	}

	void DSP::op_Dor_S(DSP& _dsp, TWord _op)
	{
		const TWord count = registerCount<Dor_S>(_dsp, _op);
		const TWord la = dorLastAddress(_dsp);
		_dsp.doLoop(count, la);
	}

	void DSP::op_Dor_Forever(DSP& _dsp, TWord)
	{
		_dsp.errNotImplemented("DOR FOREVER");
	}

	void DSP::op_Enddo(DSP& _dsp, TWord)
	{
		_dsp.doEnd();
	}

	void DSP::op_Brkcc(DSP& _dsp, TWord)
	{
		_dsp.errNotImplemented("BRKcc");
	}

	// --- REP

	void DSP::op_Rep_ea(DSP& _dsp, TWord)
	{
		_dsp.errNotImplemented("REP");
	}

	void DSP::op_Rep_aa(DSP& _dsp, TWord)
	{
		_dsp.errNotImplemented("REP");
	}

	void DSP::op_Rep_xxx(DSP& _dsp, TWord _op)
	{
		_dsp.repExec(immediateCount<Rep_xxx>(_op));
	}

	void DSP::op_Rep_S(DSP& _dsp, TWord _op)
	{
		_dsp.repExec(_dsp.decode_dddddd_read(field<Rep_S, Field_dddddd>(_op)));
	}
} // namespace dsp56k
