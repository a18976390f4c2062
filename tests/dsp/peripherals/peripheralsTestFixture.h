#pragma once

// A DSP run by the interpreter-backed engine over a small X-space map that routes the serial
// audio interface, its clock and the host port the way the DSP56362 map does. P memory holds
// a jump table that makes taken interrupts visible: vector v jumps to HandlerBase + v, which
// jumps back to the idle loop at IdleLoop.

#include "../logCapture.h"
#include "dsp/core/dsp.h"
#include "dsp/core/logging.h"
#include "dsp/interpreter/interpreterJit.h"
#include "dsp/peripherals/dmaRequests.h"
#include "dsp/peripherals/esai.h"
#include "dsp/peripherals/esaiClock.h"
#include "dsp/peripherals/hdi08.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dsp56k::test
{
	struct RecordingDma final : DmaRequests
	{
		bool trigger(uint32_t _source) override
		{
			requests.push_back(_source);
			return true;
		}
		std::vector<uint32_t> requests;
	};

	// Register addresses.
	constexpr TWord M_TX0 = 0xffffa0, M_RX0 = 0xffffa8, M_FSSET = 0xffffac, M_FSCLEAR = 0xffffad, M_SAISR = 0xffffb3, M_SAICR = 0xffffb4,
					M_TCR = 0xffffb5, M_TCCR = 0xffffb6, M_RCR = 0xffffb7, M_RCCR = 0xffffb8, M_HCR = 0xffffc2, M_HSR = 0xffffc3,
					M_HPCR = 0xffffc4, M_HORX = 0xffffc6, M_HOTX = 0xffffc7, M_PCTL = 0xfffffd;

	class TestPeripherals final : public IPeripherals
	{
	public:
		TestPeripherals() { clock.setEsaiDivider(&esai, 0); }

		TWord read(TWord _address, uint32_t _instructionId) override
		{
			if (_address >= M_RX0 && _address < M_RX0 + 4)
				return esai.readRX(_address - M_RX0);
			switch (_address)
			{
			case M_FSSET:
				return clock.getRemainingInstructionsForFrameSync(0);
			case M_FSCLEAR:
				return clock.getRemainingInstructionsForFrameSync(1);
			case M_SAISR:
				return esai.readStatusRegister();
			case M_TCR:
				return esai.readTransmitControlRegister();
			case M_TCCR:
				return esai.readTransmitClockControlRegister();
			case M_RCR:
				return esai.readReceiveControlRegister();
			case M_RCCR:
				return esai.readReceiveClockControlRegister();
			case M_HCR:
				return hdi08.readControlRegister();
			case M_HSR:
				return hdi08.readStatusRegister();
			case M_HPCR:
				return hdi08.readPortControlRegister();
			case M_HORX:
				return hdi08.readRX(_instructionId);
			default:
				return mem[_address - 0xffff80];
			}
		}

		TWord* getRegisterPointer(TWord) override { return nullptr; }

		void write(TWord _address, TWord _value) override
		{
			if (_address >= M_TX0 && _address < M_TX0 + 6)
				return esai.writeTX(_address - M_TX0, _value);
			switch (_address)
			{
			case M_SAISR:
				return esai.writeStatusRegister(_value);
			case M_SAICR:
				return esai.writeControlRegister(_value);
			case M_TCR:
				return esai.writeTransmitControlRegister(_value);
			case M_TCCR:
				return esai.writeTransmitClockControlRegister(_value);
			case M_RCR:
				return esai.writeReceiveControlRegister(_value);
			case M_RCCR:
				return esai.writeReceiveClockControlRegister(_value);
			case M_HCR:
				return hdi08.writeControlRegister(_value);
			case M_HSR:
				return hdi08.writeStatusRegister(_value);
			case M_HPCR:
				return hdi08.writePortControlRegister(_value);
			case M_HOTX:
				return hdi08.writeTX(_value);
			case M_PCTL:
				return clock.setPCTL(_value);
			default:
				mem[_address - 0xffff80] = _value;
			}
		}

		void exec() override
		{
			clock.exec();
			hdi08.exec();
		}
		void reset() override { hdi08.reset(); }
		void setSymbols(Disassembler& _disassembler) override
		{
			esai.setSymbols(_disassembler);
			hdi08.setSymbols(_disassembler);
		}
		void terminate() override
		{
			hdi08.terminate();
			esai.terminate();
		}

		std::array<TWord, 128> mem{};
		RecordingDma dma;
		EsaiClock clock{*this};
		Esai esai{*this, MemArea_X, &dma};
		HDI08 hdi08{*this};
	};

	constexpr TWord IdleLoop = 0x100;
	constexpr TWord HandlerBase = 0x800;

	constexpr TWord jmp(TWord _target)
	{
		return 0x0c0000 | _target;
	} // JMP to a 12-bit address

	struct PeripheralsDsp
	{
		PeripheralsDsp() : periph(std::make_unique<TestPeripherals>()), dsp(memory, periph.get(), &periphY, &InterpreterJit::create)
		{
			for (TWord v = 0; v < IdleLoop; v += 2)
			{
				dsp.memWriteP(v, jmp(HandlerBase + v));
				dsp.memWriteP(HandlerBase + v, jmp(IdleLoop));
			}
			dsp.memWriteP(IdleLoop, jmp(IdleLoop));
			dsp.reg.pc = IdleLoop;
			dsp.reg.sr &= ~(SR_I0 | SR_I1); // the reset masks level-2 interrupts
		}

		// One DSP step; the vector whose handler ran in it, or -1.
		int step()
		{
			dsp.exec();
			const TWord at = dsp.pcCurrentInstruction;
			return at >= HandlerBase && at < HandlerBase + IdleLoop ? static_cast<int>(at - HandlerBase) : -1;
		}

		// Steps until no interrupt or callback is pending any more; the vectors taken, in order.
		std::vector<uint32_t> takeInterrupts(uint32_t _maxSteps = 64)
		{
			std::vector<uint32_t> taken;
			for (uint32_t i = 0; i < _maxSteps; ++i)
			{
				const int v = step();
				if (v >= 0)
					taken.push_back(static_cast<uint32_t>(v));
				if (!dsp.getPendingInterruptCount() && dsp.processingMode == DSP::ProcessingNormal &&
					dsp.getExecHook() == &DSP::execPeripheralsIfDue)
					break;
			}
			return taken;
		}

		// One ESAI tick, exactly: the clock sees a full tick's worth of instructions.
		void tick()
		{
			dsp.reg.ictr += periph->clock.getCyclesPerSample();
			periph->clock.exec();
		}

		Esai& esai() { return periph->esai; }
		HDI08& hdi08() { return periph->hdi08; }
		EsaiClock& clock() { return periph->clock; }

		Memory memory{nullptr, false};
		std::unique_ptr<TestPeripherals> periph;
		PeripheralsNop periphY;
		DSP dsp;
	};
} // namespace dsp56k::test

#include <atomic>
#include <functional>
#include <thread>

namespace dsp56k::test
{
	// Steps a PeripheralsDsp on a thread of its own, as the DSP thread does; _onHandler runs on
	// that thread after the handler of a taken vector, standing in for the program's service
	// routine. stop() releases the peripherals' rings before joining, as the owner must.
	class DspRunner
	{
	public:
		DspRunner(PeripheralsDsp& _dsp, std::function<void(uint32_t)> _onHandler) : m_dsp(_dsp), m_onHandler(std::move(_onHandler))
		{
			m_thread = std::thread(
				[this]
				{
					while (!m_stop.load(std::memory_order_acquire))
					{
						const int v = m_dsp.step();
						if (v >= 0 && m_onHandler)
							m_onHandler(static_cast<uint32_t>(v));
					}
				});
		}
		~DspRunner() { stop(); }

		void stop(const std::function<void()>& _beforeTerminate = {})
		{
			if (!m_thread.joinable())
				return;
			m_stop.store(true, std::memory_order_release);
			if (_beforeTerminate)
				_beforeTerminate();
			m_dsp.dsp.terminate();
			m_thread.join();
		}

	private:
		PeripheralsDsp& m_dsp;
		std::function<void(uint32_t)> m_onHandler;
		std::atomic<bool> m_stop{false};
		std::thread m_thread;
	};
} // namespace dsp56k::test
