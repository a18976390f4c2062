/*
 * Keeps the state that a block's code generators share and closes the block in a fixed order:
 * check that nothing is held, drain the register cache, then save and restore the host registers
 * around the finished body.
 */
#include "dsp/jit/jitEmitContext.h"

#include "dsp/core/assert.h"

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	namespace
	{
		const std::initializer_list<x86::Reg> g_gpTemps = {x86::r10, x86::r14, x86::r15};
		const std::initializer_list<x86::Reg> g_xmmTemps = {x86::xmm1};
	} // namespace

	JitEmitContext::JitEmitContext(x86::Builder& _builder, DspRegs& _regs)
		: m_builder(&_builder), m_regs(_regs), m_stack(*this), m_cache(*this), m_gpPool(g_gpTemps), m_xmmPool(g_xmmTemps), m_jitRegs(*this)
	{
	}

	JitEmitContext::~JitEmitContext() = default;

	void JitEmitContext::reset()
	{
		m_gpPool.reset(g_gpTemps);
		m_xmmPool.reset(g_xmmTemps);
		m_scratchTaken = false;
		m_cache.resetForBlock();
		m_stack.clear();
	}

	void JitEmitContext::checkNothingHeld() const
	{
		ORVEK_ASSERT(m_gpPool.freeCount() == m_gpPool.capacity(),
					 "GP temporaries still held: " << m_gpPool.capacity() - m_gpPool.freeCount());
		ORVEK_ASSERT(m_xmmPool.freeCount() == m_xmmPool.capacity(), "the XMM temporary is still held");
		ORVEK_ASSERT(!m_scratchTaken, "rax is still held");
		ORVEK_ASSERT(m_stack.pushCount() == 0, "scoped pushes not popped: " << m_stack.pushCount());
		ORVEK_ASSERT(!m_stack.hasReservedArgRegs(), "call argument registers still reserved");
		m_cache.checkConsistent();
	}

	void JitEmitContext::endBlock(asmjit::BaseNode* _entryInsertionPoint, const std::function<void()>& _beforeRestore)
	{
		checkNothingHeld();
		m_cache.releaseAll();
		m_cache.checkEmpty();
		m_cache.reset();
		// The entry pushes are placed only now, after the body and the cache's write-backs have
		// been emitted, at a node recorded earlier. popAll comes after _beforeRestore, because
		// that code still uses the block's registers.
		m_stack.pushNonVolatiles(_entryInsertionPoint);
		if (_beforeRestore)
			_beforeRestore();
		m_stack.popAll();
		m_stack.clear();
	}
} // namespace dsp56k
