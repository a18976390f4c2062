#pragma once

// The decoder's fast path: for one search list, the rows a word can possibly match, found by
// table lookup instead of a scan of the whole list, and tested with the list's validity rules
// compiled per row.
//
// Bits [shift1, shift1 + bits1) of the word pick a bucket; the bucket holds, in list order, the
// rows whose fixed bits agree with those index bits. A bucket with more than splitAbove rows is
// split once more by bits [shift2, shift2 + bits2). find tests every row of the word's bucket
// and answers the last valid one, which is what a scan of the whole list answers, since a row
// outside the bucket cannot match the word.
//
// When every row of the list reads only bits [directShift, directShift + directBits) of a word
// (its fixed bits and the fields its rules test), and at most whether the word is parallel, the
// answer is a function of those bits (and of that flag, when directParallel is set): it is then
// computed once for every value and looked up. The exhaustive decoder test compares find with
// the scan for every 24-bit word.
//
// Built once, read-only afterwards: any thread. Nothing blocks, allocates or fails after
// construction.

#include "dsp/core/opcodeTypes.h"

#include <cstdint>
#include <vector>

namespace dsp56k
{
	class OpcodeDecodeTable
	{
	public:
		struct Layout
		{
			uint32_t shift1 = 0, bits1 = 0;
			uint32_t shift2 = 0, bits2 = 0;
			uint32_t splitAbove = 255;
			uint32_t directShift = 0, directBits = 0; // no direct table without bits
			bool directParallel = false;			  // the direct index includes isParallelOpcode
		};

		OpcodeDecodeTable(const std::vector<const OpcodeInfo*>& _list, const Layout& _layout);

		const OpcodeInfo* find(TWord _word) const
		{
			if (!m_direct.empty())
			{
				uint32_t index = (_word >> m_layout.directShift) & m_directMask;
				if (m_layout.directParallel && isParallelOpcode(_word))
					index |= 1u << m_layout.directBits;
				const uint8_t row = m_direct[index];
				return row == noRow ? nullptr : m_rows[row].info;
			}
			return findInBucket(_word);
		}

		// The most rows any word's bucket holds.
		uint32_t getMaxCandidates() const { return m_maxCandidates; }
		// Whether words are answered from the direct table.
		bool isDirect() const { return !m_direct.empty(); }

	private:
		static constexpr uint8_t noRow = 0xff;

		const OpcodeInfo* findInBucket(TWord _word) const
		{
			uint32_t entry = m_buckets[(_word >> m_layout.shift1) & m_mask1];
			if (entry & splitFlag)
				entry = m_subBuckets[(((entry & ~splitFlag) >> offsetShift) << m_layout.bits2) | ((_word >> m_layout.shift2) & m_mask2)];

			const uint16_t* candidate = &m_candidates[entry >> offsetShift];
			const uint16_t* const end = candidate + (entry & countMask);
			const OpcodeInfo* found = nullptr;
			for (; candidate != end; ++candidate)
			{
				const FixedBits& fixed = m_fixed[*candidate];
				if ((_word & fixed.mask) == fixed.bits && m_rows[*candidate].isValid(_word))
					found = m_rows[*candidate].info;
			}
			return found;
		}

		// A bucket entry: the first candidate (or, with splitFlag, the sub-table) in bits 8-30,
		// the number of candidates in bits 0-7.
		static constexpr uint32_t countMask = 0xff;
		static constexpr uint32_t splitFlag = 0x80000000;
		static constexpr uint32_t offsetShift = 8;

		struct FieldRef
		{
			uint8_t shift = 0;
			uint8_t width = 0; // 0 without the field: its value reads 0

			TWord mask() const { return (1u << width) - 1; }
			TWord value(TWord _word) const { return (_word >> shift) & mask(); }
		};

		// One validity rule of a row, with the fields it reads.
		struct Check
		{
			enum Kind : uint8_t
			{
				BitNumber,			   // a: at most 23
				AluSource,			   // a: not 1 to 3
				AluSourceNonParallel,  // a: not 1 to 3 for a non-parallel word
				DataRegister,		   // a: at least 4
				RegisterCode,		   // a: a valid register code
				RegisterCodeSplit,	   // a above the three bits of b: a valid register code
				ControlRegister,	   // a: a control-register code
				EffectiveAddressMode6, // a (MMM) = 6: b (RRR) is absolute or immediate as allowed
			};
			Kind kind;
			FieldRef a, b, c; // c: W of the immediate form, width 0 without it
		};

		// A row's fixed bits, kept apart from the rest so that the candidates' tests stay in few
		// cache lines.
		struct FixedBits
		{
			uint32_t mask = 0;
			uint32_t bits = 0;
		};

		struct Row
		{
			uint32_t fixedMask = 0;
			uint32_t fixedBits = 0;
			uint32_t readMask = 0;		// the fixed bits and every field a rule tests
			bool readsParallel = false; // a rule depends on whether the word is parallel
			const OpcodeInfo* info = nullptr;
			bool allowLowRegisterCodes = false;
			bool absoluteAllowed = false;
			bool immediateAllowed = false;
			uint8_t checkCount = 0;
			Check checks[8];

			bool isValid(TWord _word) const;
			bool isValidRegisterCode(TWord _code) const;
		};

		static Row compile(const OpcodeInfo& _oi);
		uint32_t buildBucket(TWord _indexBits, TWord _indexMask, const std::vector<uint16_t>& _from, std::vector<uint16_t>& _out) const;
		uint32_t appendCandidates(const std::vector<uint16_t>& _rows);
		void buildDirect();

		Layout m_layout;
		uint32_t m_mask1;
		uint32_t m_mask2;
		uint32_t m_directMask;
		std::vector<Row> m_rows;			// the list's rows, in list order
		std::vector<FixedBits> m_fixed;		// the same rows' fixed bits
		std::vector<uint32_t> m_buckets;	// 2^bits1 entries
		std::vector<uint32_t> m_subBuckets; // 2^bits2 entries per split bucket
		std::vector<uint16_t> m_candidates; // row indices, bucket after bucket
		std::vector<uint8_t> m_direct;		// row index or noRow per direct index
		uint32_t m_maxCandidates = 0;
	};
} // namespace dsp56k
