#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/jit/jitHostCall.h"

#include "dsp/core/dsp.h"
#include "dsp/jit/jitRuntimeHelpers.h"

// Other program control: DEBUG, DEBUGcc, IFcc, IFcc.U, LUA, the cache instructions, RESET, STOP and
// WAIT. DEBUG, RESET and the cache instructions are carried out by the emulator: the code calls a
// runtime function, which sees the DSP registers the block has changed so far.

namespace dsp56k
{
	namespace x86 = asmjit::x86;
	using Origin = DspValue::Origin;

	namespace
	{
		// Every changed cached register into the register block, still cached afterwards: the
		// debug routine (and a debugger behind it) sees the state of this instruction. A clean
		// slot's home holds its value already (and the XMM copy of a clean spill may be deleted
		// from the block later, so it must not be read here).
		void storeCachedRegisters(JitOpEmitter& _e)
		{
			auto& cache = _e.builder().cache();
			for (int s = 0; s < JitSlotCount; ++s)
			{
				const auto slot = static_cast<JitDspRegSlot>(s);
				if (!cache.isDirty(slot))
					continue;
				if (cache.isInGp(slot))
					cache.storeGp(slot, cache.gpReg(slot));
				else if (cache.isInXmm(slot))
					cache.storeXmm(slot, cache.xmmReg(slot));
			}
		}
	} // namespace

	void JitOpEmitter::op_Debug(TWord _op)
	{
		storeCachedRegisters(*this);
		jitCall(m_builder, &JitRuntimeHelpers::debug, &m_builder.dsp(), _op);
	}

	void JitOpEmitter::op_Debugcc(TWord _op)
	{
		emitConditionalBlock(
			field<Debugcc, Field_CCCC>(_op), [&]() { op_Debug(_op); }, {}, false);
	}

	namespace
	{
		// The ALU operation in the low byte of an IFcc word, emitted as the plain instruction.
		void emitConditionalAlu(JitOpEmitter& _e, TWord _op)
		{
			const auto* alu = _e.opcodes().findParallelAluOpcodeInfo(_op);
			if (alu)
				_e.emitById(alu->instruction, _op);
		}
	} // namespace

	void JitOpEmitter::op_Ifcc(TWord _op)
	{
		// The CCR stays as it was: what the operation writes into SR's CCR byte is undone, and the
		// bits pending from an earlier instruction stay pending on both paths, so xmm0 and the
		// dirty mask are the same after the construct whether or not the operation ran.
		const uint32_t written = m_ccrWritten;
		const Instruction self = m_instruction;
		emitConditionalBlock(
			field<Ifcc, Field_CCCC>(_op),
			[&]()
			{
				auto& b = emitter();
				JitTempReg t(m_builder, m_builder.xmmPool());
				{
					const JitDspRegLock sr(m_builder, JitSlot_SR, JitAccess::Read);
					b.movd(t.xmm(), sr.get().r32());
				}
				const uint32_t dirty = *m_dirtyCcr;
				m_conditionalAlu = true;
				emitConditionalAlu(*this, _op);
				m_conditionalAlu = false;
				*m_dirtyCcr = dirty;
				if (m_builder.cache().isDirty(JitSlot_SR))
				{
					const JitDspRegLock sr(m_builder, JitSlot_SR, JitAccess::ReadWrite);
					JitGpTemp g(m_builder);
					b.movd(g.get().r32(), t.xmm());
					b.mov(sr.get().r8(), g.get().r8());
				}
			},
			{}, false);
		m_instruction = self;
		// Nothing is written on every path.
		m_ccrWritten = written;
	}

	void JitOpEmitter::op_Ifcc_U(TWord _op)
	{
		const uint32_t written = m_ccrWritten;
		const Instruction self = m_instruction;
		emitConditionalBlock(
			field<Ifcc_U, Field_CCCC>(_op), [&]() { emitConditionalAlu(*this, _op); }, {}, true);
		m_instruction = self;
		m_ccrWritten = written;
	}

	void JitOpEmitter::op_Reset(TWord _op)
	{
		jitCall(m_builder, &JitRuntimeHelpers::reset, &m_builder.dsp(), _op);
	}

	void JitOpEmitter::op_Pflushun(TWord _op)
	{
		jitCall(m_builder, &JitRuntimeHelpers::pflushun, &m_builder.dsp(), _op);
	}

	void JitOpEmitter::op_Pfree(TWord _op)
	{
		jitCall(m_builder, &JitRuntimeHelpers::pfree, &m_builder.dsp(), _op);
	}

	void JitOpEmitter::op_Plock(TWord _op)
	{
		DspValue ea(m_builder);
		calcEffectiveAddress(ea, field<Plock, Field_MMM>(_op), field<Plock, Field_RRR>(_op));
		// The sector number the function returns is of no use to the program.
		jitCall(m_builder, &JitRuntimeHelpers::plock, &m_builder.dsp(), ea);
	}

	void JitOpEmitter::op_Lua_ea(TWord _op)
	{
		// The post-update modes MM are MMM 000-011: the address the update would leave in Rn.
		// Codes 0-3 name no register: nothing is written.
		const TWord ddddd = field<Lua_ea, Field_ddddd>(_op);
		if (ddddd < 4)
			return;
		DspValue ea(m_builder);
		calcEffectiveAddress(ea, field<Lua_ea, Field_MM>(_op), field<Lua_ea, Field_RRR>(_op), false, true);
		setRegByField(ddddd, ea);
	}

	void JitOpEmitter::op_Lua_Rn(TWord _op)
	{
		const TWord n = field<Lua_Rn, Field_RRR>(_op);
		const TWord raw = field<Lua_Rn, Field_aaa, Field_aaaa>(_op);
		const int32_t offset = static_cast<int32_t>(raw << 25) >> 25;
		const TWord dddd = field<Lua_Rn, Field_dddd>(_op);

		DspValue v(m_builder);
		addressPlusOffset(v, n, offset);
		const auto dst = dddd < 8 ? jitSlot(JitSlot_R0, dddd) : jitSlot(JitSlot_N0, dddd - 8);
		if (!v.isSlot(dst))
			m_builder.cache().write(dst, v);
	}

	// STOP and WAIT pass like NOP: the emulation has no low-power state to enter, the interpreter's
	// handlers only report that they are not implemented and go on, and generated code has no
	// logging path (a report per pass would flood the log from a waiting loop).
	void JitOpEmitter::op_Stop(TWord) {}
	void JitOpEmitter::op_Wait(TWord) {}
} // namespace dsp56k
