#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/dsp.h"
#include "dsp/jit/jitEmitHelpers.h"
#include "dsp/jit/jitOptions.h"

#include <optional>

// Address-register updates: Rn moved by an offset (a register the update may change) or by 1 with
// the arithmetic of its modifier Mn. The mode of Mn is fixed by the chain the block is compiled
// for, so no mode is tested at run time and no update branches: wrapping uses cmov (but for the
// steps by 1 a REP repeats, where the host predicts the wrap). Mn and its mask word are read at
// run time: from the register that caches them, else straight from their home fields as memory
// operands, which costs no cache register (a REP loop over two modulo buffers would otherwise
// hold four of them).

namespace dsp56k
{
	namespace x86 = asmjit::x86;

	namespace
	{
		constexpr uint32_t ModeLinear = 0;
		constexpr uint32_t ModeModulo = 1;
		constexpr uint32_t ModeMultipleWrap = 2;
		constexpr uint32_t ModeBitReverse = 3;

		// Mn or its mask word as an operand. A modifier that an update depends on is not written
		// earlier in its block (such an instruction starts a new block), so the home field holds
		// the value unless the cache holds a newer one: then the cached register is used.
		class AguWord
		{
		public:
			AguWord(JitBlockBuilder& _builder, JitDspRegSlot _slot) : m_lock(_builder)
			{
				auto& cache = _builder.cache();
				if (cache.isInGp(_slot) || cache.isDirty(_slot))
				{
					m_lock.acquire(_slot, JitAccess::Read);
					m_operand = m_lock.get().r32();
				}
				else
				{
					m_operand = cache.memOperand(cache.homeField(_slot), 4);
				}
			}

			const asmjit::Operand& operand() const { return m_operand; }
			bool isReg() const { return m_lock.isAcquired(); }
			x86::Gp reg() const { return m_lock.get(); }

		private:
			JitDspRegLock m_lock;
			asmjit::Operand m_operand;
		};

		void emitWith(x86::Builder& _b, x86::Inst::Id _id, const x86::Gp& _dst, const AguWord& _w)
		{
			_b.emit(_id, _dst, _w.operand());
		}
	} // namespace

	void JitOpEmitter::updateAddressRegister(const Gp& _r, const Gp& _offset, uint32_t _n, bool _add)
	{
		auto& b = emitter();
		const int mode = m_builder.getAddressingMode(_n);
		const auto r = _r.r32();
		switch (mode)
		{
		case ModeModulo:
			updateModulo(_r, _offset, _n, _add);
			break;
		case ModeMultipleWrap:
			updateMultipleWrap(_r, _offset, _n, _add);
			break;
		case ModeBitReverse:
			if (m_builder.options().bitReverseAddressing)
				updateBitReverse(_r, _offset, _add);
			break;
		default:
			if (_add)
				b.add(r, _offset.r32());
			else
				b.sub(r, _offset.r32());
			break;
		}
		b.and_(r, asmjit::imm(0xffffff));
	}

	void JitOpEmitter::updateAddressRegister(const Gp& _r, uint32_t _n, bool _add)
	{
		auto& b = emitter();
		const int mode = m_builder.getAddressingMode(_n);
		const auto r = _r.r32();
		switch (mode)
		{
		case ModeModulo:
		{
			// Rn stays within 24 bits in both directions: no mask afterwards.
			m_moduloSteps |= 1u << _n;
			if (m_repetitionPhase != JitRepeatCopy::None)
			{
				stepModuloInRepeat(_r, _n, _add);
				return;
			}
			const AguWord m(m_builder, jitSlot(JitSlot_M0, _n));
			const AguWord mask(m_builder, jitSlot(JitSlot_Mask0, _n));
			JitScratchLock rax(m_builder);
			if (_add)
			{
				// From the buffer's last address (or beyond it) one modulus down, as the
				// interpreter corrects: Rn - M where Rn & mask >= M, else Rn + 1.
				b.mov(x86::eax, r);
				emitWith(b, x86::Inst::kIdAnd, x86::eax, mask);
				emitWith(b, x86::Inst::kIdCmp, x86::eax, m);
				b.mov(x86::eax, asmjit::imm(-1));
				emitWith(b, x86::Inst::kIdCmovae, x86::eax, m);
				b.sub(r, x86::eax);
			}
			else
			{
				// At the buffer's base to its last address, else one down.
				emitWith(b, x86::Inst::kIdMov, x86::eax, m);
				b.add(x86::eax, r);
				if (mask.isReg())
					b.test(r, mask.reg().r32());
				else
					b.test(mask.operand().as<x86::Mem>(), r);
				b.lea(r, x86::ptr(_r.r64(), -1));
				b.cmove(r, x86::eax);
			}
			return;
		}
		case ModeMultipleWrap:
			updateMultipleWrap(_r, Gp(), _n, _add);
			break;
		case ModeBitReverse:
			if (m_builder.options().bitReverseAddressing)
			{
				// 1 with its 24 bits reversed.
				bitReverse24(_r);
				if (_add)
					b.add(r, asmjit::imm(0x800000));
				else
					b.sub(r, asmjit::imm(0x800000));
				bitReverse24(_r);
			}
			break;
		default:
			if (_add)
				b.inc(r);
			else
				b.dec(r);
			break;
		}
		b.and_(r, asmjit::imm(0xffffff));
	}

	void JitOpEmitter::stepModuloInRepeat(const Gp& _r, uint32_t _n, bool _add)
	{
		// A repeated instruction steps Rn once per pass, so the wrap is a branch the host predicts
		// (taken once per lap of the buffer) rather than a cmov: Rn then depends on nothing but its
		// own inc or dec from one pass to the next, where the compare chain made every pass wait
		// for the one before. The rules are the interpreter's, for an Rn beyond its buffer too.
		auto& b = emitter();
		const auto r = _r.r32();
		if (m_moduloNoWrap)
		{
			if (_add)
				b.inc(r);
			else
				b.dec(r);
			return;
		}
		// Both words are taken before the branch: neither path may move the cache alone.
		const AguWord mask(m_builder, jitSlot(JitSlot_Mask0, _n));
		std::optional<AguWord> m;
		if (!m_moduloPowerOfTwo)
			m.emplace(m_builder, jitSlot(JitSlot_M0, _n));
		const auto& modulus = m ? *m : mask;
		const auto testMask = [&]()
		{
			if (mask.isReg())
				b.test(r, mask.reg().r32());
			else
				b.test(mask.operand().as<x86::Mem>(), r);
		};
		const auto stepped = b.newLabel();
		if (!_add && m_moduloPowerOfTwo)
		{
			// At the buffer's base (the low bits clear) up by the modulus first: the dec then
			// lands on the last address.
			testMask();
			b.jnz(stepped);
			emitWith(b, x86::Inst::kIdAdd, r, mask);
			b.inc(r);
			b.bind(stepped);
			b.dec(r);
			return;
		}
		if (!_add)
		{
			// From the base (the low bits clear) to the last address; from beyond the buffer
			// (Rn - 1 with its low bits above M) one modulus down.
			JitScratchLock rax(m_builder);
			const auto fromBase = b.newLabel();
			testMask();
			b.jz(fromBase);
			b.dec(r);
			b.mov(x86::eax, r);
			emitWith(b, x86::Inst::kIdAnd, x86::eax, mask);
			emitWith(b, x86::Inst::kIdCmp, x86::eax, modulus);
			b.jbe(stepped);
			emitWith(b, x86::Inst::kIdSub, r, modulus);
			b.dec(r);
			b.jmp(stepped);
			b.bind(fromBase);
			emitWith(b, x86::Inst::kIdAdd, r, modulus);
			b.bind(stepped);
			return;
		}
		if (m_moduloPowerOfTwo)
		{
			// The low bits carry out of the mask only from the last address: back by the modulus.
			b.inc(r);
			testMask();
			b.jnz(stepped);
			emitWith(b, x86::Inst::kIdSub, r, mask);
			b.dec(r);
			b.bind(stepped);
			return;
		}
		// Rn & mask >= M: down by M + 1 first, so that the inc leaves Rn - M.
		JitScratchLock rax(m_builder);
		b.mov(x86::eax, r);
		emitWith(b, x86::Inst::kIdAnd, x86::eax, mask);
		emitWith(b, x86::Inst::kIdCmp, x86::eax, modulus);
		b.jb(stepped);
		emitWith(b, x86::Inst::kIdSub, r, modulus);
		b.dec(r);
		b.bind(stepped);
		b.inc(r);
	}

	bool JitOpEmitter::jumpIfModuloPowersOfTwo(uint32_t _regs, uint32_t _inX, uint32_t _inY, const asmjit::Label& _yes)
	{
		auto& b = emitter();
		auto& cache = m_builder.cache();
		for (uint32_t n = 0; n < 8; ++n)
		{
			for (const auto slot : {jitSlot(JitSlot_M0, n), jitSlot(JitSlot_Mask0, n)})
			{
				if ((_regs & (1u << n)) && (cache.isInGp(slot) || cache.isInXmm(slot) || cache.isDirty(slot)))
					return false;
			}
		}
		const auto no = b.newLabel();
		JitScratchLock rax(m_builder);
		for (uint32_t n = 0; n < 8; ++n)
		{
			if (!(_regs & (1u << n)))
				continue;
			b.mov(x86::eax, cache.memOperand(cache.homeField(jitSlot(JitSlot_M0, n)), 4));
			b.cmp(x86::eax, cache.memOperand(cache.homeField(jitSlot(JitSlot_Mask0, n)), 4));
			b.jne(no);
		}
		// The buffer's last address is Rn with the mask's bits set.
		const auto& memory = m_builder.dsp().memory();
		for (uint32_t n = 0; n < 8; ++n)
		{
			const bool x = (_inX >> n) & 1;
			if (!x && !((_inY >> n) & 1))
				continue;
			const auto r = jitSlot(JitSlot_R0, n);
			if (cache.isInGp(r))
				b.mov(x86::eax, cache.gpReg(r).r32());
			else if (cache.isInXmm(r))
				b.movd(x86::eax, cache.xmmReg(r));
			else
				b.mov(x86::eax, cache.memOperand(cache.homeField(r), 4));
			b.or_(x86::eax, cache.memOperand(cache.homeField(jitSlot(JitSlot_Mask0, n)), 4));
			b.cmp(x86::eax, asmjit::imm(memory.areaSize(x ? MemArea_X : MemArea_Y) - 1));
			b.ja(no);
		}
		b.jmp(_yes);
		b.bind(no);
		return true;
	}

	void JitOpEmitter::updateModulo(const Gp& _r, const Gp& _offset, uint32_t _n, bool _add)
	{
		auto& b = emitter();
		const auto r = _r.r32();
		const auto o = _offset.r32();
		const AguWord m(m_builder, jitSlot(JitSlot_M0, _n));
		const AguWord mask(m_builder, jitSlot(JitSlot_Mask0, _n));
		JitRcxGuard rcx(m_builder);
		JitScratchLock rax(m_builder);

		// The offset as a signed 32-bit value.
		b.shl(o, asmjit::imm(8));
		b.sar(o, asmjit::imm(8));
		// ecx = the buffer's base.
		if (mask.isReg() && hasCpuFeature(asmjit::CpuFeatures::X86::kBMI))
		{
			b.andn(x86::ecx, mask.reg().r32(), r);
		}
		else
		{
			emitWith(b, x86::Inst::kIdMov, x86::ecx, mask);
			b.not_(x86::ecx);
			b.and_(x86::ecx, r);
		}
		if (_add)
			b.add(r, o);
		else
			b.sub(r, o);
		// eax = the modulus, or 0 when the offset is a multiple of the block size: then Rn moves
		// linearly into another buffer.
		emitWith(b, x86::Inst::kIdMov, x86::eax, m);
		b.inc(x86::eax);
		emitWith(b, x86::Inst::kIdAnd, o, mask);
		b.cmovz(x86::eax, o);
		// Below the base: add the modulus.
		b.lea(o, x86::ptr(_r.r64(), x86::rax));
		b.cmp(r, x86::ecx);
		b.cmovl(r, o);
		// Beyond the last address: subtract it.
		emitWith(b, x86::Inst::kIdAdd, x86::ecx, m);
		b.mov(o, r);
		b.sub(o, x86::eax);
		b.cmp(r, x86::ecx);
		b.cmovg(r, o);
	}

	void JitOpEmitter::updateMultipleWrap(const Gp& _r, const Gp& _offset, uint32_t _n, bool _add)
	{
		auto& b = emitter();
		const auto r = _r.r32();
		const AguWord mask(m_builder, jitSlot(JitSlot_Mask0, _n));
		JitScratchLock rax(m_builder);
		// Rn = (Rn & ~mask) | ((Rn +- offset) & mask): the low bits wrap, the high bits stay.
		b.mov(x86::eax, r);
		emitWith(b, x86::Inst::kIdAnd, x86::eax, mask);
		b.xor_(r, x86::eax);
		if (!_offset.isValid())
		{
			if (_add)
				b.inc(x86::eax);
			else
				b.dec(x86::eax);
		}
		else if (_add)
		{
			b.add(x86::eax, _offset.r32());
		}
		else
		{
			b.sub(x86::eax, _offset.r32());
		}
		emitWith(b, x86::Inst::kIdAnd, x86::eax, mask);
		b.or_(r, x86::eax);
	}

	void JitOpEmitter::updateBitReverse(const Gp& _r, const Gp& _offset, bool _add)
	{
		auto& b = emitter();
		bitReverse24(_r);
		bitReverse24(_offset);
		if (_add)
			b.add(_r.r32(), _offset.r32());
		else
			b.sub(_r.r32(), _offset.r32());
		bitReverse24(_r);
	}

	void JitOpEmitter::bitReverse24(const Gp& _r)
	{
		auto& b = emitter();
		const auto r = _r.r32();
		JitScratchLock rax(m_builder);
		const auto swap = [&](uint32_t _hi, uint32_t _lo, uint32_t _shift)
		{
			b.mov(x86::eax, r);
			b.and_(x86::eax, asmjit::imm(_hi));
			b.and_(r, asmjit::imm(_lo));
			b.shr(x86::eax, asmjit::imm(_shift));
			b.shl(r, asmjit::imm(_shift));
			b.or_(r, x86::eax);
		};
		swap(0xaaaaaaaa, 0x55555555, 1);
		swap(0xcccccccc, 0x33333333, 2);
		swap(0xf0f0f0f0, 0x0f0f0f0f, 4);
		// The 32-bit reversal leaves the reversed 24 bits in bits 8-31.
		b.bswap(r);
		b.shr(r, asmjit::imm(8));
	}
} // namespace dsp56k
