/*
 * Turns one search list into lookup tables for decoding. The constructor compiles the rows, sorts
 * their indices into buckets and then tries to build the direct table, which takes its answers
 * from findInBucket and so needs the finished buckets. If the direct table cannot represent the
 * list, it stays empty and find keeps using the buckets. The compiled rules must accept the same
 * words as Opcodes::isValid, so a rule changed in one place has to change in the other.
 */
#include "dsp/core/opcodeDecodeTable.h"

#include "dsp/core/opcodes.h"
#include "dsp/core/registerCodes.h"

#include <algorithm>
#include <map>

namespace dsp56k
{
	OpcodeDecodeTable::OpcodeDecodeTable(const std::vector<const OpcodeInfo*>& _list, const Layout& _layout)
		: m_layout(_layout), m_mask1((1u << _layout.bits1) - 1), m_mask2((1u << _layout.bits2) - 1),
		  m_directMask((1u << _layout.directBits) - 1)
	{
		m_rows.reserve(_list.size());
		m_fixed.reserve(_list.size());
		std::vector<uint16_t> all;
		for (const auto* oi : _list)
		{
			// The size before the push is the index of the new row, so all lists the rows in list
			// order; m_fixed below uses the same index.
			all.push_back(static_cast<uint16_t>(m_rows.size()));
			m_rows.push_back(compile(*oi));
			m_fixed.push_back({m_rows.back().fixedMask, m_rows.back().fixedBits});
		}

		const TWord indexMask1 = m_mask1 << _layout.shift1;
		const TWord indexMask2 = m_mask2 << _layout.shift2;
		std::map<std::vector<uint16_t>, uint32_t> shared; // equal candidate lists are stored once
		auto entryFor = [&](const std::vector<uint16_t>& _rows)
		{
			m_maxCandidates = std::max(m_maxCandidates, static_cast<uint32_t>(_rows.size()));
			auto it = shared.find(_rows);
			if (it == shared.end())
				it = shared.emplace(_rows, appendCandidates(_rows)).first;
			// The count has eight bits, so a candidate list may hold at most 255 rows before it
			// would spill into the offset. Three rows stored from offset 5 give 0x503.
			return (it->second << offsetShift) | static_cast<uint32_t>(_rows.size());
		};

		m_buckets.resize(size_t{1} << _layout.bits1);
		std::vector<uint16_t> rows, subRows;
		for (uint32_t b = 0; b < m_buckets.size(); ++b)
		{
			buildBucket(b << _layout.shift1, indexMask1, all, rows);
			if (rows.size() <= _layout.splitAbove)
			{
				m_buckets[b] = entryFor(rows);
				continue;
			}
			// Taken before the resize, this is the number of the new sub-table: with bits2 = 6 and
			// 128 entries present it is 2, and its entries are 128 to 191.
			const auto sub = static_cast<uint32_t>(m_subBuckets.size() >> _layout.bits2);
			m_buckets[b] = (sub << offsetShift) | splitFlag;
			m_subBuckets.resize(m_subBuckets.size() + (size_t{1} << _layout.bits2));
			for (uint32_t s = 0; s <= m_mask2; ++s)
			{
				// Filtering the bucket's own rows, not the whole list, applies both index ranges
				// together.
				buildBucket(s << _layout.shift2, indexMask2, rows, subRows);
				m_subBuckets[(sub << _layout.bits2) | s] = entryFor(subRows);
			}
		}

		if (_layout.directBits)
			buildDirect();
	}

	void OpcodeDecodeTable::buildDirect()
	{
		constexpr TWord parallelBits = 0xfe4000; // what isParallelOpcode looks at
		const TWord indexMask = m_directMask << m_layout.directShift;

		bool readsParallel = false;
		for (const Row& row : m_rows)
		{
			if (row.readMask & ~indexMask)
				return; // an answer would depend on bits outside the index: buckets only
			readsParallel |= row.readsParallel;
		}
		// The flag matters only if a rule reads it and the index does not already contain the bits
		// that determine it. An index over bits 23-8 contains them; one over bits 7-0 does not.
		const bool flag = readsParallel && (parallelBits & ~indexMask) != 0;
		if (flag && !m_layout.directParallel)
			return;
		// Row numbers are stored in a byte and 0xff means no row, so the last usable number is
		// 254.
		if (m_rows.size() >= noRow)
			return;

		// One word per index: its bits outside the index are read by no row, so any will do, as
		// long as they give the word the parallel flag of the index.
		const uint32_t values = 1u << m_layout.directBits;
		m_direct.resize(m_layout.directParallel ? 2 * values : values, noRow);
		for (uint32_t index = 0; index < m_direct.size(); ++index)
		{
			const TWord bits = (index & m_directMask) << m_layout.directShift;
			const bool parallel = index >= values;
			TWord word = bits;
			for (const TWord outside : {TWord{0}, TWord{0x100000}, TWord{0x080000}})
			{
				// Masking with ~indexMask keeps the trial value from changing the index bits.
				// Without directParallel the first trial is taken.
				word = bits | (outside & ~indexMask);
				if (!m_layout.directParallel || isParallelOpcode(word) == parallel)
					break;
			}
			if (m_layout.directParallel && isParallelOpcode(word) != parallel)
			{
				m_direct.clear(); // no such word: buckets only
				return;
			}
			// find would already read m_direct here, since it is no longer empty, and return its
			// unfilled entries; the buckets are complete.
			const OpcodeInfo* oi = findInBucket(word);
			for (uint32_t r = 0; oi && r < m_rows.size(); ++r)
			{
				if (m_rows[r].info == oi)
					m_direct[index] = static_cast<uint8_t>(r);
			}
		}
	}

	uint32_t OpcodeDecodeTable::buildBucket(TWord _indexBits, TWord _indexMask, const std::vector<uint16_t>& _from,
											std::vector<uint16_t>& _out) const
	{
		_out.clear();
		for (const uint16_t r : _from)
		{
			const Row& row = m_rows[r];
			// XOR marks the bits that differ, and the masks keep those the row fixes and the index
			// covers. A row with a field letter inside the index range therefore lands in several
			// buckets.
			if (((_indexBits ^ row.fixedBits) & row.fixedMask & _indexMask) == 0)
				_out.push_back(r);
		}
		return static_cast<uint32_t>(_out.size());
	}

	uint32_t OpcodeDecodeTable::appendCandidates(const std::vector<uint16_t>& _rows)
	{
		const auto offset = static_cast<uint32_t>(m_candidates.size());
		// The order must be kept, because findInBucket lets the last valid candidate win.
		m_candidates.insert(m_candidates.end(), _rows.begin(), _rows.end());
		return offset;
	}

	// The validity rules of Opcodes::isValid, reduced to the fields each row has.
	OpcodeDecodeTable::Row OpcodeDecodeTable::compile(const OpcodeInfo& _oi)
	{
		Row r;
		r.fixedMask = _oi.mask0 | _oi.mask1;
		r.fixedBits = _oi.mask1;
		r.info = &_oi;

		const Instruction i = _oi.instruction;
		r.allowLowRegisterCodes = i == Lra_Rn || i == Lra_xxxx || i == Lua_ea || i == Lua_Rn;
		r.absoluteAllowed = (_oi.extensionKind & OpcodeInfo::EffectiveAddress) != 0;
		r.immediateAllowed = (_oi.extensionKind & OpcodeInfo::ImmediateData) != 0;

		auto has = [i](Field _f) { return Opcodes::hasField(i, _f); };
		auto ref = [i](Field _f)
		{
			const auto& fi = Opcodes::getFieldInfo(i, _f);
			return FieldRef{static_cast<uint8_t>(fi.shift), static_cast<uint8_t>(fi.width)};
		};
		r.readMask = r.fixedMask;
		auto add = [&](Check::Kind _kind, Field _a, FieldRef _b = {}, FieldRef _c = {})
		{
			const Check c{_kind, ref(_a), _b, _c};
			// A rule that reads a bit must record it here, since buildDirect relies on readMask to
			// decide whether the index determines the answer. An absent field has width 0 and adds
			// nothing.
			for (const FieldRef& f : {c.a, c.b, c.c})
				r.readMask |= f.mask() << f.shift;
			r.readsParallel |= _kind == Check::AluSourceNonParallel;
			// checks has eight places, so a row may collect at most eight rules.
			r.checks[r.checkCount++] = c;
		};

		if (has(Field_bbbbb))
			add(Check::BitNumber, Field_bbbbb);
		// These three instructions reject codes 1 to 3 even in a parallel word, so their answer
		// does not depend on the parallel flag.
		if (has(Field_JJJ))
			add(i == Cmp_S1S2 || i == Cmpm || i == Tfr ? Check::AluSource : Check::AluSourceNonParallel, Field_JJJ);
		if (has(Field_DDDD))
			add(Check::DataRegister, Field_DDDD);
		for (const Field f : {Field_dddddd, Field_ddddd})
		{
			if (has(f))
				add(Check::RegisterCode, f);
		}
		if (has(Field_dd) && has(Field_ddd))
			add(Check::RegisterCodeSplit, Field_dd, ref(Field_ddd));
		for (const Field f : {Field_eeeee, Field_eeeeee})
		{
			if (has(f))
				add(Check::RegisterCode, f);
		}
		if (has(Field_DDDDD))
			add(Check::ControlRegister, Field_DDDDD);
		// RRR and W read 0 without their fields, as the field access gives them.
		if (has(Field_MMM))
			add(Check::EffectiveAddressMode6, Field_MMM, ref(Field_RRR), ref(Field_W));
		return r;
	}

	bool OpcodeDecodeTable::Row::isValidRegisterCode(const TWord _code) const
	{
		if (_code < 4 && !allowLowRegisterCodes)
			return false;
		return registerOfCode(_code) != DspRegNone;
	}

	// Tests the compiled rules but not the fixed bits, which findInBucket compares first.
	bool OpcodeDecodeTable::Row::isValid(const TWord _word) const
	{
		for (uint32_t k = 0; k < checkCount; ++k)
		{
			const Check& c = checks[k];
			const TWord v = c.a.value(_word);
			switch (c.kind)
			{
			case Check::BitNumber:
				if (v > 23)
					return false;
				break;
			case Check::AluSourceNonParallel:
				// This leaves the switch, so a parallel word passes the rule; other words fall
				// through to the range test.
				if (isParallelOpcode(_word))
					break;
				[[fallthrough]];
			case Check::AluSource:
				if (v >= 1 && v <= 3)
					return false;
				break;
			case Check::DataRegister:
				if (v < 4)
					return false;
				break;
			case Check::RegisterCode:
				if (!isValidRegisterCode(v))
					return false;
				break;
			case Check::RegisterCodeSplit:
				// The two fields form one five-bit code: 2 and 5 give 0x15.
				if (!isValidRegisterCode((v << 3) | c.b.value(_word)))
					return false;
				break;
			case Check::ControlRegister:
				if (controlRegisterOfCode(v) == DspRegNone)
					return false;
				break;
			case Check::EffectiveAddressMode6:
				if (v != 6)
					break;
				switch (c.b.value(_word))
				{
				case 0:
					if (!absoluteAllowed)
						return false;
					break;
				case 4:
					// Width 0 means the row has no W to test. Otherwise W must be 1, as an
					// immediate cannot be written to.
					if (!immediateAllowed || (c.c.width && c.c.value(_word) != 1))
						return false;
					break;
				default:
					return false;
				}
				break;
			}
		}
		return true;
	}
} // namespace dsp56k
