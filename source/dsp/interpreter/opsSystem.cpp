#include "dsp/core/dsp.h"
#include "dsp/core/logging.h"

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

	// With a debugger interface attached DEBUG is a breakpoint and reports every time; without
	// one it is most likely a stray jump into memory full of DEBUG (the board's filler), executed
	// at instruction rate: one report a second, and the process status read as rarely.
	void DSP::op_Debug(DSP& _dsp, TWord)
	{
		if (auto* debugger = _dsp.getDebugger())
		{
			LOG("Entering DEBUG mode");
			debugger->onDebug();
			return;
		}
		uint64_t more = 0;
		if (_dsp.m_debugLog.allow(more))
			LOG("Entering DEBUG mode" << LOG_REPEATS(more));
		uint64_t checks = 0;
		if (_dsp.m_nativeDebuggerCheck.allow(checks))
			_dsp.m_nativeDebuggerAttached = isNativeDebuggerAttached();
		if (_dsp.m_nativeDebuggerAttached)
			std::raise(SIGTRAP);
	}

	void DSP::op_Debugcc(DSP& _dsp, TWord _op)
	{
		if (!_dsp.decode_cccc(field<Debugcc, Field_CCCC>(_op)))
			return;
		uint64_t more = 0;
		if (_dsp.getDebugger() || _dsp.m_debugConditionLog.allow(more))
			LOG("Entering DEBUG mode because condition is met" << LOG_REPEATS(more));
		op_Debug(_dsp, _op);
	}

	void DSP::op_Reset(DSP& _dsp, TWord)
	{
		_dsp.resetPeripherals();
	}

	void DSP::op_Trapcc(DSP& _dsp, TWord _op)
	{
		if (_dsp.decode_cccc(field<Trapcc, Field_CCCC>(_op)))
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
