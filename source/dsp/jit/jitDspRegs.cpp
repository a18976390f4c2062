/*
 * Turns the code generators' register requests into cache calls or direct field accesses; the
 * emitted host code does the work when the block runs. A read of a cached register binds the
 * caller's value to the locked slot or copies into a given register, while a write goes through
 * the cache, which stores it later. EP, VBA, SZ, OMR, SP and SC bypass the cache, so each access
 * is a load or store of the field. During a parallel instruction accumulator reads still take A
 * and B while writes collect in the copy slots, and JitAccumulatorCopy follows the same path.
 */
#include "dsp/jit/jitDspRegs.h"

#include "dsp/core/logging.h"
#include "dsp/core/registers.h"
#include "dsp/jit/jitDspValue.h"
#include "dsp/jit/jitEmitContext.h"

#include <exception>
#include <iomanip>

namespace dsp56k
{
	namespace x86 = asmjit::x86;
	using Origin = DspValue::Origin;

	namespace
	{
		// Every bit below the highest set bit set.
		uint32_t smear(uint32_t _m)
		{
			// The first line spreads the top bit over four positions, the next two over 8 and 16,
			// enough for values of up to 16 bits. For 0x27 the >> 1 term gives 0x37 and the >> 2
			// term completes 0x3f.
			uint32_t m = _m | _m >> 1 | _m >> 2 | _m >> 3;
			m |= m >> 4;
			m |= m >> 8;
			return m;
		}
	} // namespace

	x86::Builder& JitDspRegs::builder() const
	{
		return m_ctx.builder();
	}

	x86::Mem JitDspRegs::field(const void* _field, uint32_t _size) const
	{
		return m_ctx.cache().memOperand(_field, _size);
	}

	void JitDspRegs::getSlotValue(DspValue& _out, JitDspRegSlot _slot)
	{
		// The value works on the slot's own host register and keeps it locked. Read access does
		// not mark the slot dirty, so a caller that wants to change the value calls toTemp first
		// and writes back through a setter.
		_out = DspValue(m_ctx, _slot, JitAccess::Read);
	}

	void JitDspRegs::getR(DspValue& _out, uint32_t _n)
	{
		getSlotValue(_out, jitSlot(JitSlot_R0, _n));
	}

	void JitDspRegs::getN(DspValue& _out, uint32_t _n)
	{
		getSlotValue(_out, jitSlot(JitSlot_N0, _n));
	}

	void JitDspRegs::getM(DspValue& _out, uint32_t _n)
	{
		getSlotValue(_out, jitSlot(JitSlot_M0, _n));
	}

	void JitDspRegs::setR(uint32_t _n, const DspValue& _value)
	{
		m_ctx.cache().write(jitSlot(JitSlot_R0, _n), _value);
	}

	void JitDspRegs::setN(uint32_t _n, const DspValue& _value)
	{
		m_ctx.cache().write(jitSlot(JitSlot_N0, _n), _value);
	}

	void JitDspRegs::setM(uint32_t _n, DspValue& _value)
	{
		m_ctx.cache().write(jitSlot(JitSlot_M0, _n), _value);

		auto& b = builder();

		// An immediate that get() has already turned into a temporary no longer counts as one; it
		// takes the emitted path below, which tells the same four cases apart at run time.
		if (_value.isImmediate())
		{
			const auto m = static_cast<uint32_t>(_value.getImmediate()) & 0xffffff;

			// Only the words that change are fetched: a write-only fetch marks the slot dirty.
			const auto setMod = [&](uint32_t _v)
			{
				DspValue mod(m_ctx, jitSlot(JitSlot_Modulo0, _n), JitAccess::Write);
				b.mov(mod.get(), asmjit::imm(_v));
			};
			const auto setMask = [&](uint32_t _v)
			{
				DspValue mask(m_ctx, jitSlot(JitSlot_Mask0, _n), JitAccess::Write);
				b.mov(mask.get(), asmjit::imm(_v));
			};

			// Linear addressing. It is tested first because 0xffffff would otherwise end up in the
			// multiple wrap-around branch.
			if (m == 0xffffff)
			{
				setMod(0);
				setMask(0xffffff);
			}
			else if ((m & 0xffff) == 0)
			{
				// Only the low 16 bits decide, so 0x010000 is treated like 0.
				setMask(0);
			}
			else if ((m & 0xffff) <= 0x7fff)
			{
				// Modulo addressing keeps the buffer length and the mask of the power-of-two block
				// around it: M = 0x27 gives a modulo word of 0x28 and a mask of 0x3f.
				setMask(smear(m));
				setMod(m + 1);
			}
			else
			{
				// Multiple wrap-around: the low 14 bits are the mask, and the modulo word becomes
				// 0xffffffff, a value no buffer length reaches. M = 0x801f gives a mask of 0x1f. A
				// mask such as 0x13, which smears to 0x1f, is logged but still used as it is.
				const uint32_t mask = m & 0x3fff;
				if (smear(mask) != mask)
					LOG("Configured multiple-wrap-around mode with non power-of-two size!" << std::hex << std::setw(6) << std::setfill('0')
																						   << mask);
				setMask(mask);
				setMod(0xffffffff);
			}
			return;
		}

		// Reverse-carry reads no modulo word: it keeps the one it had, as for an immediate M.
		DspValue mod(m_ctx, jitSlot(JitSlot_Modulo0, _n), JitAccess::ReadWrite);
		// The slots are fetched before the first jump, so that a load or spill emitted by a fetch
		// runs on each path and the cache's bookkeeping holds whichever branch is taken.
		DspValue mask(m_ctx, jitSlot(JitSlot_Mask0, _n), JitAccess::Write);
		const auto v = _value.get().r32();
		const auto modR = mod.get();
		const auto maskR = mask.get();

		const auto linear = b.newLabel();
		const auto modulo = b.newLabel();
		const auto end = b.newLabel();

		b.cmp(v, asmjit::imm(0xffffff));
		b.jz(linear);

		// Reverse-carry: a mask of 0 (the low 16 bits), the modulo word as it was.
		b.mov(maskR, v);
		b.and_(maskR, asmjit::imm(0xffff));
		b.jz(end);

		b.cmp(maskR, asmjit::imm(0x7fff));
		// The AND left at most 0xffff in maskR, so the signed jump orders the values like an
		// unsigned one.
		b.jle(modulo);

		// multiple wrap-around
		b.and_(maskR, asmjit::imm(0x3fff));
		b.mov(modR, asmjit::imm(0xffffffff));
		b.jmp(end);

		{
			JitRcxGuard rcx(m_ctx);
			b.bind(modulo);
			// The length has to be taken from maskR here, before maskR is rebuilt as the mask.
			b.lea(modR.r32(), x86::ptr(maskR.r64(), 1));
			// bsr finds the highest set bit of M, and (2 << index) - 1 sets that bit and those
			// below: 0x27 has index 5, so 0x40 - 1 = 0x3f, as smear gives. bsr is undefined for 0,
			// which cannot arrive here because the low 16 bits were tested.
			b.bsr(x86::ecx, v);
			b.mov(maskR, asmjit::imm(2));
			b.shl(maskR, x86::cl);
			b.dec(maskR);
			b.jmp(end);

			b.bind(linear);
			b.xor_(modR, modR);
			b.mov(maskR, asmjit::imm(0xffffff));
			b.bind(end);
		}
	}

	x86::Gp JitDspRegs::getSR(JitAccess _access)
	{
		return m_ctx.cache().acquire(JitSlot_SR, _access);
	}

	void JitDspRegs::getSR(DspValue& _out)
	{
		getSlotValue(_out, JitSlot_SR);
	}

	void JitDspRegs::setSR(const DspValue& _value)
	{
		m_ctx.cache().write(JitSlot_SR, _value);
	}

	x86::Gp JitDspRegs::getLC(JitAccess _access)
	{
		return m_ctx.cache().acquire(JitSlot_LC, _access);
	}

	x86::Gp JitDspRegs::getLA()
	{
		return m_ctx.cache().acquire(JitSlot_LA, JitAccess::Write);
	}

	void JitDspRegs::getLA(DspValue& _out)
	{
		// A value that already has a register receives a copy and stays independent of the slot;
		// one without is bound to the slot and locks it.
		if (_out.hasRegister())
			m_ctx.cache().read(_out.get().r64(), JitSlot_LA);
		else
			getSlotValue(_out, JitSlot_LA);
	}

	void JitDspRegs::getLC(DspValue& _out)
	{
		if (_out.hasRegister())
			m_ctx.cache().read(_out.get().r64(), JitSlot_LC);
		else
			getSlotValue(_out, JitSlot_LC);
	}

	void JitDspRegs::setLA(const DspValue& _value)
	{
		m_ctx.cache().write(JitSlot_LA, _value);
	}

	void JitDspRegs::setLC(const DspValue& _value)
	{
		m_ctx.cache().write(JitSlot_LC, _value);
	}

	void JitDspRegs::setPC(const DspValue& _value)
	{
		m_ctx.cache().write(JitSlot_PC, _value);
	}

	void JitDspRegs::getAccumulator(const x86::Gp& _out, uint32_t _acc)
	{
		// Reads A or B even during a parallel instruction, so its other half still sees the value
		// from before the instruction.
		m_ctx.cache().read(_out, jitSlot(JitSlot_A, _acc));
	}

	void JitDspRegs::setAccumulator(uint32_t _acc, const DspValue& _value)
	{
		auto& cache = m_ctx.cache();
		const auto s = jitSlot(cache.isParallel() ? JitSlot_ACopy : JitSlot_A, _acc);
		cache.write(s, _value);
		// Masked in the cache's own register after the write, because a carry can leave bits set
		// above bit 55 and the cache expects them zero. This relies on the slot sitting in a GP
		// register after the write.
		mask56(cache.gpReg(s));
		// Without the lock a later request could spill the copy before commitParallel moves it.
		if (cache.isParallel())
			cache.lock(s);
	}

	void JitDspRegs::clrAccumulator(uint32_t _acc)
	{
		auto& cache = m_ctx.cache();
		const auto s = jitSlot(cache.isParallel() ? JitSlot_ACopy : JitSlot_A, _acc);
		const auto r = cache.acquire(s, JitAccess::Write);
		// The 32-bit xor clears the whole 64-bit register, so mask56 is not needed.
		builder().xor_(r.r32(), r.r32());
		if (cache.isParallel())
			cache.lock(s);
	}

	void JitDspRegs::getXY(const x86::Gp& _out, uint32_t _xy)
	{
		m_ctx.cache().read(_out, jitSlot(JitSlot_X, _xy));
	}

	x86::Gp JitDspRegs::getXY(uint32_t _xy, JitAccess _access)
	{
		return m_ctx.cache().acquire(jitSlot(JitSlot_X, _xy), _access);
	}

	void JitDspRegs::setXY(uint32_t _xy, const x86::Gp& _reg)
	{
		// The mask works on the caller's register, which loses its bits above 47 too.
		mask48(_reg);
		const auto r = m_ctx.cache().acquire(jitSlot(JitSlot_X, _xy), JitAccess::Write);
		builder().mov(r, _reg.r64());
	}

	void JitDspRegs::loadFromDspReg(DspValue& _value, const void* _field)
	{
		// A 24-bit value with a register is loaded in place; others get a temporary. The 32-bit
		// load clears the upper half, as the 24-bit layout requires.
		if (!_value.hasRegister() || _value.getBitWidth() != 24)
			_value.temp(Origin::Temp24);
		builder().mov(_value.get().r32(), field(_field, 4));
	}

	void JitDspRegs::storeToDspReg(const void* _field, DspValue& _value)
	{
		// A constant is stored as an immediate, so it takes up no host register.
		if (_value.isConstant())
			builder().mov(field(_field, 4), asmjit::imm(static_cast<uint32_t>(_value.getImmediate())));
		else
			builder().mov(field(_field, 4), _value.get().r32());
	}

	void JitDspRegs::getEP(DspValue& _out)
	{
		loadFromDspReg(_out, &m_ctx.dspRegs().ep);
	}
	void JitDspRegs::setEP(DspValue& _value)
	{
		storeToDspReg(&m_ctx.dspRegs().ep, _value);
	}
	void JitDspRegs::getVBA(DspValue& _out)
	{
		loadFromDspReg(_out, &m_ctx.dspRegs().vba);
	}
	void JitDspRegs::setVBA(DspValue& _value)
	{
		storeToDspReg(&m_ctx.dspRegs().vba, _value);
	}
	void JitDspRegs::getSZ(DspValue& _out)
	{
		loadFromDspReg(_out, &m_ctx.dspRegs().sz);
	}
	void JitDspRegs::setSZ(DspValue& _value)
	{
		storeToDspReg(&m_ctx.dspRegs().sz, _value);
	}
	void JitDspRegs::getOMR(DspValue& _out)
	{
		loadFromDspReg(_out, &m_ctx.dspRegs().omr);
	}
	void JitDspRegs::setOMR(DspValue& _value)
	{
		storeToDspReg(&m_ctx.dspRegs().omr, _value);
	}
	void JitDspRegs::getSP(DspValue& _out)
	{
		loadFromDspReg(_out, &m_ctx.dspRegs().sp);
	}
	void JitDspRegs::setSP(DspValue& _value)
	{
		storeToDspReg(&m_ctx.dspRegs().sp, _value);
	}

	void JitDspRegs::getSC(DspValue& _out)
	{
		if (!_out.hasRegister() || _out.getBitWidth() != 8)
			_out.temp(Origin::Temp8);
		// SC is a single byte; a 32-bit load would also bring in its three neighbours.
		builder().movzx(_out.get().r32(), field(&m_ctx.dspRegs().sc, 1));
	}

	void JitDspRegs::setSC(DspValue& _value)
	{
		// Stores one byte only, leaving the fields next to SC untouched.
		if (_value.isConstant())
			builder().mov(field(&m_ctx.dspRegs().sc, 1), asmjit::imm(static_cast<uint8_t>(_value.getImmediate())));
		else
			builder().mov(field(&m_ctx.dspRegs().sc, 1), _value.get().r8());
	}

	x86::Mem JitDspRegs::ssEntry() const
	{
		auto m = field(&m_ctx.dspRegs().ss[0], 8);
		// Adds rax * 8, the size of an entry, so rax must hold SP & 15 when the emitted access
		// runs.
		m.setIndex(x86::rax, 3);
		return m;
	}

	void JitDspRegs::getSS(const x86::Gp& _out)
	{
		JitScratchLock rax(m_ctx);
		auto& b = builder();
		b.mov(x86::eax, field(&m_ctx.dspRegs().sp, 4));
		// SP comes from its field, so the last setSP emitted before this selects the entry. Higher
		// bits are dropped: SP = 0x12 selects entry 2.
		b.and_(x86::eax, asmjit::imm(15));
		b.mov(_out.r64(), ssEntry());
	}

	void JitDspRegs::setSS(const std::function<void(const x86::Gp&)>& _edit, bool _load)
	{
		JitScratchLock rax(m_ctx);
		auto& b = builder();
		b.mov(x86::eax, field(&m_ctx.dspRegs().sp, 4));
		b.and_(x86::eax, asmjit::imm(15));

		JitGpTemp t(m_ctx);
		// Without the load the temporary starts undefined, and _edit has to fill all 64 bits.
		if (_load)
			b.mov(t.get(), ssEntry());
		_edit(t.get());
		b.mov(ssEntry(), t.get());
	}

	void JitDspRegs::mask56(const x86::Gp& _reg)
	{
		// A pair of shifts, because an x86 AND takes no 56-bit immediate. The shifts change the
		// host flags, so flags of an earlier operation must be used before this.
		builder().shl(_reg.r64(), asmjit::imm(8));
		builder().shr(_reg.r64(), asmjit::imm(8));
	}

	void JitDspRegs::mask48(const x86::Gp& _reg)
	{
		builder().shl(_reg.r64(), asmjit::imm(16));
		builder().shr(_reg.r64(), asmjit::imm(16));
	}

	// JitAccumulatorCopy

	JitAccumulatorCopy::JitAccumulatorCopy(JitEmitContext& _ctx, uint32_t _acc, JitAccess _access)
		: m_ctx(_ctx), m_temp(_ctx, _ctx.gpPool()), m_access(_access), m_acc(_acc)
	{
		// A write-only copy starts undefined and must be filled before the scope ends, since the
		// destructor writes it back.
		if (reads(m_access))
			m_ctx.cache().read(m_temp.get(), jitSlot(JitSlot_A, m_acc));
	}

	JitAccumulatorCopy::~JitAccumulatorCopy()
	{
		// A compile that failed is not finished: nothing more is emitted while it unwinds.
		if (!writes(m_access) || std::uncaught_exceptions())
			return;
		// The value adopts the temporary without a copy; setAccumulator then masks it and chooses
		// the slot.
		const DspValue value(m_ctx, std::move(m_temp));
		m_ctx.jitRegs().setAccumulator(m_acc, value);
	}

	x86::Gp JitAccumulatorCopy::get() const
	{
		return m_temp.get();
	}
} // namespace dsp56k
