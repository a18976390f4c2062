#include "dsp/jit/jitBlockChain.h"
#include "dsp/jit/jitProfiler.h"

#include "dsp/core/dsp.h"
#include "dsp/jit/jit.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace dsp56k
{
	namespace
	{
		constexpr uint64_t OneWordKey = 0xffffffff;

		uint64_t opcodeKey(TWord _first, TWord _second, bool _twoWords)
		{
			return (static_cast<uint64_t>(_first) << 32) | (_twoWords ? _second : OneWordKey);
		}

		uint64_t nowNanoseconds()
		{
			return static_cast<uint64_t>(
				std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
		}

		// Counts nested compiles for as long as one runs. The outermost one's wall time, which
		// contains its children's, goes into the JIT's statistics.
		struct CompileDepth
		{
			CompileDepth(uint32_t& _depth, JitCompileStats& _stats)
				: depth(_depth), stats(_stats), start(_depth == 0 ? nowNanoseconds() : 0)
			{
				++depth;
			}
			~CompileDepth()
			{
				if (--depth == 0)
					stats.nanoseconds += nowNanoseconds() - start;
			}
			uint32_t& depth;
			JitCompileStats& stats;
			const uint64_t start;
		};
	} // namespace

	JitEmitter::~JitEmitter() = default;

	// --- JitCompileContext

	JitCompileContext::JitCompileContext(Jit& _jit)
	{
		code.init(_jit.getRuntime().environment());
		emitter = std::make_unique<JitEmitter>(&code);
		builder =
			std::make_unique<JitBlockBuilder>(*emitter, _jit.getDSP(), &_jit.getRuntimeData(), &_jit.getOptions(), _jit.getInstructions());
	}

	void JitCompileContext::prepare(const asmjit::Environment& _environment, asmjit::ErrorHandler* _errorHandler, bool _validate)
	{
		emitter.reset();
		code.reset();
		code.init(_environment);
		code.setErrorHandler(_errorHandler);
		emitter = std::make_unique<JitEmitter>(&code);
		if (_validate)
		{
			emitter->addDiagnosticOptions(asmjit::DiagnosticOptions::kValidateIntermediate);
			emitter->addDiagnosticOptions(asmjit::DiagnosticOptions::kValidateAssembler);
		}
		builder->rebind(*emitter);
		builder->reset();
	}

	// --- asmjit's error handler and logger

	void AsmJitErrorHandler::handleError(asmjit::Error _err, const char* _message, asmjit::BaseEmitter*)
	{
		std::stringstream ss;
		ss << "Error: " << _err << " - " << _message;
		if (m_block)
			ss << ", block at PC " << HEXN(m_block->pc, 6) << ", P mem size " << std::hex << m_block->words
			   << ", disasm = " << m_block->name;
		LOG(ss.str());
		throw JitCompileError("asmjit: " + std::string(_message));
	}

	asmjit::Error AsmJitLogger::_log(const char* _data, size_t) noexcept
	{
		try
		{
			std::string s(_data);
			if (!s.empty() && s.back() == '\n')
				s.pop_back();
			LOG(s);
			return asmjit::kErrorOk;
		}
		catch (...)
		{
			return asmjit::kErrorInvalidArgument;
		}
	}

	// --- JitBlockChain

	JitBlockChain::JitBlockChain(Jit& _jit, uint32_t _modeKey)
		: m_jit(_jit), m_modeKey(_modeKey), m_logger(std::make_unique<AsmJitLogger>()),
		  m_errorHandler(std::make_unique<AsmJitErrorHandler>())
	{
		const TWord pSize = _jit.getDSP().getPSize();
		m_program.entries.resize(pSize);
		m_program.functions.assign(pSize, &Jit::entryCompileAndRun<false>);

		const TWord vectors = std::min(pSize, IJit::VectorCount);
		m_vector.servesInterrupt = true;
		m_vector.entries.resize(vectors);
		m_vector.functions.assign(vectors, &Jit::entryCompileAndRun<true>);
	}

	JitBlockChain::~JitBlockChain()
	{
		while (!m_displaced.empty())
		{
			auto* b = m_displaced.back();
			m_displaced.pop_back();
			destroy(b);
		}
		for (auto* t : {&m_program, &m_vector})
		{
			for (TWord a = 0; a < t->entries.size(); ++a)
			{
				if (auto* b = t->entries[a].block)
					destroy(b);
				releaseOpcodeCache(t->entries[a]);
			}
		}
		// Destroying may have cached blocks at addresses already passed.
		for (auto* t : {&m_program, &m_vector})
		{
			for (auto& e : t->entries)
				releaseOpcodeCache(e);
		}
	}

	JitBlockInfo* JitBlockChain::getBlock(TWord _pc, bool _servesInterrupt) const
	{
		const auto& t = table(_servesInterrupt);
		return _pc < t.entries.size() ? t.entries[_pc].block : nullptr;
	}

	void JitBlockChain::releaseOpcodeCache(JitCacheEntry& _entry)
	{
		if (!_entry.opcodeCache)
			return;
		auto cache = std::move(_entry.opcodeCache);
		for (auto& [key, block] : *cache)
			release(block);
	}

	bool JitBlockChain::takeFromOpcodeCache(TWord _pc, bool _servesInterrupt)
	{
		auto& t = table(_servesInterrupt);
		auto& cache = t.entries[_pc].opcodeCache;
		if (!cache || cache->empty())
			return false;

		const TWord* p = m_jit.getDSP().memory().p();
		auto it = cache->find(opcodeKey(p[_pc], p[_pc + 1], true));
		if (it != cache->end() && _pc + 1 < t.entries.size() && t.entries[_pc + 1].block)
			return false;
		if (it == cache->end())
			it = cache->find(opcodeKey(p[_pc], 0, false));
		if (it == cache->end())
			return false;

		auto* block = it->second;
		cache->erase(it);
		occupy(block);
		return true;
	}

	void JitBlockChain::compileAt(TWord _pc, bool _run, bool _servesInterrupt)
	{
		auto& t = table(_servesInterrupt);
		if (_pc >= t.entries.size())
		{
			LOG("No code can be compiled at $" << HEX(_pc) << ": outside the " << (_servesInterrupt ? "vector table" : "P memory"));
			return;
		}

		if (!takeFromOpcodeCache(_pc, _servesInterrupt) && !emit(_pc, _servesInterrupt) && !t.entries[_pc].block)
		{
			// The interpreter runs the address until program memory changes there, so the next
			// step does not compile (and fail) again.
			t.functions[_pc] = _servesInterrupt ? &Jit::entryInterpret<true> : &Jit::entryInterpret<false>;
		}

		if (_run)
			IJit::callEntry(t.functions[_pc], &m_jit, _pc);
	}

	JitBlockInfo* JitBlockChain::emit(TWord _pc, bool _servesInterrupt)
	{
		auto& t = table(_servesInterrupt);
		CompileDepth depth(m_jit.compileDepth(), m_jit.compileStats());

		auto* ctx = m_jit.acquireCompileContext();
		ctx->prepare(m_jit.getRuntime().environment(), m_errorHandler.get(), m_jit.getOptions().asmjitValidation);
		ctx->code.setLogger(m_jit.getCodeLogger());
		if (auto* logger = m_jit.getCodeLogger())
			logger->logf("; block at P:$%04x%s\n", _pc, _servesInterrupt ? ", serving an interrupt" : "");

		auto* block = m_jit.acquireBlockInfo();
		m_errorHandler->setBlock(block);
		const auto key = std::make_pair(_pc, _servesInterrupt);
		m_emitting.emplace(key, block);

		const auto fail = [&](const std::string& _why)
		{
			LOG("FATAL: code generation failed for PC " << HEXN(_pc, 6) << (_why.empty() ? "" : ": ") << _why);
			// Linking may have installed the block early, without code (and a child compiled over
			// a two-word instruction may have taken its first entry since).
			if (t.entries[_pc].block == block || std::find(m_displaced.begin(), m_displaced.end(), block) != m_displaced.end())
				vacate(block);
			forgetDisplaced(block);
			m_emitting.erase(key);
			m_jit.releaseBlockInfo(block);
			m_jit.releaseCompileContext(ctx);
			return nullptr;
		};

		try
		{
			const auto& jit = m_jit;
			if (!ctx->builder->emit(*block, this, _pc, _servesInterrupt, t.entries, m_jit.getVolatileP(), jit.getLoops(), jit.getLoopEnds(),
									m_jit.hasProfiler()))
				return fail("");
			m_emitting.erase(key);
			ctx->emitter->ret();
			const auto err = ctx->emitter->finalize();
			if (err != asmjit::kErrorOk)
				return fail(asmjit::DebugUtils::errorAsString(err));
		}
		catch (const JitCompileError& _e)
		{
			return fail(_e.what());
		}

		JitBlockCode code = nullptr;
		const auto err = m_jit.getRuntime().add(&code, &ctx->code);
		if (err != asmjit::kErrorOk)
		{
			LOG("JIT failed: " << err << " - " << asmjit::DebugUtils::errorAsString(err));
			return fail("");
		}

		block->code = code;
		block->codeBytes = ctx->code.codeSize();
		for (auto& r : block->profilingRecords)
		{
			r.beginOffset = ctx->code.labelOffset(r.beginLabel);
			r.endOffset = ctx->code.labelOffset(r.endLabel);
		}
		m_totalCodeSize += block->codeBytes;
		++m_jit.compileStats().blocks;
		m_jit.compileStats().codeBytes += block->codeBytes;
		m_jit.releaseCompileContext(ctx);
		occupy(block);
		if (auto* profiler = m_jit.getProfiler())
			profiler->addBlock(*block);
		return block;
	}

	void JitBlockChain::occupy(JitBlockInfo* _block)
	{
		// Linking installs a block twice: in between, a child may have taken some of its entries.
		forgetDisplaced(_block);
		auto& t = table(_block->servesInterrupt);
		const bool vector = _block->servesInterrupt;
		const TWord pc = _block->pc;
		const TWord end = std::min<TWord>(pc + std::max(1u, _block->info.scanWords), static_cast<TWord>(t.entries.size()));
		for (TWord a = pc; a < end; ++a)
		{
			if (auto* other = t.entries[a].block;
				other && other != _block && std::find(m_displaced.begin(), m_displaced.end(), other) == m_displaced.end())
				m_displaced.push_back(other);
			t.entries[a].block = _block;
			t.functions[a] = vector ? &Jit::entryRecompileInside<true> : &Jit::entryRecompileInside<false>;
		}

		const bool writesP = _block->info.endReason == JitBlockInfo::EndReasonProgramWrite;
		const bool changesMode = (_block->info.flags & JitBlockInfo::FlagModeChange) != 0;
		if (writesP && changesMode)
			t.functions[pc] = vector ? &Jit::entryRunProgramWriterModeChanger<true> : &Jit::entryRunProgramWriterModeChanger<false>;
		else if (writesP)
			t.functions[pc] = vector ? &Jit::entryRunProgramWriter<true> : &Jit::entryRunProgramWriter<false>;
		else if (changesMode)
			t.functions[pc] = vector ? &Jit::entryRunModeChanger<true> : &Jit::entryRunModeChanger<false>;
		else
			t.functions[pc] = _block->code;

		if (_block->info.loopStart != -1 && _block->info.loopEnd != -1)
			m_jit.addLoop(static_cast<TWord>(_block->info.loopStart), static_cast<TWord>(_block->info.loopEnd));
	}

	void JitBlockChain::vacate(JitBlockInfo* _block)
	{
		auto& t = table(_block->servesInterrupt);
		const auto compile = _block->servesInterrupt ? &Jit::entryCompileAndRun<true> : &Jit::entryCompileAndRun<false>;
		// A later block may have taken some of its entries (one compiled over a two-word instruction
		// whose second word starts this block): every entry it still holds in its range goes, or one
		// left behind would point to a released record.
		const TWord end = std::min<TWord>(_block->pc + std::max(1u, _block->info.scanWords), static_cast<TWord>(t.entries.size()));
		for (TWord a = _block->pc; a < t.entries.size() && (a < end || t.entries[a].block == _block); ++a)
		{
			if (t.entries[a].block != _block)
				continue;
			t.entries[a].block = nullptr;
			t.functions[a] = compile;
		}
		if (_block->info.loopStart != -1)
			m_jit.removeLoop(static_cast<TWord>(_block->info.loopStart));
	}

	void JitBlockChain::destroy(JitBlockInfo* _block)
	{
		// Parents are found by address only: a stale one could lead back here.
		if (!m_destroying.insert(_block).second)
			return;
		forgetDisplaced(_block);

		destroyParents(_block);
		vacate(_block);

		const auto& opts = m_jit.getOptions();
		if (opts.cacheSingleOpBlocks && _block->info.scanWords <= 2 && _block->instructionCount == 1 && _block->code)
		{
			auto& entry = table(_block->servesInterrupt).entries[_block->pc];
			if (!entry.opcodeCache)
				entry.opcodeCache = std::make_unique<JitCacheEntry::OpcodeCache>();
			const auto key = opcodeKey(_block->lastOpcode, _block->lastNextWord, _block->info.scanWords == 2);
			if (entry.opcodeCache->emplace(key, _block).second)
			{
				m_destroying.erase(_block);
				return;
			}
		}
		m_destroying.erase(_block);
		release(_block);
	}

	void JitBlockChain::destroyAt(TWord _pc)
	{
		for (const bool vector : {false, true})
		{
			auto& t = table(vector);
			if (_pc >= t.entries.size())
				continue;
			if (auto* b = t.entries[_pc].block)
				destroy(b);
			else if (t.functions[_pc] == (vector ? &Jit::entryInterpret<true> : &Jit::entryInterpret<false>))
				t.functions[_pc] = vector ? &Jit::entryCompileAndRun<true> : &Jit::entryCompileAndRun<false>;
		}
		if (!m_displaced.empty())
			destroyDisplaced(_pc);
	}

	void JitBlockChain::destroyParents(JitBlockInfo* _block)
	{
		const auto parents = std::move(_block->parents);
		_block->parents.clear();
		for (const TWord p : parents)
		{
			if (p >= m_program.entries.size())
				continue;
			auto& entry = m_program.entries[p];
			if (entry.block)
				destroy(entry.block);
			if (entry.opcodeCache)
			{
				auto& cache = *entry.opcodeCache;
				for (auto it = cache.begin(); it != cache.end();)
				{
					auto* cached = it->second;
					if (cached->firstChild == static_cast<int32_t>(_block->pc) || cached->secondChild == static_cast<int32_t>(_block->pc))
					{
						it = cache.erase(it);
						release(cached);
					}
					else
					{
						++it;
					}
				}
			}
		}
	}

	void JitBlockChain::destroyDisplaced(const TWord _pc)
	{
		// Destroying one may destroy and release others of the list: each search starts over.
		for (bool found = true; found;)
		{
			found = false;
			for (auto* b : m_displaced)
			{
				if (_pc >= b->pc && _pc < b->pc + std::max(1u, b->info.scanWords))
				{
					forgetDisplaced(b);
					destroy(b);
					found = true;
					break;
				}
			}
		}
	}

	void JitBlockChain::forgetDisplaced(const JitBlockInfo* _block)
	{
		if (!m_displaced.empty())
			m_displaced.erase(std::remove(m_displaced.begin(), m_displaced.end(), _block), m_displaced.end());
	}

	void JitBlockChain::release(JitBlockInfo* _block)
	{
		forgetDisplaced(_block);
		m_totalCodeSize -= _block->codeBytes;
		if (_block->code)
			m_jit.getRuntime().release(_block->code);
		_block->code = nullptr;
		m_jit.releaseBlockInfo(_block);
	}

	void JitBlockChain::recompileAt(TWord _pc, bool _servesInterrupt)
	{
		m_jit.notifyProgramMemWrite(_pc);
		compileAt(_pc, true, _servesInterrupt);
	}

	JitBlockInfo* JitBlockChain::getChildBlock(JitBlockInfo* _parent, TWord _pc, bool _allowCompile)
	{
		const auto& opts = m_jit.getOptions();
		if (!opts.linkBlocks)
			return nullptr;
		if (_parent)
			occupy(_parent);
		if (_pc >= m_program.entries.size())
			return nullptr;
		const auto& volatileP = m_jit.getVolatileP();
		if (volatileP.count(_pc))
			return nullptr;

		const auto usable = [&](JitBlockInfo* _b) { return _b && _b->callDepth < MaxCallDepth ? _b : nullptr; };

		auto* b = m_program.entries[_pc].block;
		if (b && b->pc == _pc)
		{
			if (!m_program.functions[_pc])
				return nullptr;
			return isBlockEntry(_pc) ? usable(b) : nullptr;
		}

		// Deeper successors are compiled when the program gets there; an address that failed to
		// compile is not tried again from here.
		if (!_allowCompile || m_jit.compileDepth() >= MaxCompileDepth || m_program.functions[_pc] == &Jit::entryInterpret<false>)
			return nullptr;
		if (isBeingEmitted(b))
			return nullptr;
		if (b)
			destroy(b);

		compileAt(_pc, false);
		if (!isBlockEntry(_pc))
			return nullptr;

		b = m_program.entries[_pc].block;
		for (TWord a = b->pc; a < b->pc + b->words; ++a)
		{
			if (volatileP.count(a))
				return nullptr;
		}
		return usable(b);
	}

	bool JitBlockChain::isBlockEntry(TWord _pc) const
	{
		if (_pc >= m_program.entries.size())
			return false;
		const auto* b = m_program.entries[_pc].block;
		if (!b || b->pc != _pc)
			return false;
		const auto f = m_program.functions[_pc];
		return (f && f == b->code) || f == &Jit::entryRunBlock;
	}

	bool JitBlockChain::isEmitting(const JitBlockInfo* _block) const
	{
		return std::any_of(m_emitting.begin(), m_emitting.end(), [&](const auto& _e) { return _e.second == _block; });
	}

	bool JitBlockChain::isBeingEmitted(const JitBlockInfo* _block) const
	{
		return isBeingEmitted(_block, 0);
	}

	bool JitBlockChain::isBeingEmitted(const JitBlockInfo* _block, uint32_t _depth) const
	{
		// Parents are found by address; a stale one could form a cycle, which a run of links
		// longer than any real one cuts.
		if (!_block || _depth > MaxCallDepth * 2)
			return false;
		if (isEmitting(_block))
			return true;
		for (const TWord p : _block->parents)
		{
			if (p < m_program.entries.size() && isBeingEmitted(m_program.entries[p].block, _depth + 1))
				return true;
		}
		return false;
	}
} // namespace dsp56k
