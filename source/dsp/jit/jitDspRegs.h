#pragma once

// The code generators' view of the DSP register file: each DSP register maps to its register-cache
// slot or, when it is not cached, to its field in the register block addressed through r8. Emits the
// few multi-instruction operations a register write implies: the AGU modulo and mask words derived
// from an M register, the truncation of accumulators and X/Y to their widths, and the indexing of
// the system stack. Accessors that hand out a cache register take a JitAccess. Compiling thread
// only.

#include "dsp/jit/jitTempRegs.h"

#include <asmjit/x86.h>

#include <cstdint>
#include <functional>

namespace dsp56k
{
	class JitEmitContext;
	class DspValue;

	class JitDspRegs
	{
	public:
		explicit JitDspRegs(JitEmitContext& _ctx) : m_ctx(_ctx) {}

		void getR(DspValue& _out, uint32_t _n);
		void getN(DspValue& _out, uint32_t _n);
		void getM(DspValue& _out, uint32_t _n);
		void setR(uint32_t _n, const DspValue& _value);
		void setN(uint32_t _n, const DspValue& _value);
		// Writes M and derives its modulo and mask words, at translation time for an immediate.
		void setM(uint32_t _n, DspValue& _value);

		asmjit::x86::Gp getSR(JitAccess _access);
		void getSR(DspValue& _out);
		void setSR(const DspValue& _value);

		asmjit::x86::Gp getLC(JitAccess _access);
		// For writing: marked dirty, nothing loaded.
		asmjit::x86::Gp getLA();
		void getLA(DspValue& _out);
		void getLC(DspValue& _out);
		void setLA(const DspValue& _value);
		void setLC(const DspValue& _value);
		void setPC(const DspValue& _value);

		// _acc 0 A, 1 B. During a parallel instruction writes go to the accumulator's copy slot, which
		// stays locked until commitParallel.
		void getAccumulator(const asmjit::x86::Gp& _out, uint32_t _acc);
		void setAccumulator(uint32_t _acc, const DspValue& _value);
		void clrAccumulator(uint32_t _acc);

		// _xy 0 X, 1 Y.
		void getXY(const asmjit::x86::Gp& _out, uint32_t _xy);
		asmjit::x86::Gp getXY(uint32_t _xy, JitAccess _access);
		// Truncates _reg to 48 bits, then stores it into X or Y.
		void setXY(uint32_t _xy, const asmjit::x86::Gp& _reg);

		// 32-bit fields of the register block that are never cached.
		void loadFromDspReg(DspValue& _value, const void* _field);
		void storeToDspReg(const void* _field, DspValue& _value);
		void getEP(DspValue& _out);
		void setEP(DspValue& _value);
		void getVBA(DspValue& _out);
		void setVBA(DspValue& _value);
		void getSZ(DspValue& _out);
		void setSZ(DspValue& _value);
		void getOMR(DspValue& _out);
		void setOMR(DspValue& _value);
		void getSP(DspValue& _out);
		void setSP(DspValue& _value);
		void getSC(DspValue& _out);
		void setSC(DspValue& _value);

		// The system-stack entry SSH << 24 | SSL at SP & 15 (uses rax).
		void getSS(const asmjit::x86::Gp& _out);
		// Loads the entry into a temporary (with _load), lets _edit change it, stores it back. _edit
		// must not use rax. SP is not changed.
		void setSS(const std::function<void(const asmjit::x86::Gp&)>& _edit, bool _load);

		void mask56(const asmjit::x86::Gp& _reg);
		void mask48(const asmjit::x86::Gp& _reg);

	private:
		asmjit::x86::Builder& builder() const;
		asmjit::x86::Mem field(const void* _field, uint32_t _size) const;
		asmjit::x86::Mem ssEntry() const;
		void getSlotValue(DspValue& _out, JitDspRegSlot _slot);

		JitEmitContext& m_ctx;
	};

	// A GP temporary holding a copy of A or B: loaded unless the access is write only, written back
	// with setAccumulator at scope end unless it is read only.
	class JitAccumulatorCopy
	{
	public:
		JitAccumulatorCopy(JitEmitContext& _ctx, uint32_t _acc, JitAccess _access);
		~JitAccumulatorCopy();

		JitAccumulatorCopy(const JitAccumulatorCopy&) = delete;
		JitAccumulatorCopy& operator=(const JitAccumulatorCopy&) = delete;

		asmjit::x86::Gp get() const;

	private:
		JitEmitContext& m_ctx;
		JitTempReg m_temp;
		JitAccess m_access;
		uint32_t m_acc;
	};
} // namespace dsp56k
