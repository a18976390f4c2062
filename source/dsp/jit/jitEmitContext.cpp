#include "dsp/jit/jitEmitContext.h"

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	namespace
	{
		const std::initializer_list<x86::Reg> g_gpTemps = {x86::r10, x86::r14, x86::r15};
		const std::initializer_list<x86::Reg> g_xmmTemps = {x86::xmm1};
	} // namespace

	JitEmitContext::JitEmitContext(x86::Builder& _builder, DspRegs& _regs)
		: m_builder(_builder), m_regs(_regs), m_stack(*this), m_cache(*this), m_gpPool(g_gpTemps), m_xmmPool(g_xmmTemps), m_jitRegs(*this)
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

	void JitEmitContext::endBlock(asmjit::BaseNode* _entryInsertionPoint)
	{
		m_cache.releaseAll();
		m_cache.reset();
		m_stack.pushNonVolatiles(_entryInsertionPoint);
		m_stack.popAll();
		m_stack.clear();
	}
} // namespace dsp56k
