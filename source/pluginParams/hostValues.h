#pragma once

// Values a host set off the message thread (its audio thread, mostly), one per parameter slot,
// until the message thread applies them. Setting one is two plain stores, into a dense array of
// values and a flag, both in lines the setting thread keeps in its cache: no lock, no locked
// instruction (which would hold back the host's next loads), no allocation, no message. The
// message thread looks at every slot when the flag is up (about 7,500 floats: a few microseconds).
//
// Threads: resize on the message thread before any other use; set and pending from any thread;
// take on the message thread. Values are normalised (0..1); below 0 means none waits.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pluginLib
{
	class HostValues
	{
	public:
		void resize(const size_t _count)
		{
			m_count = _count;
			m_values = std::make_unique<std::atomic<float>[]>(_count);
			for (size_t i = 0; i < _count; ++i)
				m_values[i].store(-1.0f, std::memory_order_relaxed);
		}

		size_t size() const { return m_count; }

		// _value in 0..1.
		void set(const uint32_t _slot, const float _value)
		{
			if (_slot >= m_count)
				return;
			m_values[_slot].store(_value, std::memory_order_relaxed);
			// Release: a take that sees the flag up sees the value.
			m_waiting.store(true, std::memory_order_release);
		}

		float pending(const uint32_t _slot) const { return _slot < m_count ? m_values[_slot].load(std::memory_order_relaxed) : -1.0f; }

		// Any thread: the slot's value, if one waits, is dropped.
		void clear(const uint32_t _slot)
		{
			if (_slot < m_count)
				m_values[_slot].store(-1.0f, std::memory_order_seq_cst);
		}

		// Hands every waiting value to _apply(slot, value), which returns false to keep it for the
		// next take. A value stays readable through pending until it has been applied; one set
		// again meanwhile stays for the next take.
		template <typename Apply> void take(Apply&& _apply)
		{
			// Lowered before the slots are looked at: a value set from here on raises it again.
			if (!m_waiting.exchange(false, std::memory_order_acq_rel))
				return;
			bool kept = false;
			for (uint32_t slot = 0; slot < m_count; ++slot)
			{
				float v = m_values[slot].load(std::memory_order_acquire);
				if (v < 0.0f)
					continue;
				if (!_apply(slot, v))
				{
					kept = true;
					continue;
				}
				m_values[slot].compare_exchange_strong(v, -1.0f, std::memory_order_acq_rel);
			}
			if (kept)
				m_waiting.store(true, std::memory_order_release);
		}

	private:
		std::unique_ptr<std::atomic<float>[]> m_values;
		size_t m_count = 0;
		std::atomic<bool> m_waiting{false};
	};
} // namespace pluginLib
