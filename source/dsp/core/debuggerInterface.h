#pragma once

// An optional observer of a DSP: told when it is attached and detached, about every translated
// block that exists when it attaches, and when the program executes a DEBUG instruction. Called
// on the DSP thread (attach and detach on the thread that calls DSP::setDebugger). This system
// defines no implementation.

#include <cstdint>

namespace dsp56k
{
	struct JitBlockInfo;
	class DSPThread;

	class DebuggerInterface
	{
	public:
		virtual ~DebuggerInterface() = default;

		virtual void onAttach() = 0;
		virtual void onDetach() = 0;
		virtual void onJitBlockCreated(uint32_t _modeKey, const JitBlockInfo* _block) = 0;

		// Reserved; nothing calls them.
		virtual void onReserved4() {}
		virtual void onReserved5() {}
		virtual void onReserved6() {}
		virtual void onReserved7() {}
		virtual void onReserved8() {}

		virtual void onDebug() = 0;

		// The DSP thread that holds this debugger.
		DSPThread* getDspThread() const { return m_dspThread; }
		void setDspThread(DSPThread* _thread) { m_dspThread = _thread; }

	private:
		DSPThread* m_dspThread = nullptr;
	};
} // namespace dsp56k
