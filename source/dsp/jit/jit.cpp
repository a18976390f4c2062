#include "dsp/jit/jit.h"

#include "dsp/core/assert.h"
#include "dsp/core/dsp.h"
#include "dsp/interpreter/interpreterJit.h"
#include "dsp/core/logging.h"
#include "dsp/jit/jitBlockChain.h"
#include "dsp/jit/jitProfiler.h"
#include "dsp/jit/jitProfilingApi.h"

#include <algorithm>
#include <array>

namespace dsp56k
{
	Jit::Jit(DSP& _dsp, const JitInstructionSet& _instructions) : IJit(_dsp), m_instructions(_instructions)
	{
		m_contextPool.reserve(16);
		m_blockInfoPool.reserve(65536);
		if (JitProfilingApi::isProfilingActive())
		{
			// Without its folder the profiler is left out; the DSP runs as without a profiler.
			try
			{
				m_profiler = std::make_unique<JitProfiler>(_dsp);
			}
			catch (const std::exception& _e)
			{
				LOG("JIT profiler left out: " << _e.what());
			}
		}
	}

	Jit::~Jit()
	{
		// Every queued source is written while the DSP and its memory still exist.
		m_profiler.reset();
		// The chains release their code and return their records first.
		m_chains.clear();
		m_spareChain.reset();
		m_currentChain = nullptr;
		for (auto* c : m_contextPool)
			delete c;
		for (auto* b : m_blockInfoPool)
			delete b;
	}

	void Jit::selectChain()
	{
		const uint32_t key = computeModeKey(getDSP().reg);
		if (m_currentChain && m_currentChain->getModeKey() == key)
			return;
		auto it = m_chains.find(key);
		if (it == m_chains.end())
		{
			// A program that walks its address registers through their modes would otherwise
			// keep a chain (and its code) for every combination it ever used.
			while (m_chains.size() >= std::max(2u, m_options.maxChains) && dropLeastRecentlyUsedChain())
			{
			}
			auto chain = std::move(m_spareChain);
			if (chain)
				chain->reuse(key);
			else
				chain = std::make_unique<JitBlockChain>(*this, key);
			it = m_chains.emplace(key, std::move(chain)).first;
		}
		auto& chain = it->second;
		chain->setLastUsed(++m_chainClock);
		m_currentChain = chain.get();
		// Interrupts go through entryVector, which runs the current chain's vector entries.
		static const std::array<Entry, VectorCount> vectorEntries = []
		{
			std::array<Entry, VectorCount> e;
			e.fill(&Jit::entryVector);
			return e;
		}();
		setCurrentChain(chain->getEntryFunctions(false), vectorEntries.data(), key);
	}

	bool Jit::dropLeastRecentlyUsedChain()
	{
		auto oldest = m_chains.end();
		for (auto it = m_chains.begin(); it != m_chains.end(); ++it)
		{
			if (it->second.get() != m_currentChain &&
				(oldest == m_chains.end() || it->second->getLastUsed() < oldest->second->getLastUsed()))
				oldest = it;
		}
		if (oldest == m_chains.end())
			return false;
		auto chain = std::move(oldest->second);
		m_chains.erase(oldest);
		chain->clear();
		if (!m_spareChain)
			m_spareChain = std::move(chain);
		return true;
	}

	void Jit::evictCode(bool _all)
	{
		ORVEK_ASSERT(m_compileDepth == 0, "code evicted while a block is being compiled");
		const uint64_t room = m_options.codeMemoryLimit / 2;
		while ((_all || m_codeBytes > room) && dropLeastRecentlyUsedChain())
		{
		}
		if ((_all || m_codeBytes > room) && m_currentChain)
			m_currentChain->clear();
	}

	void Jit::notifyProgramMemWrite(TWord _address)
	{
		if (_address >= getDSP().getPSize())
			return;
		for (auto& [key, chain] : m_chains)
			chain->destroyAt(_address);
		// A loop is known by its DO's two words, whichever blocks of which chains hold them: it
		// goes when one of them changes (and comes back when a block holding the new DO is made).
		removeLoop(_address);
		removeLoop(_address - 1);
	}

	void Jit::handleProgramWrite()
	{
		const int32_t a = m_runtimeData.pendingProgramWrite;
		if (a < 0)
			return;
		m_runtimeData.pendingProgramWrite = -1;

		const auto address = static_cast<TWord>(a);
		if (address >= getDSP().getPSize())
		{
			// Nothing is translated there, and no table may be indexed with it.
			LOG("Program write reported outside P memory: $" << HEX(address));
			return;
		}

		for (const auto& [key, chain] : m_chains)
		{
			if (chain->getBlock(address, false) || (address < VectorCount && chain->getBlock(address, true)))
			{
				m_volatileP.insert(address);
				break;
			}
		}
		notifyProgramMemWrite(address);
		getDSP().resetOpCacheEntry(address);
	}

	void Jit::visitBlocks(const BlockVisitor& _visitor) const
	{
		for (const auto& [key, chain] : m_chains)
		{
			for (const bool vector : {false, true})
			{
				const JitBlockInfo* last = nullptr;
				for (const auto& e : chain->getEntries(vector))
				{
					if (e.block && e.block != last)
						_visitor(key, e.block);
					last = e.block;
				}
			}
		}
	}

	void Jit::resolveOpCache(TWord _opcode)
	{
		getDSP().resolveOpCacheEntry(_opcode);
	}

	void Jit::addLoop(TWord _start, TWord _end)
	{
		if (m_loops.emplace(_start, _end).second)
			m_loopEnds.insert(_end);
	}

	void Jit::removeLoop(TWord _start)
	{
		const auto it = m_loops.find(_start);
		if (it == m_loops.end())
			return;
		m_loopEnds.erase(it->second);
		m_loops.erase(it);
	}

	JitCompileContext* Jit::acquireCompileContext()
	{
		if (m_contextPool.empty())
			return new JitCompileContext(*this);
		auto* c = m_contextPool.back();
		m_contextPool.pop_back();
		return c;
	}

	void Jit::releaseCompileContext(JitCompileContext* _context)
	{
		m_contextPool.push_back(_context);
	}

	JitBlockInfo* Jit::acquireBlockInfo()
	{
		if (m_blockInfoPool.empty())
		{
			++m_blockInfoCount;
			return new JitBlockInfo();
		}
		auto* b = m_blockInfoPool.back();
		m_blockInfoPool.pop_back();
		b->reset();
		return b;
	}

	void Jit::releaseBlockInfo(JitBlockInfo* _block)
	{
		m_blockInfoPool.push_back(_block);
	}

	void Jit::resetChains()
	{
		m_chains.clear();
		m_spareChain.reset();
		m_currentChain = nullptr;
		selectChain();
	}

	void Jit::setOptions(const JitOptions& _options)
	{
		m_options = _options;
		resetChains();
	}

	template <bool Vector> void Jit::runBlock(TWord _pc)
	{
		callEntry(m_currentChain->getBlock(_pc, Vector)->code, this, _pc);
	}

	template <bool Vector> void Jit::entryCompileAndRun(IJit* _jit, TWord _pc)
	{
		static_cast<Jit*>(_jit)->m_currentChain->compileAt(_pc, true, Vector);
	}

	template <bool Vector> void Jit::entryRecompileInside(IJit* _jit, TWord _pc)
	{
		// A jump into a block's middle starts a new block there; the entered block keeps its code,
		// so code entered at both places settles after one compile for each.
		static_cast<Jit*>(_jit)->m_currentChain->compileAt(_pc, true, Vector);
	}

	template <bool Vector> void Jit::entryRunModeChanger(IJit* _jit, TWord _pc)
	{
		auto* self = static_cast<Jit*>(_jit);
		self->runBlock<Vector>(_pc);
		self->selectChain();
	}

	template <bool Vector> void Jit::entryRunProgramWriter(IJit* _jit, TWord _pc)
	{
		auto* self = static_cast<Jit*>(_jit);
		self->m_runtimeData.pendingProgramWrite = -1;
		self->runBlock<Vector>(_pc);
		self->handleProgramWrite();
	}

	template <bool Vector> void Jit::entryRunProgramWriterModeChanger(IJit* _jit, TWord _pc)
	{
		auto* self = static_cast<Jit*>(_jit);
		self->m_runtimeData.pendingProgramWrite = -1;
		self->runBlock<Vector>(_pc);
		self->handleProgramWrite();
		self->selectChain();
	}

	void Jit::entryRunBlock(IJit* _jit, TWord _pc)
	{
		static_cast<Jit*>(_jit)->runBlock<false>(_pc);
	}

	template <bool Vector> void Jit::entryInterpret(IJit* _jit, TWord _pc)
	{
		auto& dsp = _jit->getDSP();
		if (Vector)
			InterpreterJit::interpretVector(dsp, _pc);
		else
			InterpreterJit::interpretStep(dsp, _pc);
		// Translated code reads SR as it stands: the interpreter's deferred flags are settled.
		dsp.updateDirtyCCR();
		// The instruction may have changed the modes (an M register, SR's scaling bits), as a
		// mode changer's block does: the chain of the new modes runs what follows.
		static_cast<Jit*>(_jit)->selectChain();
	}

	void Jit::entryVector(IJit* _jit, TWord _pc)
	{
		auto* self = static_cast<Jit*>(_jit);
		const auto& dsp = self->getDSP();
		const TWord interruptedPc = dsp.reg.pc;
		const TWord end = (_pc | 1) + 1;

		// The words a vector block covers: known before it runs once it is compiled, else after
		// (from the chain that ran it: a mode change may select another one meanwhile).
		const auto wordsAt = [](const JitBlockChain* _chain, TWord _a) -> TWord
		{
			const auto* b = _chain->getBlock(_a, true);
			return b && b->pc == _a ? std::max(1u, b->info.scanWords) : 0;
		};

		for (TWord a = _pc;;)
		{
			const auto* chain = self->m_currentChain;
			const uint32_t key = chain->getModeKey();
			TWord words = wordsAt(chain, a);
			callEntry(chain->getEntryFunctions(true)[a], self, a);
			// A mode change may have selected another chain meanwhile, and dropped one.
			const auto it = self->m_chains.find(key);
			if (it == self->m_chains.end())
				return;
			chain = it->second.get();
			if (!words)
				words = wordsAt(chain, a);
			// No block there (the interpreter ran the rest of the pair, or the block wrote over
			// itself and is gone): nothing is left to run.
			a += words;
			if (!words || a >= end || a >= chain->getEntries(true).size())
				return;
			if (dsp.reg.pc != interruptedPc || dsp.processingMode != DSP::ProcessingFastInterrupt)
				return;
		}
	}

	template void Jit::entryCompileAndRun<false>(IJit*, TWord);
	template void Jit::entryCompileAndRun<true>(IJit*, TWord);
	template void Jit::entryRecompileInside<false>(IJit*, TWord);
	template void Jit::entryRecompileInside<true>(IJit*, TWord);
	template void Jit::entryRunModeChanger<false>(IJit*, TWord);
	template void Jit::entryRunModeChanger<true>(IJit*, TWord);
	template void Jit::entryRunProgramWriter<false>(IJit*, TWord);
	template void Jit::entryRunProgramWriter<true>(IJit*, TWord);
	template void Jit::entryRunProgramWriterModeChanger<false>(IJit*, TWord);
	template void Jit::entryRunProgramWriterModeChanger<true>(IJit*, TWord);
	template void Jit::entryInterpret<false>(IJit*, TWord);
	template void Jit::entryInterpret<true>(IJit*, TWord);
} // namespace dsp56k
