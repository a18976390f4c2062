/*
 * Turns the DSP state into readable text for the console and the log file. The not-implemented
 * report and the plain core dump share writeCoreDump, which lists the current instruction, the
 * stack and the registers. Register values are compared with the last saved ones and put in braces
 * when they differ; saveRegisterChanges then makes the current values the new reference, so the
 * order of dump and save decides what gets marked. The trace, stack-change and condition listings
 * build on the same helpers.
 */
#include "dsp/core/dsp.h"

#include <cstring>
#include <iomanip>
#include <sstream>

// The textual reports: the not-implemented report with its core dump, register dumps with change
// marking, the instruction trace, the stack-change log and the condition listing. They read the
// DSP state; only the change scan (previous values and history) writes.

namespace dsp56k
{
	namespace
	{
		std::string hexN(uint64_t _v, int _n)
		{
			// The width is a minimum: 0x1f at width 6 gives 00001f, and a longer value is printed
			// in full.
			std::stringstream ss;
			ss << std::hex << std::setw(_n) << std::setfill('0') << _v;
			return ss.str();
		}

		// A log line under the reporting function's name, as LOG builds it.
		std::string logLine(const char* _function, int _line, const std::string& _message)
		{
			std::stringstream ss;
			ss << _function << '@' << _line << ": " << _message;
			return ss.str();
		}
	} // namespace

	std::string DSP::disassembleAt(TWord _pc, uint32_t* _len)
	{
		// Both words stay zero for an address outside program memory, so the text is then that of
		// a zero opcode.
		TWord a = 0, b = 0;
		if (_pc < m_pSize)
			memReadOpcode(_pc, a, b);
		std::string text;
		const auto len = m_disasm.disassemble(text, a, b, _pc);
		if (_len)
			*_len = len;
		return text;
	}

	void DSP::errNotImplemented(const char* _instructionText)
	{
		// A program that runs into memory full of one such instruction reports at its rate.
		uint64_t more = 0;
		// The limiter is looked up by instruction text, so one frequent instruction does not hold
		// back reports about another.
		if (!m_notImplementedLog[_instructionText].allow(more))
			return;
		std::stringstream ss;
		ss << '\n' << "Not Implemented: " << _instructionText << '\n';
		if (more)
			ss << '(' << more << " more since the last report)" << '\n';
		writeCoreDump(ss);
		logToConsole(logLine("dsp56k::DSP::errNotImplemented", __LINE__, ss.str()));
	}

	void DSP::coreDump()
	{
		std::stringstream ss;
		ss << '\n';
		writeCoreDump(ss);
		logToConsole(logLine("dsp56k::DSP::coreDump", __LINE__, ss.str()));
	}

	void DSP::writeStackEntry(std::ostream& _out, TWord _ssh, TWord _ssl)
	{
		// The return address follows a one- or two-word call: show the instruction(s) that can
		// have pushed it.
		bool any = false;
		// Keeps _ssh - i from wrapping below zero, as i goes up to 2.
		if (_ssh > 1)
		{
			for (TWord i = 1; i <= 2; ++i)
			{
				uint32_t len = 0;
				const auto text = disassembleAt(_ssh - i, &len);
				// An instruction i words back can only be the caller if it is i words long. For
				// $100, a one-word instruction at $ff and a two-word one at $fe both qualify, and
				// both are printed when the second word of the latter also decodes as a one-word
				// instruction.
				if (len != i)
					continue;
				_out << '$' << hexN(_ssh, 6) << ":$" << hexN(_ssl, 6) << " - pc:$" << hexN(_ssh - i, 6) << " - " << text << '\n';
				any = true;
			}
		}
		// With no candidate, the entry shows the instruction at the return address itself.
		if (!any)
			_out << '$' << hexN(_ssh, 6) << ":$" << hexN(_ssl, 6) << " - pc:$" << hexN(_ssh, 6) << " - " << disassembleAt(_ssh) << '\n';
	}

	void DSP::writeCoreDump(std::ostream& _out)
	{
		TWord a = 0, b = 0;
		if (pcCurrentInstruction < m_pSize)
			memReadOpcode(pcCurrentInstruction, a, b);

		_out << "Current Instruction: " << disassembleAt(pcCurrentInstruction) << '\n';
		// The hex setting sticks to the stream, so it is put back to decimal for later output.
		_out << "Current Opcode: $" << hexN(a, 6) << " ($" << std::hex << b << std::dec << ")" << '\n';
		_out << '\n' << "Stack:" << '\n';

		// Only the low four bits of SP index the stack. Entries run from the top down to 0, so
		// entry 0 is listed even when SP is 0.
		for (int i = reg.sp & 15; i >= 0; --i)
		{
			const auto e = reg.ss[i];
			_out << '$' << hexN(static_cast<uint64_t>(i), 2) << ": ";
			writeStackEntry(_out, hiWord(e), loWord(e));
		}

		_out << '\n' << "Registers:" << '\n';
		saveRegisterChanges();
		dumpRegisters(_out);
	}

	// A positive width means that many hex digits after a dollar sign, a negative one zero-padded
	// decimal: 0x1f at 6 gives $00001f, 1234 at -6 gives 001234. A value that differs from the
	// saved one comes back in braces.
	std::string DSP::formatRegister(uint32_t _id, int _width)
	{
		uint64_t v = 0;
		readRegister(_id, v);

		std::stringstream ss;
		if (_width > 0)
			ss << '$' << hexN(v, _width);
		else
			ss << std::setw(-_width) << std::setfill('0') << std::dec << v;

		// The range check guards the index into the saved values.
		if (_id < Reg_COUNT && v != m_prevRegValues[_id])
			return "{" + ss.str() + "}";
		return ss.str();
	}

	void DSP::saveRegisterChanges()
	{
		for (uint32_t id = 0; id < Reg_COUNT; ++id)
		{
			uint64_t v;
			// v has no initial value, so the read result must be tested before the comparison.
			if (!readRegister(id, v) || v == m_prevRegValues[id])
				continue;
			// The history entry holds the low 32 bits of the old and new value, while the saved
			// reference below keeps the full width. The change is booked to the current
			// instruction.
			m_registerChanges.push_back(
				{id, static_cast<uint32_t>(m_prevRegValues[id]), static_cast<uint32_t>(v), pcCurrentInstruction, reg.ictr & WordMask});
			m_prevRegValues[id] = v;
		}
	}

	void DSP::dumpRegisters(std::ostream& _out)
	{
		// Six hex digits fit a 24-bit register; the wider pairs, the accumulators and the decimal
		// counters pass their own width.
		auto f = [this](uint32_t _id, int _w = 6) { return formatRegister(_id, _w); };
		const std::string blanks41(41, ' ');
		const std::string blanks16(16, ' ');

		_out << "   x=       " << f(Reg_X, 12) << "    y=       " << f(Reg_Y, 12) << '\n';
		_out << "   a=     " << f(Reg_A, 14) << "    b=     " << f(Reg_B, 14) << '\n';
		_out << "               x1=" << f(Reg_X1) << "   x0=" << f(Reg_X0) << "   r7=" << f(Reg_R7) << " n7=" << f(Reg_N7)
			 << " m7=" << f(Reg_M7) << '\n';
		_out << "               y1=" << f(Reg_Y1) << "   y0=" << f(Reg_Y0) << "   r6=" << f(Reg_R6) << " n6=" << f(Reg_N6)
			 << " m6=" << f(Reg_M6) << '\n';
		_out << "  a2=    " << f(Reg_A2, 2) << "   a1=" << f(Reg_A1) << "   a0=" << f(Reg_A0) << "   r5=" << f(Reg_R5)
			 << " n5=" << f(Reg_N5) << " m5=" << f(Reg_M5) << '\n';
		_out << "  b2=    " << f(Reg_B2, 2) << "   b1=" << f(Reg_B1) << "   b0=" << f(Reg_B0) << "   r4=" << f(Reg_R4)
			 << " n4=" << f(Reg_N4) << " m4=" << f(Reg_M4) << '\n';
		_out << blanks41 << "r3=" << f(Reg_R3) << " n3=" << f(Reg_N3) << " m3=" << f(Reg_M3) << '\n';
		_out << "  pc=" << f(Reg_PC) << "   sr=" << f(Reg_SR) << "  omr=" << f(Reg_OMR) << "   r2=" << f(Reg_R2) << " n2=" << f(Reg_N2)
			 << " m2=" << f(Reg_M2) << '\n';
		_out << "  la=" << f(Reg_LA) << "   lc=" << f(Reg_LC) << blanks16 << "r1=" << f(Reg_R1) << " n1=" << f(Reg_N1)
			 << " m1=" << f(Reg_M1) << '\n';
		_out << " ssh=" << f(Reg_SSH) << "  ssl=" << f(Reg_SSL) << "   sp=" << f(Reg_SP) << "   r0=" << f(Reg_R0) << " n0=" << f(Reg_N0)
			 << " m0=" << f(Reg_M0) << '\n';
		_out << "  ep=" << f(Reg_EP) << "   sz=" << f(Reg_SZ) << "   sc=" << f(Reg_SC) << "  vba=" << f(Reg_VBA) << '\n';
		_out << "iprc=" << f(Reg_IPRC) << " iprp=" << f(Reg_IPRP) << "  bcr=" << f(Reg_BCR) << "  dcr=" << f(Reg_DCR) << '\n';
		_out << "aar0=" << f(Reg_AAR0) << " aar1=" << f(Reg_AAR1) << " aar2=" << f(Reg_AAR2) << " aar3=" << f(Reg_AAR3) << '\n';
		_out << "  hit=   " << f(Reg_HIT, -6) << "   miss=   " << f(Reg_MISS, -6) << " replace=" << f(Reg_REPLACE, -6) << '\n';
		_out << "  cyc=   " << f(Reg_CYC, -6) << "   ictr=   " << f(Reg_ICTR, -6) << '\n';
		_out << " cnt1=   " << f(Reg_CNT1, -6) << "   cnt2=   " << f(Reg_CNT2, -6) << " cnt3=   " << f(Reg_CNT3, -6)
			 << "  cnt4=   " << f(Reg_CNT4, -6) << '\n';
	}

	void DSP::logRegisterDump()
	{
		std::stringstream ss;
		dumpRegisters(ss);
		logToFile(ss.str());
	}

	std::string DSP::getIndent() const
	{
		// One tab for each level in the low four bits of SP, so 0 to 15 tabs.
		return std::string(static_cast<size_t>(reg.sp & 15), '\t');
	}

	std::string DSP::getCCRText()
	{
		const TWord ccr = getCCR();
		static constexpr char letters[] = "SLEUNZVC";
		std::string s(8, ' ');
		for (int i = 0; i < 8; ++i)
		{
			// The first letter stands for bit 7 and the last for bit 0; a clear flag turns lower
			// case. A CCR of 0x05 gives sleunZvC.
			const bool set = (ccr >> (7 - i)) & 1;
			s[i] = set ? letters[i] : static_cast<char>(letters[i] - 'A' + 'a');
		}
		return s;
	}

	void DSP::traceOp(TWord _pc, TWord _op, TWord _op2, uint32_t _len)
	{
		std::stringstream ss;
		ss << "p:$" << hexN(_pc, 6) << ' ' << hexN(_op, 6);
		// Seven blanks take the place of a space and six digits, keeping the equals signs aligned.
		if (_len < 2)
			ss << "       ";
		else
			ss << ' ' << hexN(_op2, 6);
		ss << " = ";
		if (m_traceFlags & TraceIndentBySP)
			ss << getIndent();
		std::string text;
		m_disasm.disassemble(text, _op, _op2, _pc);
		ss << text;
		logToFile(ss.str());

		if (m_traceFlags & TraceDumpRegisters)
		{
			// The dump has to come before the save, which overwrites the values that the braces
			// are judged by.
			logRegisterDump();
			saveRegisterChanges();
		}
	}

	void DSP::logSC(const char* _functionName)
	{
		// Skips callers whose name contains a capital DO; the match is case-sensitive and finds it
		// anywhere in the name.
		if (std::strstr(_functionName, "DO"))
			return;
		std::stringstream ss;
		ss << getIndent() << " SC=" << hexN(reg.sc, 6) << std::hex << " pcOld=" << pcCurrentInstruction << " pcNew=" << reg.pc
		   << " ictr=" << (reg.ictr & WordMask) << " func=" << _functionName;
		logToConsole(logLine("dsp56k::DSP::logSC", __LINE__, ss.str()));
	}

	void DSP::dumpCCCC()
	{
		static const char* const labels[16] = {"CCCC Carry Clear",
											   "CCCC >=",
											   "CCCC !=",
											   "CCCC Plus",
											   "CCCC Not normalized",
											   "CCCC Extension clear",
											   "CCCC Limit clear",
											   "CCCC >",
											   "CCCC Carry Set (lower)",
											   "CCCC <",
											   "CCCC ==",
											   "CCCC Minus",
											   "CCCC Normalized",
											   "CCCC Extension Set",
											   "CCCC Limit Set",
											   "CCCC <="};
		// Where the condition is an SR bit itself, the listing shows the bit's value.
		static constexpr TWord bitValue[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, SR_Z, SR_N, 0, SR_E, SR_L, 0};

		for (TWord cc = 0; cc < 16; ++cc)
		{
			std::string label = labels[cc];
			label.resize(24, ' ');
			// Evaluates against the live flags; decode_cccc settles deferred ones first.
			const int holds = decode_cccc(cc);
			// A condition that fails prints 0. One that holds prints its SR mask if the table has
			// one, otherwise 1: with Z set, code 10 shows the value of SR_Z and code 2 shows 0.
			const TWord value = holds ? (bitValue[cc] ? bitValue[cc] : 1) : 0;
			logToConsole(logLine("dsp56k::DSP::dumpCCCC", __LINE__, label + std::to_string(value)));
		}
	}
} // namespace dsp56k
