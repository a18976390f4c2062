#pragma once

// One on-chip module's block of byte registers at a fixed address window, big-endian as on the
// 68k bus: a 16-bit register keeps its high byte at the lower address. Modules derive from it and
// override the accesses that have side effects; the stored bytes stay reachable without them
// through the stored*/store* helpers.
//
// The microcontroller's decode only hands over addresses inside the window. A word access at the
// window's last byte is confined to the block: its second byte reads as 0 and is not written.
// Microcontroller thread only.

#include <array>
#include <cstdint>
#include <iomanip>
#include <ostream>

namespace mc68k
{
	template <uint32_t Base, uint32_t Size> class PeripheralBase
	{
	public:
		static constexpr uint32_t base = Base;
		static constexpr uint32_t size = Size;

		static constexpr bool contains(uint32_t _addr) { return _addr >= Base && _addr < Base + Size; }

		virtual uint8_t read8(uint32_t _addr) { return storedByte(_addr); }
		virtual uint16_t read16(uint32_t _addr) { return storedWord(_addr); }
		virtual void write8(uint32_t _addr, uint8_t _val) { storeByte(_addr, _val); }
		virtual void write16(uint32_t _addr, uint16_t _val) { storeWord(_addr, _val); }
		// Clocks the module after every instruction with that instruction's CPU cycles.
		virtual void exec(uint32_t) {}

		uint8_t storedByte(uint32_t _addr) const { return m_regs[_addr - Base]; }
		uint16_t storedWord(uint32_t _addr) const
		{
			const uint32_t i = _addr - Base;
			const uint8_t lo = i + 1 < Size ? m_regs[i + 1] : 0;
			return static_cast<uint16_t>((m_regs[i] << 8) | lo);
		}
		void storeByte(uint32_t _addr, uint8_t _val) { m_regs[_addr - Base] = _val; }
		void storeWord(uint32_t _addr, uint16_t _val)
		{
			const uint32_t i = _addr - Base;
			m_regs[i] = static_cast<uint8_t>(_val >> 8);
			if (i + 1 < Size)
				m_regs[i + 1] = static_cast<uint8_t>(_val);
		}

		bool storedBit(uint32_t _addr, uint32_t _bit) const { return (storedWord(_addr) >> _bit) & 1; }
		void setStoredBits(uint32_t _addr, uint16_t _bits) { storeWord(_addr, static_cast<uint16_t>(storedWord(_addr) | _bits)); }
		void clearStoredBits(uint32_t _addr, uint16_t _bits) { storeWord(_addr, static_cast<uint16_t>(storedWord(_addr) & ~_bits)); }

	protected:
		PeripheralBase() { m_regs.fill(0); }
		// The blocks are members of the microcontroller and never deleted through this type.
		~PeripheralBase() = default;

	private:
		std::array<uint8_t, Size> m_regs;
	};

	// Number formats of the register logs: lowercase hexadecimal with leading zeros, addresses
	// with 8 digits, bytes with 2, words with 4; hexn(v, 0) has no leading zeros.
	struct Hex
	{
		uint32_t value;
		int digits;
	};

	inline std::ostream& operator<<(std::ostream& _out, const Hex& _h)
	{
		const auto flags = _out.flags();
		const auto fill = _out.fill();
		_out << std::hex << std::setfill('0') << std::setw(_h.digits) << _h.value;
		_out.flags(flags);
		_out.fill(fill);
		return _out;
	}

	inline Hex hexn(uint32_t _v, int _digits)
	{
		return {_v, _digits};
	}
	inline Hex hexAddr(uint32_t _addr)
	{
		return {_addr, 8};
	}
	inline Hex hex8(uint32_t _v)
	{
		return {_v & 0xFF, 2};
	}
	inline Hex hex16(uint32_t _v)
	{
		return {_v & 0xFFFF, 4};
	}
} // namespace mc68k
