#pragma once

// The value types of the emulated DSP and the small word operations every DSP subsystem uses.
// All types are plain unsigned containers that stay masked to their width; the functions here
// are the only place the masks and sign extensions are spelled out. Pure functions, any thread.

#include <cstdint>

namespace dsp56k
{
	using TWord = uint32_t;	 // one 24-bit DSP word, bits 24-31 zero
	using TReg24 = uint32_t; // a 24-bit register view (X0 ... B1)
	using TReg8 = int8_t;	 // an accumulator extension, A2 or B2
	using TReg48 = uint64_t; // a pair X1:X0 or Y1:Y0, high word in bits 24-47
	using TReg56 = uint64_t; // an accumulator A2:A1:A0, A2 in bits 48-55

	constexpr TWord WordMask = 0xffffff;
	constexpr uint64_t PairMask = 0xffffffffffff;
	constexpr uint64_t AccuMask = 0xffffffffffffff;

	constexpr int32_t signextend24(TWord _w)
	{
		return static_cast<int32_t>(_w << 8) >> 8;
	}
	constexpr int64_t signextend48(TReg48 _v)
	{
		return static_cast<int64_t>(_v << 16) >> 16;
	}
	constexpr int64_t signextend56(TReg56 _v)
	{
		return static_cast<int64_t>(_v << 8) >> 8;
	}
	constexpr uint64_t mask56(uint64_t _v)
	{
		return _v & AccuMask;
	}

	// A2/B2 as a 24-bit register: sign-extended, so 0x80 reads as 0xffff80.
	constexpr TWord reg8ToWord(TReg8 _v)
	{
		return static_cast<TWord>(static_cast<int32_t>(_v)) & WordMask;
	}

	constexpr TWord loWord(uint64_t _pairOrAccu)
	{
		return static_cast<TWord>(_pairOrAccu) & WordMask;
	}
	constexpr TWord hiWord(uint64_t _pairOrAccu)
	{
		return static_cast<TWord>(_pairOrAccu >> 24) & WordMask;
	}
	constexpr TReg8 extByte(TReg56 _accu)
	{
		return static_cast<TReg8>(static_cast<uint8_t>(_accu >> 48));
	}

	constexpr TReg48 setLoWord(TReg48 _pair, TWord _w)
	{
		return (_pair & 0xffffff000000) | (_w & WordMask);
	}
	constexpr TReg48 setHiWord(TReg48 _pair, TWord _w)
	{
		return (static_cast<uint64_t>(_w & WordMask) << 24) | (_pair & WordMask);
	}
	constexpr TReg56 setAccu0(TReg56 _a, TWord _w)
	{
		return (_a & 0xffffffff000000) | (_w & WordMask);
	}
	constexpr TReg56 setAccu1(TReg56 _a, TWord _w)
	{
		return (static_cast<uint64_t>(_w & WordMask) << 24) | (_a & 0xff000000ffffff);
	}
	constexpr TReg56 setAccu2(TReg56 _a, TReg8 _b)
	{
		return (static_cast<uint64_t>(static_cast<uint8_t>(_b)) << 48) | (_a & PairMask);
	}

	// A word loaded into an accumulator: sign in bits 48-55, word in bits 24-47, A0 = 0.
	constexpr TReg56 wordToAccu(TWord _w)
	{
		return mask56(static_cast<uint64_t>(static_cast<int64_t>(signextend24(_w))) << 24);
	}
	// A pair loaded into an accumulator: bits 48-55 copy bit 47.
	constexpr TReg56 pairToAccu(TReg48 _p)
	{
		return mask56(static_cast<uint64_t>(signextend48(_p)));
	}
	// A word loaded into a pair: high word, low word zero.
	constexpr TReg48 wordToPair(TWord _w)
	{
		return static_cast<uint64_t>(_w & WordMask) << 24;
	}

	constexpr uint32_t bittest(uint32_t _v, uint32_t _bit)
	{
		return (_v >> (_bit & 31)) & 1;
	}
	constexpr uint64_t bittest(uint64_t _v, uint32_t _bit)
	{
		return (_v >> (_bit & 63)) & 1;
	}
	constexpr uint32_t bitset(uint32_t _v, uint32_t _bit, uint32_t _b)
	{
		return (_v & ~(1u << _bit)) | ((_b & 1) << _bit);
	}
	constexpr uint64_t bitset(uint64_t _v, uint32_t _bit, uint64_t _b)
	{
		return (_v & ~(1ull << _bit)) | ((_b & 1) << _bit);
	}

	// Toggles bit n of _v and returns the bit's old value (BCHG).
	template <typename T> constexpr T bitchange(T& _v, uint32_t _bit)
	{
		const T old = (_v >> _bit) & 1;
		_v ^= static_cast<T>(T(1) << _bit);
		return old;
	}

	// Reverses bits 0-23; bits 24-31 of the input are ignored.
	constexpr TWord bitreverse24(TWord _w)
	{
		TWord r = 0;
		for (int i = 0; i < 24; ++i)
			r |= ((_w >> i) & 1) << (23 - i);
		return r;
	}

	constexpr int64_t dsp_abs(int64_t _v)
	{
		return _v < 0 ? -_v : _v;
	}

	// A parallel instruction carries a move in bits 8-23 and an ALU operation in bits 0-7: every
	// word above 0xfffff, and the A->X:ea / Y0->A forms whose bits 23-17 and 14 read 0000100 and 0.
	constexpr bool isParallelOpcode(TWord _op)
	{
		return _op > 0xfffff || (_op & 0xfe4000) == 0x80000;
	}
	constexpr bool isNonParallelOpcode(TWord _op)
	{
		return !isParallelOpcode(_op);
	}

	constexpr TWord topBitMask(uint32_t _n)
	{
		return 0x800000u >> _n;
	}
} // namespace dsp56k
