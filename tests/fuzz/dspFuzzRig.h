#pragma once

// A DSP for the fuzz targets, wired as the instrument wires it (the DSP56362's peripheral map on
// X, its crystal and audio rate, the instrument's memory layout), with P memory from the input,
// run for a budget of steps on an engine of the target's choice.
//
// P memory: the input's words from address 0, three bytes each, most significant first; every
// other word starts at zero, and the DSP starts at its reset address 0. The rig plays the host's
// part of every ring: every frame and host-port word the DSP produces is taken at once (and kept,
// so two engines can be compared), and from the Y space's map (which has no registers on this DSP)
// two audio frames are kept queued and a host word is offered now and then, so the DSP never
// waits on a ring.

#include "fuzzSupport.h"

#include "dsp/core/dsp.h"
#include "dsp/core/memory.h"
#include "dsp/peripherals/peripherals56362.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <sys/mman.h>

namespace orvekFuzz
{
	using namespace dsp56k;

	// Per input: DSP steps, nested ones included, and instructions, the repetitions of a REP
	// included (one step may repeat an instruction 16 million times).
	constexpr uint32_t dspStepBudget = 5000;
	constexpr uint32_t dspInstructionBudget = 1u << 18;
	constexpr uint32_t dspInputWords = 0x2000; // internal P memory, where the input goes

	// The memory layout's words between two inaccessible ranges so large that no word address of
	// any space, scaled to bytes, gets past them: a stray access faults at once. Mapped once; each
	// input starts on zeroed pages without touching the ones it does not use.
	class GuardedWords
	{
	public:
		static constexpr size_t guardBytes = size_t{1} << 34;
		static constexpr size_t wordBytes = size_t{Memory::LayoutWords} * sizeof(TWord);

		GuardedWords()
		{
			void* range = mmap(nullptr, 2 * guardBytes + wordBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
			FUZZ_CHECK(range != MAP_FAILED, "reserving the guarded memory");
			m_words = reinterpret_cast<TWord*>(static_cast<uint8_t*>(range) + guardBytes);
			FUZZ_CHECK(mprotect(m_words, wordBytes, PROT_READ | PROT_WRITE) == 0, "opening the DSP memory");
		}

		TWord* zeroed()
		{
			FUZZ_CHECK(madvise(m_words, wordBytes, MADV_DONTNEED) == 0, "clearing the DSP memory");
			return m_words;
		}

	private:
		TWord* m_words = nullptr;
	};

	// What the instrument's DSP wiring sets up besides the program: its crystal, its audio rate.
	constexpr uint32_t externalClockHz = 33868800;
	constexpr uint32_t sampleRateHz = 44100;

	// Y space: no registers, as on the DSP56362, and the host's side of the rings. Ticked every
	// 32 instructions, after the X map, so a frame is always queued for the next receive.
	class HostSide final : public IPeripherals
	{
	public:
		explicit HostSide(Peripherals56362& _x) : m_inputs(_x.getEsai().getAudioInputs()), m_hdi08(_x.getHDI08()) { feed(); }

		TWord read(TWord, uint32_t) override { return 0; }
		TWord* getRegisterPointer(TWord) override { return nullptr; }
		void write(TWord, TWord) override {}
		void reset() override {}
		void setSymbols(Disassembler&) override {}
		void terminate() override {}

		void exec() override
		{
			feed();
			if (++m_ticks % hostWordTicks == 0 && m_hdi08.rxEmpty())
				m_hdi08.writeRX(m_ticks & 0xffffff);
		}

	private:
		void feed()
		{
			while (m_inputs.size() < 2)
				m_inputs.push_back(InputFrame{m_ticks & 0xffffff, ~m_ticks & 0xffffff, 0, 0});
		}

		static constexpr uint32_t hostWordTicks = 3;

		RingBuffer<InputFrame>& m_inputs;
		HDI08& m_hdi08;
		uint32_t m_ticks = 0;
	};

	// The engine Inner makes, counting the steps it is asked for: every nested step of a hardware
	// loop passes through here too. Once the budget is spent it stops the DSP as its thread's owner
	// would, which also ends the loops and repeats in progress.
	template <JitFactory Inner> class BudgetEngine final : public IJit
	{
	public:
		explicit BudgetEngine(DSP& _dsp)
			: IJit(_dsp), m_inner(Inner(_dsp)), m_entries(_dsp.memory().areaSize(MemArea_P), &entry),
			  m_vectorEntries(std::min<TWord>(_dsp.memory().areaSize(MemArea_P), VectorCount), &vectorEntry)
		{
		}

		static std::unique_ptr<IJit> create(DSP& _dsp) { return std::make_unique<BudgetEngine>(_dsp); }

		void selectChain() override
		{
			m_inner->selectChain();
			setCurrentChain(m_entries.data(), m_vectorEntries.data(), m_inner->getModeKey());
		}
		void notifyProgramMemWrite(TWord _address) override { m_inner->notifyProgramMemWrite(_address); }
		void visitBlocks(const BlockVisitor& _visitor) const override { m_inner->visitBlocks(_visitor); }
		void resolveOpCache(TWord _opcode) override { m_inner->resolveOpCache(_opcode); }

		IJit& getInner() const { return *m_inner; }

	private:
		static BudgetEngine* count(IJit* _jit)
		{
			auto* self = static_cast<BudgetEngine*>(_jit);
			auto& dsp = self->getDSP();
			if ((++self->m_steps >= dspStepBudget || dsp.reg.ictr >= dspInstructionBudget) && !dsp.isTerminating())
				dsp.terminate();
			return self;
		}
		static void DSP56K_JIT_ABI entry(IJit* _jit, TWord _pc) { count(_jit)->m_inner->exec(_pc); }
		static void DSP56K_JIT_ABI vectorEntry(IJit* _jit, TWord _pc) { count(_jit)->m_inner->execVector(_pc); }

		std::unique_ptr<IJit> m_inner;
		std::vector<Entry> m_entries;
		std::vector<Entry> m_vectorEntries;
		uint32_t m_steps = 0;
	};

	template <JitFactory Engine> class DspRig
	{
	public:
		// _words must outlive the rig and serve no other rig at the same time.
		DspRig(GuardedWords& _words, const uint8_t* _data, size_t _size)
			: m_memory(_words.zeroed(), false), m_periphX(std::make_unique<Peripherals56362>()), m_periphY(*m_periphX)
		{
			for (uint32_t a = 0; a < dspInputWords && 3 * size_t{a} + 2 < _size; ++a)
			{
				const TWord w = (TWord{_data[3 * a]} << 16) | (TWord{_data[3 * a + 1]} << 8) | _data[3 * a + 2];
				EMemArea area = MemArea_P;
				m_memory.set(area, a, w);
			}

			auto& esai = m_periphX->getEsai();
			auto& hdi08 = m_periphX->getHDI08();
			m_periphX->getEsaiClock().setExternalClockFrequency(externalClockHz);
			m_periphX->getEsaiClock().setSamplerate(sampleRateHz);
			esai.setCallback(
				[this](Audio* _audio)
				{
					auto& outputs = _audio->getAudioOutputs();
					while (!outputs.empty())
						m_frames.push_back(outputs.pop_front());
				},
				0);
			hdi08.setOnTxWritten(
				[this, &hdi08]
				{
					while (hdi08.hasTX())
						m_hostWords.push_back(hdi08.readTX());
				});

			m_dsp = std::make_unique<DSP>(m_memory, m_periphX.get(), &m_periphY, &BudgetEngine<Engine>::create);
		}

		// _betweenSteps (may be empty) runs after every step, as DMA or a debugger would.
		void run(const std::function<void(DSP&)>& _betweenSteps = {})
		{
			// Steps outside P memory reach no engine: they count here.
			for (uint32_t step = 0; step < dspStepBudget && !m_dsp->isTerminating(); ++step)
			{
				m_dsp->exec();
				if (_betweenSteps)
					_betweenSteps(*m_dsp);
			}
		}

		DSP& dsp() { return *m_dsp; }
		const std::vector<OutputFrame>& frames() const { return m_frames; }
		const std::vector<TWord>& hostWords() const { return m_hostWords; }

	private:
		Memory m_memory;
		std::unique_ptr<Peripherals56362> m_periphX;
		HostSide m_periphY;
		std::vector<OutputFrame> m_frames;
		std::vector<TWord> m_hostWords;
		std::unique_ptr<DSP> m_dsp;
	};
} // namespace orvekFuzz
