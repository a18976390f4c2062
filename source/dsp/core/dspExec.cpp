#include "dsp/core/dsp.h"

#include <algorithm>

// The step, the exec hooks and the pending-interrupt ring.
//
// The ring's write counter is advanced only under the interrupt mutex, its read counter only by
// the DSP thread. An injector publishes an entry by advancing the write counter (release); the
// DSP thread takes everything it needs out of the entry before advancing the read counter
// (release), so an injector that sees the slot free never overwrites an entry still in use.

namespace dsp56k
{
	void DSP::exec()
	{
		getExecHook()(*this);

		const TWord pc = reg.pc;
		if (__builtin_expect(pc < m_pSize, 1))
			m_jit->exec(pc);
		else
			execOutsideP();
	}

	void DSP::execOutsideP()
	{
		// There is no code outside P memory. Report each new address once and let DSP time pass
		// as if a NOP ran, so peripherals, timers and the threads waiting on them keep moving.
		if (reg.pc != m_lastBadPC)
		{
			LOG("PC outside P memory: $" << HEX(reg.pc) << ", last instruction at $" << HEX(pcCurrentInstruction));
			m_lastBadPC = reg.pc;
		}
		++reg.ictr;
	}

	void DSP::execPeripheralsIfDue(DSP& _dsp)
	{
		if (!isPeripheralTickDue(_dsp.nextPeripheralTick, _dsp.reg.ictr))
			return;
		_dsp.nextPeripheralTick += PeripheralTickInstructions;
		_dsp.lastTickIctr = _dsp.reg.ictr;
		_dsp.quietTicksInBlocks = MaxQuietTicksInBlocks;
		if (_dsp.isQuietTick())
		{
			_dsp.quietTicksSkipped = true;
			return;
		}
		_dsp.tickPeripherals();
	}

	void DSP::tickPeripherals()
	{
		// Taken before the maps look at anything a host side shares: a host side that changes it
		// afterwards moves the count past this.
		const uint32_t ends = quietEnds.load(std::memory_order_acquire);
		quietTicksSkipped = false;
		m_periph[0]->exec();
		if (m_tickPeriphY)
			m_periph[1]->exec();

		// A bound far inside the signed distance isQuietTick compares, whatever a map answers.
		constexpr uint32_t MaxQuietInstructions = 1u << 20;
		uint32_t quiet = std::min(m_periph[0]->getQuietInstructions(), MaxQuietInstructions);
		if (quiet && m_tickPeriphY)
			quiet = std::min(quiet, m_periph[1]->getQuietInstructions());
		quietUntil = reg.ictr + quiet;
		quietEndsSeen = ends;
	}

	void DSP::catchUpSkippedTicks()
	{
		quietTicksSkipped = false;
		m_periph[0]->catchUpQuietTicks(lastTickIctr);
		if (m_tickPeriphY)
			m_periph[1]->catchUpQuietTicks(lastTickIctr);
	}

	void DSP::execPendingInterrupts(DSP& _dsp)
	{
		if (_dsp.m_pendingRead.load(std::memory_order_relaxed) != _dsp.m_pendingWrite.load(std::memory_order_acquire))
			execInterrupts(_dsp);
	}

	void DSP::execInterrupts(DSP& _dsp)
	{
		const uint64_t read = _dsp.m_pendingRead.load(std::memory_order_relaxed);
		if (read == _dsp.m_pendingWrite.load(std::memory_order_acquire))
			return;

		auto& e = _dsp.m_pendingInterrupts[read & PendingInterruptRingMask];
		const uint32_t vector = e.vector;
		if (_dsp.isInterruptMasked(vector))
		{
			// The entry waits for the program to lower the mask; the peripherals go on, or a
			// program polling their flags at this mask would wait for ever.
			execPeripheralsIfDue(_dsp);
			return;
		}

		if (vector >= PendingInterrupt::CallbackVector)
		{
			auto callback = std::move(e.callback);
			e.callback = nullptr;
			_dsp.m_pendingRead.store(read + 1, std::memory_order_release);
			callback();
			_dsp.processingMode = ProcessingNormal;
			_dsp.chooseHookAfterInterrupt();
			return;
		}

		_dsp.m_pendingRead.store(read + 1, std::memory_order_release);
		_dsp.dispatchInterrupt(vector);
	}

	void DSP::dispatchInterrupt(uint32_t _vector)
	{
		// The vector address is the vector number itself; VBA is not added.
		if (_vector >= IJit::VectorCount || _vector >= m_pSize)
		{
			// No code serves it: report each such vector once and go on as if it had returned.
			if (_vector != m_lastBadVector)
			{
				LOG("Interrupt vector outside the vector table: $" << HEX(_vector));
				m_lastBadVector = _vector;
			}
			return;
		}
		pcCurrentInstruction = _vector;
		processingMode = ProcessingFastInterrupt;
		m_jit->execVector(_vector);

		if (processingMode == ProcessingLongInterrupt)
		{
			// Entering the service routine changed SR's scaling bits.
			m_jit->selectChain();
			return;
		}
		processingMode = ProcessingInterruptDone;
		setExecHook(&DSP::execPostInterrupt);
	}

	void DSP::chooseHookAfterInterrupt()
	{
		std::lock_guard lock(m_interruptMutex);
		const bool pending = m_pendingRead.load(std::memory_order_relaxed) != m_pendingWrite.load(std::memory_order_relaxed);
		setExecHook(pending ? &DSP::execInterrupts : &DSP::execPeripheralsIfDue);
	}

	void DSP::execPostInterrupt(DSP& _dsp)
	{
		_dsp.processingMode = ProcessingNormal;
		_dsp.chooseHookAfterInterrupt();
	}

	void DSP::execIdle(DSP&) {}

	void DSP::enterLongInterrupt()
	{
		sr_clear(SR_S0 | SR_S1 | SR_LF | SR_SA);
		processingMode = ProcessingLongInterrupt;
		setExecHook(&DSP::execIdle);
	}

	void DSP::leaveInterrupt()
	{
		processingMode = ProcessingInterruptDone;
		setExecHook(&DSP::execPostInterrupt);
	}

	bool DSP::isInterruptMasked(uint32_t _vector) const
	{
		const uint32_t mask = (reg.sr >> SRB_I0) & 3;
		return interruptLevel(_vector) < mask;
	}

	bool DSP::injectInterrupt(uint32_t _vector)
	{
		return appendPending(_vector, {});
	}

	bool DSP::injectExecCallback(std::function<void()> _callback)
	{
		return appendPending(PendingInterrupt::CallbackVector, std::move(_callback));
	}

	bool DSP::appendPending(uint32_t _vector, std::function<void()>&& _callback)
	{
		std::lock_guard lock(m_interruptMutex);

		const uint64_t write = m_pendingWrite.load(std::memory_order_relaxed);
		if (write - m_pendingRead.load(std::memory_order_acquire) >= PendingInterruptRingSize)
		{
			m_refusedInjections.fetch_add(1, std::memory_order_relaxed);
			uint64_t more = 0;
			if (m_refusedLog.allow(more))
				LOG("Pending interrupt ring full, refusing vector $" << HEX(_vector) << LOG_REPEATS(more));
			return false;
		}

		auto& e = m_pendingInterrupts[write & PendingInterruptRingMask];
		e.vector = _vector;
		e.callback = std::move(_callback);
		m_pendingWrite.store(write + 1, std::memory_order_release);

		if (getExecHook() == &DSP::execPeripheralsIfDue)
			setExecHook(&DSP::execPendingInterrupts);
		return true;
	}

	bool DSP::execInterruptNow(uint32_t _vector)
	{
		if (isInterruptMasked(_vector))
			return false;
		dispatchInterrupt(_vector);
		while (processingMode != ProcessingNormal)
			exec();
		return true;
	}
} // namespace dsp56k
