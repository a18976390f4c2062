#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/dsp.h"
#include "dsp/jit/jitDspRegs.h"
#include "dsp/jit/jitEmitHelpers.h"
#include "dsp/jit/jitRuntimeData.h"

#include <optional>
#include <sstream>

// Hardware loops and repeats: DO and DOR in every form with their loop end, ENDDO and REP.
//
// DO loops are not unrolled: the body is compiled as ordinary blocks; the block that ends at the
// loop's last address tests LF and LC and goes round again (natively, when it is the whole body).
// REP is expanded while translating: the next instruction's code is emitted up to four times in a
// row, or once inside an x86 loop whose entry and back-edge see one register-cache state.
//
// A repeat count of 0 runs the instruction once, on both forms, as the interpreter does (and the
// fused division too): a count taken as 2^24 or 2^32 would hang the DSP thread for minutes.

namespace dsp56k
{
	namespace x86 = asmjit::x86;
	using Origin = DspValue::Origin;

	namespace
	{
		constexpr uint32_t SrLf = 0x8000;

		template <Instruction I> TWord immediateCount(TWord _op)
		{
			return field<I, Field_hhhh, Field_iiiiiiii>(_op);
		}

		// One copy of the repeated instruction: LC counts down first, so that the instruction sees
		// the remaining count as on the interpreter (count - 1 first, 0 last).
		struct RepeatCopies
		{
			JitOpEmitter& rep;
			JitOpEmitter inner;
			TWord pc;
			TWord op;
			TWord next;
			const x86::Gp lc;
			uint32_t dirtyAtJoin = 0;

			// The cache where the loop's passes begin (the entry, the back-edge and the joins of the
			// register form all see it).
			JitDspRegCache::Placement entry{};
			JitRepeatCopy lastPhase = JitRepeatCopy::None; // of the copy emitted last

			JitDspRegCache& cache() { return rep.builder().cache(); }

			// A copy that ends where a pass of the loop ends (_join: the back-edge, or a path that
			// meets the loop's entry) is reconciled: what it loaded or spilled and left dirty is
			// written back, and the cache is put back to where the entry had it; the pending CCR
			// bits must be the entry's as well. The copies before the entry are not: what they
			// leave cached is what every pass then keeps in its registers.
			void copy(JitRepeatCopy _phase, bool _join = false, bool _decrement = true)
			{
				const auto before = cache().placement();
				inner.setHandedOnAccumulator(-1);
				if (_decrement)
					rep.emitter().dec(lc.r32());
				// Every middle copy follows the first or a middle one and precedes a middle or the last.
				inner.setAccumulatorHandedOn(_phase == JitRepeatCopy::Middle && lastPhase == JitRepeatCopy::Middle);
				lastPhase = _phase;
				inner.setRepetitionPhase(_phase);
				inner.emitOpcode(pc, op, next);
				if (_join)
				{
					cache().reconcileRepeat(before, &entry);
					checkCcrAtJoin();
				}
			}

			// The state every pass starts from: taken once, where the loop is entered.
			void setEntry()
			{
				entry = cache().placement();
				dirtyAtJoin = rep.dirtyCcr();
			}

			void checkCcrAtJoin() const
			{
				if (rep.dirtyCcr() != dirtyAtJoin)
					throw JitCompileError("the repeated instruction leaves a different set of pending condition codes per pass");
			}

			// The loop forms begin with a cache that holds only the locked slots (LC), in repeat mode:
			// each pass then takes the same registers for what it loads.
			void beginLoop()
			{
				rep.releaseUnlockedSlots();
				cache().setRepeatMode(true);
			}
		};

		// A multiply of register pairs (which reads X0, Y0 only through getXY0, and X1, Y1 from
		// the registers, whose X0/Y0 part it does not use) whose parallel move loads both X and Y.
		bool shadowsOperands(Instruction _alu, Instruction _move, TWord _op)
		{
			const bool multiply = _alu == Mpy_S1S2 || _alu == Mac_S1S2 || _alu == Mpyr_S1S2 || _alu == Macr_S1S2;
			return multiply && _move == Move_XY && Opcodes::getFieldValue(Move_XY, Field_W, _op) &&
				   Opcodes::getFieldValue(Move_XY, Field_w, _op);
		}

		// An X:Y move whose two registers both step by 1 (up or down) in modulo mode: its
		// power-of-two loop can run in segments between the wraps.
		bool stepsBothByOne(const JitOpEmitter& _e, TWord _op)
		{
			const TWord rx = Opcodes::getFieldValue(Move_XY, Field_RRR, _op);
			const TWord ry = Opcodes::getFieldValue(Move_XY, Field_rr, _op) + (rx < 4 ? 4 : 0);
			constexpr int ModeModulo = 1;
			return Opcodes::getFieldValue(Move_XY, Field_MM, _op) >= 2 && Opcodes::getFieldValue(Move_XY, Field_mm, _op) >= 2 &&
				   _e.builder().getAddressingMode(rx) == ModeModulo && _e.builder().getAddressingMode(ry) == ModeModulo;
		}

		// What a REP cannot repeat in translated code: control flow, loops, mode changes and
		// program-memory writes end a block, which cannot happen in the middle of a repeat.
		void checkRepeatable(const JitOpEmitter& _e, TWord _w, TWord _at)
		{
			const auto& opcodes = _e.opcodes();
			Instruction first, second;
			opcodes.getInstructionTypes(_w, first, second);
			uint64_t written = 0, read = 0;
			opcodes.getRegisters(_w, written, read);
			const uint32_t flags = Opcodes::getFlags(first, second);
			constexpr uint32_t notRepeatable =
				OpcodeInfo::Branch | OpcodeInfo::Loop | OpcodeInfo::Return | OpcodeInfo::RepImmediate | OpcodeInfo::RepOperand;
			const bool modes = (written & (JitBlockInfo::MaskMR | JitBlockInfo::MaskEMR | JitBlockInfo::MaskM)) != 0;
			if ((flags & notRepeatable) || modes || (_w != 0 && opcodes.writesProgramMemory(_w)) ||
				(written & (JitBlockInfo::MaskLA | JitBlockInfo::MaskLC)))
			{
				std::stringstream ss;
				ss << "REP of the instruction at P:$" << std::hex << _at << " is left to the interpreter";
				throw JitCompileError(ss.str());
			}
		}
	} // namespace

	// --- REP

	void JitOpEmitter::op_Rep_xxx(TWord _op)
	{
		const TWord n = immediateCount<Rep_xxx>(_op);
		const TWord* p = m_builder.dsp().memory().p();
		const TWord pSize = m_builder.dsp().getPSize();
		if (m_pc + 1 >= pSize)
			throw JitCompileError("REP without an instruction to repeat");
		const TWord w = p[m_pc + 1];

		if (w == 0)
		{
			// NOP: only the count.
			m_block.instructionCount += std::max<TWord>(n, 1);
			m_words = 2;
			return;
		}
		if (isNonParallelOpcode(w))
		{
			const auto* oi = m_opcodes.findNonParallelOpcodeInfo(w);
			if (oi && oi->instruction == Div)
			{
				divRepeated(w, n);
				m_words = 2;
				return;
			}
		}
		DspValue k(m_builder, n, Origin::Immediate24);
		repeatInstruction(k);
	}

	void JitOpEmitter::repeatOverflowFree(uint32_t _ab, TWord _passes, const asmjit::Label& _free)
	{
		// Reads the accumulator where the cache holds it without changing the cache: the loop that
		// follows starts from exactly this state on both paths.
		auto& b = emitter();
		auto& cache = m_builder.cache();
		const auto slot = jitSlot(JitSlot_A, _ab);
		JitScratchLock rax(m_builder);
		JitGpTemp t(m_builder);
		if (cache.isInGp(slot))
			b.mov(t.get(), cache.gpReg(slot));
		else if (cache.isInXmm(slot))
			b.movq(t.get(), cache.xmmReg(slot));
		else
			throw JitCompileError("a repeated multiply's accumulator is not cached");
		// |value| <= 2^55 - 1 - passes * 2^49, unsigned.
		b.mov(x86::rax, t.get());
		b.sar(x86::rax, asmjit::imm(63));
		b.xor_(t.get(), x86::rax);
		b.sub(t.get(), x86::rax);
		b.mov(x86::rax, asmjit::imm((1ull << 55) - 1 - (static_cast<uint64_t>(_passes) << 49)));
		b.cmp(t.get(), x86::rax);
		b.jbe(_free);
	}

	void JitOpEmitter::op_Rep_S(TWord _op)
	{
		DspValue k(m_builder);
		getRegByField(k, field<Rep_S, Field_dddddd>(_op));
		repeatInstruction(k);
	}

	void JitOpEmitter::repeatInstruction(DspValue& _count)
	{
		auto& b = emitter();
		const TWord* p = m_builder.dsp().memory().p();
		const TWord pSize = m_builder.dsp().getPSize();
		const TWord at = m_pc + m_words;
		if (at >= pSize)
			throw JitCompileError("REP without an instruction to repeat");
		const TWord w = p[at];
		checkRepeatable(*this, w, at);
		// A copy of its own: the count's register may be LC, whose slot the REP locks itself.
		if (!_count.isConstant() && !_count.isTemp())
			_count.toTemp();

		// LC is kept in the XMM temporary, unless the repeated instruction needs that itself (IFcc
		// saves SR there): then in a temporary cache slot.
		Instruction first, second;
		m_opcodes.getInstructionTypes(w, first, second);
		const bool xmmTaken = first == Ifcc || second == Ifcc;
		JitTempReg saved(m_builder, m_builder.xmmPool(), !xmmTaken);
		DspValue savedGp(m_builder, DspValue::TempKind::CacheSlot);
		JitDspRegLock lc(m_builder, JitSlot_LC, JitAccess::ReadWrite);
		if (xmmTaken)
		{
			savedGp.temp(Origin::Temp24);
			b.mov(savedGp.get().r32(), lc.get().r32());
		}
		else
		{
			b.movd(saved.xmm(), lc.get().r32());
		}

		RepeatCopies copies{*this, JitOpEmitter(m_builder, m_block), at, w, at + 1 < pSize ? p[at + 1] : 0, lc.get()};

		// The loop forms collect the passes' overflows for L in a witness word, unless the
		// instruction reads the condition codes itself (it would have to see L on time).
		const bool loops = !_count.isConstant() || (static_cast<TWord>(_count.getImmediate()) & WordMask) > 4;
		uint64_t written = 0, read = 0;
		m_opcodes.getRegisters(w, written, read);
		std::optional<JitStickyOverflow> sticky;
		auto* witness = &m_builder.dspRegs().jitScratch;
		if (loops && !(read & JitBlockInfo::MaskCCR) && m_builder.cache().isReachable(witness))
		{
			sticky.emplace();
			sticky->word = m_builder.cache().memOperand(witness, 8);
			b.mov(sticky->word, asmjit::imm(0));
			copies.inner.setStickyOverflow(&*sticky);
		}

		if (_count.isConstant())
		{
			const TWord n = static_cast<TWord>(_count.getImmediate()) & WordMask;
			_count.release();
			m_block.instructionCount += std::max<TWord>(n, 1);
			if (n == 0)
			{
				// Runs once, as a count of 1 does: LC reads 0 (as in the register form and on the
				// interpreter).
				b.mov(lc.get().r32(), asmjit::imm(0));
				copies.copy(JitRepeatCopy::Last, false, false);
			}
			else if (n <= 4)
			{
				b.mov(lc.get().r32(), asmjit::imm(n));
				for (TWord i = 0; i < n; ++i)
					copies.copy(i == n - 1 ? JitRepeatCopy::Last : (i == 0 ? JitRepeatCopy::First : JitRepeatCopy::Middle));
			}
			else
			{
				b.mov(lc.get().r32(), asmjit::imm(n));
				copies.beginLoop();
				// X0 and Y0 that the move loads for the next copy's multiply skip X and Y until
				// the last copy: a load, a sign extension and a copy instead of an insertion and
				// an extraction in every pass.
				std::optional<DspValue> shadows[2];
				if (shadowsOperands(first, second, w))
				{
					for (uint32_t xy = 0; xy < 2; ++xy)
					{
						if (Opcodes::getFieldValue(Move_XY, xy ? Field_ff : Field_ee, w) != 0)
							continue;
						shadows[xy].emplace(m_builder, DspValue::TempKind::CacheSlot);
						shadows[xy]->temp(Origin::Temp56);
						copies.inner.setRepeatShadow(xy, &*shadows[xy]);
					}
				}
				// An instruction that does not read LC does not see it count: the loop's passes
				// then count LC down to 0 after each pass (LC gets its old value after the REP).
				const bool countsOnly = !(read & JitBlockInfo::MaskLC);
				// A move without an operation is the first instruction of its word.
				const bool xyMove = first == Move_XY || second == Move_XY;
				// The loop that runs in segments keeps the passes left after a segment in a word of
				// memory: a cache register would cost the passes more than the segments' few reads.
				auto* rest = &m_builder.dspRegs().jitRepeatScratch;
				const bool segments = countsOnly && xyMove && stepsBothByOne(*this, w) && m_builder.cache().isReachable(rest);
				copies.copy(JitRepeatCopy::First);
				copies.copy(JitRepeatCopy::Middle);
				if (countsOnly)
					b.dec(lc.get().r32());
				const int handedOn = copies.inner.handedOnAccumulator();
				copies.setEntry();
				const auto middleLoop = [&]()
				{
					const auto loop = b.newLabel();
					b.bind(loop);
					copies.copy(JitRepeatCopy::Middle, true, !countsOnly);
					if (countsOnly)
					{
						b.dec(lc.get().r32());
					}
					else
					{
						b.cmp(lc.get().r32(), asmjit::imm(1));
					}
					b.jnz(loop);
				};
				// The power-of-two loop of an X:Y move that steps both registers by 1 and counts only,
				// in segments: each runs as many passes as neither register wraps in (and LC has
				// left), with bare steps; the pass that wraps runs on its own, with the steps that
				// wrap. Every pass is a middle copy joined to the entry's cache, so that each path
				// sees it alike.
				const auto segmentedLoop = [&](TWord _rx, TWord _ry)
				{
					auto& cache = m_builder.cache();
					const auto rx = jitSlot(JitSlot_R0, _rx);
					const auto ry = jitSlot(JitSlot_R0, _ry);
					const auto count = lc.get().r32();
					const auto left = cache.memOperand(rest, 4);
					const auto outer = b.newLabel();
					const auto inner = b.newLabel();
					const auto wrapping = b.newLabel();
					const auto finished = b.newLabel();
					b.bind(outer);
					{
						JitScratchLock rax(m_builder);
						// Steps before a wrap: up, mask - (Rn & mask); down, Rn & mask.
						const auto untilWrap = [&](const x86::Gp& _dst, JitDspRegSlot _r, TWord _n, bool _up)
						{
							const auto mask = cache.memOperand(cache.homeField(jitSlot(JitSlot_Mask0, _n)), 4);
							if (cache.isInGp(_r))
								b.mov(_dst, cache.gpReg(_r).r32());
							else if (cache.isInXmm(_r))
								b.movd(_dst, cache.xmmReg(_r));
							else
								b.mov(_dst, cache.memOperand(cache.homeField(_r), 4));
							b.and_(_dst, mask);
							if (_up)
								b.xor_(_dst, mask);
						};
						untilWrap(x86::eax, rx, _rx, Opcodes::getFieldValue(Move_XY, Field_MM, w) == 3);
						b.mov(left, x86::eax);
						untilWrap(x86::eax, ry, _ry, Opcodes::getFieldValue(Move_XY, Field_mm, w) == 3);
						b.cmp(x86::eax, left);
						b.cmova(x86::eax, left);
						b.cmp(x86::eax, count);
						b.cmova(x86::eax, count);
						b.test(x86::eax, x86::eax);
						b.jz(wrapping);
						b.mov(left, count);
						b.sub(left, x86::eax);
						b.mov(count, x86::eax);
					}
					copies.inner.setModuloNoWrap(true);
					b.bind(inner);
					copies.copy(JitRepeatCopy::Middle, true, false);
					b.dec(count);
					b.jnz(inner);
					copies.inner.setModuloNoWrap(false);
					b.mov(count, left);
					b.test(count, count);
					b.jz(finished);
					b.bind(wrapping);
					copies.copy(JitRepeatCopy::Middle, true, false);
					b.dec(count);
					b.jnz(outer);
					b.bind(finished);
				};
				// Where every modulo register the instruction steps by 1 has a power of two for its
				// modulus, a loop whose steps need no compare runs instead. Where the instruction is
				// an X:Y move through two such registers whose buffers lie inside X and Y, its reads
				// there need no reduction to the area either.
				const auto middleLoops = [&]()
				{
					const auto powersOfTwo = b.newLabel();
					const auto done = b.newLabel();
					const uint32_t steps = copies.inner.moduloSteps();
					uint32_t inX = 0, inY = 0;
					if (xyMove)
					{
						const TWord rx = Opcodes::getFieldValue(Move_XY, Field_RRR, w);
						const TWord ry = Opcodes::getFieldValue(Move_XY, Field_rr, w) + (rx < 4 ? 4 : 0);
						if ((steps >> rx & 1) && (steps >> ry & 1))
						{
							inX = 1u << rx;
							inY = 1u << ry;
						}
					}
					if (!steps || !jumpIfModuloPowersOfTwo(steps, inX, inY, powersOfTwo))
						return middleLoop();
					middleLoop();
					b.jmp(done);
					b.bind(powersOfTwo);
					copies.inner.setModuloPowerOfTwo(true);
					mem().setRegisterAddressesInArea(inX != 0);
					if (segments && inX)
						segmentedLoop(static_cast<TWord>(__builtin_ctz(inX)), static_cast<TWord>(__builtin_ctz(inY)));
					else
						middleLoop();
					mem().setRegisterAddressesInArea(false);
					copies.inner.setModuloPowerOfTwo(false);
					b.bind(done);
				};
				// The loop's n - 3 middle passes each add less than 2^49 to the accumulator handed on
				// (a doubled product of two 24-bit operands, signed or not): when it starts far
				// enough from the 56-bit limits none can overflow, and a loop that collects no
				// overflow runs instead of the one that does. Not in the saturation mode, or where
				// it may be on: there a pass overflows at 48 bits.
				constexpr TWord MaxOverflowFreePasses = 63;
				uint32_t srModes = 0;
				const bool saturationOff = m_builder.getFixedSrModes(srModes) && !(srModes & SR_SM);
				if (sticky && handedOn >= 0 && n - 3 <= MaxOverflowFreePasses && saturationOff)
				{
					const auto free = b.newLabel();
					const auto done = b.newLabel();
					repeatOverflowFree(static_cast<uint32_t>(handedOn), n - 3, free);
					middleLoop();
					b.jmp(done);
					b.bind(free);
					sticky->impossible = true;
					middleLoops();
					sticky->impossible = false;
					b.bind(done);
				}
				else
				{
					middleLoops();
				}
				copies.copy(JitRepeatCopy::Last);
				for (uint32_t xy = 0; xy < 2; ++xy)
					copies.inner.setRepeatShadow(xy, nullptr);
			}
		}
		else
		{
			b.mov(lc.get().r32(), _count.get().r32());
			_count.release();
			{
				// The count of 0 runs once as well.
				JitGpTemp c(m_builder);
				b.mov(c.get().r32(), lc.get().r32());
				b.cmp(c.get().r32(), asmjit::imm(1));
				b.adc(c.get().r32(), asmjit::imm(0));
				b.mov(lc.get().r32(), c.get().r32());
				m_builder.addInstructionCount(c.get());
			}
			const auto last = b.newLabel();
			const auto end = b.newLabel();
			const auto loop = b.newLabel();
			copies.beginLoop();
			copies.copy(JitRepeatCopy::First);
			copies.setEntry();
			b.cmp(lc.get().r32(), asmjit::imm(1));
			b.jz(last);
			b.test(lc.get().r32(), lc.get().r32());
			b.jz(end);
			copies.copy(JitRepeatCopy::Middle, true);
			b.cmp(lc.get().r32(), asmjit::imm(1));
			b.jz(last);
			b.bind(loop);
			copies.copy(JitRepeatCopy::Middle, true);
			b.cmp(lc.get().r32(), asmjit::imm(1));
			b.jnz(loop);
			b.bind(last);
			copies.copy(JitRepeatCopy::Last, true);
			b.bind(end);
		}

		m_builder.cache().setRepeatMode(false);
		if (sticky)
		{
			copies.inner.setStickyOverflow(nullptr);
			if (sticky->used)
			{
				JitGpTemp t(m_builder);
				b.cmp(sticky->word, asmjit::imm(1));
				b.seta(t.get().r8());
				b.shl(t.get().r8(), asmjit::imm(SRB_L));
				b.or_(regs().getSR(JitAccess::ReadWrite).r8(), t.get().r8());
				markCcrWritten(CcrL);
			}
		}
		auto& inner = copies.inner;
		inner.setRepetitionPhase(JitRepeatCopy::None);
		inner.setAccumulatorHandedOn(false);
		inner.repetitionValues().clear();
		if (xmmTaken)
			b.mov(lc.get().r32(), savedGp.get().r32());
		else
			b.movd(lc.get().r32(), saved.xmm());

		m_words += inner.m_words;
		m_ccrRead |= inner.m_ccrRead;
		// Every form runs the instruction at least once.
		m_ccrWritten |= inner.m_ccrWritten;
		m_specialWrites |= inner.m_specialWrites;
	}

	// --- The fused REP DIV: all steps in one host loop, the carry kept in a register.

	void JitOpEmitter::divStep(const DivRegs& _r, bool _final)
	{
		auto& b = emitter();
		b.mov(_r.q, _r.s);
		b.xor_(_r.q, _r.d);
		b.mov(x86::rcx, _r.s);
		b.neg(x86::rcx);
		b.bt(_r.q, asmjit::imm(55));
		b.cmovc(x86::rcx, _r.s);
		b.add(_r.d, _r.d);
		b.add(_r.d, _r.c);
		b.add(_r.d, x86::rcx);
		b.bt(_r.d, asmjit::imm(55));
		if (_final)
			ccrBitFromFlags(SRB_C, static_cast<uint32_t>(x86::CondCode::kAE));
		else
			b.setnc(_r.c.r8());
	}

	void JitOpEmitter::divOverflow(const DivRegs& _r)
	{
		auto& b = emitter();
		JitGpTemp t(m_builder);
		emitRor(b, t.get(), _r.d, 54);
		b.and_(t.get().r32(), asmjit::imm(3));
		ccrBitFromFlags(SRB_V, static_cast<uint32_t>(x86::CondCode::kPO));
		ccrUpdateL();
	}

	void JitOpEmitter::divRepeated(TWord _op, TWord _count)
	{
		auto& b = emitter();
		// A count of 0 runs one step.
		const TWord count = std::max<TWord>(_count & WordMask, 1);
		m_block.instructionCount += count;
		markCcrRead(CcrC | CcrL);
		// Everything an instruction in front left pending is computed before the division holds
		// its temporaries: the last step's V and L could otherwise need a fourth (behind a multiply,
		// the block was refused).
		updateDirtyCcr();
		markCcrWritten(CcrC | CcrV);

		const TWord jj = field<Div, Field_JJ>(_op);
		JitAccumulatorRef d(m_builder, field<Div, Field_d>(_op), JitAccess::ReadWrite);

		DspValue s(m_builder, DspValue::TempKind::CacheSlot);
		if (jj & 2)
			getXY1(s, jj & 1, false);
		else
			getXY0(s, jj & 1, false);
		if (!s.isTemp())
			s.toTemp();
		b.shl(s.get().r64(), asmjit::imm(40));
		b.sar(s.get().r64(), asmjit::imm(16));

		JitGpTemp q(m_builder);
		JitGpTemp c(m_builder);
		JitRcxGuard rcx(m_builder);
		getSrBitRaw(c.get(), SRB_C);
		b.and_(c.get(), asmjit::imm(1));

		const DivRegs r{d.get(), s.get().r64(), q.get(), c.get()};
		if (count > 1)
		{
			// L is sticky: a step before the last that changes the sign sets it as well. The
			// overflow of each step (bits 55 and 54 differing before its shift) is collected here.
			DspValue overflow(m_builder, DspValue::TempKind::CacheSlot);
			overflow.temp(Origin::Temp24);
			const auto ov = overflow.get().r32();
			b.xor_(ov, ov);
			{
				JitGpTemp k(m_builder);
				b.mov(k.get().r32(), asmjit::imm(count - 1));
				const auto loop = b.newLabel();
				b.bind(loop);
				{
					JitScratchLock t(m_builder);
					emitRor(b, x86::rax, r.d, 54);
					b.and_(x86::eax, asmjit::imm(3));
					b.setnp(x86::al);
					b.or_(ov.r8(), x86::al);
				}
				divStep(r, false);
				b.dec(k.get().r32());
				b.jnz(loop);
			}
			b.shl(ov, asmjit::imm(SRB_L));
			const JitDspRegLock sr(m_builder, JitSlot_SR, JitAccess::ReadWrite);
			b.or_(sr.get().r32(), ov);
		}
		divOverflow(r);
		divStep(r, true);
		regs().mask56(r.d);
	}

	// --- DO loops

	void JitOpEmitter::loopEnd(const Gp& _t)
	{
		auto& b = emitter();
		auto& cache = m_builder.cache();
		auto& r = m_builder.dsp().reg;
		{
			JitDspRegLock sr(m_builder, JitSlot_SR, JitAccess::ReadWrite);
			JitDspRegLock lc(m_builder, JitSlot_LC, JitAccess::Write);
			JitDspRegLock la(m_builder, JitSlot_LA, JitAccess::Write);
			JitScratchLock rax(m_builder);
			auto entry = cache.memOperand(&r.ss[0], 8);
			entry.setIndex(x86::rax, 3);
			// Both entries the DO pushed, SP counted down once for the two: LF comes back from the
			// SR saved at the loop's start (no other SR bit does), LA and LC from the entry below.
			b.mov(x86::eax, cache.memOperand(&r.sp, 4));
			b.and_(x86::eax, asmjit::imm(15));
			b.mov(_t.r64(), entry);
			b.and_(_t.r32(), asmjit::imm(SrLf));
			b.and_(sr.get().r32(), asmjit::imm(~SrLf));
			b.or_(sr.get().r32(), _t.r32());
			b.dec(x86::eax);
			b.and_(x86::eax, asmjit::imm(15));
			b.mov(_t.r64(), entry);
			b.mov(lc.get().r32(), _t.r32());
			b.and_(lc.get().r32(), asmjit::imm(WordMask));
			emitRor(b, la.get(), _t, 24);
			b.and_(la.get().r32(), asmjit::imm(WordMask));
			b.sub(cache.memOperand(&r.sp, 4), asmjit::imm(2));
			b.sub(cache.memOperand(&r.sc, 1), asmjit::imm(2));
		}
		addSpecialWrites(JitSpecialWrite_LC | JitSpecialWrite_LA);
	}

	void JitOpEmitter::loopTermination(const Gp& _scratch)
	{
		loopEnd(_scratch);
	}

	void JitOpEmitter::op_Enddo(TWord)
	{
		JitGpTemp t(m_builder);
		loopEnd(t.get());
	}

	void JitOpEmitter::doLoopEnter(DspValue& _count, TWord _lastAddress)
	{
		auto& b = emitter();
		auto& cache = m_builder.cache();
		auto& r = m_builder.dsp().reg;

		readsWholeSr();
		{
			JitDspRegLock la(m_builder, JitSlot_LA, JitAccess::Read);
			JitDspRegLock lc(m_builder, JitSlot_LC, JitAccess::Read);
			JitDspRegLock sr(m_builder, JitSlot_SR, JitAccess::ReadWrite);
			JitScratchLock rax(m_builder);
			JitGpTemp t(m_builder);
			auto entry = cache.memOperand(&r.ss[0], 8);
			entry.setIndex(x86::rax, 3);
			// Two entries, SP counted up once for both: the outer loop's LA:LC, then the body's first
			// address with SR from before LF is set.
			b.mov(x86::eax, cache.memOperand(&r.sp, 4));
			b.add(cache.memOperand(&r.sp, 4), asmjit::imm(2));
			b.add(cache.memOperand(&r.sc, 1), asmjit::imm(2));
			b.inc(x86::eax);
			b.and_(x86::eax, asmjit::imm(15));
			b.mov(t.get().r32(), la.get().r32());
			b.shl(t.get(), asmjit::imm(24));
			b.or_(t.get(), lc.get());
			b.mov(entry, t.get());
			b.inc(x86::eax);
			b.and_(x86::eax, asmjit::imm(15));
			b.mov(t.get(), asmjit::imm(static_cast<uint64_t>((m_pc + 2) & WordMask) << 24));
			b.or_(t.get(), sr.get());
			b.mov(entry, t.get());
			b.or_(sr.get().r32(), asmjit::imm(SrLf));
		}
		cache.write(JitSlot_LA, DspValue(m_builder, _lastAddress, Origin::Immediate24));
		if (_count.isConstant())
		{
			cache.write(JitSlot_LC, DspValue(m_builder, _count.getImmediate() & WordMask, Origin::Immediate24));
		}
		else
		{
			JitDspRegLock lc(m_builder, JitSlot_LC, JitAccess::Write);
			b.mov(lc.get().r32(), _count.get().r32());
		}
		addSpecialWrites(JitSpecialWrite_LC | JitSpecialWrite_LA);
	}

	void JitOpEmitter::doLoopSetup(DspValue& _count, TWord _lastAddress)
	{
		// A count of 0 skips the loop: PC = LA + 1, nothing pushed.
		if (_count.isConstant())
		{
			if ((_count.getImmediate() & WordMask) == 0)
				jumpTo((_lastAddress + 1) & WordMask);
			else
				doLoopEnter(_count, _lastAddress);
			return;
		}
		if (!_count.isTemp())
			_count.toTemp();
		emitIfElse(
			[&](const asmjit::Label& _skip)
			{
				emitter().test(_count.get().r32(), _count.get().r32());
				emitter().jz(_skip);
			},
			[&]() { doLoopEnter(_count, _lastAddress); }, [&]() { jumpTo((_lastAddress + 1) & WordMask); }, true, true, true);
	}

	namespace
	{
		// DO takes LA from its extension word, DOR relative to itself (24-bit displacement).
		TWord doLastAddress(JitOpEmitter& _e, bool _relative)
		{
			const TWord ext = _e.consumeOpWordB();
			if (!_relative)
				return ext & WordMask;
			return static_cast<TWord>(static_cast<int32_t>(_e.pc()) + signextend24(ext)) & WordMask;
		}

		template <Instruction I> void countFromEa(JitOpEmitter& _e, DspValue& _count, TWord _op)
		{
			const TWord mmm = field<I, Field_MMM>(_op);
			// Absolute addressing would need a second extension word the instruction does not have.
			if (mmm == 6)
				throw JitCompileError("DO or DOR with an absolute effective address is left to the interpreter");
			DspValue ea(_e.builder());
			_e.calcEffectiveAddress(ea, mmm, field<I, Field_RRR>(_op));
			const auto area = field<I, Field_S>(_op) ? MemArea_Y : MemArea_X;
			_e.mem().readDspMemEa(_count, area, ea);
		}

		template <Instruction I> void countFromAa(JitOpEmitter& _e, DspValue& _count, TWord _op)
		{
			const auto area = field<I, Field_S>(_op) ? MemArea_Y : MemArea_X;
			_e.mem().readDspMemAbs(_count, area, field<I, Field_aaaaaa>(_op));
		}
	} // namespace

	void JitOpEmitter::op_Do_ea(TWord _op)
	{
		DspValue c(m_builder);
		countFromEa<Do_ea>(*this, c, _op);
		doLoopSetup(c, doLastAddress(*this, false));
	}

	void JitOpEmitter::op_Do_aa(TWord _op)
	{
		DspValue c(m_builder);
		countFromAa<Do_aa>(*this, c, _op);
		doLoopSetup(c, doLastAddress(*this, false));
	}

	void JitOpEmitter::op_Do_xxx(TWord _op)
	{
		DspValue c(m_builder, immediateCount<Do_xxx>(_op), Origin::Immediate24);
		doLoopSetup(c, doLastAddress(*this, false));
	}

	void JitOpEmitter::op_Do_S(TWord _op)
	{
		DspValue c(m_builder);
		getRegByField(c, field<Do_S, Field_DDDDDD>(_op));
		doLoopSetup(c, doLastAddress(*this, false));
	}

	void JitOpEmitter::op_Dor_ea(TWord _op)
	{
		DspValue c(m_builder);
		countFromEa<Dor_ea>(*this, c, _op);
		doLoopSetup(c, doLastAddress(*this, true));
	}

	void JitOpEmitter::op_Dor_xxx(TWord _op)
	{
		DspValue c(m_builder, immediateCount<Dor_xxx>(_op), Origin::Immediate24);
		doLoopSetup(c, doLastAddress(*this, true));
	}

	void JitOpEmitter::op_Dor_S(TWord _op)
	{
		DspValue c(m_builder);
		getRegByField(c, field<Dor_S, Field_DDDDDD>(_op));
		doLoopSetup(c, doLastAddress(*this, true));
	}
} // namespace dsp56k
