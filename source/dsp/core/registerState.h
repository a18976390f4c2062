#pragma once

// The register file together with the deferred condition codes and the register access by id.
//
// Arithmetic instructions do not compute N, U and E at once: they store their 56-bit result and
// the receiving accumulator here and mark the bits pending (ccrDirty). Every read of SR settles
// them first (updateDirtyCCR); every write of SR, of the CCR byte or a pop of SR discards the
// pending result, so it can never overwrite bits written later. JIT-generated code keeps its own
// deferred flags and does not use this record.
//
// The DSP object builds on this class; everything here runs on the thread that steps the DSP
// (or, while it is stopped, on the owner's thread). Nothing blocks or allocates.

#include "dsp/core/registers.h"

namespace dsp56k
{
	class DspRegisterState
	{
	public:
		DspRegisterState();
		virtual ~DspRegisterState() = default;

		DspRegisterState(const DspRegisterState&) = delete;
		DspRegisterState& operator=(const DspRegisterState&) = delete;

		// The register part of the hardware reset: M linear, R and N zero, SP and SC zero,
		// SZ = 0xbadbad, the SR reset rule with CE cleared, pending flags dropped, VBA, OMR, PC
		// and ICTR zero. X, Y, A, B, LA, LC, EP and the stack entries keep their values.
		void resetRegisters();

		// Deferred condition codes.
		void updateDirtyCCR();
		// Records an accumulator result (0 = A, 1 = B) whose N, U and E (and the bits of _mask) are pending.
		void setCcrDirty(uint8_t _accumulator, TReg56 _value, uint32_t _mask = SR_N | SR_U | SR_E)
		{
			ccrDirtyAccumulator = _accumulator;
			ccrDirtyValue = static_cast<int64_t>(_value);
			ccrDirty |= _mask;
		}

		// SR as a whole and by byte.
		TWord getSR()
		{
			updateDirtyCCR();
			return reg.sr;
		}
		void setSR(TWord _sr)
		{
			reg.sr = _sr & WordMask;
			ccrDirty = 0;
		}
		TWord getCCR()
		{
			updateDirtyCCR();
			return reg.sr & CcrMask;
		}
		void setCCR(TWord _ccr)
		{
			reg.sr = (reg.sr & ~CcrMask) | (_ccr & CcrMask);
			ccrDirty = 0;
		}
		TWord getMR() const { return (reg.sr & MrMask) >> 8; }
		void setMR(TWord _mr) { reg.sr = (reg.sr & ~MrMask) | ((_mr & 0xff) << 8); }
		TWord getCOM() const { return reg.omr & OmrComMask; }
		void setCOM(TWord _com) { reg.omr = (reg.omr & ~OmrComMask) | (_com & 0xff); }
		TWord getEOM() const { return (reg.omr & OmrEomMask) >> 8; }
		void setEOM(TWord _eom) { reg.omr = (reg.omr & ~OmrEomMask) | ((_eom & 0xff) << 8); }

		// SR bit helpers for the instruction handlers. The _test forms settle pending bits first,
		// the _noCache forms read SR as it stands.
		void sr_set(TWord _mask) { reg.sr |= _mask; }
		void sr_clear(TWord _mask) { reg.sr &= ~_mask; }
		void sr_toggle(TWord _mask, bool _set) { _set ? sr_set(_mask) : sr_clear(_mask); }
		void sr_val(uint32_t _bit, uint32_t _value) { reg.sr = bitset(reg.sr, _bit, _value); }
		void sr_setLF(bool _set) { sr_toggle(SR_LF, _set); }
		TWord sr_test(TWord _mask)
		{
			updateDirtyCCR();
			return reg.sr & _mask;
		}
		TWord sr_test_noCache(TWord _mask) const { return reg.sr & _mask; }
		uint32_t sr_bit(uint32_t _bit)
		{
			updateDirtyCCR();
			return bittest(reg.sr, _bit);
		}

		// Condition bits computed at once from a value.
		void ccr_n_update_by55(TReg56 _v) { sr_val(SRB_N, static_cast<uint32_t>((_v >> 55) & 1)); }
		void ccr_z_update(uint64_t _v) { sr_toggle(SR_Z, _v == 0); }
		void ccr_e_update(TReg56 _v);
		void ccr_u_update(TReg56 _v);
		void ccr_l_update_by_v()
		{
			if (reg.sr & SR_V)
				sr_set(SR_L);
		}
		// With SM set: V from whether the 56-bit result leaves the 48-bit range the saturation mode
		// works in. Without: V when bits 48-55 of operand and result differ.
		void ccr_v_update_by_extension(TReg56 _operand, TReg56 _result);
		// Whether the saturation mode would limit a 56-bit result: bits 55, 48 and 47 of it are
		// not all equal (the result does not fit 48 bits).
		static constexpr bool saturates48(TReg56 _result)
		{
			const auto b47 = (_result >> 47) & 1;
			return b47 != ((_result >> 48) & 1) || b47 != ((_result >> 55) & 1);
		}

		// An accumulator loaded from a word: sign-extended into bits 24-55, bits 0-23 zero.
		static void accuFromWord(TReg56& _accu, TWord _w) { _accu = wordToAccu(_w); }

		// Stores M[i] and derives its AGU mask and modulo; logs a multiple-wrap-around size that
		// is not a power of two.
		void set_m(uint32_t _index, TWord _m);

		// Register access by id (0-66). readReg serves the 24-bit ids and returns false for the
		// wide ones (0-3), A2/B2 (10, 13), SC (24) and unknown ids; readRegister serves every id
		// by its width. writeReg writes X0-Y1, A0/A1/B0/B1 (keeping the other parts), PC, R, N
		// and M; writeRegister writes A or B (ids 2, 3) as a whole. Both return false, changing
		// nothing, for any other id.
		bool readReg(uint32_t _id, TWord& _value);
		bool readRegister(uint32_t _id, uint64_t& _value);
		bool writeReg(uint32_t _id, TWord _value);
		bool writeRegister(uint32_t _id, uint64_t _value);

		DspRegs reg;

		uint8_t ccrDirtyAccumulator = 0; // 0 = A, 1 = B
		int64_t ccrDirtyValue = 0;		 // the 56-bit result, bits 56-63 zero
		uint32_t ccrDirty = 0;			 // mask of pending CCR bits; non-zero means pending

	protected:
		// IPRC, IPRP and AAR0-AAR3 live in X peripheral space; the DSP reads them from its
		// peripherals. Without them they read as 0.
		virtual TWord readPeripheralRegister(TWord _address);
	};
} // namespace dsp56k
