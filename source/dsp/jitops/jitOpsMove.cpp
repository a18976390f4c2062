#include "dsp/jitops/jitOpEmitter.h"

#include "dsp/core/dsp.h"
#include "dsp/jit/jitDspRegs.h"
#include "dsp/jit/jitMemAccess.h"
#include "dsp/jit/jitOptions.h"
#include "dsp/jit/jitRuntimeData.h"

// Data moves: immediate, register, the register-update form, X:/Y: by ea, aa and displacement, the
// register-and-memory parallel forms, L:, X:Y and LRA, and the memory operands other families
// share. In a parallel instruction the move runs after the ALU half and still sees A and B as they
// were before it. Within one move every source is read before any of its destinations is written.

namespace dsp56k
{
	namespace x86 = asmjit::x86;
	using Origin = DspValue::Origin;

	namespace
	{
		constexpr TWord PeripheralBase = 0xffff80;
		constexpr TWord ImmediateMode = 0x34; // MMMRRR of immediate data
		constexpr TWord AbsoluteMmm = 6;
		// (Rn)-Nn, (Rn)+Nn, (Rn)-, (Rn)+ and (Rn): the address is Rn as it was.
		constexpr TWord LastRnAddressMmm = 4;

		constexpr EMemArea dataArea(TWord _space)
		{
			return _space ? MemArea_Y : MemArea_X;
		}

		bool isPeripheral(EMemArea _area, TWord _address)
		{
			return _area != MemArea_P && _address >= PeripheralBase;
		}

		// The X-side register of ee/ff codes: 0 X0 (Y0), 1 X1 (Y1), 2 A, 3 B.
		void readBusRegister(JitOpEmitter& _e, DspValue& _dst, uint32_t _xy, TWord _code)
		{
			switch (_code & 3)
			{
			case 0:
				return _e.getXY0(_dst, _xy, false);
			case 1:
				return _e.getXY1(_dst, _xy, false);
			default:
				return _e.readAccumulatorLimited(_dst, (_code & 3) - 2);
			}
		}

		void writeBusRegister(JitOpEmitter& _e, uint32_t _xy, TWord _code, DspValue& _value)
		{
			switch (_code & 3)
			{
			case 0:
				return _e.setXY0(_xy, _value);
			case 1:
				return _e.setXY1(_xy, _value);
			default:
				return _e.writeAccumulator((_code & 3) - 2, _value);
			}
		}
	} // namespace

	// --- Memory operands

	void JitOpEmitter::readMemoryAt(DspValue& _dst, EMemArea _area, DspValue& _address, Instruction _id, TWord _likely)
	{
		if (_address.isConstant())
		{
			const TWord address = static_cast<TWord>(_address.getImmediate());
			if (isPeripheral(_area, address))
				return mem().readPeriph(_dst, _area, address, _id);
			return mem().readDspMemAbs(_dst, _area, address);
		}
		if (_area == MemArea_P || !m_builder.options().dynamicPeripheralAccess)
			return mem().readDspMemEa(_dst, _area, _address);

		mem().readDspMemOrPeriph(_dst, _area, _address, _id, _likely);
	}

	void JitOpEmitter::writeMemoryAt(EMemArea _area, DspValue& _address, DspValue& _value)
	{
		if (_address.isConstant())
		{
			const TWord address = static_cast<TWord>(_address.getImmediate());
			if (isPeripheral(_area, address))
				return mem().writePeriph(_area, address, _value);
			return mem().writeDspMemAbs(_area, address, _value);
		}
		if (_area == MemArea_P || !m_builder.options().dynamicPeripheralAccess)
			return mem().writeDspMemEa(_area, _address, _value);

		mem().writeDspMemOrPeriph(_area, _address, _value);
	}

	void JitOpEmitter::readEaOperand(DspValue& _dst, TWord _mmm, TWord _rrr, EMemArea _area, Instruction _id)
	{
		if (((_mmm << 3) | _rrr) == ImmediateMode)
		{
			_dst.setImmediate(consumeOpWordB(), Origin::Immediate24);
			return;
		}
		// Blocks are compiled where they first run: an address register read from without an offset
		// (a poll through a register set up once) most probably holds then what it holds later.
		const TWord likely = _mmm <= LastRnAddressMmm ? m_builder.dsp().reg.r[_rrr & 7] & 0xffffff : 0;
		DspValue ea(m_builder);
		calcEffectiveAddress(ea, _mmm, _rrr);
		readMemoryAt(_dst, _area, ea, _id, likely);
	}

	void JitOpEmitter::writeEaOperand(TWord _mmm, TWord _rrr, EMemArea _area, DspValue& _value)
	{
		if (((_mmm << 3) | _rrr) == ImmediateMode)
		{
			consumeOpWordB();
			return;
		}
		// The word stored is Rn's value from before its update.
		if (_mmm != AbsoluteMmm && _value.isSlot(jitSlot(JitSlot_R0, _rrr & 7)))
			_value.toTemp();
		DspValue ea(m_builder);
		calcEffectiveAddress(ea, _mmm, _rrr);
		writeMemoryAt(_area, ea, _value);
	}

	bool JitOpEmitter::readsRegisterOfCode(TWord _code) const
	{
		const DspReg r = Opcodes::registerFromCode(_code & 0x3f);
		return r != DspRegNone && (registersRead() & Opcodes::getRegisterMask(r)) != 0;
	}

	void JitOpEmitter::moveToRegister(TWord _code, DspValue::TempKind _kind, const std::function<void(DspValue&)>& _source,
									  bool _destinationRead)
	{
		const TWord code = _code & 0x3f;
		JitDspRegSlot slot = JitSlot_None;
		if (code >= 16 && code < 24)
			slot = jitSlot(JitSlot_R0, code - 16);
		else if (code >= 24 && code < 32)
			slot = jitSlot(JitSlot_N0, code - 24);
		else if (code == 62)
			slot = JitSlot_LA;
		else if (code == 63)
			slot = JitSlot_LC;

		if (slot == JitSlot_None)
		{
			DspValue v(m_builder, _kind);
			_source(v);
			setRegByField(code, v);
			return;
		}

		// The word lands in the cached register itself.
		DspValue v(m_builder, slot, _destinationRead ? JitAccess::ReadWrite : JitAccess::Write);
		_source(v);
		if (v.isSlot(slot) && v.getOrigin() == Origin::DspReg24)
		{
			if (code == 62)
				addSpecialWrites(JitSpecialWrite_LA);
			else if (code == 63)
				addSpecialWrites(JitSpecialWrite_LC);
			return;
		}
		setRegByField(code, v);
	}

	// --- L registers

	void JitOpEmitter::readLRegister(TWord _code, DspValue& _x, DspValue& _y)
	{
		auto& b = emitter();
		switch (_code & 7)
		{
		case 0:
		case 1:
			getALU1(_x, _code & 1);
			getALU0(_y, _code & 1);
			return;
		case 2:
		case 3:
			getXY1(_x, _code & 1, false);
			getXY0(_y, _code & 1, false);
			return;
		case 4:
		case 5:
		{
			{
				const JitDspRegLock a(m_builder, jitSlot(JitSlot_A, _code & 1), JitAccess::Read);
				_y.temp(Origin::Temp24);
				scaleAndLimit48(_y.get().r64(), a.get());
			}
			_x.temp(Origin::Temp24);
			b.mov(_x.get().r64(), _y.get().r64());
			b.shr(_x.get().r64(), asmjit::imm(24));
			b.and_(_y.get().r32(), asmjit::imm(0xffffff));
			return;
		}
		case 6:
			readAccumulatorLimited(_x, 0);
			readAccumulatorLimited(_y, 1);
			return;
		default:
			readAccumulatorLimited(_x, 1);
			readAccumulatorLimited(_y, 0);
			return;
		}
	}

	void JitOpEmitter::writeLRegister(TWord _code, DspValue& _x, DspValue& _y)
	{
		auto& b = emitter();
		switch (_code & 7)
		{
		case 0:
		case 1:
		{
			// A2 kept, A1 = the X word, A0 = the Y word, written as one value: inside a parallel
			// instruction the accumulator's copy takes a single write.
			DspValue wide(m_builder);
			wide.temp(Origin::Temp56);
			const auto w = wide.get().r64();
			{
				const JitDspRegLock a(m_builder, jitSlot(JitSlot_A, _code & 1), JitAccess::Read);
				b.mov(w, a.get());
			}
			b.shr(w, asmjit::imm(48));
			const auto orWord = [&](DspValue& _word)
			{
				b.shl(w, asmjit::imm(24));
				if (_word.isConstant())
				{
					if (_word.getImmediate() & 0xffffff)
						b.or_(w, asmjit::imm(_word.getImmediate() & 0xffffff));
				}
				else
				{
					b.or_(w, _word.get().r64());
				}
			};
			orWord(_x);
			orWord(_y);
			regs().setAccumulator(_code & 1, wide);
			return;
		}
		case 2:
		case 3:
			setXY1(_code & 1, _x);
			setXY0(_code & 1, _y);
			return;
		case 4:
		case 5:
		{
			// A2:A1:A0 = the pair sign-extended from bit 47.
			if (_x.isConstant() && _y.isConstant())
			{
				const TReg48 pair = ((_x.getImmediate() & 0xffffff) << 24) | (_y.getImmediate() & 0xffffff);
				const DspValue wide(m_builder, pairToAccu(pair), Origin::Immediate56);
				regs().setAccumulator(_code & 1, wide);
				return;
			}
			DspValue wide(m_builder);
			wide.temp(Origin::Temp56);
			const auto w = wide.get().r64();
			if (_x.isConstant())
				b.mov(w, asmjit::imm((_x.getImmediate() & 0xffffff) << 40));
			else
			{
				b.mov(w.r32(), _x.get().r32());
				b.shl(w, asmjit::imm(40));
			}
			b.sar(w, asmjit::imm(16));
			if (_y.isConstant())
			{
				if (_y.getImmediate() & 0xffffff)
					b.or_(w, asmjit::imm(_y.getImmediate() & 0xffffff));
			}
			else
			{
				b.or_(w, _y.get().r64());
			}
			b.shl(w, asmjit::imm(8));
			b.shr(w, asmjit::imm(8));
			regs().setAccumulator(_code & 1, wide);
			return;
		}
		case 6:
			writeAccumulator(0, _x);
			writeAccumulator(1, _y);
			return;
		default:
			writeAccumulator(1, _x);
			writeAccumulator(0, _y);
			return;
		}
	}

	// --- Addresses

	void JitOpEmitter::xyEffectiveAddress(DspValue& _result, TWord _mode, TWord _n, bool _returnUpdated)
	{
		static constexpr TWord mmm[4] = {4, 1, 2, 3};
		calcEffectiveAddress(_result, mmm[_mode & 3], _n & 7, true, _returnUpdated);
	}

	void JitOpEmitter::addressPlusOffset(DspValue& _result, TWord _n, int32_t _offset)
	{
		const uint32_t n = _n & 7;
		if (_offset == 0)
		{
			_result = DspValue(m_builder, jitSlot(JitSlot_R0, n), JitAccess::Read);
			return;
		}
		_result = DspValue(m_builder);
		_result.temp(Origin::Temp24);
		m_builder.cache().read(_result.get().r64(), jitSlot(JitSlot_R0, n));
		JitGpTemp offset(m_builder);
		const uint32_t magnitude = static_cast<uint32_t>(_offset > 0 ? _offset : -_offset) & 0xffffff;
		emitter().mov(offset.r32(), asmjit::imm(magnitude));
		updateAddressRegister(_result.get(), offset.get(), n, _offset > 0);
	}

	// --- The emitters

	void JitOpEmitter::op_Move_xx(TWord _op)
	{
		DspValue v(m_builder, field<Move_xx, Field_iiiiiiii>(_op), Origin::Immediate8);
		setRegByField(field<Move_xx, Field_ddddd>(_op), v, true);
	}

	void JitOpEmitter::op_Move_SD(TWord _op)
	{
		const TWord d = field<Move_SD, Field_ddddd>(_op);
		moveToRegister(
			d, DspValue::TempKind::Pool, [&](DspValue& _v) { getRegByField(_v, field<Move_SD, Field_eeeee>(_op)); },
			readsRegisterOfCode(d));
	}

	void JitOpEmitter::op_Move_ea(TWord _op)
	{
		// Only the address register moves: MM 0 (Rn)-Nn, 1 (Rn)+Nn, 2 (Rn)-, 3 (Rn)+.
		DspValue ea(m_builder);
		calcEffectiveAddress(ea, field<Move_ea, Field_MM>(_op), field<Move_ea, Field_RRR>(_op));
	}

	namespace
	{
		// A source whose value changes from one repetition of a REP to the next: it is read anew.
		// _eaRegister: the n of the ea's Rn, -1 without one.
		bool changesPerRepetition(TWord _code, int _eaRegister)
		{
			const TWord code = _code & 0x3f;
			return (_eaRegister >= 0 && code == 16 + static_cast<TWord>(_eaRegister)) || code == 49 || code == 59 || code == 60 ||
				   code == 63;
		}

		// The source of a store of a pure move (no ALU half) repeated by REP: read by the first copy
		// and kept, reused by the others.
		template <typename TStore> void storeWithRepetition(JitOpEmitter& _e, TWord _op, TWord _code, int _eaRegister, TStore&& _store)
		{
			const auto phase = _e.repetitionPhase();
			const bool reuse = phase != JitRepeatCopy::None && (_op & 0xff) == 0 && !changesPerRepetition(_code, _eaRegister);
			auto& kept = _e.repetitionValues();
			if (reuse && phase != JitRepeatCopy::First && !kept.empty())
			{
				_store(kept.front());
				return;
			}
			DspValue v(_e.builder());
			_e.getRegByField(v, _code);
			if (!reuse || phase != JitRepeatCopy::First)
			{
				_store(v);
				return;
			}
			// A copy of its own: the register may change before the later copies store it.
			v.toTemp();
			_store(v);
			kept.push_back(std::move(v));
		}
	} // namespace

	namespace
	{
		template <Instruction I> void moveXYea(JitOpEmitter& _e, TWord _op, EMemArea _area)
		{
			const TWord code = field<I, Field_dd, Field_ddd>(_op);
			if (field<I, Field_W>(_op))
			{
				_e.moveToRegister(
					code, DspValue::TempKind::CacheSlot, [&](DspValue& _v) { _e.readEaOperand<I>(_v, _op, _area); },
					_e.readsRegisterOfCode(code));
				return;
			}
			const bool absolute = field<I, Field_MMM>(_op) == AbsoluteMmm;
			const int eaRegister = absolute ? -1 : static_cast<int>(field<I, Field_RRR>(_op));
			storeWithRepetition(_e, _op, code, eaRegister, [&](DspValue& _v) { _e.writeEaOperand<I>(_op, _area, _v); });
		}

		template <Instruction I> void moveXYaa(JitOpEmitter& _e, TWord _op, EMemArea _area)
		{
			const TWord code = field<I, Field_dd, Field_ddd>(_op);
			const TWord aa = field<I, Field_aaaaaa>(_op);
			if (field<I, Field_W>(_op))
			{
				_e.moveToRegister(
					code, DspValue::TempKind::Pool, [&](DspValue& _v) { _e.mem().readDspMemAbs(_v, _area, aa); },
					_e.readsRegisterOfCode(code));
				return;
			}
			storeWithRepetition(_e, _op, code, -1, [&](DspValue& _v) { _e.mem().writeDspMemAbs(_area, aa, _v); });
		}

		template <Instruction I>
		void moveRnPlusOffset(JitOpEmitter& _e, TWord _op, EMemArea _area, TWord _code, int32_t _offset, bool _destinationRead)
		{
			const TWord n = field<I, Field_RRR>(_op);
			if (field<I, Field_W>(_op))
			{
				_e.moveToRegister(
					_code, DspValue::TempKind::Pool,
					[&](DspValue& _v)
					{
						DspValue address(_e.builder());
						_e.addressPlusOffset(address, n, _offset);
						_e.readMemoryAt(_v, _area, address, I);
					},
					_destinationRead);
				return;
			}
			DspValue v(_e.builder());
			_e.getRegByField(v, _code);
			DspValue address(_e.builder());
			_e.addressPlusOffset(address, n, _offset);
			_e.writeMemoryAt(_area, address, v);
		}

		template <Instruction I> void moveRnxxxx(JitOpEmitter& _e, TWord _op, EMemArea _area)
		{
			const TWord code = field<I, Field_DDDDDD>(_op);
			const int32_t offset = signextend24(_e.consumeOpWordB());
			moveRnPlusOffset<I>(_e, _op, _area, code, offset, _e.readsRegisterOfCode(code));
		}

		template <Instruction I> void moveRnxxx(JitOpEmitter& _e, TWord _op, EMemArea _area)
		{
			// Seven bits: the six high ones above the single low one.
			const TWord raw = field<I, Field_aaaaaa, Field_a>(_op);
			const int32_t offset = static_cast<int32_t>(raw << 25) >> 25;
			moveRnPlusOffset<I>(_e, _op, _area, field<I, Field_DDDD>(_op), offset, false);
		}
	} // namespace

	void JitOpEmitter::op_Move_Xea(TWord _op)
	{
		moveXYea<Move_Xea>(*this, _op, MemArea_X);
	}

	void JitOpEmitter::op_Move_Yea(TWord _op)
	{
		moveXYea<Move_Yea>(*this, _op, MemArea_Y);
	}

	void JitOpEmitter::op_Move_Xaa(TWord _op)
	{
		moveXYaa<Move_Xaa>(*this, _op, MemArea_X);
	}

	void JitOpEmitter::op_Move_Yaa(TWord _op)
	{
		moveXYaa<Move_Yaa>(*this, _op, MemArea_Y);
	}

	void JitOpEmitter::op_Move_XRnxxxx(TWord _op)
	{
		moveRnxxxx<Move_XRnxxxx>(*this, _op, MemArea_X);
	}

	void JitOpEmitter::op_Move_YRnxxxx(TWord _op)
	{
		moveRnxxxx<Move_YRnxxxx>(*this, _op, MemArea_Y);
	}

	void JitOpEmitter::op_Move_XRnxxx(TWord _op)
	{
		moveRnxxx<Move_XRnxxx>(*this, _op, MemArea_X);
	}

	void JitOpEmitter::op_Move_YRnxxx(TWord _op)
	{
		moveRnxxx<Move_YRnxxx>(*this, _op, MemArea_Y);
	}

	namespace
	{
		// The class I/II forms: accumulator d, read limited, goes to the other bank's register
		// (X0/X1 or Y0/Y1 by _toHigh); ff names the memory side's register (X0/Y0, X1/Y1, A, B),
		// loaded from or stored at the ea in _area. Every source is read before any destination
		// is written; an accumulator that is both sources is read once.
		template <Instruction I, Field ToHigh> void moveAccumulatorAndMemory(JitOpEmitter& _e, TWord _op, EMemArea _area)
		{
			const uint32_t memXY = _area == MemArea_Y ? 1 : 0;
			const TWord d = field<I, Field_d>(_op);
			const TWord ff = field<I, Field_ff>(_op);
			const bool load = field<I, Field_W>(_op) != 0;

			DspValue s(_e.builder());
			_e.readAccumulatorLimited(s, d);
			DspValue w(_e.builder(), DspValue::TempKind::CacheSlot);
			const bool sameAccumulator = !load && ff == 2 + d;
			if (load)
				_e.readEaOperand<I>(w, _op, _area);
			else if (!sameAccumulator)
				readBusRegister(_e, w, memXY, ff);

			if (field<I, ToHigh>(_op))
				_e.setXY1(1 - memXY, s);
			else
				_e.setXY0(1 - memXY, s);

			if (load)
				writeBusRegister(_e, memXY, ff, w);
			else
				_e.writeEaOperand<I>(_op, _area, sameAccumulator ? s : w);
		}
	} // namespace

	void JitOpEmitter::op_Move_XeaR(TWord _op)
	{
		// X:ea,D1 S2,D2: S2 (d) into Y0/Y1 (F).
		moveAccumulatorAndMemory<Move_XeaR, Field_F>(*this, _op, MemArea_X);
	}

	void JitOpEmitter::op_Move_RYea(TWord _op)
	{
		// S1,D1 Y:ea,D2: S1 (d) into X0/X1 (e).
		moveAccumulatorAndMemory<Move_RYea, Field_e>(*this, _op, MemArea_Y);
	}

	void JitOpEmitter::op_Move_ABXeaX0(TWord _op)
	{
		// X0 is read after the store, which changes neither X0 nor the accumulator's slot: the
		// store's address update needs the temporaries.
		const TWord ab = field<Move_ABXeaX0, Field_d>(_op);
		{
			DspValue v(m_builder, DspValue::TempKind::CacheSlot);
			readAccumulatorLimited(v, ab);
			writeEaOperand<Move_ABXeaX0>(_op, MemArea_X, v);
		}
		DspValue x0(m_builder);
		getXY0(x0, 0, false);
		writeAccumulator(ab, x0);
	}

	void JitOpEmitter::op_Move_Y0ABYea(TWord _op)
	{
		const TWord ab = field<Move_Y0ABYea, Field_d>(_op);
		{
			DspValue v(m_builder, DspValue::TempKind::CacheSlot);
			readAccumulatorLimited(v, ab);
			writeEaOperand<Move_Y0ABYea>(_op, MemArea_Y, v);
		}
		DspValue y0(m_builder);
		getXY0(y0, 1, false);
		writeAccumulator(ab, y0);
	}

	namespace
	{
		// The L: operand at a constant address: both words from memory, or from the peripherals
		// from $FFFF80 on.
		template <Instruction I> void loadLAbs(JitOpEmitter& _e, DspValue& _x, DspValue& _y, TWord _address)
		{
			if (_address >= PeripheralBase)
			{
				_e.mem().readPeriph(_x, MemArea_X, _address, I);
				_e.mem().readPeriph(_y, MemArea_Y, _address, I);
				return;
			}
			_e.mem().readDspMemL(_x, _y, _address);
		}

		void storeLAbs(JitOpEmitter& _e, DspValue& _x, DspValue& _y, TWord _address)
		{
			if (_address >= PeripheralBase)
			{
				_e.mem().writePeriph(MemArea_X, _address, _x);
				_e.mem().writePeriph(MemArea_Y, _address, _y);
				return;
			}
			_e.mem().writeDspMemL(_address, _x, _y);
		}

		// _address: the L: operand's address as a value (constant or register). Stores keep
		// the pair of a pure move across the copies of a REP.
		template <Instruction I> void moveL(JitOpEmitter& _e, TWord _op, const std::function<void(DspValue&)>& _address)
		{
			const TWord lll = field<I, Field_L, Field_LL>(_op);
			auto& ctx = _e.builder();
			if (field<I, Field_W>(_op))
			{
				DspValue x(ctx, DspValue::TempKind::CacheSlot), y(ctx, DspValue::TempKind::CacheSlot);
				DspValue address(ctx);
				_address(address);
				if (address.isConstant())
					loadLAbs<I>(_e, x, y, static_cast<TWord>(address.getImmediate()));
				else
					_e.mem().readDspMemL(x, y, address);
				address.release();
				_e.writeLRegister(lll, x, y);
				return;
			}

			const auto store = [&](DspValue& _x, DspValue& _y)
			{
				DspValue address(ctx);
				_address(address);
				if (address.isConstant())
					storeLAbs(_e, _x, _y, static_cast<TWord>(address.getImmediate()));
				else
					_e.mem().writeDspMemL(address, _x, _y);
			};

			const auto phase = _e.repetitionPhase();
			const bool reuse = phase != JitRepeatCopy::None && (_op & 0xff) == 0;
			auto& kept = _e.repetitionValues();
			if (reuse && phase != JitRepeatCopy::First && kept.size() >= 2)
			{
				store(kept[0], kept[1]);
				return;
			}
			DspValue x(ctx, DspValue::TempKind::CacheSlot), y(ctx, DspValue::TempKind::CacheSlot);
			_e.readLRegister(lll, x, y);
			store(x, y);
			if (reuse && phase == JitRepeatCopy::First)
			{
				// Kept in temporary cache slots: the GP temporaries are what the later copies' own
				// effective addresses need.
				for (DspValue* v : {&x, &y})
				{
					DspValue keep(ctx, DspValue::TempKind::CacheSlot);
					keep.temp(Origin::Temp24);
					v->copyTo(keep.get());
					kept.push_back(std::move(keep));
				}
			}
		}
	} // namespace

	void JitOpEmitter::op_Move_Lea(TWord _op)
	{
		const TWord mmm = field<Move_Lea, Field_MMM>(_op);
		const TWord rrr = field<Move_Lea, Field_RRR>(_op);
		if (field<Move_Lea, Field_MMM, Field_RRR>(_op) == ImmediateMode)
		{
			// Immediate data: both words are the extension word; a store writes nothing.
			const TWord word = consumeOpWordB();
			if (field<Move_Lea, Field_W>(_op))
			{
				DspValue x(m_builder, word, Origin::Immediate24), y(m_builder, word, Origin::Immediate24);
				writeLRegister(field<Move_Lea, Field_L, Field_LL>(_op), x, y);
			}
			return;
		}
		moveL<Move_Lea>(*this, _op, [&](DspValue& _a) { calcEffectiveAddress(_a, mmm, rrr); });
	}

	void JitOpEmitter::op_Move_Laa(TWord _op)
	{
		const TWord aa = field<Move_Laa, Field_aaaaaa>(_op);
		moveL<Move_Laa>(*this, _op, [&](DspValue& _a) { _a.setImmediate(aa, Origin::Immediate24); });
	}

	void JitOpEmitter::op_Move_XY(TWord _op)
	{
		// X half: register ee, mode MM, Rn = RRR, W. Y half: register ff, mode mm, the other bank's
		// register rr, w. ee and ff: 0 X0/Y0, 1 X1/Y1, 2 A, 3 B.
		const TWord ee = field<Move_XY, Field_ee>(_op);
		const TWord ff = field<Move_XY, Field_ff>(_op);
		const TWord rx = field<Move_XY, Field_RRR>(_op);
		const TWord ry = field<Move_XY, Field_rr>(_op) + (rx < 4 ? 4 : 0);
		const TWord mx = field<Move_XY, Field_MM>(_op);
		const TWord my = field<Move_XY, Field_mm>(_op);
		const bool loadX = field<Move_XY, Field_W>(_op) != 0;
		const bool loadY = field<Move_XY, Field_w>(_op) != 0;

		if (!loadX && !loadY)
		{
			DspValue vx(m_builder, DspValue::TempKind::CacheSlot), vy(m_builder, DspValue::TempKind::CacheSlot);
			readBusRegister(*this, vx, 0, ee);
			const bool same = ee >= 2 && ee == ff;
			if (!same)
				readBusRegister(*this, vy, 1, ff);
			DspValue ax(m_builder), ay(m_builder);
			xyEffectiveAddress(ax, mx, rx);
			xyEffectiveAddress(ay, my, ry);
			mem().writeDspMemXY(ax, vx, ay, same ? vx : vy);
			return;
		}
		if (loadX && loadY)
		{
			// Inside a REP that shadows X0 or Y0 the copies before the last load into the shadow.
			const auto load = [&](uint32_t _xy, TWord _code, DspValue& _address)
			{
				const auto area = _xy ? MemArea_Y : MemArea_X;
				if (_code == 0 && m_shadows[_xy] && m_repetitionPhase != JitRepeatCopy::Last)
				{
					auto& shadow = *m_shadows[_xy];
					mem().readDspMemEa(shadow, area, _address);
					_address.release();
					const auto r = shadow.get().r64();
					emitter().shl(r, asmjit::imm(40));
					emitter().sar(r, asmjit::imm(40));
					m_shadowLoaded[_xy] = true;
					return;
				}
				if (DspValue* shadow = _code == 0 ? m_builder.loopShadow(_xy) : nullptr)
				{
					mem().readDspMemEa(*shadow, area, _address);
					_address.release();
					const auto r = shadow->get().r64();
					emitter().shl(r, asmjit::imm(40));
					emitter().sar(r, asmjit::imm(40));
					return;
				}
				DspValue v(m_builder, DspValue::TempKind::CacheSlot);
				mem().readDspMemEa(v, area, _address);
				_address.release();
				writeBusRegister(*this, _xy, _code, v);
			};
			if (mem().registerAddressesInArea() && mx != 0 && my != 0)
			{
				// Where neither read reduces its address, each reads through Rn itself and then
				// updates it: no copy of the address (Rx and Ry are of different banks).
				const auto half = [&](uint32_t _xy, TWord _code, TWord _mode, TWord _n)
				{
					DspValue a(m_builder, jitSlot(JitSlot_R0, _n), JitAccess::Read);
					load(_xy, _code, a);
					DspValue updated(m_builder);
					xyEffectiveAddress(updated, _mode, _n, true);
				};
				half(0, ee, mx, rx);
				half(1, ff, my, ry);
				return;
			}
			// Both addresses first (their updates are the instruction's); then each word goes to
			// its register at once: a register write cannot change the other half's read, and one
			// value fewer is held at a time (a REP of MAC keeps every other register cached).
			DspValue ax(m_builder), ay(m_builder);
			xyEffectiveAddress(ax, mx, rx);
			xyEffectiveAddress(ay, my, ry);
			load(0, ee, ax);
			load(1, ff, ay);
			return;
		}

		// One half stores, the other loads: the store first, so that a register both name is
		// stored with its old value.
		const auto storeHalf = [&](uint32_t _xy, TWord _code, TWord _mode, TWord _n)
		{
			DspValue v(m_builder, DspValue::TempKind::CacheSlot);
			readBusRegister(*this, v, _xy, _code);
			DspValue a(m_builder);
			xyEffectiveAddress(a, _mode, _n);
			mem().writeDspMemEa(_xy ? MemArea_Y : MemArea_X, a, v);
		};
		const auto loadHalf = [&](uint32_t _xy, TWord _code, TWord _mode, TWord _n)
		{
			DspValue a(m_builder);
			xyEffectiveAddress(a, _mode, _n);
			DspValue v(m_builder, DspValue::TempKind::CacheSlot);
			mem().readDspMemEa(v, _xy ? MemArea_Y : MemArea_X, a);
			a.release();
			writeBusRegister(*this, _xy, _code, v);
		};
		if (loadX)
		{
			storeHalf(1, ff, my, ry);
			loadHalf(0, ee, mx, rx);
		}
		else
		{
			storeHalf(0, ee, mx, rx);
			loadHalf(1, ff, my, ry);
		}
	}

	void JitOpEmitter::op_Lra_xxxx(TWord _op)
	{
		const TWord address = (pc() + static_cast<TWord>(signextend24(consumeOpWordB()))) & 0xffffff;
		DspValue v(m_builder, address, Origin::Immediate24);
		setRegByField(field<Lra_xxxx, Field_ddddd>(_op), v);
	}
} // namespace dsp56k
