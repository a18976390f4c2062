/*
 * Runs random data-ALU opcodes through the emulated DSP and through a small model, then compares
 * the complete register state, flags and instruction length. The table returned by forms() ties an
 * encoder to a rule. The main test draws a word, confirms through the decoder that it belongs to
 * the form, gives both sides the same State, applies the rule to one copy and executes the word on
 * the other. Two further tests cover what the table cannot: flags left pending from one
 * instruction to the next, and the bit positions of opcode fields. The flag helpers of Ref are
 * shared by nearly all rules, so changing one moves the expectation of many instructions at once.
 */
#include "interpreterTestFixture.h"

#include <algorithm>
#include <functional>
#include <random>

// Every data-ALU instruction against a reference model written here from the instruction rules
// in 128-bit arithmetic (sums, products and shifts never wrap in the model; results are cut to
// 56 bits at the end). Operands are biased towards the edges: zero, +-1, the 56-bit extremes,
// the limiting thresholds and the sign boundaries of every register part.

namespace dsp56k::test
{
	namespace
	{
		using i128 = __int128;
		using u128 = unsigned __int128;
		constexpr u128 Mask56 = (static_cast<u128>(1) << 56) - 1;

		// Bit positions in SR, not masks: flag() and setFlag() shift by them, and code that builds
		// an SR value has to write 1u << SM.
		enum : int
		{
			C = 0,
			V = 1,
			Z = 2,
			N = 3,
			U = 4,
			E = 5,
			L = 6,
			S0 = 10,
			S1 = 11,
			SM = 20,
			RM = 21
		};

		// Serves as input, expected result and actual result alike, so one comparison covers
		// everything an instruction may touch, including registers it should leave alone.
		struct State
		{
			// The accumulators sit in the low 56 bits. x and y are 48 bits wide, with X1 and Y1 in
			// bits 24 to 47 and X0 and Y0 in bits 0 to 23.
			uint64_t a = 0, b = 0, x = 0, y = 0;
			uint32_t sr = 0, omr = 0;
			uint32_t extWords = 0; // extension words consumed
			bool operator==(const State& _o) const
			{
				return a == _o.a && b == _o.b && x == _o.x && y == _o.y && sr == _o.sr && omr == _o.omr && extWords == _o.extWords;
			}
		};

		std::ostream& operator<<(std::ostream& _s, const State& _st)
		{
			return _s << std::hex << "a=" << _st.a << " b=" << _st.b << " x=" << _st.x << " y=" << _st.y << " sr=" << _st.sr
					  << " omr=" << _st.omr << " ext=" << _st.extWords;
		}

		// Reads a 56-bit image as a signed number: 0xffffffffffffff becomes -1 and
		// 0x80000000000000 becomes -2^55. Higher bits are masked off first, so dirty input does no
		// harm.
		i128 s56(uint64_t _v)
		{
			_v &= static_cast<uint64_t>(Mask56);
			return (_v >> 55) ? static_cast<i128>(_v) - (static_cast<i128>(1) << 56) : static_cast<i128>(_v);
		}
		i128 s48(uint64_t _v)
		{
			_v &= 0xffffffffffffull;
			return (_v >> 47) ? static_cast<i128>(_v) - (static_cast<i128>(1) << 48) : static_cast<i128>(_v);
		}
		i128 s24(uint32_t _w)
		{
			_w &= 0xffffff;
			return (_w >> 23) ? static_cast<i128>(_w) - 0x1000000 : static_cast<i128>(_w);
		}
		// The way back from s56(): keeps the low 56 bits of the two's complement form, so -1
		// becomes 0xffffffffffffff and +2^55 becomes 0x80000000000000.
		uint64_t img(i128 _v)
		{
			return static_cast<uint64_t>(static_cast<u128>(_v) & Mask56);
		}
		// The magnitude of -2^55 is an exact +2^55 here, because the wide type has room for it. It
		// only turns negative again when img() cuts it.
		i128 absv(i128 _v)
		{
			return _v < 0 ? -_v : _v;
		}
		uint32_t bitOf(u128 _v, int _b)
		{
			return static_cast<uint32_t>((_v >> _b) & 1);
		}
		// Arithmetic right shift by division rounding towards minus infinity.
		i128 sar(i128 _v, int _n)
		{
			const i128 d = static_cast<i128>(1) << _n;
			i128 q = _v / d;
			// C++ division truncates towards zero, so a negative value with a remainder needs one
			// more step down: -3 / 2 gives -1 with remainder -1, and the result becomes -2.
			if (_v % d != 0 && _v < 0)
				--q;
			return q;
		}

		// The reference machine.
		struct Ref
		{
			// Starts as the input state and is changed in place by the rule, so afterwards it is
			// the expected output.
			State s;
			uint32_t op = 0, ext = 0;
			bool defined = true; // false when the operands leave the range the rules define

			bool flag(int _b) const { return (s.sr >> _b) & 1; }
			void setFlag(int _b, bool _v) { s.sr = _v ? (s.sr | (1u << _b)) : (s.sr & ~(1u << _b)); }
			uint32_t opBit(int _b) const { return (op >> _b) & 1; }
			uint32_t opBits(int _shift, int _width) const { return (op >> _shift) & ((1u << _width) - 1); }
			// Returns a reference, so rules both read and write through it. Rules that need the
			// old value must copy it before assigning.
			uint64_t& acc(uint32_t _d) { return _d ? s.b : s.a; }
			uint32_t x0() const { return s.x & 0xffffff; }
			uint32_t x1() const { return (s.x >> 24) & 0xffffff; }
			uint32_t y0() const { return s.y & 0xffffff; }
			uint32_t y1() const { return (s.y >> 24) & 0xffffff; }
			// Each call counts one consumed extension word, and the count is compared with how far
			// the PC moved. A rule must therefore call it exactly once per word the instruction
			// really takes.
			uint32_t useExt()
			{
				++s.extWords;
				return ext;
			}

			// N, U, E as the deferred evaluation computes them when SR is read.
			void nue(uint64_t _r)
			{
				const bool s0 = flag(S0), s1 = flag(S1);
				// The integer part: from bit 55 down to the scaling's binary point.
				const int hi = 55;
				// Without scaling, bits 55 to 47 must agree for E to be clear. S0 alone shortens
				// the run to 55 to 48, S1 alone extends it to 46. For 0x00800000000000, E is set
				// without scaling but clear with S0. Both bits set together count as no scaling.
				int lo = 47;
				if (s0 && !s1)
					lo = 48;
				else if (s1 && !s0)
					lo = 46;
				bool allSame = true;
				for (int i = lo; i < hi; ++i)
					allSame &= bitOf(_r, i) == bitOf(_r, i + 1);
				setFlag(E, !allSame);
				// Moves the tested pair with the binary point: bits 47 and 46 without scaling, 48
				// and 47 with S0, 46 and 45 with S1. U is set when the pair is equal, so
				// 0x00400000000000 clears it when unscaled.
				const int d = static_cast<int>(s0) - static_cast<int>(s1);
				setFlag(U, bitOf(_r, 47 + d) == bitOf(_r, 46 + d));
				setFlag(N, bitOf(_r, 55));
			}
			// Leaves C, V and L alone, so the caller has to settle those itself.
			void zNue(uint64_t _r)
			{
				setFlag(Z, _r == 0);
				nue(_r);
			}
			// V: the 56-bit overflow the instruction reports of its own, or with SM a 56-bit result
			// outside 48 bits (bits 55, 48, 47 not all equal); L follows V.
			void vBySM(uint64_t _r, bool _overflow56 = false)
			{
				// 0x00800000000000 has bit 47 set but bits 48 and 55 clear, so it counts as
				// outside 48 bits. That raises V only while SM is on.
				const bool saturates = bitOf(_r, 47) != bitOf(_r, 48) || bitOf(_r, 47) != bitOf(_r, 55);
				setFlag(V, _overflow56 || (flag(SM) && saturates));
				// L is sticky: it is set along with V but never cleared here, so an L already
				// present in the input survives.
				if (flag(V))
					setFlag(L, true);
			}

			// Operand codes.
			uint64_t jjj(uint32_t _jjj, uint32_t _d)
			{
				// Codes 0 and 1 both mean the opposite accumulator, which is why the destination
				// has to be passed in. The rest give a 56-bit image that is already sign extended.
				switch (_jjj)
				{
				case 0:
				case 1:
					return acc(_d ^ 1);
				case 2:
					return img(s48(s.x));
				case 3:
					return img(s48(s.y));
				case 4:
					// Multiplying by 2^24 puts the word in bits 24 to 47 and carries its sign into
					// the top byte: 0x800000 becomes 0xff800000000000.
					return img(s24(x0()) * 0x1000000);
				case 5:
					return img(s24(y0()) * 0x1000000);
				case 6:
					return img(s24(x1()) * 0x1000000);
				default:
					return img(s24(y1()) * 0x1000000);
				}
			}
			uint32_t jj(uint32_t _jj) const
			{
				// Order X0, Y0, X1, Y1. The pair() table and the S,#n forms order the same
				// registers differently, so these lists cannot be shared.
				const uint32_t r[] = {x0(), y0(), x1(), y1()};
				return r[_jj];
			}
			// Three-bit QQQ codes reach only the first eight rows, while the four-bit codes of the
			// su/uu and DMAC forms use all sixteen. Code 2, for example, is {1, 0}, meaning X1
			// times X0.
			void pair(uint32_t _qqqq, uint32_t& _s1, uint32_t& _s2) const
			{
				// X0 0, X1 1, Y0 2, Y1 3
				static const int p[16][2] = {{0, 0}, {2, 2}, {1, 0}, {3, 2}, {0, 3}, {2, 0}, {1, 2}, {3, 1},
											 {1, 1}, {3, 3}, {0, 1}, {2, 3}, {3, 0}, {0, 2}, {2, 1}, {1, 3}};
				const uint32_t r[] = {x0(), x1(), y0(), y1()};
				_s1 = r[p[_qqqq][0]];
				_s2 = r[p[_qqqq][1]];
			}
			// Codes 2 and 3 read the middle word of A and B, bits 24 to 47. Codes 0 and 1 select
			// no register and give a fixed pattern instead.
			uint32_t sss(uint32_t _c)
			{
				switch (_c)
				{
				case 2:
					return (s.a >> 24) & 0xffffff;
				case 3:
					return (s.b >> 24) & 0xffffff;
				case 4:
					return x0();
				case 5:
					return y0();
				case 6:
					return x1();
				case 7:
					return y1();
				default:
					return 0xbadbad;
				}
			}
			// Differs from sss() only in codes 2 and 3, which here take the low word of A and B,
			// bits 0 to 23.
			uint32_t qqq(uint32_t _c)
			{
				switch (_c)
				{
				case 2:
					return s.a & 0xffffff;
				case 3:
					return s.b & 0xffffff;
				default:
					return _c >= 4 ? sss(_c) : 0xbadbad;
				}
			}

			// Rules.
			void addTo(uint32_t _d, uint64_t _s)
			{
				// Both operands are added as unsigned 56-bit images, so C is the carry out of bit
				// 55: 0xffffffffffffff + 1 gives 2^56, which sets C and stores 0.
				const u128 sum = static_cast<u128>(acc(_d)) + _s;
				setFlag(C, sum > Mask56);
				setFlag(V, false);
				acc(_d) = img(static_cast<i128>(sum));
				zNue(acc(_d));
			}
			void subFrom(uint32_t _d, uint64_t _s, bool _store)
			{
				const uint64_t dv = acc(_d);
				// C is the unsigned borrow: 0 - 1 sets it and gives 0xffffffffffffff.
				setFlag(C, _s > dv);
				setFlag(V, false);
				const uint64_t r = img(static_cast<i128>(dv) - static_cast<i128>(_s));
				// The compare forms pass false: they get the same flags as a subtraction while D
				// keeps its value.
				if (_store)
					acc(_d) = r;
				zNue(r);
			}
			// An exact result: V when it does not fit 56 bits.
			void storeArith(uint32_t _d, i128 _v)
			{
				acc(_d) = img(_v);
				setFlag(Z, acc(_d) == 0);
				// Reading the stored image back as signed and comparing it with the exact value
				// shows any lost bits. For 2^55 the image reads back as -2^55, so V is set.
				vBySM(acc(_d), s56(acc(_d)) != _v);
				nue(acc(_d));
			}
			// Rounds an exact value into D.
			void rndExact(uint32_t _d, i128 _v)
			{
				// Half of the lowest bit that survives rounding. Without scaling that bit is 24,
				// so the constant is 0x800000. S0 moves it up to bit 25 and S1 down to bit 23.
				const i128 c = flag(S1) ? 0x400000 : flag(S0) ? 0x1000000 : 0x800000;
				i128 r = _v + c;
				// If the low bits are all zero after adding the half, the value was an exact tie,
				// and clearing the lowest kept bit makes the result even. 0x800000 becomes
				// 0x1000000 and then 0, while 0x1800000 becomes 0x2000000 and stays. With RM set,
				// ties simply go up.
				if (!flag(RM) && (r & (2 * c - 1)) == 0)
					r &= ~(2 * c);
				r &= ~(2 * c - 1);
				// Overflow is judged on the rounded value, still exact at this point, so a
				// rounding step that leaves 56 bits is reported in V.
				storeArith(_d, r);
			}
			void rnd(uint32_t _d) { rndExact(_d, s56(acc(_d))); }
			// The doubling lines the product of two 23-bit fractions up with the 47 fraction bits
			// of the accumulator: 0x400000 squared and doubled is 2^45, that is 0.5 * 0.5 = 0.25.
			// -1 times -1 gives 2^47, which fits without wrapping.
			static i128 product(i128 _a, i128 _b, bool _neg) { return _neg ? -(_a * _b * 2) : _a * _b * 2; }
			// Replaces only bits 24 to 47 of D. The mask lets callers pass wider values such as a
			// complement or an unmasked shift. C, L, U and E stay as they were, so rules that
			// change C do so separately.
			void setD1(uint32_t _d, uint32_t _v)
			{
				_v &= 0xffffff;
				acc(_d) = (acc(_d) & ~(0xffffffull << 24)) | (static_cast<uint64_t>(_v) << 24);
				setFlag(N, (_v >> 23) & 1);
				setFlag(Z, _v == 0);
				setFlag(V, false);
			}
			uint32_t d1(uint32_t _d) { return (acc(_d) >> 24) & 0xffffff; }
			void asl(uint64_t _src, uint32_t _dst, uint32_t _n)
			{
				const u128 src = _src;
				// C is the last bit pushed out at the top: bit 55 for a count of 1, bit 0 for a
				// count of 56. A count of zero clears it.
				setFlag(C, _n == 0 ? false : _n <= 56 ? bitOf(src, 56 - _n) : bitOf(src, 55));
				bool v = false;
				if (_n > 0)
				{
					// V is set if the sign would change at any point of the shift, so all
					// neighbours among the top n + 1 bits have to match. For a count of 1 that is
					// bits 55 and 54. The cap at 55 keeps the lowest index at 0.
					const int k = _n >= 55 ? 55 : static_cast<int>(_n);
					for (int i = 55 - k; i < 55; ++i)
						v |= bitOf(src, i) != bitOf(src, i + 1);
				}
				setFlag(V, v);
				if (v)
					setFlag(L, true);
				acc(_dst) = static_cast<uint64_t>((src << _n) & Mask56);
				zNue(acc(_dst));
			}
			void asr(uint64_t _src, uint32_t _dst, uint32_t _n)
			{
				const i128 v = s56(_src);
				// C is the last bit pushed out at the bottom, bit n - 1, and from a count of 57 on
				// it is the sign. Zero is tested first because n - 1 would wrap for an unsigned
				// count.
				setFlag(C, _n == 0 ? false : _n - 1 >= 56 ? v < 0 : bitOf(static_cast<u128>(v), static_cast<int>(_n - 1)));
				setFlag(V, false);
				acc(_dst) = img(sar(v, static_cast<int>(_n)));
				zNue(acc(_dst));
			}
			void lsl(uint32_t _d, uint32_t _n)
			{
				// Larger counts are marked so the caller drops the case. The code below still
				// runs, and its & 31 keeps the shift within range.
				if (_n >= 32)
					defined = false;
				const uint32_t v = d1(_d);
				// Bit 23 for a count of 1 down to bit 0 for 24. Beyond 24 only zeros leave the
				// word, so C is clear.
				setFlag(C, _n >= 1 && _n <= 24 && ((v >> (24 - _n)) & 1));
				setD1(_d, static_cast<uint32_t>((static_cast<uint64_t>(v) << (_n & 31)) & 0xffffff));
			}
			void lsr(uint32_t _d, uint32_t _n)
			{
				if (_n >= 32)
					defined = false;
				const uint32_t v = d1(_d);
				// Mirror of lsl(): bit 0 for a count of 1 up to bit 23 for 24, and clear beyond
				// that.
				setFlag(C, _n >= 1 && _n <= 24 && ((v >> (_n - 1)) & 1));
				setD1(_d, static_cast<uint32_t>(static_cast<uint64_t>(v) >> (_n & 31)));
			}
			void extractu(uint32_t _ctrl, uint64_t _src, uint32_t _dst)
			{
				// The control word holds the width in bits 12 to 17 and the offset in bits 0 to 5:
				// 0x00f00c means 15 bits starting at bit 12.
				const uint32_t w = (_ctrl >> 12) & 63, off = _ctrl & 63;
				if (w > 56)
					defined = false;
				// A width of zero gives an empty mask and so a zero result. A field that reaches
				// past bit 55 reads zeros there.
				const u128 m = (static_cast<u128>(1) << w) - 1;
				acc(_dst) = static_cast<uint64_t>((static_cast<u128>(_src) >> off) & m);
				setFlag(C, false);
				setFlag(V, false);
				zNue(acc(_dst));
			}
			void insert(uint32_t _ctrl, uint32_t _val, uint32_t _dst)
			{
				const uint32_t w = (_ctrl >> 12) & 63, off = _ctrl & 63;
				if (w >= 32)
					defined = false;
				const u128 m = (static_cast<u128>(1) << w) - 1;
				// Clears the field in D, then fills it from the low bits of the value. Whatever
				// lands above bit 55 is cut off on the next line, and bits of D outside the field
				// are kept.
				const u128 r = (static_cast<u128>(acc(_dst)) & ~(m << off)) | ((static_cast<u128>(_val) & m) << off);
				acc(_dst) = static_cast<uint64_t>(r & Mask56);
				setFlag(C, false);
				setFlag(V, false);
				zNue(acc(_dst));
			}
			void byteOp(bool _or)
			{
				const uint32_t imm = opBits(8, 8), ee = opBits(0, 2);
				// EE picks the byte: 0 is SR bits 8 to 15, 1 is SR bits 0 to 7, 2 is OMR bits 0 to
				// 7 and 3 is OMR bits 8 to 15. The other bits of the register stay untouched.
				uint32_t& reg = ee < 2 ? s.sr : s.omr;
				const int shift = (ee == 0 || ee == 3) ? 8 : 0;
				const uint32_t byte = (reg >> shift) & 0xff;
				const uint32_t nb = _or ? (byte | imm) : (byte & imm);
				reg = (reg & ~(0xffu << shift)) | (nb << shift);
			}
		};

		// One row of the table: how to make a random opcode of an instruction, and what that
		// opcode must do to the model.
		struct Form
		{
			const char* name;
			Instruction id;
			// May produce words that decode to another instruction; the test filters those out
			// through id and alsoIds.
			std::function<uint32_t(std::mt19937&)> encode;
			std::function<void(Ref&)> rule;
			std::vector<Instruction> alsoIds = {}; // sibling forms the same rule covers
		};

		// The distribution includes both ends, hence the - 1. The result lies in 0 to _n - 1, and
		// _n must be at least 1.
		uint32_t rnd(std::mt19937& _r, uint32_t _n)
		{
			return std::uniform_int_distribution<uint32_t>(0, _n - 1)(_r);
		}

		// A parallel ALU byte with no data move.
		std::function<uint32_t(std::mt19937&)> aluByte(uint32_t _fixed, uint32_t _randomMask)
		{
			// Captures by value because the returned function outlives the parameters. The mask
			// marks the bits left random: 0x78 varies JJJ and d while the operation bits stay
			// fixed.
			return [=](std::mt19937& _r) { return 0x200000 | _fixed | (static_cast<uint32_t>(_r()) & _randomMask); };
		}
		std::function<uint32_t(std::mt19937&)> word(uint32_t _fixed, uint32_t _randomMask)
		{
			return [=](std::mt19937& _r) { return _fixed | (static_cast<uint32_t>(_r()) & _randomMask); };
		}

		// Built once on first use. The rules keep no state of their own; everything they need
		// comes from the Ref passed in.
		const std::vector<Form>& forms()
		{
			// Field bits: d 3 (parallel and #xx forms), JJJ 4-6, JJ 4-5, QQQ 4-6, k 2.
			static const std::vector<Form> f = {
				{"ADD S,D", Add_SD, aluByte(0x00, 0x78), [](Ref& r) { r.addTo(r.opBit(3), r.jjj(r.opBits(4, 3), r.opBit(3))); }},
				{"ADD #xx", Add_xx, word(0x014080, 0x3f08),
				 [](Ref& r) { r.addTo(r.opBit(3), static_cast<uint64_t>(r.opBits(8, 6)) << 24); }},
				{"ADD #xxxx", Add_xxxx, word(0x0140c0, 0x08), [](Ref& r) { r.addTo(r.opBit(3), img(s24(r.useExt()) * 0x1000000)); }},
				{"SUB S,D", Sub_SD, aluByte(0x04, 0x78), [](Ref& r) { r.subFrom(r.opBit(3), r.jjj(r.opBits(4, 3), r.opBit(3)), true); }},
				{"SUB #xx", Sub_xx, word(0x014084, 0x3f08),
				 [](Ref& r) { r.subFrom(r.opBit(3), static_cast<uint64_t>(r.opBits(8, 6)) << 24, true); }},
				{"SUB #xxxx", Sub_xxxx, word(0x0140c4, 0x08),
				 [](Ref& r) { r.subFrom(r.opBit(3), img(s24(r.useExt()) * 0x1000000), true); }},
				{"CMP S1,S2", Cmp_S1S2, aluByte(0x05, 0x78),
				 [](Ref& r) { r.subFrom(r.opBit(3), r.jjj(r.opBits(4, 3), r.opBit(3)), false); }},
				{"CMP #xx", Cmp_xx, word(0x014085, 0x3f08),
				 [](Ref& r) { r.subFrom(r.opBit(3), static_cast<uint64_t>(r.opBits(8, 6)) << 24, false); }},
				{"CMP #xxxx", Cmp_xxxx, word(0x0140c5, 0x08),
				 [](Ref& r) { r.subFrom(r.opBit(3), img(s24(r.useExt()) * 0x1000000), false); }},
				{"CMPM", Cmpm, aluByte(0x07, 0x78),
				 [](Ref& r)
				 {
					 const uint32_t d = r.opBit(3);
					 // Magnitudes are compared, so D = -5 against S = 3 leaves C clear and takes
					 // its other flags from 2. D itself is not written.
					 const i128 dv = absv(s56(r.acc(d))), sv = absv(s56(r.jjj(r.opBits(4, 3), d)));
					 r.setFlag(C, sv > dv);
					 r.setFlag(V, false);
					 r.zNue(img(dv - sv));
				 }},
				{"TST", Tst, aluByte(0x03, 0x08),
				 [](Ref& r)
				 {
					 r.setFlag(V, false);
					 r.zNue(r.acc(r.opBit(3)));
				 }},
				{"ADDL", Addl, aluByte(0x12, 0x08),
				 [](Ref& r)
				 {
					 const uint32_t d = r.opBit(3);
					 const uint64_t before = r.acc(d);
					 // The doubled value is cut to 56 bits before the addition, so C reflects the
					 // addition alone. For D = 0x80000000000000 the doubling gives 0, and no
					 // source can then produce a carry.
					 r.setFlag(C, static_cast<u128>(img(2 * s56(before))) + r.acc(d ^ 1) > Mask56);
					 r.acc(d) = img(2 * s56(before) + s56(r.acc(d ^ 1)));
					 r.setFlag(V, false);
					 r.zNue(r.acc(d));
				 }},
				{"SUBL", Subl, aluByte(0x16, 0x08),
				 [](Ref& r)
				 {
					 const uint32_t d = r.opBit(3);
					 const uint64_t before = r.acc(d);
					 r.setFlag(C, r.acc(d ^ 1) > img(2 * s56(before)));
					 r.acc(d) = img(2 * s56(before) - s56(r.acc(d ^ 1)));
					 r.setFlag(V, bitOf(before, 55) != bitOf(r.acc(d), 55));
					 r.zNue(r.acc(d));
				 }},
				{"ADDR", Addr, aluByte(0x02, 0x08),
				 [](Ref& r)
				 {
					 const uint32_t d = r.opBit(3);
					 // D is halved with its sign kept, then added as an unsigned image so the
					 // carry out of bit 55 is visible in the sum.
					 const u128 sum = static_cast<u128>(img(sar(s56(r.acc(d)), 1))) + r.acc(d ^ 1);
					 r.setFlag(C, sum > Mask56);
					 r.acc(d) = static_cast<uint64_t>(sum & Mask56);
					 r.setFlag(Z, r.acc(d) == 0);
					 r.vBySM(r.acc(d));
					 r.nue(r.acc(d));
				 }},
				{"SUBR", Subr, aluByte(0x06, 0x08),
				 [](Ref& r)
				 {
					 const uint32_t d = r.opBit(3);
					 const uint64_t before = r.acc(d);
					 r.acc(d) = img(sar(s56(before), 1) - s56(r.acc(d ^ 1)));
					 r.setFlag(C, bitOf(before, 55) != bitOf(r.acc(d), 55));
					 r.zNue(r.acc(d));
				 }},
				{"ABS", Abs, aluByte(0x26, 0x08),
				 [](Ref& r)
				 {
					 auto& a = r.acc(r.opBit(3));
					 // The most negative value has no positive counterpart in 56 bits:
					 // 0x80000000000000 comes out unchanged.
					 a = img(absv(s56(a)));
					 r.zNue(a);
				 }},
				{"NEG", Neg, aluByte(0x36, 0x08),
				 [](Ref& r)
				 {
					 auto& a = r.acc(r.opBit(3));
					 a = img(-s56(a));
					 r.zNue(a);
					 if (r.flag(V))
						 r.setFlag(L, true);
				 }},
				{"INC", Inc, word(0x000008, 0x01),
				 [](Ref& r)
				 {
					 auto& a = r.acc(r.opBit(0));
					 const uint64_t before = a;
					 a = img(static_cast<i128>(before) + 1);
					 r.setFlag(C, before == Mask56);
					 r.setFlag(Z, a == 0);
					 r.vBySM(a);
					 r.nue(a);
				 }},
				{"DEC", Dec, word(0x00000a, 0x01),
				 [](Ref& r)
				 {
					 auto& a = r.acc(r.opBit(0));
					 const uint64_t before = a;
					 a = img(static_cast<i128>(before) - 1);
					 r.setFlag(C, before == 0);
					 r.setFlag(Z, a == 0);
					 r.vBySM(a);
					 r.nue(a);
				 }},
				{"CLR", Clr, aluByte(0x13, 0x08),
				 [](Ref& r)
				 {
					 // The flags are written as constants rather than through zNue(). C and L keep
					 // their incoming values.
					 r.acc(r.opBit(3)) = 0;
					 r.setFlag(Z, true);
					 r.setFlag(U, true);
					 r.setFlag(N, false);
					 r.setFlag(E, false);
					 r.setFlag(V, false);
				 }},
				{"TFR", Tfr, aluByte(0x01, 0x78), [](Ref& r) { r.acc(r.opBit(3)) = r.jjj(r.opBits(4, 3), r.opBit(3)); }},
				{"RND", Rnd, aluByte(0x11, 0x08), [](Ref& r) { r.rnd(r.opBit(3)); }},
				{"MAX", Max, aluByte(0x1d, 0x00),
				 [](Ref& r)
				 {
					 // C tells which operand won: set when B was larger and stays, clear when A is
					 // copied. Equal values count as A winning. No other flag changes.
					 const bool less = s56(r.s.a) < s56(r.s.b);
					 r.setFlag(C, less);
					 if (!less)
						 r.s.b = r.s.a;
				 }},
				{"MAXM", Maxm, aluByte(0x15, 0x00),
				 [](Ref& r)
				 {
					 const bool less = absv(s56(r.s.a)) < absv(s56(r.s.b));
					 r.setFlag(C, less);
					 if (!less)
						 r.s.b = r.s.a;
				 }},
				// MPY, MPYR, MAC, MACR: bit 1 accumulates, bit 0 rounds.
				{"MPY/MAC S1,S2",
				 Mpy_S1S2,
				 aluByte(0x80, 0x7f),
				 [](Ref& r)
				 {
					 uint32_t s1, s2;
					 const uint32_t qqq = r.opBits(4, 3);
					 r.pair(qqq, s1, s2);
					 const uint32_t d = r.opBit(3);
					 const i128 p = Ref::product(s24(s1), s24(s2), r.opBit(2));
					 // The sum is formed exactly before any rounding, so MACR rounds once, on the
					 // total and not on the product.
					 const i128 v = r.opBit(1) ? s56(r.acc(d)) + p : p;
					 if (r.opBit(0))
						 r.rndExact(d, v);
					 else
						 r.storeArith(d, v);
				 },
				 {Mpyr_S1S2, Mac_S1S2, Macr_S1S2}},
				// The constant is 2^-n: n = 0 is +1.0.
				{"MPY/MPYR/MAC/MACR S,#n",
				 Mpy_Sn,
				 word(0x0100c0, 0x1f3c | 0x03),
				 [](Ref& r)
				 {
					 const uint32_t qq[] = {r.y1(), r.x0(), r.y0(), r.x1()};
					 const uint32_t n = r.opBits(8, 5);
					 // For n = 0 this is +0x800000, which s24() would read as -1.0, so the
					 // constant goes into the product as it is. n = 1 gives 0x400000, or 0.5, and
					 // from n = 24 on the constant is zero.
					 const i128 m = 0x800000u >> n;
					 const uint32_t d = r.opBit(3);
					 const i128 p = Ref::product(s24(qq[r.opBits(4, 2)]), m, r.opBit(2));
					 const i128 v = r.opBit(1) ? s56(r.acc(d)) + p : p;
					 if (r.opBit(0))
						 r.rndExact(d, v);
					 else
						 r.storeArith(d, v);
				 },
				 {Mpyr_Sn, Mac_Sn, Macr_Sn}},
				{"MPYI", Mpyi, word(0x0141c0, 0x3c),
				 [](Ref& r)
				 {
					 const uint32_t s = r.jj(r.opBits(4, 2));
					 r.storeArith(r.opBit(3), Ref::product(s24(s), s24(r.useExt()), r.opBit(2)));
				 }},
				{"MPYsu/uu", Mpysu, word(0x012780, 0x7f),
				 [](Ref& r)
				 {
					 uint32_t s1, s2;
					 r.pair(r.opBits(0, 4), s1, s2);
					 // Bit 6 makes the first factor unsigned as well. The second is unsigned in
					 // either case, so 0xffffff counts as 16777215 there and not as -1.
					 const i128 a = r.opBit(6) ? static_cast<i128>(s1) : s24(s1);
					 r.storeArith(r.opBit(5), Ref::product(a, static_cast<i128>(s2), r.opBit(4)));
				 }},
				{"MACsu/uu", Macsu, word(0x012680, 0x7f),
				 [](Ref& r)
				 {
					 uint32_t s1, s2;
					 r.pair(r.opBits(0, 4), s1, s2);
					 const i128 a = r.opBit(6) ? static_cast<i128>(s1) : s24(s1);
					 const uint32_t d = r.opBit(5);
					 r.storeArith(d, s56(r.acc(d)) + Ref::product(a, static_cast<i128>(s2), r.opBit(4)));
				 }},
				{"DMAC", Dmac, word(0x012480, 0x17f),
				 [](Ref& r)
				 {
					 uint32_t s1, s2;
					 r.pair(r.opBits(0, 4), s1, s2);
					 // Bit 6 makes both factors unsigned and takes priority. Otherwise bit 8 makes
					 // only the second unsigned, and with both bits clear the two are signed.
					 const bool uu = r.opBit(6), su = !uu && r.opBit(8);
					 const i128 a = uu ? static_cast<i128>(s1) : s24(s1);
					 const i128 b = (uu || su) ? static_cast<i128>(s2) : s24(s2);
					 const uint32_t d = r.opBit(5);
					 // The old accumulator moves down one word, sign kept, before the product is
					 // added, which is how partial products of a longer multiplication are
					 // chained.
					 r.storeArith(d, sar(s56(r.acc(d)), 24) + Ref::product(a, b, r.opBit(4)));
				 }},
				{"DIV", Div, word(0x018040, 0x38),
				 [](Ref& r)
				 {
					 const uint32_t d = r.opBit(3);
					 const uint64_t before = r.acc(d);
					 const uint32_t s = r.jj(r.opBits(4, 2));
					 // One step of a bitwise division: D moves left and the C of the previous step
					 // enters at bit 0 as a quotient bit.
					 const i128 shifted = static_cast<i128>(((static_cast<u128>(before) << 1) | r.flag(C)) & Mask56);
					 // Equal signs subtract the divisor, different signs add it. With D =
					 // 0x00200000000000, C clear and S = 0x400000, the shifted value is
					 // 0x00400000000000, the difference is 0 and the new C is 1.
					 const bool subtract = ((s >> 23) & 1) == bitOf(before, 55);
					 r.acc(d) = img(subtract ? shifted - (s24(s) * 0x1000000) : shifted + (s24(s) * 0x1000000));
					 r.setFlag(C, !bitOf(r.acc(d), 55));
					 r.setFlag(V, bitOf(before, 55) != bitOf(before, 54));
					 if (r.flag(V))
						 r.setFlag(L, true);
				 }},
				{"AND S,D", And_SD, aluByte(0x46, 0x38), [](Ref& r) { r.setD1(r.opBit(3), r.d1(r.opBit(3)) & r.jj(r.opBits(4, 2))); }},
				{"AND #xx", And_xx, word(0x014086, 0x3f08), [](Ref& r) { r.setD1(r.opBit(3), r.d1(r.opBit(3)) & r.opBits(8, 6)); }},
				{"AND #xxxx", And_xxxx, word(0x0140c6, 0x08), [](Ref& r) { r.setD1(r.opBit(3), r.d1(r.opBit(3)) & r.useExt()); }},
				{"OR S,D", Or_SD, aluByte(0x42, 0x38), [](Ref& r) { r.setD1(r.opBit(3), r.d1(r.opBit(3)) | r.jj(r.opBits(4, 2))); }},
				{"OR #xx", Or_xx, word(0x014082, 0x3f08), [](Ref& r) { r.setD1(r.opBit(3), r.d1(r.opBit(3)) | r.opBits(8, 6)); }},
				{"OR #xxxx", Or_xxxx, word(0x0140c2, 0x08), [](Ref& r) { r.setD1(r.opBit(3), r.d1(r.opBit(3)) | r.useExt()); }},
				{"EOR S,D", Eor_SD, aluByte(0x43, 0x38), [](Ref& r) { r.setD1(r.opBit(3), r.d1(r.opBit(3)) ^ r.jj(r.opBits(4, 2))); }},
				{"NOT", Not, aluByte(0x17, 0x08), [](Ref& r) { r.setD1(r.opBit(3), ~r.d1(r.opBit(3))); }},
				{"AND(I)", Andi, word(0x0000b8, 0xff03), [](Ref& r) { r.byteOp(false); }},
				{"OR(I)", Ori, word(0x0000f8, 0xff03), [](Ref& r) { r.byteOp(true); }},
				{"ASL D", Asl_D, aluByte(0x32, 0x08), [](Ref& r) { r.asl(r.acc(r.opBit(3)), r.opBit(3), 1); }},
				{"ASL #ii", Asl_ii, word(0x0c1d00, 0xff), [](Ref& r) { r.asl(r.acc(r.opBit(7)), r.opBit(0), r.opBits(1, 6)); }},
				{"ASL S1,S2,D", Asl_S1S2D, word(0x0c1e40, 0x1f),
				 [](Ref& r) { r.asl(r.acc(r.opBit(4)), r.opBit(0), r.sss(r.opBits(1, 3)) & 0x3f); }},
				{"ASR D", Asr_D, aluByte(0x22, 0x08), [](Ref& r) { r.asr(r.acc(r.opBit(3)), r.opBit(3), 1); }},
				{"ASR #ii", Asr_ii, word(0x0c1c00, 0xff), [](Ref& r) { r.asr(r.acc(r.opBit(7)), r.opBit(0), r.opBits(1, 6)); }},
				{"ASR S1,S2,D", Asr_S1S2D, word(0x0c1e60, 0x1f),
				 [](Ref& r) { r.asr(r.acc(r.opBit(4)), r.opBit(0), r.sss(r.opBits(1, 3)) & 0x3f); }},
				{"LSL D", Lsl_D, aluByte(0x33, 0x08), [](Ref& r) { r.lsl(r.opBit(3), 1); }},
				{"LSL #ii", Lsl_ii, word(0x0c1e80, 0x3f), [](Ref& r) { r.lsl(r.opBit(0), r.opBits(1, 5)); }},
				{"LSL S,D", Lsl_SD, word(0x0c1e10, 0x0f), [](Ref& r) { r.lsl(r.opBit(0), r.sss(r.opBits(1, 3)) & 0x3f); }},
				{"LSR D", Lsr_D, aluByte(0x23, 0x08), [](Ref& r) { r.lsr(r.opBit(3), 1); }},
				{"LSR #ii", Lsr_ii, word(0x0c1ec0, 0x3f), [](Ref& r) { r.lsr(r.opBit(0), r.opBits(1, 5)); }},
				{"LSR S,D", Lsr_SD, word(0x0c1e30, 0x0f), [](Ref& r) { r.lsr(r.opBit(0), r.sss(r.opBits(1, 3)) & 0x3f); }},
				{"ROL", Rol, aluByte(0x37, 0x08),
				 [](Ref& r)
				 {
					 const uint32_t d = r.opBit(3), v = r.d1(d);
					 // The old C must be saved before the next line overwrites it, as it becomes
					 // the new bit 0. The bit shifted out of the word is masked off in setD1().
					 const bool c = r.flag(C);
					 r.setFlag(C, (v >> 23) & 1);
					 r.setD1(d, (v << 1) | c);
				 }},
				{"EXTRACTU S1,S2,D", Extractu_S1S2, word(0x0c1a80, 0x1f),
				 [](Ref& r) { r.extractu(r.sss(r.opBits(1, 3)), r.acc(r.opBit(4)), r.opBit(0)); }},
				{"EXTRACTU #CO", Extractu_CO, word(0x0c1880, 0x11), [](Ref& r) { r.extractu(r.useExt(), r.acc(r.opBit(4)), r.opBit(0)); }},
				{"INSERT S1,S2,D", Insert_S1S2, word(0x0c1b00, 0x7f),
				 [](Ref& r) { r.insert(r.sss(r.opBits(1, 3)), r.qqq(r.opBits(4, 3)), r.opBit(0)); }},
				{"INSERT #CO", Insert_CO, word(0x0c1900, 0x71), [](Ref& r) { r.insert(r.useExt(), r.qqq(r.opBits(4, 3)), r.opBit(0)); }},
			};
			return f;
		}

		// Edge-biased operands.
		uint64_t accuOperand(std::mt19937& _r)
		{
			static const uint64_t edges[] = {0,
											 1,
											 0xffffffffffffff,
											 0x80000000000000,
											 0x7fffffffffffff,
											 0x00800000000000,
											 0xff800000000000,
											 0x007fffff000000,
											 0x007fffff000001,
											 0x00ffffff000000,
											 0xff7fffffffffff,
											 0x00400000000000,
											 0x00c00000000000,
											 0x00000000800000,
											 0x00000001800000,
											 0x00000000ffffff,
											 0x40000000000000,
											 0xc0000000000000};
			// Four equally likely sources: a plain edge, 56 random bits, an edge with one bit
			// flipped, and a signed 32-bit number shifted up by 0 to 23 places.
			switch (rnd(_r, 4))
			{
			case 0:
				return edges[rnd(_r, sizeof(edges) / sizeof(edges[0]))];
			case 1:
				return (static_cast<uint64_t>(_r()) << 32 | _r()) & 0xffffffffffffff;
			case 2:
				return edges[rnd(_r, sizeof(edges) / sizeof(edges[0]))] ^ (1ull << rnd(_r, 56));
			default:
				return (static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(_r()))) << rnd(_r, 24)) & 0xffffffffffffff;
			}
		}
		uint32_t wordOperand(std::mt19937& _r)
		{
			// The last three also make usable control words for EXTRACTU and INSERT: width 0 at
			// offset 24, width 15 at offset 12, and width 24 at offset 0. Purely random words
			// often carry widths the model rejects.
			static const uint32_t edges[] = {0, 1, 0xffffff, 0x800000, 0x7fffff, 0x400000, 0xc00000, 0x000018, 0x00f00c, 0x018000};
			return rnd(_r, 2) ? edges[rnd(_r, sizeof(edges) / sizeof(edges[0]))] : (_r() & 0xffffff);
		}

		class AluReference : public InterpreterTest
		{
		protected:
			// Loads every register that State covers, executes one instruction and reads the same
			// set back, so no result depends on the previous case.
			State run(const State& _in, uint32_t _op, uint32_t _ext)
			{
				dsp.reg.a = _in.a;
				dsp.reg.b = _in.b;
				dsp.reg.x = _in.x;
				dsp.reg.y = _in.y;
				dsp.setSR(_in.sr);
				dsp.reg.omr = _in.omr;
				dsp.memWriteP(0x100, _op);
				// Written for one-word instructions too; they should leave it unread, which the
				// extension word count confirms.
				dsp.memWriteP(0x101, _ext);
				dsp.reg.pc = 0x100;
				dsp.exec();
				State out;
				out.a = dsp.reg.a;
				out.b = dsp.reg.b;
				out.x = dsp.reg.x;
				out.y = dsp.reg.y;
				// Read through getSR() so that flags still pending from the instruction are worked
				// out before the comparison.
				out.sr = dsp.getSR();
				out.omr = dsp.reg.omr;
				// The opcode itself takes address 0x100, so the PC stands at 0x101 after a
				// one-word instruction, giving 0, and at 0x102 after a two-word one, giving 1.
				out.extWords = dsp.reg.pc - 0x101;
				return out;
			}
		};

		TEST_F(AluReference, EveryFormMatchesTheModelOnEdgeOperands)
		{
			// The fixed seed repeats the same draws on each run. All forms share the generator, so
			// adding or reordering rows changes the operands of the forms after them.
			std::mt19937 rng(20261221);
			CapturedLog log;
			for (const auto& form : forms())
			{
				int compared = 0;
				// Up to 4000 draws allow for words that decode to something else or fall outside
				// the model. 1500 real comparisons are enough to stop early.
				for (int i = 0; i < 4000 && compared < 1500; ++i)
				{
					const uint32_t op = form.encode(rng);
					Instruction first, second;
					const uint32_t count = dsp.getOpcodes().getInstructionTypes(op, first, second);
					// ALU bytes of some codes belong to neighbouring instructions: skip those.
					if (count == 0 ||
						(first != form.id && std::find(form.alsoIds.begin(), form.alsoIds.end(), first) == form.alsoIds.end()))
						continue;

					State in;
					in.a = accuOperand(rng);
					in.b = accuOperand(rng);
					in.x = static_cast<uint64_t>(wordOperand(rng)) << 24 | wordOperand(rng);
					in.y = static_cast<uint64_t>(wordOperand(rng)) << 24 | wordOperand(rng);
					// Flags, scaling, rounding and saturation modes at random; interrupt mask kept.
					in.sr =
						0x300 | (rng() & 0x7f) | (rnd(rng, 3) << 10) | (rnd(rng, 4) == 0 ? (1u << SM) : 0) | (rnd(rng, 2) ? (1u << RM) : 0);
					in.omr = rng() & 0xffff;
					const uint32_t ext = wordOperand(rng);

					Ref ref;
					ref.s = in;
					ref.op = op;
					ref.ext = ext;
					form.rule(ref);
					// Checked before the DSP runs, so such a case is neither executed nor counted.
					if (!ref.defined)
						continue;

					const State got = run(in, op, ext);
					// Ends the whole test at the first mismatch. The opcode, extension word and
					// input printed here are all that is needed to repeat the case.
					ASSERT_EQ(got, ref.s) << form.name << " op=" << std::hex << op << " ext=" << ext << " in: " << in;
					++compared;
				}
				// Without this floor, a form whose encoder never hits its instruction would pass
				// with nothing compared.
				EXPECT_GE(compared, 300) << form.name;
			}
			// The captured log spans all forms, so an instruction that only reports itself as
			// missing fails here even if its state happened to match.
			EXPECT_EQ(log.count("Not Implemented"), 0u);
		}

		// What one instruction leaves pending and the next one settles or discards.
		TEST_F(AluReference, DirectFlagsSettleTheDeferredOnesFirst)
		{
			// Places the instruction at the current PC and runs it. Unlike run(), it resets
			// nothing in between, so pending flags carry over to the next step, which is the point
			// of this test.
			auto step = [&](TWord _op, TWord _ext = 0)
			{
				dsp.memWriteP(dsp.reg.pc, _op);
				dsp.memWriteP(dsp.reg.pc + 1, _ext);
				dsp.exec();
			};
			dsp.reg.pc = 0x100;
			dsp.setSR(0x300);

			// add x0,a: A = 0x00800000000000 (from this result E set, U and N clear);
			// and x1,a with X1 = $ffffff: D1 = $800000 -> N set, Z clear; U and E stay the ADD's.
			dsp.reg.a = 0x00400000000000;
			// X1 is 0xffffff and X0 is 0x400000, so one load provides both the addend and the mask
			// for the AND.
			dsp.reg.x = 0xffffff400000;
			step(0x200040);
			EXPECT_EQ(dsp.reg.a, 0x00800000000000u);
			step(0x200066);
			EXPECT_EQ(dsp.getSR() & (SR_N | SR_Z | SR_U | SR_E), SR_N | SR_E);
			// and #0,a: always N clear.
			step(0x014086);
			// Z now comes from the zeroed middle word, while E still dates from the ADD: the
			// logical instruction must not recompute it from the new A.
			EXPECT_EQ(dsp.getSR() & (SR_N | SR_Z | SR_U | SR_E), SR_Z | SR_E);

			// clr a after an arithmetic result: N 0, U 1, E 0 whatever that result gave.
			dsp.reg.b = 0x80000000000000;
			step(0x200018); // tfr a,b
			step(0x200008); // add a,b -> pending result
			step(0x200013); // clr a
			EXPECT_EQ(dsp.getSR() & (SR_N | SR_U | SR_E | SR_Z | SR_V), SR_U | SR_Z);

			// ROR only reports; EOR #xxxx reports and leaves its extension word unconsumed.
			CapturedLog log;
			dsp.reg.a = 0x00123456789abc;
			// Reading SR here settles anything pending, so a later difference can only come from
			// the two instructions that follow.
			const TWord before = dsp.getSR();
			const TWord pc = dsp.reg.pc;
			step(0x200027);			  // ror a
			step(0x0140c3, 0x00ff00); // eor #$ff00,a
			EXPECT_EQ(dsp.reg.a, 0x00123456789abcu);
			EXPECT_EQ(dsp.getSR(), before);
			EXPECT_EQ(dsp.reg.pc, pc + 2);
			EXPECT_EQ(log.count("Not Implemented: ROR"), 1u);
			EXPECT_EQ(log.count("Not Implemented: EOR"), 1u);
		}

		// The handlers read their fields at fixed bits; those must be where the opcode patterns put them.
		TEST(AluFieldBits, HandlerBitsAreThoseOfThePatterns)
		{
			// Shift counts from bit 0 and width is in bits, the same pair that opBits() takes: the
			// immediate of ADD #xx is 8, 6 in both places.
			struct Row
			{
				Instruction id;
				Field field;
				uint32_t shift, width;
			};
			// Besides the ALU forms, the table also holds the move, MOVEC, MOVEM and MOVEP fields.
			// A handler that starts reading another field at a fixed bit needs its own row here.
			const Row rows[] = {
				{Add_SD, Field_JJJ, 4, 3},
				{Add_SD, Field_d, 3, 1},
				{Add_xx, Field_iiiiii, 8, 6},
				{Add_xxxx, Field_d, 3, 1},
				{Cmpm, Field_JJJ, 4, 3},
				{Tfr, Field_JJJ, 4, 3},
				{And_SD, Field_JJ, 4, 2},
				{Andi, Field_iiiiiiii, 8, 8},
				{Andi, Field_EE, 0, 2},
				{Inc, Field_d, 0, 1},
				{Dec, Field_d, 0, 1},
				{Div, Field_JJ, 4, 2},
				{Mpy_S1S2, Field_QQQ, 4, 3},
				{Mpy_S1S2, Field_k, 2, 1},
				{Mpy_Sn, Field_sssss, 8, 5},
				{Mpy_Sn, Field_QQ, 4, 2},
				{Mac_Sn, Field_k, 2, 1},
				{Mpyi, Field_qq, 4, 2},
				{Mpyi, Field_d, 3, 1},
				{Mpysu, Field_QQQQ, 0, 4},
				{Mpysu, Field_s, 6, 1},
				{Mpysu, Field_d, 5, 1},
				{Mpysu, Field_k, 4, 1},
				{Macsu, Field_s, 6, 1},
				{Dmac, Field_s, 8, 1},
				{Dmac, Field_S, 6, 1},
				{Dmac, Field_d, 5, 1},
				{Asl_ii, Field_S, 7, 1},
				{Asl_ii, Field_iiiiii, 1, 6},
				{Asl_ii, Field_D, 0, 1},
				{Asl_S1S2D, Field_sss, 1, 3},
				{Asl_S1S2D, Field_S, 4, 1},
				{Lsl_D, Field_D, 3, 1},
				{Lsl_ii, Field_iiiii, 1, 5},
				{Lsl_SD, Field_sss, 1, 3},
				{Extractu_S1S2, Field_s, 4, 1},
				{Extractu_S1S2, Field_SSS, 1, 3},
				{Insert_S1S2, Field_qqq, 4, 3},
				{Insert_CO, Field_D, 0, 1},
				{Move_xx, Field_ddddd, 16, 5},
				{Move_SD, Field_eeeee, 13, 5},
				{Move_SD, Field_ddddd, 8, 5},
				{Move_ea, Field_MM, 11, 2},
				{Move_XRnxxx, Field_aaaaaa, 11, 6},
				{Move_XRnxxx, Field_a, 6, 1},
				{Move_XRnxxx, Field_W, 4, 1},
				{Move_XRnxxxx, Field_W, 6, 1},
				{Move_XeaR, Field_ff, 18, 2},
				{Move_XeaR, Field_d, 17, 1},
				{Move_XeaR, Field_F, 16, 1},
				{Move_RYea, Field_d, 19, 1},
				{Move_RYea, Field_e, 18, 1},
				{Move_RYea, Field_ff, 16, 2},
				{Move_ABXeaX0, Field_d, 16, 1},
				{Move_Lea, Field_L, 19, 1},
				{Move_Lea, Field_LL, 16, 2},
				{Movec_ea, Field_S, 6, 1},
				{Movec_ea, Field_DDDDD, 0, 5},
				{Movec_S1D2, Field_eeeeee, 8, 6},
				{Movem_ea, Field_dddddd, 0, 6},
				{Movep_ppea, Field_s, 16, 1},
				{Movep_ppea, Field_S, 6, 1},
				{Movep_Spp, Field_dddddd, 8, 6},
				{Movep_SXqq, Field_q, 6, 1},
				{Move_XY, Field_mm, 20, 2},
				{Move_XY, Field_rr, 13, 2},
				{Move_XY, Field_MM, 11, 2},
				{Move_Xea, Field_dd, 20, 2},
				{Move_Xea, Field_ddd, 16, 3},
			};
			for (const auto& r : rows)
			{
				const auto& fi = Opcodes::getFieldInfo(r.id, r.field);
				// EXPECT rather than ASSERT, so one run lists every field that is out of place.
				EXPECT_EQ(fi.shift, r.shift) << r.id << " field " << r.field;
				EXPECT_EQ(fi.width, r.width) << r.id << " field " << r.field;
			}
		}
	} // namespace
} // namespace dsp56k::test
