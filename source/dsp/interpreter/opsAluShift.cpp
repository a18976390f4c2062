/*
 * Each shift or bit-field handler decodes its operands from the opcode, a register or the
 * extension word and leaves the work to a shared helper: asl, asr, extractu or insert. The helper
 * computes in 64 bits, stores a 56-bit result in the destination accumulator, writes C and V
 * itself and hands the result to zDeferred. Source accumulators are passed by value, so one
 * accumulator can be both source and destination.
 */
#include "dsp/interpreter/aluCommon.h"

// Arithmetic shifts of whole accumulators, the unsigned bit-field extract and insert, and the
// data-ALU instructions the emulator does not implement (they only report).

namespace dsp56k
{
	using namespace alu;

	namespace
	{
		// The handlers pass a count of 1, a six-bit field or a register masked to 0-63, which
		// keeps the 64-bit shifts defined. A count of 0 copies the source and clears C and V.
		void asl(DSP& _dsp, TReg56 _src, TWord _dst, TWord _n)
		{
			const uint64_t src = mask56(_src);
			const uint64_t r = mask56(src << _n);

			// C is the last bit shifted out, bit 56 - n: bit 55 for n = 1, bit 0 for n = 56.
			// Beyond that the index would go negative.
			bool c = false;
			if (_n >= 57)
				c = bit55(src);
			else if (_n >= 1)
				c = (src >> (56 - _n)) & 1;
			_dsp.sr_toggle(SR_C, c);

			// The n + 1 top bits (all 56 from n = 55 on) must agree, else the value overflowed.
			bool v = false;
			if (_n > 0)
			{
				// For n = 1, top holds bits 55 and 54 and ones is 3; a source with only bit 54 set
				// gives top = 1, so V is set. The cap keeps 55 - k from going below zero.
				const uint32_t k = _n >= 55 ? 55 : _n;
				const uint64_t top = src >> (55 - k);
				const uint64_t ones = (2ull << k) - 1;
				v = top != 0 && top != ones;
			}
			_dsp.sr_toggle(SR_V, v);
			_dsp.ccr_l_update_by_v();

			accu(_dsp, _dst) = r;
			zDeferred(_dsp, _dst, r);
		}

		void asr(DSP& _dsp, TReg56 _src, TWord _dst, TWord _n)
		{
			// With the sign extended to 64 bits, the shift rounds towards minus infinity: -3
			// shifted by 1 gives -2, and the dropped 1 goes to C.
			const int64_t s = signextend56(_src);
			const uint64_t r = mask56(static_cast<uint64_t>(s >> _n));
			bool c = false;
			if (_n >= 57)
				c = s < 0;
			else if (_n >= 1)
				c = (static_cast<uint64_t>(s) >> (_n - 1)) & 1;
			_dsp.sr_toggle(SR_C, c);
			_dsp.sr_clear(SR_V);
			accu(_dsp, _dst) = r;
			zDeferred(_dsp, _dst, r);
		}
	} // namespace

	void DSP::op_Asl_D(DSP& _dsp, TWord _op)
	{
		const TWord ab = field<Asl_D, Field_d>(_op);
		asl(_dsp, accu(_dsp, ab), ab, 1);
	}

	void DSP::op_Asl_ii(DSP& _dsp, TWord _op)
	{
		asl(_dsp, accu(_dsp, field<Asl_ii, Field_S>(_op)), field<Asl_ii, Field_D>(_op), field<Asl_ii, Field_iiiiii>(_op));
	}

	void DSP::op_Asl_S1S2D(DSP& _dsp, TWord _op)
	{
		const TWord n = _dsp.decode_sss_read(field<Asl_S1S2D, Field_sss>(_op)) & 0x3f;
		asl(_dsp, accu(_dsp, field<Asl_S1S2D, Field_S>(_op)), field<Asl_S1S2D, Field_D>(_op), n);
	}

	void DSP::op_Asr_D(DSP& _dsp, TWord _op)
	{
		const TWord ab = field<Asr_D, Field_d>(_op);
		asr(_dsp, accu(_dsp, ab), ab, 1);
	}

	void DSP::op_Asr_ii(DSP& _dsp, TWord _op)
	{
		asr(_dsp, accu(_dsp, field<Asr_ii, Field_S>(_op)), field<Asr_ii, Field_D>(_op), field<Asr_ii, Field_iiiiii>(_op));
	}

	void DSP::op_Asr_S1S2D(DSP& _dsp, TWord _op)
	{
		const TWord n = _dsp.decode_sss_read(field<Asr_S1S2D, Field_sss>(_op)) & 0x3f;
		asr(_dsp, accu(_dsp, field<Asr_S1S2D, Field_S>(_op)), field<Asr_S1S2D, Field_D>(_op), n);
	}

	namespace
	{
		// Control word: width in bits 12-17, offset in bits 0-5. Widths above 56 (extract) and
		// of 32 or more (insert) wrap their shift counts as 64- and 32-bit shifts do.
		void extractu(DSP& _dsp, TWord _control, TReg56 _src, TWord _dst)
		{
			const TWord width = (_control >> 12) & 0x3f;
			const TWord offset = _control & 0x3f;
			// Control 0x008004 means width 8, offset 4: the mask becomes 0xff and a source of
			// 0xABCD yields 0xBC. Widths of 57 to 63 leave an empty mask, hence 0.
			const uint64_t mask = AccuMask >> ((56 - width) & 63);
			const uint64_t r = (width ? (mask56(_src) >> offset) & mask : 0);
			accu(_dsp, _dst) = r;
			_dsp.sr_clear(SR_C | SR_V);
			zDeferred(_dsp, _dst, r);
		}

		void insert(DSP& _dsp, TWord _control, TWord _value, TWord _dst)
		{
			const TWord width = (_control >> 12) & 0x3f;
			const TWord offset = _control & 0x3f;
			const uint64_t m = static_cast<uint32_t>((1u << (width & 31)) - 1);
			auto& d = accu(_dsp, _dst);
			// Width 8 with offset 16 replaces bits 16-23 only. m is 64 bits wide so that the field
			// can move past bit 31; what lands above bit 55 is dropped.
			d = mask56((d & ~(m << offset)) | ((_value & m) << offset));
			_dsp.sr_clear(SR_C | SR_V);
			zDeferred(_dsp, _dst, d);
		}
	} // namespace

	void DSP::op_Extractu_S1S2(DSP& _dsp, TWord _op)
	{
		extractu(_dsp, _dsp.decode_sss_read(field<Extractu_S1S2, Field_SSS>(_op)), accu(_dsp, field<Extractu_S1S2, Field_s>(_op)),
				 field<Extractu_S1S2, Field_D>(_op));
	}

	void DSP::op_Extractu_CO(DSP& _dsp, TWord _op)
	{
		const TWord control = _dsp.fetchOpWordB();
		extractu(_dsp, control, accu(_dsp, field<Extractu_CO, Field_s>(_op)), field<Extractu_CO, Field_D>(_op));
	}

	void DSP::op_Insert_S1S2(DSP& _dsp, TWord _op)
	{
		insert(_dsp, _dsp.decode_sss_read(field<Insert_S1S2, Field_SSS>(_op)), _dsp.decode_qqq_read(field<Insert_S1S2, Field_qqq>(_op)),
			   field<Insert_S1S2, Field_D>(_op));
	}

	void DSP::op_Insert_CO(DSP& _dsp, TWord _op)
	{
		const TWord control = _dsp.fetchOpWordB();
		insert(_dsp, control, _dsp.decode_qqq_read(field<Insert_CO, Field_qqq>(_op)), field<Insert_CO, Field_D>(_op));
	}

	// Not implemented: each reports its name and changes nothing; extension words stay unconsumed.
	// clang-format off
#define DSP56K_ALU_REPORT(handler, name) void DSP::op_##handler(DSP& _dsp, TWord) { _dsp.errNotImplemented(name); }
	// Implementing one of these means removing its line here, or the handler is defined twice.
	// Both EOR forms report the same name, as do both EXTRACT forms.
	DSP56K_ALU_REPORT(Adc, "ADC")
	DSP56K_ALU_REPORT(Clb, "CLB")
	DSP56K_ALU_REPORT(Cmpu, "CMPU")
	DSP56K_ALU_REPORT(Eor_xx, "EOR")
	DSP56K_ALU_REPORT(Eor_xxxx, "EOR")
	DSP56K_ALU_REPORT(Extract_S1S2, "EXTRACT")
	DSP56K_ALU_REPORT(Extract_CO, "EXTRACT")
	DSP56K_ALU_REPORT(Maci, "MACI")
	DSP56K_ALU_REPORT(Macri, "MACRI")
	DSP56K_ALU_REPORT(Merge, "MERGE")
	DSP56K_ALU_REPORT(Mpyri, "MPYRI")
	DSP56K_ALU_REPORT(Ror, "ROR")
	DSP56K_ALU_REPORT(Sbc, "SBC")
	DSP56K_ALU_REPORT(Vsl, "VSL")
#undef DSP56K_ALU_REPORT
	// clang-format on
} // namespace dsp56k
