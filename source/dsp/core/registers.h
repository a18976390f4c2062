#pragma once

// The DSP register file, the bit layout of SR and OMR, and the numbering of registers by id that
// the debugger-facing operations and the register dump use. DspRegs is plain data: the
// interpreter, the peripherals and JIT-generated code read and write its fields directly, so
// its field order and types are part of the contract.

#include "dsp/core/types.h"

#include <cstdint>

namespace dsp56k
{
	struct DspRegs
	{
		TReg48 x, y; // X1:X0, Y1:Y0
		TReg56 a, b;

		TWord r[8];
		TWord n[8];
		TWord m[8]; // written only through set_m, which derives the next two rows

		uint32_t mMask[8];	 // 0xffffff linear, 0 bit-reverse, otherwise the modulo mask
		uint32_t mModulo[8]; // 0 linear, 0xffffffff multiple-wrap-around, otherwise M + 1

		TWord sr;
		TWord omr; // COM = bits 0-7, EOM = bits 8-15
		TWord pc;
		TWord la, lc;

		int32_t sp; // not limited to the stack depth: the stack index is sp & 15
		uint8_t sc;
		uint64_t ss[16]; // SSH in bits 24-47, SSL in bits 0-23

		TWord sz; // stored only
		TWord vba;
		TWord ep;

		uint32_t ictr; // instructions executed, wraps at 2^32; reads as a register AND 0xffffff

		uint64_t jitScratch;	 // not a DSP register: a word of the translator's generated code
		uint64_t jitLoopScratch; // likewise, for the passes of a DO loop, whose body may use the first

		// Likewise, for the segments of a REP loop, whose instruction may use either of the above.
		uint64_t jitRepeatScratch;
	};

	// SR bit numbers.
	enum SrBit : uint32_t
	{
		SRB_C = 0,
		SRB_V = 1,
		SRB_Z = 2,
		SRB_N = 3,
		SRB_U = 4,
		SRB_E = 5,
		SRB_L = 6,
		SRB_S = 7,
		SRB_I0 = 8,
		SRB_I1 = 9,
		SRB_S0 = 10,
		SRB_S1 = 11,
		SRB_SC = 13,
		SRB_DM = 14,
		SRB_LF = 15,
		SRB_FV = 16,
		SRB_SA = 17,
		SRB_CE = 19,
		SRB_SM = 20,
		SRB_RM = 21,
		SRB_CP0 = 22,
		SRB_CP1 = 23,
	};

	// SR bit masks.
	enum SrMask : uint32_t
	{
		SR_C = 1u << SRB_C,
		SR_V = 1u << SRB_V,
		SR_Z = 1u << SRB_Z,
		SR_N = 1u << SRB_N,
		SR_U = 1u << SRB_U,
		SR_E = 1u << SRB_E,
		SR_L = 1u << SRB_L,
		SR_S = 1u << SRB_S,
		SR_I0 = 1u << SRB_I0,
		SR_I1 = 1u << SRB_I1,
		SR_S0 = 1u << SRB_S0,
		SR_S1 = 1u << SRB_S1,
		SR_SC = 1u << SRB_SC,
		SR_DM = 1u << SRB_DM,
		SR_LF = 1u << SRB_LF,
		SR_FV = 1u << SRB_FV,
		SR_SA = 1u << SRB_SA,
		SR_CE = 1u << SRB_CE,
		SR_SM = 1u << SRB_SM,
		SR_RM = 1u << SRB_RM,
		SR_CP0 = 1u << SRB_CP0,
		SR_CP1 = 1u << SRB_CP1,
	};

	constexpr TWord CcrMask = 0x0000ff; // SR bits 0-7
	constexpr TWord MrMask = 0x00ff00;	// SR bits 8-15

	// What the hardware reset keeps of SR and what it sets: C V Z N, S0 S1, SC DM LF FV SA CE SM RM
	// cleared; I1:I0 and CP1:CP0 set; U E L S and bits 12 and 18 kept.
	constexpr TWord SrResetKeep = 0xffc413f0;
	constexpr TWord SrResetSet = 0xc00300;
	constexpr TWord resetSR(TWord _sr)
	{
		return ((_sr & SrResetKeep) | SrResetSet) & WordMask;
	}

	// OMR byte layout.
	constexpr TWord OmrComMask = 0x0000ff;
	constexpr TWord OmrEomMask = 0x00ff00;

	// Register ids 0-66 of the debugger-facing register access and the register dump.
	enum EReg : uint32_t
	{
		Reg_X,
		Reg_Y,
		Reg_A,
		Reg_B,
		Reg_X0,
		Reg_X1,
		Reg_Y0,
		Reg_Y1,
		Reg_A0,
		Reg_A1,
		Reg_A2,
		Reg_B0,
		Reg_B1,
		Reg_B2,
		Reg_PC,
		Reg_SR,
		Reg_OMR,
		Reg_LA,
		Reg_LC,
		Reg_SSH,
		Reg_SSL,
		Reg_SP,
		Reg_EP,
		Reg_SZ,
		Reg_SC,
		Reg_VBA,
		Reg_IPRC,
		Reg_IPRP,
		Reg_BCR,
		Reg_DCR,
		Reg_AAR0,
		Reg_AAR1,
		Reg_AAR2,
		Reg_AAR3,
		Reg_R0,
		Reg_R1,
		Reg_R2,
		Reg_R3,
		Reg_R4,
		Reg_R5,
		Reg_R6,
		Reg_R7,
		Reg_N0,
		Reg_N1,
		Reg_N2,
		Reg_N3,
		Reg_N4,
		Reg_N5,
		Reg_N6,
		Reg_N7,
		Reg_M0,
		Reg_M1,
		Reg_M2,
		Reg_M3,
		Reg_M4,
		Reg_M5,
		Reg_M6,
		Reg_M7,
		Reg_HIT,
		Reg_MISS,
		Reg_REPLACE,
		Reg_CYC,
		Reg_ICTR,
		Reg_CNT1,
		Reg_CNT2,
		Reg_CNT3,
		Reg_CNT4,

		Reg_COUNT
	};

	// The program's own lower-case name of a register id ("x" ... "cnt4"); "" for an unknown id.
	const char* getRegisterName(uint32_t _id);

	// The width of a register id in bits (48, 56, 24, 8 or 5); 0 for an unknown id.
	uint32_t getRegisterWidth(uint32_t _id);

	// Where the X peripherals hold the registers that the register file does not: IPRC, IPRP and
	// AAR0-AAR3 live in X peripheral space. 0 for any other id.
	TWord getPeripheralRegisterAddress(uint32_t _id);
} // namespace dsp56k
