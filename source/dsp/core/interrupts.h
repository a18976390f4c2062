#pragma once

// The entries of the DSP's pending-interrupt ring. Injectors on any thread append under the
// DSP's interrupt mutex; the DSP thread takes entries in order between steps.

#include <cstdint>
#include <functional>

namespace dsp56k
{
	struct PendingInterrupt
	{
		// Below CallbackVector: an interrupt whose code starts at P:vector. CallbackVector: run
		// the callback on the DSP thread. NoVector: a slot never written.
		static constexpr uint32_t CallbackVector = 256;
		static constexpr uint32_t NoVector = 0xffffffff;

		uint32_t vector = NoVector;
		std::function<void()> callback;
	};

	constexpr uint32_t PendingInterruptRingSize = 1024; // a power of two
	constexpr uint64_t PendingInterruptRingMask = PendingInterruptRingSize - 1;

	// The level of a ring entry: 3 for vectors 0-15 (never masked), 2 for every other vector and
	// for callbacks. IPRC and IPRP are not consulted.
	constexpr uint32_t interruptLevel(uint32_t _vector)
	{
		return _vector < 16 ? 3 : 2;
	}
} // namespace dsp56k
