#include "dsp/core/dsp.h"

#include <csignal>
#include <fstream>
#include <string>

// DEBUG, RESET and the system instructions the emulator does not model (they report and act as
// NOP). DEBUG hands over to an attached debugger interface, else breaks into a native debugger
// when one traces the process, else only logs: it must never stop a host without a debugger.

namespace dsp56k
{
	namespace
	{
		// Linux: the process is being debugged when /proc/self/status names a tracer.
		bool isNativeDebuggerAttached()
		{
			std::ifstream status("/proc/self/status");
			std::string line;
			while (std::getline(status, line))
			{
				if (line.rfind("TracerPid:", 0) == 0)
					return std::stol(line.substr(10)) != 0;
			}
			return false;
		}
	} // namespace

	void DSP::op_Debug(DSP& _dsp, TWord)
	{
		// A program can run DEBUG at full speed (a stray jump into memory filled with it): the
		// report and the look for a native debugger keep to the log limiter's pace; an attached
		// debugger interface hears of every one.
		uint64_t more = 0;
		const bool report = _dsp.m_debugLog.allow(more);
		if (report)
			LOG("Entering DEBUG mode" << LOG_REPEATS(more));
		if (auto* debugger = _dsp.getDebugger())
		{
			debugger->onDebug();
			return;
		}
		if (report && isNativeDebuggerAttached())
			std::raise(SIGTRAP);
	}

	void DSP::op_Debugcc(DSP& _dsp, TWord _op)
	{
		if (!_dsp.decode_cccc(Opcodes::getFieldValue(Debugcc, Field_CCCC, _op)))
			return;
		LOG_LIMITED(_dsp.m_debugLog, "Entering DEBUG mode because condition is met");
		op_Debug(_dsp, _op);
	}

	void DSP::op_Reset(DSP& _dsp, TWord)
	{
		_dsp.resetPeripherals();
	}

	void DSP::op_Trapcc(DSP& _dsp, TWord _op)
	{
		if (_dsp.decode_cccc(Opcodes::getFieldValue(Trapcc, Field_CCCC, _op)))
			_dsp.errNotImplemented("TRAPcc");
	}

	// clang-format off
	void DSP::op_Illegal(DSP& _dsp, TWord) { _dsp.errNotImplemented("ILLEGAL"); }
	void DSP::op_Stop(DSP& _dsp, TWord) { _dsp.errNotImplemented("STOP"); }
	void DSP::op_Wait(DSP& _dsp, TWord) { _dsp.errNotImplemented("WAIT"); }
	void DSP::op_Trap(DSP& _dsp, TWord) { _dsp.errNotImplemented("TRAP"); }
	void DSP::op_Norm(DSP& _dsp, TWord) { _dsp.errNotImplemented("NORM"); }
	void DSP::op_Normf(DSP& _dsp, TWord) { _dsp.errNotImplemented("NORMF"); }
	// clang-format on
} // namespace dsp56k
