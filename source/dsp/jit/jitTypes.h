#pragma once

// The words every part of the translator shares: how a host register is used (JitAccess), the
// register-cache slots (JitDspRegSlot), and the error that ends the compile of one block
// (JitCompileError). See README.md beside this file for the register and block rules.
// Compiling thread only.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace dsp56k
{
	// Whether a holder reads the value it is handed (a cache slot is loaded), writes it (the slot
	// becomes dirty), or both.
	enum class JitAccess : uint32_t
	{
		Read = 1,
		Write = 2,
		ReadWrite = 3,
	};
	constexpr bool reads(JitAccess _a)
	{
		return (static_cast<uint32_t>(_a) & 1) != 0;
	}
	constexpr bool writes(JitAccess _a)
	{
		return (static_cast<uint32_t>(_a) & 2) != 0;
	}

	// The 59 slots of the DSP register cache.
	enum JitDspRegSlot : int
	{
		JitSlot_None = -1,
		JitSlot_R0 = 0,	 // R0-R7
		JitSlot_N0 = 8,	 // N0-N7
		JitSlot_M0 = 16, // M0-M7
		JitSlot_A = 24,
		JitSlot_B = 25,
		JitSlot_ACopy = 26, // written by the ALU half of a parallel instruction, stored to A
		JitSlot_BCopy = 27,
		JitSlot_X = 28,
		JitSlot_Y = 29,
		JitSlot_PC = 30,
		JitSlot_SR = 31,
		JitSlot_LC = 32,
		JitSlot_LA = 33,
		JitSlot_Temp0 = 34,	  // 34-41, no home field
		JitSlot_Modulo0 = 42, // the AGU modulo words of R0-R7
		JitSlot_Mask0 = 50,	  // the AGU mask words of R0-R7
		JitSlot_MemBase = 58, // the host address of DSP memory, where r8 does not reach it; never dirty
		JitSlotCount = 59
	};

	// The _n-th slot of a group (R, N, M, the temporaries, the AGU words; A + 1 is B).
	constexpr JitDspRegSlot jitSlot(JitDspRegSlot _first, uint32_t _n)
	{
		return static_cast<JitDspRegSlot>(static_cast<int>(_first) + static_cast<int>(_n));
	}

	// The compile of the current block cannot go on without emitting wrong code: a pool of
	// temporaries is exhausted, a field lies out of reach of r8, a code generator broke the
	// contract of the holders. Thrown by the building blocks, caught where the block chain
	// compiles: the block is not installed, the failure is logged, the DSP goes on.
	class JitCompileError : public std::runtime_error
	{
	public:
		explicit JitCompileError(const std::string& _what) : std::runtime_error(_what) {}
	};
} // namespace dsp56k
