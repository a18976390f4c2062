/*
 * Emits the host code that moves words between registers and DSP memory, host variables or
 * peripheral registers. A constant address is settled while emitting and becomes a fixed operand
 * (operandAbs); a run-time address becomes an indexed operand (operandReg) after a mask or range
 * test. reserveOperandReg takes the base registers such an operand needs ahead of the caller's
 * conditional jump. JitAreaBase and JitDspTempSlot carry those bases between the steps, and the
 * slot also carries P's pointer from the X half to the Y half. Peripheral accesses call C++ unless
 * the map offers a word to read directly.
 */
#include "dsp/jit/jitMemAccess.h"

#include "dsp/jit/jitHostCall.h"

#include "dsp/core/dsp.h"
#include "dsp/jit/jitBlockBuilder.h"
#include "dsp/jit/jitOptions.h"
#include "dsp/jit/jitRuntimeData.h"
#include "dsp/jit/jitRuntimeHelpers.h"

namespace dsp56k
{
	namespace x86 = asmjit::x86;
	using Origin = DspValue::Origin;

	namespace
	{
		constexpr bool isPowerOfTwo(uint32_t _v)
		{
			return _v && !(_v & (_v - 1));
		}

		uint32_t periphIndex(EMemArea _area)
		{
			return _area == MemArea_Y ? 1 : 0;
		}

		constexpr TWord PeripheralBase = 0xffff80;

		// The argument moves of a call overwrite rcx, rdx, r8 and r9: an address held in one of
		// them is copied into _copy first. The value the call is to take.
		DspValue* outOfArgumentRegisters(DspValue& _address, DspValue& _copy)
		{
			const auto id = _address.get().id();
			if (id != x86::Gp::kIdCx && id != x86::Gp::kIdDx && id != 8 && id != 9)
				return &_address;
			// The returned pointer may refer to _copy, so the caller must keep _copy alive until
			// the call has been emitted; the original register is left unchanged.
			_copy.temp(Origin::Temp24);
			_address.copyTo(_copy.get());
			return &_copy;
		}
	} // namespace

	JitAreaBase::JitAreaBase(JitBlockBuilder& _builder) : m_lock(_builder), m_temp(_builder) {}

	void JitAreaBase::acquireMemBase()
	{
		// An area that reserveOperandReg has already given the memory base keeps its lock, so
		// asking again in operandReg takes nothing further behind the caller's branch.
		if (!m_lock.isAcquired())
			m_lock.acquire(JitSlot_MemBase, JitAccess::Read);
	}

	void JitAreaBase::acquireTemp()
	{
		m_temp.acquire();
	}

	JitMemAccess::JitMemAccess(JitBlockBuilder& _builder) : m_builder(_builder) {}

	bool JitMemAccess::memBaseDisplacement(const void* _host, int32_t& _disp) const
	{
		const void* base = m_builder.cache().memoryBase();
		if (!base)
			return false;
		// An x86 displacement is a signed 32-bit number, so the host address has to lie within 2
		// GB of the base; otherwise _disp stays untouched and the caller must load a full pointer.
		const auto d = reinterpret_cast<intptr_t>(_host) - reinterpret_cast<intptr_t>(base);
		if (d < INT32_MIN || d > INT32_MAX)
			return false;
		_disp = static_cast<int32_t>(d);
		return true;
	}

	x86::Builder& JitMemAccess::builder() const
	{
		return m_builder.builder();
	}

	const JitOptions& JitMemAccess::options() const
	{
		return m_builder.options();
	}

	bool JitMemAccess::isValidAddress(EMemArea _area, TWord _address) const
	{
		return m_builder.dsp().memory().isValidAddress(_area, _address);
	}

	// --- Host memory

	void JitMemAccess::loadHostAddress(const x86::Gp& _reg64, const void* _host)
	{
		// lea forms the address from the reachable operand without reading memory, so the operand
		// size of 8 has no effect; an unreachable address needs the full 64-bit immediate. Neither
		// form changes the host flags.
		auto& cache = m_builder.cache();
		if (cache.isReachable(_host))
			builder().lea(_reg64.r64(), cache.memOperand(_host, 8));
		else
			builder().mov(_reg64.r64(), asmjit::imm(_host));
	}

	void JitMemAccess::loadSized(const x86::Gp& _dst, const x86::Mem& _mem)
	{
		switch (_mem.size())
		{
		case 1:
			builder().movzx(_dst.r32(), _mem);
			break;
		case 4:
			builder().mov(_dst.r32(), _mem);
			break;
		case 8:
			builder().mov(_dst.r64(), _mem);
			break;
		default:
			break;
		}
	}

	void JitMemAccess::storeSized(const x86::Mem& _mem, const x86::Gp& _src)
	{
		switch (_mem.size())
		{
		case 1:
			builder().mov(_mem, _src.r8());
			break;
		case 4:
			builder().mov(_mem, _src.r32());
			break;
		case 8:
			builder().mov(_mem, _src.r64());
			break;
		default:
			break;
		}
	}

	void JitMemAccess::storeToHost(const void* _host, const x86::Gp& _reg, uint32_t _size)
	{
		if (_size != 1 && _size != 4 && _size != 8)
			return;
		auto& cache = m_builder.cache();
		if (cache.isReachable(_host))
		{
			storeSized(cache.memOperand(_host, _size), _reg);
			return;
		}
		// rax takes the address here, so _reg must not be rax when _host is out of reach.
		JitScratchLock rax(m_builder);
		builder().mov(x86::rax, asmjit::imm(_host));
		storeSized(x86::ptr(x86::rax, 0, _size), _reg);
	}

	void JitMemAccess::storeToHost(const void* _host, DspValue& _value)
	{
		if (_value.isConstant())
			storeImmediate(_host, static_cast<uint32_t>(_value.getImmediate()));
		else
			storeToHost(_host, _value.get(), 4);
	}

	void JitMemAccess::storeImmediate(const void* _host, uint32_t _value)
	{
		auto& cache = m_builder.cache();
		if (cache.isReachable(_host))
		{
			builder().mov(cache.memOperand(_host, 4), asmjit::imm(_value));
			return;
		}
		JitGpTemp t(m_builder);
		builder().mov(t.r32(), asmjit::imm(_value));
		storeToHost(_host, t.get(), 4);
	}

	void JitMemAccess::storeImmediate(const void* _host, uint64_t _value)
	{
		// x86 can store an immediate to a 64-bit memory operand only as a sign-extended 32-bit
		// one, so the full value passes through a register.
		JitGpTemp t(m_builder);
		builder().mov(t.get(), asmjit::imm(_value));
		storeToHost(_host, t.get(), 8);
	}

	// --- Operands of DSP words

	x86::Mem JitMemAccess::operandAbs(EMemArea _area, TWord _address, JitAreaBase& _base, JitDspTempSlot* _pBase)
	{
		// The address is known while emitting, so the operand is fixed here, trying the cheaper
		// forms first: P's base as it stands, an operand the cache can reach, the memory base plus
		// a displacement, and last a pointer loaded into a temporary. With _pBase held, the
		// distance from P's start replaces the last two. No range test is made, so the caller must
		// have checked the address.
		const auto& memory = m_builder.dsp().memory();
		// P's pointer reaches the shared external words in both memory layouts.
		const EMemArea area = _address >= memory.getBridgedMemoryAddress() ? MemArea_P : _area;
		const bool havePBase = _pBase && _pBase->isAcquired();

		if (havePBase && area == MemArea_P && _address == 0)
			return x86::dword_ptr(_pBase->get());

		const TWord* host = memory.getMemAreaPtr(area) + _address;
		auto& cache = m_builder.cache();
		if (cache.isReachable(host))
			return cache.memOperand(host, 4);

		if (!havePBase)
		{
			int32_t disp = 0;
			// A base that already holds a temporary cannot turn into the memory base, so only a
			// free one, or one that is the memory base already, may take this path.
			if ((!_base.isAcquired() || _base.isMemBase()) && memBaseDisplacement(host, disp))
			{
				_base.acquireMemBase();
				return x86::dword_ptr(_base.get(), disp);
			}
			_base.acquireTemp();
			builder().mov(_base.get(), asmjit::imm(host));
			return x86::dword_ptr(_base.get());
		}
		const auto disp = reinterpret_cast<intptr_t>(host) - reinterpret_cast<intptr_t>(memory.p());
		return x86::dword_ptr(_pBase->get(), static_cast<int32_t>(disp));
	}

	x86::Mem JitMemAccess::operandReg(EMemArea _area, const x86::Gp& _ra, JitAreaBase& _base, JitDspTempSlot& _pBase)
	{
		const auto& memory = m_builder.dsp().memory();
		auto& cache = m_builder.cache();
		// The index register counts words, and the shift of 2 scales it to bytes: address 0x10
		// becomes offset 0x40. The operand uses the full 64-bit register, so its upper half must
		// be zero.
		const auto ra = _ra.r64();

		const auto indexed = [&](const void* _areaPtr) -> x86::Mem
		{
			if (cache.isReachable(_areaPtr))
			{
				auto m = cache.memOperand(_areaPtr, 4);
				m.setIndex(ra, 2);
				return m;
			}
			int32_t disp = 0;
			if ((!_base.isAcquired() || _base.isMemBase()) && memBaseDisplacement(_areaPtr, disp))
			{
				_base.acquireMemBase();
				return x86::dword_ptr(_base.get(), ra, 2, disp);
			}
			_base.acquireTemp();
			loadHostAddress(_base.get(), _areaPtr);
			return x86::dword_ptr(_base.get(), ra, 2);
		};

		if (_area == MemArea_P)
		{
			if (_pBase.isAcquired())
				return x86::dword_ptr(_pBase.get(), ra, 2);
			return indexed(memory.p());
		}

		if (memory.hasMemoryBuffer())
			return indexed(memory.getMemAreaPtr(_area));

		// The fallback block: X and Y words from the bridge on are reached through P's pointer.
		if (!_pBase.isAcquired())
		{
			_pBase.acquire();
			loadHostAddress(_pBase.get(), memory.p());
		}
		_base.acquireTemp();
		loadHostAddress(_base.get(), memory.getMemAreaPtr(_area));
		// Which pointer applies is known only at run time, so cmovge swaps in P's pointer for
		// addresses at or above the bridge, the choice operandAbs makes while emitting. Both
		// pointers must be loaded beforehand, as cmov selects between registers without a jump.
		builder().cmp(_ra.r32(), asmjit::imm(memory.getBridgedMemoryAddress()));
		builder().cmovge(_base.get(), _pBase.get());
		return x86::dword_ptr(_base.get(), ra, 2);
	}

	void JitMemAccess::reserveOperandReg(EMemArea _area, JitAreaBase& _base, JitDspTempSlot& _pBase)
	{
		// Mirrors the choices of operandReg, but is meant to run before the caller's first
		// conditional jump. A register first taken behind the jump could make the cache load or
		// spill on one path only, leaving its record wrong for the other.
		const auto& memory = m_builder.dsp().memory();
		auto& cache = m_builder.cache();
		const auto reserve = [&](const void* _areaPtr)
		{
			if (cache.isReachable(_areaPtr))
				return;
			int32_t disp = 0;
			if (memBaseDisplacement(_areaPtr, disp))
				_base.acquireMemBase();
			else
				_base.acquireTemp();
		};
		if (_area == MemArea_P)
		{
			if (!_pBase.isAcquired())
				reserve(memory.p());
			return;
		}
		if (memory.hasMemoryBuffer())
		{
			reserve(memory.getMemAreaPtr(_area));
			return;
		}
		if (!_pBase.isAcquired())
		{
			_pBase.acquire();
			// The load is emitted here and not left to operandReg: a second access sharing _pBase
			// finds it acquired and will not load it, so it must hold P's pointer even when the
			// first access was skipped.
			loadHostAddress(_pBase.get(), memory.p());
		}
		_base.acquireTemp();
	}

	x86::Gp JitMemAccess::readAddress(EMemArea _area, DspValue& _address, DspValue& _copy)
	{
		// For a power-of-two area the address wraps by masking: with size 0x8000, 0x8005 becomes
		// 0x0005. Other sizes come back unreduced and leave the range test to the overload with
		// _skip; m_addressesInArea turns off both.
		const TWord size = m_builder.dsp().memory().areaSize(_area);
		if (!isPowerOfTwo(size) || m_addressesInArea)
			return _address.get().r64();

		// Reducing the address must not change the DSP register it may be.
		if (_address.isTemp())
		{
			// A temporary is reduced in place, so the caller cannot use its full address
			// afterwards.
			builder().and_(_address.get().r32(), asmjit::imm(size - 1));
			return _address.get().r64();
		}
		_copy.temp(Origin::Temp24);
		_address.copyTo(_copy.get());
		builder().and_(_copy.get(), asmjit::imm(size - 1));
		return _copy.get().r64();
	}

	// --- Reads

	x86::Gp JitMemAccess::readAddress(EMemArea _area, DspValue& _address, DspValue& _copy, const asmjit::Label& _skip)
	{
		const TWord size = m_builder.dsp().memory().areaSize(_area);
		const auto ra = readAddress(_area, _address, _copy);
		if (!isPowerOfTwo(size) && !m_addressesInArea)
		{
			// Masking cannot reduce to this size, so an address at or past the end jumps to _skip,
			// which the caller binds behind its load.
			builder().cmp(ra.r32(), asmjit::imm(size));
			builder().jge(_skip);
		}
		return ra;
	}

	template <typename TUse> void JitMemAccess::forLWords(TWord _address, TUse&& _use)
	{
		const auto& memory = m_builder.dsp().memory();
		JitAreaBase base(m_builder);
		// _use is called for X first and then for Y, and must emit its access right away, because
		// the Y step may move the register that X's operand is built on.
		const auto mx = operandAbs(MemArea_X, _address, base, nullptr);
		_use(mx, false);
		if (_address >= memory.getBridgedMemoryAddress())
		{
			// One shared word: both halves address it.
			_use(mx, true);
			return;
		}
		if (base.isMemBase())
		{
			_use(operandAbs(MemArea_Y, _address, base, nullptr), true);
			return;
		}
		if (base.isAcquired())
		{
			// The temporary holds the address of the X word; adding the distance between the two
			// areas gives the Y word at the same index. With x() at 0x1000 and y() at 0x5000 it
			// moves by 0x4000.
			builder().add(base.get(), asmjit::imm(reinterpret_cast<intptr_t>(memory.y()) - reinterpret_cast<intptr_t>(memory.x())));
			_use(x86::dword_ptr(base.get()), true);
			return;
		}
		JitAreaBase baseY(m_builder);
		_use(operandAbs(MemArea_Y, _address, baseY, nullptr), true);
	}

	void JitMemAccess::readDspMem(DspValue& _dst, EMemArea _area, DspValue& _address, JitDspTempSlot& _pBase)
	{
		auto& b = builder();
		const auto skip = b.newLabel();
		DspValue copy(m_builder, DspValue::TempKind::CacheSlot);
		if (!_dst.hasRegister())
			_dst.temp(Origin::Temp24);
		// Destination, base and address are all settled before the range jump, so both paths reach
		// skip with the same registers taken.
		JitAreaBase base(m_builder);
		reserveOperandReg(_area, base, _pBase);
		const auto ra = readAddress(_area, _address, copy, skip);
		b.mov(_dst.get().r32(), operandReg(_area, ra, base, _pBase));
		b.bind(skip);
	}

	void JitMemAccess::readDspMemAbs(DspValue& _dst, EMemArea _area, TWord _address, JitDspTempSlot* _pBase)
	{
		// The address is constant, so existence is decided while emitting and the generated code
		// carries no test.
		if (!isValidAddress(_area, _address))
		{
			// Memory's own read gives 0 for a word that does not exist.
			if (!_dst.hasRegister())
				_dst.temp(Origin::Temp24);
			builder().xor_(_dst.get().r32(), _dst.get().r32());
			return;
		}
		JitAreaBase base(m_builder);
		const auto m = operandAbs(_area, _address, base, _pBase);
		if (!_dst.hasRegister())
			_dst.temp(Origin::Temp24);
		builder().mov(_dst.get().r32(), m);
	}

	void JitMemAccess::readDspMemEa(DspValue& _dst, EMemArea _area, DspValue& _address)
	{
		if (_address.isConstant())
			return readDspMemAbs(_dst, _area, static_cast<TWord>(_address.getImmediate()));
		JitDspTempSlot pBase(m_builder);
		readDspMem(_dst, _area, _address, pBase);
	}

	void JitMemAccess::readDspMemXY(DspValue& _dstX, DspValue& _dstY, DspValue& _addressX, DspValue& _addressY)
	{
		// One P pointer serves both halves, so the second reuses what the first loaded. X's load
		// is emitted before Y's address is read, so _dstX must not share a register with
		// _addressY.
		JitDspTempSlot pBase(m_builder);
		const auto half = [&](DspValue& _dst, EMemArea _area, DspValue& _address)
		{
			if (_address.isConstant())
				readDspMemAbs(_dst, _area, static_cast<TWord>(_address.getImmediate()), &pBase);
			else
				readDspMem(_dst, _area, _address, pBase);
		};
		half(_dstX, MemArea_X, _addressX);
		half(_dstY, MemArea_Y, _addressY);
	}

	void JitMemAccess::readDspMemL(DspValue& _dstX, DspValue& _dstY, DspValue& _address)
	{
		if (_address.isConstant())
			return readDspMemL(_dstX, _dstY, static_cast<TWord>(_address.getImmediate()));

		auto& b = builder();
		const auto skip = b.newLabel();
		DspValue copy(m_builder, DspValue::TempKind::CacheSlot);
		if (!_dstX.hasRegister())
			_dstX.temp(Origin::Temp24);
		if (!_dstY.hasRegister())
			_dstY.temp(Origin::Temp24);
		JitDspTempSlot pBase(m_builder);
		// Each half has its own base, both reserved before the single jump. X's size decides for
		// both halves, and ra is read again for Y, so _dstX must not overwrite it.
		JitAreaBase baseX(m_builder), baseY(m_builder);
		reserveOperandReg(MemArea_X, baseX, pBase);
		reserveOperandReg(MemArea_Y, baseY, pBase);
		const auto ra = readAddress(MemArea_X, _address, copy, skip);
		b.mov(_dstX.get().r32(), operandReg(MemArea_X, ra, baseX, pBase));
		b.mov(_dstY.get().r32(), operandReg(MemArea_Y, ra, baseY, pBase));
		b.bind(skip);
	}

	void JitMemAccess::readDspMemL(DspValue& _dstX, DspValue& _dstY, TWord _address)
	{
		auto& b = builder();
		if (!_dstX.hasRegister())
			_dstX.temp(Origin::Temp24);
		if (!_dstY.hasRegister())
			_dstY.temp(Origin::Temp24);
		if (_address >= m_builder.dsp().memory().areaSize(MemArea_X))
		{
			b.xor_(_dstX.get().r32(), _dstX.get().r32());
			b.xor_(_dstY.get().r32(), _dstY.get().r32());
			return;
		}
		forLWords(_address, [&](const x86::Mem& _m, bool _y) { b.mov((_y ? _dstY : _dstX).get().r32(), _m); });
	}

	// --- Writes

	void JitMemAccess::storeWord(const x86::Mem& _mem, DspValue& _value)
	{
		if (_value.isConstant())
			builder().mov(_mem, asmjit::imm(static_cast<uint32_t>(_value.getImmediate())));
		else
			storeSized(_mem, _value.get());
	}

	void JitMemAccess::writeViaHelper(EMemArea _area, DspValue& _address, DspValue& _value)
	{
		jitCall(m_builder, &JitRuntimeHelpers::writeMemWord, &m_builder.dsp(), static_cast<uint32_t>(_area), _address, _value);
	}

	void JitMemAccess::writeDspMem(EMemArea _area, DspValue& _address, DspValue& _value, JitDspTempSlot& _pBase)
	{
		JitAreaBase base(m_builder);
		if (!options().memWritesViaHelper)
			reserveOperandReg(_area, base, _pBase);
		writeDspMemReserved(_area, _address, _value, base, _pBase);
	}

	void JitMemAccess::writeDspMemReserved(EMemArea _area, DspValue& _address, DspValue& _value, JitAreaBase& _base, JitDspTempSlot& _pBase)
	{
		if (options().memWritesViaHelper)
			return writeViaHelper(_area, _address, _value);

		const TWord size = m_builder.dsp().memory().areaSize(_area);
		auto& b = builder();
		const auto skip = b.newLabel();
		const auto ra = _address.get().r64();
		// get() is called for its effect: it brings the value into a register before the jump, so
		// that storeWord does not first fetch it on the stored path alone.
		if (!_value.isConstant())
			_value.get();
		// Unlike a read, a write is not wrapped into the area: with size 0x8000, address 0x8005
		// stores nothing.
		b.cmp(ra.r32(), asmjit::imm(size));
		b.jge(skip);
		storeWord(operandReg(_area, ra, _base, _pBase), _value);
		b.bind(skip);
	}

	void JitMemAccess::writeDspMemAbs(EMemArea _area, TWord _address, DspValue& _value, JitDspTempSlot* _pBase)
	{
		if (options().memWritesViaHelper)
		{
			DspValue address(m_builder);
			address.temp(Origin::Temp24);
			builder().mov(address.get(), asmjit::imm(_address));
			return writeViaHelper(_area, address, _value);
		}
		if (!isValidAddress(_area, _address))
			return;
		JitAreaBase base(m_builder);
		storeWord(operandAbs(_area, _address, base, _pBase), _value);
	}

	void JitMemAccess::writeDspMemEa(EMemArea _area, DspValue& _address, DspValue& _value)
	{
		if (_address.isConstant())
			return writeDspMemAbs(_area, static_cast<TWord>(_address.getImmediate()), _value);
		JitDspTempSlot pBase(m_builder);
		writeDspMem(_area, _address, _value, pBase);
	}

	void JitMemAccess::writeDspMemXY(DspValue& _addressX, DspValue& _valueX, DspValue& _addressY, DspValue& _valueY)
	{
		// X is stored before Y, so when both addresses name one shared word the Y value stays.
		JitDspTempSlot pBase(m_builder);
		const auto half = [&](EMemArea _area, DspValue& _address, DspValue& _value)
		{
			if (_address.isConstant())
				writeDspMemAbs(_area, static_cast<TWord>(_address.getImmediate()), _value, &pBase);
			else
				writeDspMem(_area, _address, _value, pBase);
		};
		half(MemArea_X, _addressX, _valueX);
		half(MemArea_Y, _addressY, _valueY);
	}

	void JitMemAccess::writeDspMemL(DspValue& _address, DspValue& _valueX, DspValue& _valueY)
	{
		if (_address.isConstant())
			return writeDspMemL(static_cast<TWord>(_address.getImmediate()), _valueX, _valueY);

		// One test against X's size covers both halves, so the pair is stored together or not at
		// all.
		const TWord size = m_builder.dsp().memory().areaSize(MemArea_X);
		auto& b = builder();
		const auto skip = b.newLabel();
		const auto ra = _address.get().r64();
		JitDspTempSlot pBase(m_builder);
		JitAreaBase baseX(m_builder), baseY(m_builder);
		reserveOperandReg(MemArea_X, baseX, pBase);
		reserveOperandReg(MemArea_Y, baseY, pBase);
		b.cmp(ra.r32(), asmjit::imm(size));
		b.jge(skip);
		storeWord(operandReg(MemArea_X, ra, baseX, pBase), _valueX);
		storeWord(operandReg(MemArea_Y, ra, baseY, pBase), _valueY);
		b.bind(skip);
	}

	void JitMemAccess::writeDspMemL(TWord _address, DspValue& _valueX, DspValue& _valueY)
	{
		// At a shared word the Y word is the one that remains.
		if (_address < m_builder.dsp().memory().areaSize(MemArea_X))
			forLWords(_address, [&](const x86::Mem& _m, bool _y) { storeWord(_m, _y ? _valueY : _valueX); });
	}

	// --- Peripherals

	void JitMemAccess::callPeriph(bool _write, EMemArea _area, DspValue* _addressReg, TWord _address, uint32_t _fourth,
								  DspValue* _fourthReg)
	{
		auto* dsp = &m_builder.dsp();
		const uint32_t index = periphIndex(_area);
		// Building an argument from a DspValue calls get() at once, so any load it needs is
		// emitted ahead of the register saves. The fourth argument is the instruction on reads and
		// the value on writes; a null pointer selects the constant beside it.
		const JitCallArg address = _addressReg ? JitCallArg(*_addressReg) : JitCallArg(_address);
		const JitCallArg fourth = _fourthReg ? JitCallArg(*_fourthReg) : JitCallArg(_fourth);
#if defined(_WIN32)
		if (_write)
			jitCall(m_builder, &JitRuntimeHelpers::writePeriph, dsp, index, address, fourth);
		else
			jitCall(m_builder, &JitRuntimeHelpers::readPeriph, dsp, index, address, fourth);
#else
		// Polling code reads the peripherals at a high rate: the host's convention saves fewer
		// registers than a Win64 function would (jitCallHost). A call at a constant address is
		// made on every pass of a block that goes round inside itself, which therefore saves the
		// caller's registers once at its entry; a call at a run-time address is rarely taken (the
		// peripheral side of a run-time check, or a register generated code mostly reads itself)
		// and saves them around itself, so that the block pays nothing at entry for it.
		const auto callerSave = _addressReg ? JitCallerSave::AroundCall : JitCallerSave::AtEntryWhenLooping;
		if (_write)
			jitCallHost(m_builder, callerSave, &JitRuntimeHelpers::writePeriphHost, dsp, index, address, fourth);
		else
			jitCallHost(m_builder, callerSave, &JitRuntimeHelpers::readPeriphHost, dsp, index, address, fourth);
#endif
	}

	void JitMemAccess::readPeriph(DspValue& _dst, EMemArea _area, TWord _address, Instruction _id)
	{
		auto& dsp = m_builder.dsp();
		// The map is asked while emitting and the returned pointers go into the code as constants,
		// so they must stay valid for as long as the block can run.
		const auto direct = dsp.getPeriph(periphIndex(_area))->getDirectRead(_address);
		if (direct.value)
			return loadDirect(_dst, direct);
		callPeriph(false, _area, nullptr, _address, static_cast<uint32_t>(_id), nullptr);
		if (!_dst.hasRegister())
			_dst.temp(Origin::Temp24);
		builder().mov(_dst.get().r32(), x86::eax);
	}

	void JitMemAccess::loadDirect(DspValue& _dst, const IPeripherals::DirectRead& _direct)
	{
		auto& cache = m_builder.cache();
		if (!_dst.hasRegister())
			_dst.temp(Origin::Temp24);
		if (cache.isReachable(_direct.value))
		{
			builder().mov(_dst.get().r32(), cache.memOperand(_direct.value, 4));
		}
		else
		{
			// The destination serves as its own pointer, which saves a temporary: it first holds
			// the host address, and then the word read through it.
			builder().mov(_dst.get().r64(), asmjit::imm(_direct.value));
			builder().mov(_dst.get().r32(), x86::dword_ptr(_dst.get().r64()));
		}
		if (!_direct.readFlag)
			return;
		if (cache.isReachable(_direct.readFlag))
		{
			builder().mov(cache.memOperand(_direct.readFlag, 1), asmjit::imm(1));
		}
		else
		{
			JitScratchLock rax(m_builder);
			builder().mov(x86::rax, asmjit::imm(_direct.readFlag));
			builder().mov(x86::byte_ptr(x86::rax), asmjit::imm(1));
		}
	}

	const JitPeripheralReads* JitMemAccess::peripheralReads(EMemArea _area)
	{
		auto& data = m_builder.runtimeData();
		const uint32_t space = periphIndex(_area);
		auto& table = data.peripheralReads[space];
		if (!table.taken)
		{
			auto* map = m_builder.dsp().getPeriph(space);
			for (uint32_t i = 0; i < JitPeripheralReads::Count; ++i)
			{
				const auto d = map->getDirectRead(0xffff80 + i);
				table.values[i] = d.value;
				// A spare byte stands in for a missing flag, so generated code can store through
				// the entry without a null test.
				table.readFlags[i] = d.readFlag ? d.readFlag : &table.spareReadFlag;
				table.any = table.any || d.value;
			}
			table.taken = true;
		}
		return table.any ? &table : nullptr;
	}

	void JitMemAccess::readPeriph(DspValue& _dst, EMemArea _area, DspValue& _address, Instruction _id)
	{
		if (_address.isConstant())
			return readPeriph(_dst, _area, static_cast<TWord>(_address.getImmediate()), _id);

		auto& b = builder();
		const auto* table = peripheralReads(_area);
		if (!_dst.hasRegister())
			_dst.temp(Origin::Temp24);
		const auto dst = _dst.get().r64();
		const auto call = b.newLabel();
		const auto done = b.newLabel();
		// The call needs the address still: not where the value goes.
		if (table && dst.id() != _address.get().id() && _address.get().id() != x86::Gp::kIdAx)
		{
			// A register the map lets generated code read is loaded from its word, its read flag
			// set (a spare byte for any other register), without leaving the block; any other is
			// read by the call. _address lies in $FFFF80-$FFFFFF.
			JitScratchLock rax(m_builder);
			// The scaled index picks an 8-byte table entry: address $FFFF85 gives 5 and thus byte
			// offset 40. dst holds in turn the table, the flag's address, the table again, the
			// word's address and at last the word, so no further temporary is taken.
			b.mov(x86::eax, _address.get().r32());
			b.sub(x86::eax, asmjit::imm(0xffff80));
			b.mov(dst, asmjit::imm(table->readFlags.data()));
			b.mov(dst, x86::qword_ptr(dst, x86::rax, 3));
			b.mov(x86::byte_ptr(dst), asmjit::imm(1));
			b.mov(dst, asmjit::imm(table->values.data()));
			b.mov(dst, x86::qword_ptr(dst, x86::rax, 3));
			// A null entry means the register has no direct word. dst is spoiled by now, but the
			// address is intact for the call.
			b.test(dst, dst);
			b.jz(call);
			b.mov(dst.r32(), x86::dword_ptr(dst));
			b.jmp(done);
		}
		b.bind(call);
		{
			DspValue copy(m_builder);
			callPeriph(false, _area, outOfArgumentRegisters(_address, copy), 0, static_cast<uint32_t>(_id), nullptr);
		}
		b.mov(dst.r32(), x86::eax);
		b.bind(done);
	}

	// --- Run-time addresses that may be peripheral registers

	void JitMemAccess::readDspMemOrPeriph(DspValue& _dst, EMemArea _area, DspValue& _address, Instruction _id, TWord _likely)
	{
		auto& b = builder();
		if (!_dst.hasRegister())
			_dst.temp(Origin::Temp24);
		const auto periph = b.newLabel();
		const auto done = b.newLabel();
		IPeripherals::DirectRead likely;
		// A hint outside the peripheral space, or one whose register cannot be read directly,
		// leaves likely.value null, and then no extra compare is emitted.
		if (isInPeripheralSpace(_likely))
			likely = m_builder.dsp().getPeriph(periphIndex(_area))->getDirectRead(_likely);
		asmjit::Label direct;
		if (likely.value)
			direct = b.newLabel();
		{
			// What the memory path takes of the cache is taken before the test, and the peripheral
			// path takes nothing of it: both leave every cached register as it was, so nothing is
			// written back around the access.
			DspValue copy(m_builder, DspValue::TempKind::CacheSlot);
			JitDspTempSlot pBase(m_builder);
			JitAreaBase base(m_builder);
			reserveOperandReg(_area, base, pBase);
			// readAddress may have to mask a copy in this case; the copy's register is taken here
			// so that it is not first taken behind the jumps.
			if (isPowerOfTwo(m_builder.dsp().memory().areaSize(_area)) && !_address.isTemp())
				copy.temp(Origin::Temp24);
			// The direct load takes nothing of the cache either (the value went to _dst above).
			if (likely.value)
			{
				b.cmp(_address.get().r32(), asmjit::imm(_likely));
				b.je(direct);
			}
			// This test has to see the full address: readAddress may mask a temporary in place,
			// and 0xffff85 in an area of size 0x8000 would become 0x7f85. A 24-bit address is
			// never negative in 32 bits, so the signed jge orders it correctly.
			b.cmp(_address.get().r32(), asmjit::imm(PeripheralBase));
			b.jge(periph);
			const auto skip = b.newLabel();
			const auto ra = readAddress(_area, _address, copy, skip);
			b.mov(_dst.get().r32(), operandReg(_area, ra, base, pBase));
			b.bind(skip);
		}
		b.jmp(done);
		b.bind(periph);
		readPeriph(_dst, _area, _address, _id);
		if (likely.value)
		{
			b.jmp(done);
			b.bind(direct);
			loadDirect(_dst, likely);
		}
		b.bind(done);
	}

	void JitMemAccess::writeDspMemOrPeriph(EMemArea _area, DspValue& _address, DspValue& _value)
	{
		auto& b = builder();
		if (!_value.isConstant())
			_value.get();
		const auto periph = b.newLabel();
		const auto done = b.newLabel();
		{
			JitDspTempSlot pBase(m_builder);
			JitAreaBase base(m_builder);
			// The base is taken before the peripheral test, which is why writeDspMemReserved
			// accepts one from its caller instead of reserving it behind the jump.
			if (!options().memWritesViaHelper)
				reserveOperandReg(_area, base, pBase);
			b.cmp(_address.get().r32(), asmjit::imm(PeripheralBase));
			b.jge(periph);
			writeDspMemReserved(_area, _address, _value, base, pBase);
		}
		b.jmp(done);
		b.bind(periph);
		writePeriph(_area, _address, _value);
		b.bind(done);
	}

	void JitMemAccess::writePeriph(EMemArea _area, TWord _address, DspValue& _value)
	{
		// A constant value travels as the immediate fourth argument with a null register pointer;
		// anything else passes its register.
		const bool imm = _value.isConstant();
		callPeriph(true, _area, nullptr, _address, imm ? static_cast<uint32_t>(_value.getImmediate()) : 0, imm ? nullptr : &_value);
	}

	void JitMemAccess::writePeriph(EMemArea _area, DspValue& _address, DspValue& _value)
	{
		if (_address.isConstant())
			return writePeriph(_area, static_cast<TWord>(_address.getImmediate()), _value);

		DspValue copy(m_builder);
		const bool imm = _value.isConstant();
		// Just the address is moved out of the argument registers; the value stays where it is,
		// and the ordering of the argument moves reads it before its register is overwritten.
		callPeriph(true, _area, outOfArgumentRegisters(_address, copy), 0, imm ? static_cast<uint32_t>(_value.getImmediate()) : 0,
				   imm ? nullptr : &_value);
	}
} // namespace dsp56k
