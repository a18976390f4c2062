/*
 * Moves an operand between its forms (locked slot, immediate, owned temporary) and emits host
 * moves only where a change of form needs them. A constructor or setImmediate sets the starting
 * form; get() supplies a register on demand, and toTemp() makes the content writable without
 * touching the slot it came from. The width picks the operand size throughout: above 32 bits the
 * 64-bit register form, otherwise the 32-bit form, whose moves clear the upper half.
 */
#include "dsp/jit/jitDspValue.h"

#include "dsp/jit/jitDspRegCache.h"
#include "dsp/jit/jitEmitContext.h"
#include "dsp/jit/jitEmitHelpers.h"

#include <utility>

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	// Sets up the holders with nothing acquired. The other constructors delegate here, so if a
	// later acquire in their bodies throws, the object already counts as constructed and its
	// destructor gives back what was taken.
	DspValue::DspValue(JitEmitContext& _ctx, TempKind _kind)
		: m_ctx(_ctx), m_tempKind(_kind), m_tempReg(_ctx, _ctx.gpPool(), false), m_tempSlot(_ctx), m_scratch(_ctx, false), m_lock(_ctx)
	{
	}

	DspValue::DspValue(JitEmitContext& _ctx, uint64_t _value, Origin _origin) : DspValue(_ctx)
	{
		m_origin = _origin;
		m_width = bitWidthOf(_origin);
		m_immediate = _value;
	}

	DspValue::DspValue(JitEmitContext& _ctx, JitDspRegSlot _slot, JitAccess _access) : DspValue(_ctx)
	{
		m_lock.acquire(_slot, _access);
		// The range test relies on the accumulators and their copies being neighbours in the slot
		// numbering.
		if (_slot >= JitSlot_A && _slot <= JitSlot_BCopy)
			m_origin = Origin::DspReg56;
		else if (_slot == JitSlot_X || _slot == JitSlot_Y)
			m_origin = Origin::DspReg48;
		else
			m_origin = Origin::DspReg24;
		m_width = bitWidthOf(m_origin);
		m_reg = m_width > 32 ? x86::Gp(m_lock.get().r64()) : x86::Gp(m_lock.get().r32());
	}

	DspValue::DspValue(JitEmitContext& _ctx, JitTempReg&& _temp) : DspValue(_ctx)
	{
		m_tempReg = std::move(_temp);
		m_origin = Origin::Temp56;
		m_width = 56;
		m_reg = m_tempReg.get();
	}

	DspValue::DspValue(DspValue&& _other) noexcept : DspValue(_other.m_ctx)
	{
		*this = std::move(_other);
	}

	DspValue& DspValue::operator=(DspValue&& _other) noexcept
	{
		if (this == &_other)
			return *this;

		m_tempReg = std::move(_other.m_tempReg);
		m_tempSlot = std::move(_other.m_tempSlot);

		if (_other.m_scratch.isAcquired())
		{
			// There is only one rax, so the source gives up its claim before this value makes its
			// own.
			_other.m_scratch.release();
			m_scratch.acquire();
		}

		m_lock = std::move(_other.m_lock);

		m_reg = _other.m_reg;
		m_width = _other.m_width;
		m_origin = _other.m_origin;
		m_immediate = _other.m_immediate;
		m_tempKind = _other.m_tempKind;

		// Otherwise the source would go on handing out a register it no longer owns.
		_other.m_reg = x86::Gp();
		_other.m_width = 0;
		_other.m_immediate = 0;
		return *this;
	}

	DspValue::~DspValue()
	{
		m_lock.release();
		m_scratch.release();
		m_tempSlot.release();
		m_tempReg.release();
	}

	int DspValue::bitWidthOf(Origin _origin)
	{
		switch (_origin)
		{
		case Origin::Memory:
			return 24;
		case Origin::DspReg56:
		case Origin::Immediate56:
		case Origin::Temp56:
			return 56;
		case Origin::DspReg48:
		case Origin::Immediate48:
		case Origin::Temp48:
			return 48;
		case Origin::DspReg24:
		case Origin::Immediate24:
		case Origin::Temp24:
			return 24;
		case Origin::DspReg8:
		case Origin::Immediate8:
		case Origin::Temp8:
			return 8;
		// An empty value has width 0; get() and toTemp() turn it into a Temp24.
		default:
			return 0;
		}
	}

	DspValue::Origin DspValue::tempOriginOfWidth(int _width)
	{
		switch (_width)
		{
		case 56:
			return Origin::Temp56;
		case 48:
			return Origin::Temp48;
		case 8:
			return Origin::Temp8;
		default:
			return Origin::Temp24;
		}
	}

	x86::Gp DspValue::getOperand() const
	{
		if (m_tempSlot.isAcquired())
			return m_tempSlot.get().r64();
		if (m_scratch.isAcquired())
			return x86::rax;
		return m_tempReg.get();
	}

	void DspValue::takeTemp()
	{
		// A temporary already owned is reused whatever its kind; m_tempKind matters only when a
		// new one is taken.
		if (isRegValid())
			return;
		switch (m_tempKind)
		{
		case TempKind::CacheSlot:
			m_tempSlot.acquire();
			break;
		case TempKind::Scratch:
			m_scratch.acquire();
			break;
		case TempKind::Pool:
			m_tempReg.acquire();
			break;
		}
	}

	void DspValue::setOperandByWidth(const x86::Gp& _reg)
	{
		m_reg = m_width > 32 ? x86::Gp(_reg.r64()) : x86::Gp(_reg.r32());
	}

	void DspValue::temp(Origin _origin)
	{
		// The content is not kept, so the slot can be unlocked before the temporary is taken,
		// unlike in toTemp.
		if (m_lock.slot() != JitSlot_None)
			m_lock = JitDspRegLock(m_ctx);
		takeTemp();
		m_origin = _origin;
		m_width = bitWidthOf(_origin);
		// Temp48 is given its 64-bit form too: a 32-bit operand would cut the value.
		setOperandByWidth(getOperand());
	}

	void DspValue::toTemp()
	{
		if (isTemp())
			return;

		const int width = m_width;
		const bool imm = isImmediate();
		const auto slotReg = m_reg;

		// Taken before the slot's lock is given up, so that the slot cannot be spilled in between.
		takeTemp();
		const auto t = getOperand();

		// An empty value matches neither branch and ends as a temporary with undefined content.
		if (imm)
		{
			loadImmediate(m_origin, t);
		}
		else if (slotReg.isValid())
		{
			if (width > 32)
				m_ctx.builder().mov(t.r64(), slotReg.r64());
			else
				m_ctx.builder().mov(t.r32(), slotReg.r32());
		}
		// Unlocked only after the copy has been emitted, since slotReg belongs to the slot until
		// then.
		m_lock = JitDspRegLock(m_ctx);

		m_origin = tempOriginOfWidth(width);
		m_width = bitWidthOf(m_origin);
		setOperandByWidth(t);
	}

	const x86::Gp& DspValue::get()
	{
		if (m_reg.isValid())
			return m_reg;

		if (isImmediate())
		{
			// Saved because temp() overwrites m_origin, and loadImmediate chooses the move by the
			// immediate origin.
			const auto immOrigin = m_origin;
			temp(tempOriginOfWidth(m_width));
			loadImmediate(immOrigin, getOperand());
		}
		else
		{
			// Nothing is loaded here: the caller gets a register of the right width to write to.
			temp(m_origin == Origin::None ? Origin::Temp24 : tempOriginOfWidth(m_width));
		}
		return m_reg;
	}

	void DspValue::loadImmediate(Origin _origin, const x86::Gp& _reg) const
	{
		switch (_origin)
		{
		case Origin::Immediate56:
		case Origin::Immediate48:
			m_ctx.builder().mov(_reg.r64(), asmjit::imm(m_immediate));
			break;
		case Origin::Immediate24:
		case Origin::Immediate8:
			m_ctx.builder().mov(_reg.r32(), asmjit::imm(static_cast<uint32_t>(m_immediate)));
			break;
		default:
			break;
		}
	}

	void DspValue::copyTo(const x86::Gp& _dst) const
	{
		auto& b = m_ctx.builder();
		// A value with neither register nor immediate emits nothing, and _dst keeps its old
		// content.
		if (m_reg.isValid())
		{
			if (m_width > 32)
				b.mov(_dst.r64(), m_reg.r64());
			else
				b.mov(_dst.r32(), m_reg.r32());
		}
		else if (isImmediate())
		{
			if (m_width > 32)
				b.mov(_dst.r64(), asmjit::imm(m_immediate));
			else
				b.mov(_dst.r32(), asmjit::imm(static_cast<uint32_t>(m_immediate)));
		}
	}

	void DspValue::convertTo56(const x86::Gp& _dst, const x86::Gp& _src) const
	{
		auto& b = m_ctx.builder();
		const auto dst = _dst.r64();
		// Both ways bring the 24 bits to bits 40-63, so that the value's sign is bit 63. The
		// rotation also wraps the upper bits of _src round to the bottom, so they must be zero as
		// the 24-bit layout says.
		if (_dst.id() == _src.id())
			b.shl(dst, asmjit::imm(40));
		else
			emitRor(b, dst, _src.r64(), 24);
		// The arithmetic shift copies the sign, the logical one clears the top byte: 0x800000 goes
		// from 0x8000000000000000 through 0xff80000000000000 to 0x00ff800000000000.
		b.sar(dst, asmjit::imm(8));
		b.shr(dst, asmjit::imm(8));
	}

	void DspValue::release()
	{
		m_lock.release();
		m_tempReg.release();
		m_tempSlot.release();
		m_scratch.release();
		// Origin, width and immediate stay, so an immediate can still be loaded afterwards, while
		// another value gets a fresh, undefined temporary from get().
		m_reg = x86::Gp();
	}

	void DspValue::setImmediate(uint64_t _value, Origin _origin)
	{
		// Clearing the register first is what makes isConstant() true afterwards. The value is
		// stored unmasked, so it must already fit the width of _origin.
		release();
		m_origin = _origin;
		m_width = bitWidthOf(_origin);
		m_immediate = _value;
	}
} // namespace dsp56k
