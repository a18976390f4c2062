#pragma once

// The operand of the code generators: a register-cache slot locked for the value's lifetime (so the
// code works directly on the host register caching the DSP register), an owned temporary (a GP
// temporary, a temporary cache slot or rax) or an immediate that gets a register only when needed.
// Every value carries its width (56, 48, 24 or 8 bits) and an origin saying which kind it is.
//
// Layouts: 24-bit values zero-extended in the low 32 bits; 48-bit values X1:X0 in bits 0-47; 56-bit
// values A2:A1:A0 in bits 0-55. An immediate keeps all the bits its width needs (a 56-bit constant
// is loaded with a 64-bit move). Movable, not copyable; the destructor gives back what it holds.
// Compiling thread only.

#include "dsp/jit/jitTempRegs.h"
#include "dsp/jit/jitTypes.h"

#include <asmjit/x86.h>

#include <cstdint>

namespace dsp56k
{
	class JitEmitContext;

	class DspValue
	{
	public:
		enum class Origin : int32_t
		{
			None = -1,
			Memory = 0,
			DspReg56,
			DspReg48,
			DspReg24,
			DspReg8,
			Immediate56,
			Immediate48,
			Immediate24,
			Immediate8,
			Temp56,
			Temp48,
			Temp24,
			Temp8,
		};

		// Where the value takes its register when it needs one of its own.
		enum class TempKind
		{
			Pool,	   // a GP temporary (r10, r14, r15)
			CacheSlot, // a temporary cache slot (34-41)
			Scratch,   // rax
		};

		// Empty.
		explicit DspValue(JitEmitContext& _ctx, TempKind _kind = TempKind::Pool);
		// An immediate of an immediate origin, whose width it takes; emits nothing.
		DspValue(JitEmitContext& _ctx, uint64_t _value, Origin _origin);
		// Bound to a cache slot, locked and fetched now as _access says.
		DspValue(JitEmitContext& _ctx, JitDspRegSlot _slot, JitAccess _access);
		// Adopts a GP temporary: Temp56.
		DspValue(JitEmitContext& _ctx, JitTempReg&& _temp);

		DspValue(DspValue&& _other) noexcept;
		DspValue& operator=(DspValue&& _other) noexcept;
		DspValue(const DspValue&) = delete;
		DspValue& operator=(const DspValue&) = delete;

		~DspValue();

		// The register operand; an immediate without register gets a temporary loaded with it, a
		// value with neither gets a temporary.
		const asmjit::x86::Gp& get();
		// The register of the owned temporary (64-bit form).
		asmjit::x86::Gp getOperand() const;

		// Makes the value an owned temporary of _origin without copying anything.
		void temp(Origin _origin);
		// Makes the value a writable owned temporary with its current content.
		void toTemp();

		// Emits the load of the immediate for immediate origins into _reg.
		void loadImmediate(Origin _origin, const asmjit::x86::Gp& _reg) const;
		void copyTo(const asmjit::x86::Gp& _dst) const;
		// A 24-bit value in the 56-bit accumulator layout: bits 24-47 the value, 48-55 its sign.
		void convertTo56(const asmjit::x86::Gp& _dst, const asmjit::x86::Gp& _src) const;

		void release();
		// Gives up what the value holds and becomes the immediate.
		void setImmediate(uint64_t _value, Origin _origin = Origin::Immediate24);

		bool isImmediate() const { return m_origin >= Origin::Immediate56 && m_origin <= Origin::Immediate8; }
		// An immediate not loaded into a register yet: known while translating.
		bool isConstant() const { return isImmediate() && !hasRegister(); }
		bool isTemp() const { return m_origin >= Origin::Temp56 && m_origin <= Origin::Temp8; }
		bool isSlot(JitDspRegSlot _slot) const { return m_lock.slot() == _slot && m_lock.isAcquired(); }
		bool isRegValid() const { return m_tempReg.isAcquired() || m_tempSlot.isAcquired() || m_scratch.isAcquired(); }
		bool hasRegister() const { return m_reg.isValid(); }

		Origin getOrigin() const { return m_origin; }
		int getBitWidth() const { return m_width; }
		uint64_t getImmediate() const { return m_immediate; }
		const JitDspRegLock& slotLock() const { return m_lock; }

		static int bitWidthOf(Origin _origin);

	private:
		static Origin tempOriginOfWidth(int _width);
		void takeTemp();
		void setOperandByWidth(const asmjit::x86::Gp& _reg);

		JitEmitContext& m_ctx;
		TempKind m_tempKind = TempKind::Pool;
		JitTempReg m_tempReg;
		JitDspTempSlot m_tempSlot;
		JitScratchLock m_scratch;
		JitDspRegLock m_lock;
		asmjit::x86::Gp m_reg;
		int32_t m_width = 0;
		Origin m_origin = Origin::None;
		uint64_t m_immediate = 0;
	};
} // namespace dsp56k
