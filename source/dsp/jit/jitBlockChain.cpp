#include "dsp/jit/jitBlockChain.h"
#include "dsp/jit/jitProfiler.h"

#include "dsp/core/assert.h"
#include "dsp/core/dsp.h"
#include "dsp/jit/jit.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <set>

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
		const TWord pSize = m_jit.getDSP().getPSize();
		m_vector.servesInterrupt = true;
		for (auto* t : {&m_program, &m_vector})
		{
			const TWord size = t->servesInterrupt ? std::min(pSize, IJit::VectorCount) : pSize;
			t->entries.resize(size);
			t->functions.assign(size, t->servesInterrupt ? &Jit::entryCompileAndRun<true> : &Jit::entryCompileAndRun<false>);
			t->overlaps.assign(size, 0);
		}
	}

	JitBlockChain::~JitBlockChain()
	{
		releaseAll();
	}

	void JitBlockChain::touch(Table& _table, TWord _begin, TWord _end)
	{
		_table.touchedBegin = std::min(_table.touchedBegin, _begin);
		_table.touchedEnd = std::max(_table.touchedEnd, _end);
	}

	void JitBlockChain::releaseAll()
	{
		// Every block once, wherever it is kept: the links between them go with them. Only the
		// addresses blocks were ever installed or cached at are looked at (a chain made for a
		// passing mode holds a few blocks in a table of every P word).
		std::set<JitBlockInfo*> blocks(m_displaced.begin(), m_displaced.end());
		for (auto* t : {&m_program, &m_vector})
		{
			for (TWord a = t->touchedBegin; a < t->touchedEnd; ++a)
			{
				const auto& e = t->entries[a];
				if (e.block)
					blocks.insert(e.block);
				if (e.opcodeCache)
				{
					for (auto& [key, b] : *e.opcodeCache)
						blocks.insert(b);
				}
			}
		}
		for (auto* b : blocks)
		{
			b->unlinkChildren();
			b->parents.clear();
		}
		for (auto* b : blocks)
		{
			b->displaced = false;
			b->cached = false;
			release(b);
		}
		m_displaced.clear();
	}

	void JitBlockChain::clear()
	{
		releaseAll();
		for (auto* t : {&m_program, &m_vector})
		{
			const auto compile = t->servesInterrupt ? &Jit::entryCompileAndRun<true> : &Jit::entryCompileAndRun<false>;
			for (TWord a = t->touchedBegin; a < t->touchedEnd; ++a)
			{
				t->entries[a] = JitCacheEntry{};
				t->functions[a] = compile;
				t->overlaps[a] = 0;
			}
			t->touchedBegin = ~TWord{0};
			t->touchedEnd = 0;
		}
	}

	void JitBlockChain::reuse(uint32_t _modeKey)
	{
		ORVEK_ASSERT(m_totalCodeSize == 0 && m_displaced.empty() && m_emitting.empty() && m_program.touchedEnd == 0 &&
						 m_vector.touchedEnd == 0,
					 "a chain is reused before it was cleared");
		m_modeKey = _modeKey;
		m_abandoned.clear();
		m_lastUsed = 0;
	}

	JitBlockInfo* JitBlockChain::getBlock(TWord _pc, bool _servesInterrupt) const
	{
		const auto& t = table(_servesInterrupt);
		return _pc < t.entries.size() ? t.entries[_pc].block : nullptr;
	}

	TWord JitBlockChain::endOf(const JitBlockInfo* _block) const
	{
		const auto size = static_cast<TWord>(table(_block->servesInterrupt).entries.size());
		return std::min<TWord>(_block->pc + std::max(1u, _block->info.scanWords), size);
	}

	bool JitBlockChain::takeFromOpcodeCache(TWord _pc, bool _servesInterrupt)
	{
		auto& t = table(_servesInterrupt);
		auto& cache = t.entries[_pc].opcodeCache;
		if (!cache || cache->empty())
			return false;

		const TWord* p = m_jit.getDSP().memory().p();
		const auto find = [&](uint64_t _key)
		{ return std::find_if(cache->begin(), cache->end(), [&](const auto& _e) { return _e.first == _key; }); };
		auto it = find(opcodeKey(p[_pc], p[_pc + 1], true));
		if (it != cache->end() && _pc + 1 < t.entries.size() && t.entries[_pc + 1].block)
			return false;
		if (it == cache->end())
			it = find(opcodeKey(p[_pc], 0, false));
		if (it == cache->end())
			return false;

		auto* block = it->second;
		cache->erase(it);
		block->cached = false;
		occupy(block);
		return true;
	}

	void JitBlockChain::cacheBlock(JitBlockInfo* _block)
	{
		auto& t = table(_block->servesInterrupt);
		touch(t, _block->pc, _block->pc + 1);
		auto& entry = t.entries[_block->pc];
		if (!entry.opcodeCache)
			entry.opcodeCache = std::make_unique<JitCacheEntry::OpcodeCache>();
		auto& cache = *entry.opcodeCache;
		const auto key = opcodeKey(_block->lastOpcode, _block->lastNextWord, _block->info.scanWords == 2);
		if (std::any_of(cache.begin(), cache.end(), [&](const auto& _e) { return _e.first == key; }))
		{
			release(_block);
			return;
		}
		if (cache.size() >= JitCacheEntry::MaxCachedBlocks)
		{
			// The oldest goes (cached blocks have no parents: theirs were destroyed before them).
			auto* oldest = cache.front().second;
			cache.erase(cache.begin());
			oldest->cached = false;
			release(oldest);
		}
		_block->cached = true;
		cache.emplace_back(key, _block);
	}

	void JitBlockChain::compileAt(TWord _pc, bool _run, bool _servesInterrupt)
	{
		auto& t = table(_servesInterrupt);
		if (_pc >= t.entries.size())
		{
			LOG("No code can be compiled at $" << HEX(_pc) << ": outside the " << (_servesInterrupt ? "vector table" : "P memory"));
			return;
		}

		// A compile that is not nested in another may make room first: nothing translated runs or
		// is being built now.
		const bool topLevel = m_jit.compileDepth() == 0;
		if (topLevel && m_jit.isCodeMemoryFull())
			m_jit.evictCode();

		if (!takeFromOpcodeCache(_pc, _servesInterrupt))
		{
			auto* block = emit(_pc, _servesInterrupt);
			bool noRoom = m_jit.takeCodeMemoryFailure();
			if (!block && noRoom && topLevel)
			{
				// The code memory is full: room is made and the compile tried once more.
				m_jit.evictCode(true);
				block = emit(_pc, _servesInterrupt);
				noRoom = m_jit.takeCodeMemoryFailure();
			}
			// The interpreter runs the address until program memory changes there (or the code is
			// evicted), so the next step does not compile (and fail) again. A child that found no
			// room keeps its compile entry: the step that gets there makes room first.
			if (!block && (topLevel || !noRoom))
			{
				touch(t, _pc, _pc + 1);
				t.functions[_pc] = _servesInterrupt ? &Jit::entryInterpret<true> : &Jit::entryInterpret<false>;
			}
		}

		if (_run)
			IJit::callEntry(t.functions[_pc], &m_jit, _pc);
	}

	JitBlockInfo* JitBlockChain::emit(TWord _pc, bool _servesInterrupt)
	{
		auto& t = table(_servesInterrupt);
		// Children are not compiled while the code memory is full: they are reached through the
		// entry table later, after room was made.
		if (m_jit.compileDepth() > 0 && m_jit.isCodeMemoryFull())
		{
			m_jit.noteCodeMemoryFailure();
			return nullptr;
		}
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

		// Entered in its middle, a block keeps its code: the new one runs over the rest of its words.
		const JitBlockInfo* inside = t.entries[_pc].block;
		const JitBlockInfo* overlapped = inside && inside->pc != _pc ? inside : nullptr;

		const auto fail = [&](const std::string& _why)
		{
			LOG("FATAL: code generation failed for PC " << HEXN(_pc, 6) << (_why.empty() ? "" : ": ") << _why);
			block->beingEmitted = false;
			// Linking may have installed the block early, without code (and a child compiled over
			// a two-word instruction may have taken its first entry since).
			if (t.entries[_pc].block == block || block->displaced)
				vacate(block);
			block->unlinkChildren();
			m_abandoned.erase(std::remove(m_abandoned.begin(), m_abandoned.end(), block), m_abandoned.end());
			m_emitting.erase(key);
			m_jit.releaseBlockInfo(block);
			m_jit.releaseCompileContext(ctx);
			return nullptr;
		};

		try
		{
			const auto& jit = m_jit;
			if (!ctx->builder->emit(*block, this, _pc, _servesInterrupt, t.entries, m_jit.getVolatileP(), jit.getLoops(), jit.getLoopEnds(),
									m_jit.hasProfiler(), overlapped))
				return fail("");
			m_emitting.erase(key);
			if (std::find(m_abandoned.begin(), m_abandoned.end(), block) != m_abandoned.end())
				return fail("a block it links to was destroyed while it was compiled");
			ctx->emitter->ret();
			const auto err = ctx->emitter->finalize();
			if (err != asmjit::kErrorOk)
				return fail(asmjit::DebugUtils::errorAsString(err));
		}
		catch (const JitCompileError& _e)
		{
			return fail(_e.what());
		}
		catch (const std::bad_alloc&)
		{
			return fail("out of memory");
		}

		JitBlockCode code = nullptr;
		const auto err = m_jit.getRuntime().add(&code, &ctx->code);
		if (err != asmjit::kErrorOk)
		{
			LOG("JIT failed: " << err << " - " << asmjit::DebugUtils::errorAsString(err));
			m_jit.noteCodeMemoryFailure();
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
		m_jit.addCodeBytes(static_cast<int64_t>(block->codeBytes));
		++m_jit.compileStats().blocks;
		m_jit.compileStats().codeBytes += block->codeBytes;
		m_jit.releaseCompileContext(ctx);
		occupy(block);
		if (auto* profiler = m_jit.getProfiler())
			profiler->addBlock(*block);
		return block;
	}

	void JitBlockChain::displace(JitBlockInfo* _block)
	{
		if (_block->displaced)
			return;
		_block->displaced = true;
		m_displaced.push_back(_block);
		auto& t = table(_block->servesInterrupt);
		for (TWord a = _block->pc; a < endOf(_block); ++a)
			++t.overlaps[a];
	}

	void JitBlockChain::undisplace(JitBlockInfo* _block)
	{
		if (!_block->displaced)
			return;
		_block->displaced = false;
		m_displaced.erase(std::remove(m_displaced.begin(), m_displaced.end(), _block), m_displaced.end());
		auto& t = table(_block->servesInterrupt);
		for (TWord a = _block->pc; a < endOf(_block); ++a)
			--t.overlaps[a];
	}

	void JitBlockChain::occupy(JitBlockInfo* _block)
	{
		// Linking installs a block twice: in between, a child may have taken some of its entries.
		undisplace(_block);
		auto& t = table(_block->servesInterrupt);
		const bool vector = _block->servesInterrupt;
		const TWord pc = _block->pc;
		touch(t, pc, endOf(_block));
		// The blocks this one takes entries from (the scan lets it cover few): one that lost its
		// first entry and has no caller is unreachable.
		std::array<JitBlockInfo*, 4> lost{};
		size_t lostCount = 0;
		for (TWord a = pc; a < endOf(_block); ++a)
		{
			auto* other = t.entries[a].block;
			if (other && other != _block)
			{
				if (!other->displaced && lostCount < lost.size())
					lost[lostCount++] = other;
				displace(other);
			}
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

		for (size_t i = 0; i < lostCount; ++i)
			releaseIfUnreachable(lost[i]);
	}

	void JitBlockChain::releaseIfUnreachable(JitBlockInfo* _block)
	{
		const auto& t = table(_block->servesInterrupt);
		if (!_block->displaced || !_block->parents.empty() || _block->beingEmitted || isEmitting(_block) ||
			t.entries[_block->pc].block == _block)
			return;
		destroy(_block, false);
	}

	void JitBlockChain::vacate(JitBlockInfo* _block)
	{
		auto& t = table(_block->servesInterrupt);
		const auto compile = _block->servesInterrupt ? &Jit::entryCompileAndRun<true> : &Jit::entryCompileAndRun<false>;
		for (TWord a = _block->pc; a < endOf(_block); ++a)
		{
			if (t.entries[a].block != _block)
				continue;
			t.entries[a].block = nullptr;
			t.functions[a] = compile;
		}
		undisplace(_block);
	}

	void JitBlockChain::destroy(JitBlockInfo* _block, bool _mayCache)
	{
		if (_block->cached)
		{
			// Waiting in its opcode cache: it only has to leave it.
			auto& cache = *table(_block->servesInterrupt).entries[_block->pc].opcodeCache;
			cache.erase(std::find_if(cache.begin(), cache.end(), [&](const auto& _e) { return _e.second == _block; }));
			_block->cached = false;
			destroyParents(_block);
			release(_block);
			return;
		}
		if (_block->beingEmitted)
		{
			// A child of a block being compiled went: that compile fails when it is done.
			_block->unlinkChildren();
			if (std::find(m_abandoned.begin(), m_abandoned.end(), _block) == m_abandoned.end())
				m_abandoned.push_back(_block);
			return;
		}

		destroyParents(_block);
		vacate(_block);

		if (_mayCache && m_jit.getOptions().cacheSingleOpBlocks && _block->info.scanWords <= 2 && _block->instructionCount == 1 &&
			_block->code)
		{
			cacheBlock(_block);
			return;
		}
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
			if (t.overlaps[_pc])
				destroyDisplaced(vector, _pc);
		}
	}

	void JitBlockChain::destroyParents(JitBlockInfo* _block)
	{
		// Releasing a parent takes it off this list, and so does destroying one above it. A parent
		// jumps into this block's code: it is released, not cached.
		while (!_block->parents.empty())
			destroy(_block->parents.back(), false);
	}

	void JitBlockChain::destroyDisplaced(const bool _servesInterrupt, const TWord _pc)
	{
		// Destroying one may destroy and release others of the list: each search starts over.
		for (bool found = true; found;)
		{
			found = false;
			for (auto* b : m_displaced)
			{
				if (b->servesInterrupt == _servesInterrupt && _pc >= b->pc && _pc < endOf(b))
				{
					destroy(b);
					found = true;
					break;
				}
			}
		}
	}

	void JitBlockChain::release(JitBlockInfo* _block)
	{
		ORVEK_ASSERT(_block->parents.empty() && !_block->displaced && !_block->cached, "a released block is still linked or kept");
		_block->unlinkChildren();
		m_totalCodeSize -= _block->codeBytes;
		m_jit.addCodeBytes(-static_cast<int64_t>(_block->codeBytes));
		if (_block->code)
			m_jit.getRuntime().release(_block->code);
		_block->code = nullptr;
		m_jit.releaseBlockInfo(_block);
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
		// A target inside a block gets a block of its own, unless that block is still being built.
		if (isBeingEmitted(b))
			return nullptr;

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
		// Links only go from newer blocks to finished older ones, so the parents never form a
		// cycle and no path is longer than the longest run of links.
		if (!_block || _depth > MaxCallDepth)
			return false;
		if (_block->beingEmitted || isEmitting(_block))
			return true;
		return std::any_of(_block->parents.begin(), _block->parents.end(),
						   [&](const JitBlockInfo* _p) { return isBeingEmitted(_p, _depth + 1); });
	}
} // namespace dsp56k
