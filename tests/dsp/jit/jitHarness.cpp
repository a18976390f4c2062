#include "jitHarness.h"

#include "dsp/interpreter/interpreterJit.h"
#include "dsp/jit/jit.h"
#include "dsp/jit/jitEmitHelpers.h"
#include "dsp/jitops/jitOps.h"
#include "../logCapture.h"
#include "jitCallChecker.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace dsp56k::test
{
	namespace
	{
		// X and Y words the randomizer fills, the address registers point into and the comparer
		// checks: around 0 and around the bridge.
		struct Window
		{
			TWord start;
			TWord size;
		};
		constexpr Window g_windows[] = {{0x0, 0x400}, {Memory::BridgeAddress - 0x200, 0x400}};
		// Address registers start this far inside a window: a stream's updates stay inside.
		constexpr TWord WindowMargin = 0x100;
		// Where streams write program memory as data: away from the streams themselves.
		constexpr Window g_pWindow = {0x1f00, 0x100};

		// Whether an address register lies far enough inside a window that a stream's updates keep
		// it there in any addressing mode.
		bool inMargin(TWord _r)
		{
			return std::any_of(std::begin(g_windows), std::end(g_windows),
							   [&](const Window& _w) { return _r >= _w.start + WindowMargin && _r < _w.start + _w.size - WindowMargin; });
		}

		// No mode fits (drawMode).
		constexpr TWord NoMode = 0xffffffff;

		// A value for M that the randomizer's modes have: linear, a modulo or a multiple
		// wrap-around of a power of two (a buffer every Rn lies inside), reverse-carry where the
		// translator models it; below $100 when the form takes 8 bits only. A modulo register's
		// updates by Nn are defined only for |Nn| up to M: a modulo is at least |_offset| (Nn).
		// NoMode when none fits.
		TWord drawMode(std::mt19937_64& _rng, bool _bitReverse, bool _eightBits, TWord _offset)
		{
			const auto e = signextend24(_offset & WordMask);
			const TWord magnitude = static_cast<TWord>(e < 0 ? -e : e);
			for (int tries = 0; tries < 64; ++tries)
			{
				const TWord size = 1u << (1 + _rng() % 6);
				switch (_rng() % 4)
				{
				case 0:
					if (!_eightBits)
						return WordMask;
					break;
				case 1:
					if (!_eightBits)
						return 0x8000 | (size - 1);
					break;
				case 2:
					if (_bitReverse)
						return 0;
					break;
				default:
					if (size - 1 >= magnitude)
						return size - 1;
					break;
				}
			}
			return NoMode;
		}

		uint64_t mix(uint64_t _v)
		{
			_v ^= _v >> 33;
			_v *= 0xff51afd7ed558ccdull;
			_v ^= _v >> 33;
			_v *= 0xc4ceb9fe1a85ec53ull;
			_v ^= _v >> 33;
			return _v;
		}

		uint32_t smear(uint32_t _m)
		{
			uint32_t m = _m | _m >> 1 | _m >> 2 | _m >> 3;
			m |= m >> 4;
			m |= m >> 8;
			return m;
		}

		std::string hex(uint64_t _v, int _digits)
		{
			std::stringstream ss;
			ss << std::hex << std::setw(_digits) << std::setfill('0') << _v;
			return ss.str();
		}

		// Edge values beside random ones: zero, all ones, the sign boundaries.
		uint64_t draw(std::mt19937_64& _rng, uint64_t _mask)
		{
			switch (_rng() % 8)
			{
			case 0:
				return 0;
			case 1:
				return _mask;
			case 2:
				return (_mask >> 1) & _mask;
			case 3:
				return ((_mask >> 1) + 1) & _mask;
			default:
				return _rng() & _mask;
			}
		}

		// Writes _value into field _f of instruction _i's word, where the row says it sits.
		void setField(Instruction _i, TWord& _word, Field _f, TWord _value)
		{
			const auto& fi = Opcodes::getFieldInfo(_i, _f);
			_word = (_word & ~(fi.mask << fi.shift)) | ((_value & fi.mask) << fi.shift);
		}

		// Where the handler of a long interrupt goes: behind every stream and its subroutines,
		// before the P window.
		constexpr TWord HandlerAddress = 0x1e80;

		bool isAluRow(Instruction _i)
		{
			return g_opcodes[_i].pattern[0] == '?';
		}
		bool isMoveRow(Instruction _i)
		{
			return g_opcodes[_i].pattern[23] == '?' && !isAluRow(_i);
		}

		struct RegField
		{
			const char* name;
			std::function<uint64_t(const DspRegs&)> get;
			int digits;
		};

		const std::vector<RegField>& regFields()
		{
			static const std::vector<RegField> fields = []
			{
				std::vector<RegField> f;
				f.push_back({"x", [](const DspRegs& _r) { return _r.x; }, 12});
				f.push_back({"y", [](const DspRegs& _r) { return _r.y; }, 12});
				f.push_back({"a", [](const DspRegs& _r) { return _r.a; }, 14});
				f.push_back({"b", [](const DspRegs& _r) { return _r.b; }, 14});
				static const char* const rn[8] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"};
				static const char* const nn[8] = {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7"};
				static const char* const mn[8] = {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7"};
				static const char* const mk[8] = {"mask0", "mask1", "mask2", "mask3", "mask4", "mask5", "mask6", "mask7"};
				static const char* const mo[8] = {"mod0", "mod1", "mod2", "mod3", "mod4", "mod5", "mod6", "mod7"};
				for (int i = 0; i < 8; ++i)
				{
					f.push_back({rn[i], [i](const DspRegs& _r) { return _r.r[i]; }, 6});
					f.push_back({nn[i], [i](const DspRegs& _r) { return _r.n[i]; }, 6});
					f.push_back({mn[i], [i](const DspRegs& _r) { return _r.m[i]; }, 6});
					f.push_back({mk[i], [i](const DspRegs& _r) { return _r.mMask[i]; }, 8});
					f.push_back({mo[i], [i](const DspRegs& _r) { return _r.mModulo[i]; }, 8});
				}
				f.push_back({"sr", [](const DspRegs& _r) { return _r.sr; }, 6});
				f.push_back({"omr", [](const DspRegs& _r) { return _r.omr; }, 6});
				f.push_back({"pc", [](const DspRegs& _r) { return _r.pc; }, 6});
				f.push_back({"la", [](const DspRegs& _r) { return _r.la; }, 6});
				f.push_back({"lc", [](const DspRegs& _r) { return _r.lc; }, 6});
				f.push_back({"sp", [](const DspRegs& _r) { return static_cast<uint32_t>(_r.sp); }, 8});
				f.push_back({"sc", [](const DspRegs& _r) { return _r.sc; }, 2});
				static const char* const ss[16] = {"ss0", "ss1", "ss2",	 "ss3",	 "ss4",	 "ss5",	 "ss6",	 "ss7",
												   "ss8", "ss9", "ss10", "ss11", "ss12", "ss13", "ss14", "ss15"};
				for (int i = 0; i < 16; ++i)
					f.push_back({ss[i], [i](const DspRegs& _r) { return _r.ss[i]; }, 12});
				f.push_back({"sz", [](const DspRegs& _r) { return _r.sz; }, 6});
				f.push_back({"vba", [](const DspRegs& _r) { return _r.vba; }, 6});
				f.push_back({"ep", [](const DspRegs& _r) { return _r.ep; }, 6});
				f.push_back({"ictr", [](const DspRegs& _r) { return _r.ictr; }, 8});
				return f;
			}();
			return fields;
		}
	} // namespace

	// --- ScriptedPeripherals

	TWord ScriptedPeripherals::read(TWord _address, uint32_t _instructionId)
	{
		if (hasStorage(_address))
			return m_storage[_address - 0xffff90];
		// The DSP's register dump (the interpreter's report of STOP and WAIT as not implemented)
		// reads with NOP's id, which no instruction's own read carries: a look without effect.
		if (_instructionId == Nop)
			return 0;
		const uint32_t i = (_address - 0xffff80) & 127;
		// A read with NOP's id is the interpreter's register dump (STOP, WAIT), not the program's:
		// it leaves the script where it is, so the program's later reads answer alike on both sides.
		const uint32_t count = _instructionId == Nop ? m_readCounts[i] : m_readCounts[i]++;
		const TWord v = static_cast<TWord>(mix(m_seed ^ (static_cast<uint64_t>(_address) << 20) ^ count ^ m_salt)) & 0xffffff;
		m_log.push_back({'r', _address, v, _instructionId});
		return v;
	}

	TWord* ScriptedPeripherals::getRegisterPointer(TWord _address)
	{
		return hasStorage(_address) ? &m_storage[_address - 0xffff90] : nullptr;
	}

	void ScriptedPeripherals::write(TWord _address, TWord _value)
	{
		m_log.push_back({'w', _address, _value, 0});
		if (hasStorage(_address))
			m_storage[_address - 0xffff90] = _value & 0xffffff;
	}

	void ScriptedPeripherals::restart(uint64_t _seed)
	{
		m_seed = _seed;
		m_log.clear();
		std::fill(m_readCounts.begin(), m_readCounts.end(), 0);
		for (uint32_t i = 0; i < 16; ++i)
			m_storage[i] = static_cast<TWord>(mix(_seed + i + m_salt)) & 0xffffff;
	}

	bool Stream::contains(Instruction _id) const
	{
		const auto is = [&](const StreamInstruction& _i) { return _i.first == _id || _i.second == _id; };
		return std::any_of(instructions.begin(), instructions.end(), is) || std::any_of(extra.begin(), extra.end(), is);
	}

	// --- The rig

	struct JitHarness::Rig
	{
		explicit Rig(const HarnessConfig& _c)
			: memJ(nullptr, _c.sharedMemory), memI(nullptr, _c.sharedMemory), dspJ(memJ, &pxJ, &pyJ, _c.factory ? _c.factory : &createJit),
			  dspI(memI, &pxI, &pyI, &InterpreterJit::create)
		{
		}

		Memory memJ, memI;
		ScriptedPeripherals pxJ{1}, pyJ{2}, pxI{1}, pyI{2};
		DSP dspJ, dspI;
		Snapshot initial;
	};

	JitHarness::JitHarness(const HarnessConfig& _config)
		: m_config(_config), m_rig(std::make_unique<Rig>(_config)), m_drawn(InstructionCount)
	{
		static_cast<Jit&>(m_rig->dspJ.getJit()).setOptions(m_config.options);
		for (const auto& row : harnessRegistry())
		{
			if (!row.applies || row.applies(m_config))
				m_rows.push_back(&row);
		}

		const auto wanted = [&](Instruction _i)
		{
			if (m_config.families.empty())
				return true;
			return std::find(m_config.families.begin(), m_config.families.end(), jitOpFamily(_i)) != m_config.families.end();
		};
		for (int i = 0; i < InstructionCount; ++i)
		{
			const auto id = static_cast<Instruction>(i);
			const auto state = jitOpState(id);
			if (state != JitOpState::Built && state != JitOpState::Empty)
				continue;
			// Branches whose target a register always holds could send a stream anywhere; the
			// directed tests cover them.
			if ((g_opcodes[id].flags & OpcodeInfo::Branch) && !Opcodes::hasField(id, Field_MMM) &&
				Opcodes::getBranchTarget(id, g_opcodes[id].mask1, 0, 0) == 0xff000000)
				continue;
			if (isAluRow(id))
				m_aluIds.push_back(id);
			if (isMoveRow(id))
				m_moveIds.push_back(id);
			const bool excluded =
				std::any_of(m_rows.begin(), m_rows.end(),
							[&](const HarnessRow* _row)
							{ return std::find(_row->excluded.begin(), _row->excluded.end(), id) != _row->excluded.end(); });
			if (excluded)
				continue;
			if (wanted(id))
				m_drawable.push_back(id);

			const uint32_t flags = g_opcodes[id].flags;
			constexpr uint32_t control = OpcodeInfo::Branch | OpcodeInfo::Loop | OpcodeInfo::Return | OpcodeInfo::RepImmediate |
										 OpcodeInfo::RepOperand | OpcodeInfo::DoLoop;
			if (!(flags & control) && !isMoveRow(id))
				m_plainIds.push_back(id);
			if (state == JitOpState::Built && (flags & OpcodeInfo::Branch) && (flags & OpcodeInfo::PushesStack))
				m_callIds.push_back(id);
			if (state == JitOpState::Built && (flags & OpcodeInfo::Return))
				m_returnIds.push_back(id);
		}
		// Parallel moves come as plain code through their ALU partners and on their own.
		m_plainIds.insert(m_plainIds.end(), m_moveIds.begin(), m_moveIds.end());
	}

	JitHarness::~JitHarness()
	{
		setCpuFeaturesDetected(true);
	}

	void JitHarness::randomizeState(std::mt19937_64& _rng)
	{
		auto& dsp = m_rig->dspI;
		const bool bitReverse = m_config.options.bitReverseAddressing;

		for (int attempt = 0;; ++attempt)
		{
			DspRegs r{};
			r.a = draw(_rng, AccuMask);
			r.b = draw(_rng, AccuMask);
			r.x = draw(_rng, PairMask);
			r.y = draw(_rng, PairMask);
			for (uint32_t n = 0; n < 8; ++n)
			{
				const auto& w = g_windows[_rng() % std::size(g_windows)];
				const uint32_t kind = static_cast<uint32_t>(_rng() % 20);
				TWord m = WordMask;
				TWord rv = w.start + WindowMargin + static_cast<TWord>(_rng() % (w.size - 2 * WindowMargin));
				if (kind < 5)
				{
					// Modulo: a buffer of M + 1 words at a multiple of the next power of two.
					m = 1 + static_cast<TWord>(_rng() % 63);
					const TWord block = smear(m) + 1;
					const TWord base = w.start + block * static_cast<TWord>(_rng() % (w.size / block));
					rv = base + static_cast<TWord>(_rng() % (m + 1));
				}
				else if (kind < 8)
				{
					m = 0x8000 | ((1u << (1 + _rng() % 6)) - 1);
				}
				else if (kind < 9 && bitReverse)
				{
					m = 0;
				}
				dsp.set_m(n, m);
				r.m[n] = dsp.reg.m[n];
				r.mMask[n] = dsp.reg.mMask[n];
				r.mModulo[n] = dsp.reg.mModulo[n];
				r.r[n] = rv & WordMask;
				// Reverse-carry adds an offset from its highest set bit downwards: a negative one
				// would send Rn anywhere, a small positive one keeps it in its window.
				// A modulo register's updates are defined for offsets up to M.
				const int32_t highest = kind < 5 ? std::min<int32_t>(16, static_cast<int32_t>(m)) : 16;
				const int32_t lowest = m == 0 ? 0 : -highest;
				r.n[n] = static_cast<TWord>(lowest + static_cast<int32_t>(_rng() % static_cast<uint32_t>(highest + 1 - lowest))) & WordMask;
			}
			static constexpr TWord scaling[3] = {0, SR_S0, SR_S1};
			r.sr = static_cast<TWord>(_rng() & 0xff) | SR_I0 | SR_I1 | scaling[_rng() % 3] | ((_rng() & 1) ? TWord(SR_SM) : 0) |
				   ((_rng() & 1) ? TWord(SR_RM) : 0);
			r.sp = static_cast<int32_t>(_rng() % 7);
			r.sc = static_cast<uint8_t>(r.sp);
			for (auto& e : r.ss)
				e = _rng() & PairMask;
			r.la = static_cast<TWord>(_rng()) & WordMask;
			r.lc = static_cast<TWord>(_rng()) & WordMask;
			r.ep = static_cast<TWord>(_rng()) & WordMask;
			r.vba = static_cast<TWord>(_rng()) & WordMask & ~0xffu;
			r.sz = static_cast<TWord>(_rng()) & WordMask;
			r.omr = 0;

			if (attempt < 100 &&
				std::any_of(m_rows.begin(), m_rows.end(), [&](const HarnessRow* _row) { return _row->avoidState && _row->avoidState(r); }))
				continue;

			for (DSP* d : {&m_rig->dspJ, &m_rig->dspI})
			{
				d->reg = r;
				d->setSR(r.sr);
				d->processingMode = DSP::ProcessingNormal;
				// A stream that ended right after an RTI leaves the post-interrupt hook behind.
				d->setExecHook(&DSP::execPeripheralsIfDue);
			}
			break;
		}

		// Memory: the windows random, everything else of P zero.
		std::vector<TWord> words;
		for (const auto& w : g_windows)
		{
			for (TWord i = 0; i < w.size; ++i)
			{
				const TWord x = static_cast<TWord>(_rng()) & WordMask;
				const TWord y = static_cast<TWord>(_rng()) & WordMask;
				for (Memory* m : {&m_rig->memJ, &m_rig->memI})
				{
					EMemArea ax = MemArea_X, ay = MemArea_Y;
					m->set(ax, w.start + i, x);
					m->set(ay, w.start + i, y);
				}
			}
		}
		for (TWord i = 0; i < g_pWindow.size; ++i)
		{
			const TWord v = static_cast<TWord>(_rng()) & WordMask;
			m_rig->dspJ.memWriteP(g_pWindow.start + i, v);
			m_rig->dspI.memWriteP(g_pWindow.start + i, v);
		}
	}

	bool JitHarness::encode(std::mt19937_64& _rng, Instruction _id, TWord& _op)
	{
		const auto& row = g_opcodes[_id];
		if (_id == Nop)
		{
			_op = 0;
			return true;
		}
		for (int tries = 0; tries < 64; ++tries)
		{
			TWord w = row.mask1;
			for (int c = 0; c < 24; ++c)
			{
				const char ch = row.pattern[c];
				if (ch != '0' && ch != '1' && ch != '?' && (_rng() & 1))
					w |= 1u << (23 - c);
			}
			// Absolute addresses often: a branch through a register is not drawn at all.
			if (Opcodes::hasField(_id, Field_MMM) && Opcodes::hasField(_id, Field_RRR) && _rng() % 4 == 0)
			{
				setField(_id, w, Field_MMM, 6);
				setField(_id, w, Field_RRR, 0);
			}
			if (!Opcodes::isValid(row, w))
				continue;
			if (isAluRow(_id) || isMoveRow(_id))
			{
				_op = w;
				return true;
			}
			const auto* found = m_rig->dspI.getOpcodes().findNonParallelOpcodeInfo(w);
			if (found && found->instruction == _id)
			{
				_op = w;
				return true;
			}
		}
		return false;
	}

	bool JitHarness::encodeParallel(std::mt19937_64& _rng, Instruction _alu, Instruction _move, TWord& _op)
	{
		const auto& opcodes = m_rig->dspI.getOpcodes();
		for (int tries = 0; tries < 32; ++tries)
		{
			TWord moveWord = 0, aluWord = 0;
			if (!encode(_rng, _move, moveWord))
				return false;
			if (_alu != InvalidInstruction && !encode(_rng, _alu, aluWord))
				return false;
			const TWord w = (moveWord & 0xffff00) | (aluWord & 0xff);
			Instruction first, second;
			opcodes.getInstructionTypes(w, first, second);
			if (_alu == InvalidInstruction ? (first == _move && second == InvalidInstruction) : (first == _alu && second == _move))
			{
				_op = w;
				return true;
			}
		}
		return false;
	}

	namespace
	{
		// The ea field of _id in _op (MMM, or MM of the update-only move), -1 without one.
		int32_t eaMode(Instruction _id, TWord _op)
		{
			if (_id == InvalidInstruction || !Opcodes::hasField(_id, Field_RRR))
				return -1;
			if (Opcodes::hasField(_id, Field_MMM))
				return static_cast<int32_t>(Opcodes::getFieldValue(_id, Field_MMM, _op));
			if (Opcodes::hasField(_id, Field_MM))
				return static_cast<int32_t>(Opcodes::getFieldValue(_id, Field_MM, _op));
			return -1;
		}
		// (Rn)-Nn, (Rn)+Nn and (Rn+Nn) use Nn.
		bool usesN(int32_t _mode)
		{
			return _mode == 0 || _mode == 1 || _mode == 5;
		}
		constexpr uint64_t AddressRegisterBits = (0xffull << DspR0) | (0xffull << DspN0);
	} // namespace

	uint64_t JitHarness::overwrittenAddressRegisters(const StreamInstruction& _in) const
	{
		uint64_t written = 0, read = 0;
		m_rig->dspI.getOpcodes().getRegisters(_in.op, written, read);
		uint64_t r = written & AddressRegisterBits;
		for (const auto id : {_in.first, _in.second})
		{
			const int32_t mode = eaMode(id, _in.op);
			if (mode < 0)
				continue;
			const TWord n = Opcodes::getFieldValue(id, Field_RRR, _in.op);
			// The update of an instruction's own effective address keeps Rn near where it was,
			// unless it adds an Nn given a new value.
			const bool farN = usesN(mode) && (m_overwritten & (1ull << (DspN0 + n)));
			if (!farN)
				r &= ~(1ull << (DspR0 + n));
		}
		return r;
	}

	uint64_t JitHarness::memoryAddressRegisters(const StreamInstruction& _in)
	{
		uint64_t r = 0;
		for (const auto id : {_in.first, _in.second})
		{
			if (id == InvalidInstruction || !Opcodes::hasField(id, Field_MMM) || !Opcodes::hasField(id, Field_RRR))
				continue;
			const auto mode = static_cast<int32_t>(Opcodes::getFieldValue(id, Field_MMM, _in.op));
			if (mode == 6)
				continue;
			const TWord n = Opcodes::getFieldValue(id, Field_RRR, _in.op);
			r |= 1ull << (DspR0 + n);
			if (usesN(mode))
				r |= 1ull << (DspN0 + n);
		}
		return r;
	}

	bool JitHarness::drawInstruction(std::mt19937_64& _rng, Instruction _id, TWord _address, StreamInstruction& _in)
	{
		_in = StreamInstruction{_address, 0, 0, 1, _id, InvalidInstruction};
		bool ok = false;
		if (isAluRow(_id))
		{
			const auto move = m_moveIds[_rng() % m_moveIds.size()];
			_in.second = move;
			ok = encodeParallel(_rng, _id, move, _in.op);
		}
		else if (isMoveRow(_id))
		{
			const bool withAlu = !m_aluIds.empty() && (_rng() & 1);
			const auto alu = withAlu ? m_aluIds[_rng() % m_aluIds.size()] : InvalidInstruction;
			_in.first = withAlu ? alu : _id;
			_in.second = withAlu ? _id : InvalidInstruction;
			ok = encodeParallel(_rng, alu, _id, _in.op);
		}
		else
		{
			ok = encode(_rng, _id, _in.op);
		}
		if (!ok)
			return false;

		_in.words = std::max(1u, Opcodes::getInstructionLength(_in.first, _in.second, _in.op));
		if (_in.op == 0)
			_in.words = 1;
		if (_in.words == 2)
		{
			// Absolute addresses point into the windows (P data into the P window).
			const auto& w = g_windows[_rng() % std::size(g_windows)];
			_in.ext = (_rng() & 1) ? w.start + static_cast<TWord>(_rng() % w.size) : static_cast<TWord>(_rng()) & WordMask;
			// Program memory as data, the MOVEP form included: a write into the stream's own code
			// (its subroutine's return, say) would send both engines off into words nobody drew.
			if (_in.first == Movem_ea || _in.second == Movem_ea || _in.first == Movep_Peapp)
				_in.ext = g_pWindow.start + static_cast<TWord>(_rng() % g_pWindow.size);
			// A displacement keeps Rn + xxxx inside Rn's window.
			if (_in.first == Move_XRnxxxx || _in.first == Move_YRnxxxx)
				_in.ext = static_cast<TWord>(static_cast<int32_t>(_rng() % 0x100) - 0x80) & WordMask;
		}

		if (!drawModeWrite(_rng, _in))
			return false;

		// Only targets known while translating: a register-held one could send the stream
		// anywhere.
		if ((Opcodes::getFlags(_in.first, _in.second) & OpcodeInfo::Branch) &&
			Opcodes::getBranchTarget(_in.first, _in.op, _in.ext, _address) == 0xff000000)
			return false;

		// Memory through an address register the code before gave a new value would leave the
		// windows (an access above them is a peripheral for the interpreter, wrapped memory for the
		// translator).
		if (memoryAddressRegisters(_in) & m_overwritten)
			return false;

		return !std::any_of(m_rows.begin(), m_rows.end(),
							[&](const HarnessRow* _row)
							{ return _row->avoidWord && _row->avoidWord(_in.first, _in.second, _in.op, _in.ext, m_drawRegs); });
	}

	bool JitHarness::drawModeWrite(std::mt19937_64& _rng, StreamInstruction& _in)
	{
		const Instruction id = _in.first;
		if ((id != Movec_xx && id != Movec_ea) || Opcodes::getFieldValue(id, Field_DDDDD, _in.op) >= 8)
			return true;
		if (id == Movec_ea)
		{
			// A load of M from memory, which the registry keeps out, becomes the immediate form.
			if (!Opcodes::getFieldValue(id, Field_W, _in.op))
				return true;
			setField(id, _in.op, Field_MMM, 6);
			setField(id, _in.op, Field_RRR, 4);
			_in.words = 2;
		}
		const TWord n = Opcodes::getFieldValue(id, Field_DDDDD, _in.op);
		// Rn stays inside its new buffer wherever it points; away from the windows' edges its
		// updates in the new mode keep it inside the window too.
		if ((m_overwritten & (1ull << (DspR0 + n))) || !inMargin(m_rig->dspI.reg.r[n]))
			return false;
		const TWord m = drawMode(_rng, reverseCarryKeepsInside(n), id == Movec_xx, m_rig->dspI.reg.n[n]);
		if (m == NoMode)
			return false;
		if (id == Movec_xx)
			setField(id, _in.op, Field_iiiiiiii, m);
		else
			_in.ext = m;
		noteModeWrite(n, m);
		return true;
	}

	bool JitHarness::reverseCarryKeepsInside(TWord _n) const
	{
		// A reverse-carry add changes the bits from Nn's highest set bit down: only a small
		// non-negative Nn the stream has not given a new value keeps Rn inside its window.
		return m_config.options.bitReverseAddressing && !(m_overwritten & (1ull << (DspN0 + _n))) && m_rig->dspI.reg.n[_n] <= 16;
	}

	void JitHarness::noteModeWrite(TWord _n, TWord _m)
	{
		// Later words see Mn as modulo if any path may have made it so.
		if (_m != WordMask && (_m & 0xffff) != 0 && (_m & 0xffff) < 0x8000)
		{
			m_drawRegs.m[_n] = _m;
			m_drawRegs.mModulo[_n] = _m + 1;
		}
	}

	TWord JitHarness::drawPlain(std::mt19937_64& _rng, uint32_t _count, TWord _address, uint32_t _maxWords,
								std::vector<StreamInstruction>& _out, PlainUse _use)
	{
		for (uint32_t i = 0; i < _count && !m_plainIds.empty(); ++i)
		{
			for (int tries = 0; tries < 16; ++tries)
			{
				StreamInstruction in;
				if (!drawInstruction(_rng, m_plainIds[_rng() % m_plainIds.size()], _address, in) || in.words > _maxWords)
					continue;
				// The stack stays as the call left it, or the return would go anywhere.
				uint64_t written = 0, read = 0;
				m_rig->dspI.getOpcodes().getRegisters(in.op, written, read);
				constexpr uint64_t stack = (1ull << DspSSH) | (1ull << DspSSL) | (1ull << DspSP) | (1ull << DspSC);
				if ((written | read) & stack)
					continue;
				// Loop bodies keep the words after which the block scan ends a block (a mode,
				// loop-register or program-memory write) out: the loop template owns those
				// registers. A vector's words may be any of them: its second word runs either way.
				constexpr uint64_t endsBlock = (1ull << DspMR) | (1ull << DspSRupper) | (1ull << DspEOM) | (1ull << DspCOM) |
											   (1ull << DspLA) | (1ull << DspLC) | (0xffull << DspM0);
				if (_use == PlainUse::LoopBody && ((written & endsBlock) || m_rig->dspI.getOpcodes().writesProgramMemory(in.op)))
					continue;
				m_overwritten |= overwrittenAddressRegisters(in);
				_out.push_back(in);
				_address += in.words;
				break;
			}
		}
		return _address;
	}

	TWord JitHarness::drawSubroutine(std::mt19937_64& _rng, TWord _address, Instruction _return, std::vector<StreamInstruction>& _out)
	{
		_address = drawPlain(_rng, static_cast<uint32_t>(_rng() % 4), _address, 2, _out);
		_out.push_back(StreamInstruction{_address, g_opcodes[_return].mask1, 0, 1, _return, InvalidInstruction});
		++m_drawn[_return];
		return _address + 1;
	}

	bool JitHarness::aim(StreamInstruction& _in, TWord _target)
	{
		const auto id = _in.first;
		const TWord disp = (_target - _in.address) & WordMask;
		if (Opcodes::hasField(id, Field_aaaaaaaaaaaa))
		{
			if (_target > 0xfff)
				return false;
			setField(id, _in.op, Field_aaaaaaaaaaaa, _target);
			return true;
		}
		if (Opcodes::hasField(id, Field_aaaa) && Opcodes::hasField(id, Field_aaaaa))
		{
			const auto d = static_cast<int32_t>(_target - _in.address);
			if (d < -256 || d > 255)
				return false;
			// The nine-bit displacement: aaaa above aaaaa.
			setField(id, _in.op, Field_aaaa, disp >> Opcodes::getFieldInfo(id, Field_aaaaa).width);
			setField(id, _in.op, Field_aaaaa, disp);
			return true;
		}
		if (_in.words != 2)
			return false;
		// The extension word is a displacement exactly when 0 there aims at the instruction itself.
		const bool relative = Opcodes::getBranchTarget(id, _in.op, 0, _in.address) == _in.address;
		_in.ext = relative ? disp : _target;
		return true;
	}

	namespace
	{
		StreamInstruction word(TWord _address, Instruction _id, TWord _op, TWord _ext = 0)
		{
			const uint32_t words = std::max(1u, Opcodes::getInstructionLength(_id, InvalidInstruction, _op));
			return {_address, _op, _ext, words, _id, InvalidInstruction};
		}
	} // namespace

	bool JitHarness::updatesRegister(const StreamInstruction& _in, TWord _n)
	{
		for (const auto id : {_in.first, _in.second})
		{
			const int32_t mode = eaMode(id, _in.op);
			if (mode >= 0 && mode <= 3 && Opcodes::getFieldValue(id, Field_RRR, _in.op) == _n)
				return true;
		}
		return false;
	}

	int32_t JitHarness::modeWriteBeforeRepeat(std::mt19937_64& _rng, Stream& _s, TWord& _address)
	{
		const auto& regs = m_rig->dspI.reg;
		const TWord k = static_cast<TWord>(_rng() % 8);
		if (!inMargin(regs.r[k]))
			return -1;
		const auto drawable = [&](Instruction _i) { return std::find(m_drawable.begin(), m_drawable.end(), _i) != m_drawable.end(); };
		const TWord m = drawMode(_rng, reverseCarryKeepsInside(k), false, regs.n[k]);
		if (m == NoMode)
			return -1;
		StreamInstruction in{_address, 0, 0, 1, InvalidInstruction, InvalidInstruction};
		switch (_rng() % 3)
		{
		case 0: // MOVEC #xx,Mk where the mode fits 8 bits, else MOVEC #xxxx,Mk
			if (m <= 0xff)
			{
				in.first = Movec_xx;
				in.op = g_opcodes[Movec_xx].mask1;
				setField(Movec_xx, in.op, Field_iiiiiiii, m);
				setField(Movec_xx, in.op, Field_DDDDD, k);
				break;
			}
			[[fallthrough]];
		case 1:
			in.first = Movec_ea;
			in.op = g_opcodes[Movec_ea].mask1;
			setField(Movec_ea, in.op, Field_W, 1);
			setField(Movec_ea, in.op, Field_MMM, 6);
			setField(Movec_ea, in.op, Field_RRR, 4);
			setField(Movec_ea, in.op, Field_DDDDD, k);
			in.ext = m;
			in.words = 2;
			break;
		default: // MOVE X:/Y:(Rj + xxxx),Mk from a word set to the mode, through a register that
				 // adds the displacement inside its window
		{
			const TWord j = static_cast<TWord>(_rng() % 8);
			if (regs.m[j] == 0 || !inMargin(regs.r[j]))
				return -1;
			const bool y = _rng() & 1;
			in.first = y ? Move_YRnxxxx : Move_XRnxxxx;
			in.op = g_opcodes[in.first].mask1;
			setField(in.first, in.op, Field_RRR, j);
			setField(in.first, in.op, Field_W, 1);
			setField(in.first, in.op, Field_DDDDDD, 32 + k);
			const auto d = static_cast<int32_t>(_rng() % 0x100) - 0x80;
			in.ext = static_cast<TWord>(d) & WordMask;
			in.words = 2;
			const TWord at = m_rig->dspI.calcRnPlusOffset(j, d);
			for (DSP* dsp : {&m_rig->dspJ, &m_rig->dspI})
			{
				EMemArea area = y ? MemArea_Y : MemArea_X;
				dsp->memory().set(area, at, m);
			}
			break;
		}
		}
		if (!drawable(in.first))
			return -1;
		_s.instructions.push_back(in);
		_address += in.words;
		++m_drawn[in.first];
		noteModeWrite(k, m);
		return static_cast<int32_t>(k);
	}

	TWord JitHarness::generateLoop(std::mt19937_64& _rng, Stream& _s)
	{
		const auto countCode = [](uint32_t _k) -> TWord { return 12 + (_k & 1); }; // A1, B1
		TWord address = _s.start;
		_s.maxSteps = 4096;
		const auto push = [&](const StreamInstruction& _in)
		{
			_s.instructions.push_back(_in);
			address += _in.words;
		};
		const auto drawn = [&](Instruction _i) { return std::find(m_drawable.begin(), m_drawable.end(), _i) != m_drawable.end(); };
		// Straight-line code that leaves the loop machinery alone: the loop body's plain draw keeps
		// the stack, the loop registers, M and the SR modes unwritten and P unwritten.
		const auto body = [&](uint32_t _n)
		{
			for (uint32_t i = 0; i < _n; ++i)
			{
				const size_t before = _s.instructions.size();
				address = drawPlain(_rng, 1, address, 2, _s.instructions, PlainUse::LoopBody);
				if (_s.instructions.size() == before)
					push(word(address, Nop, 0));
				else
				{
					const auto& in = _s.instructions.back();
					++m_drawn[in.first];
					if (in.second != InvalidInstruction)
						++m_drawn[in.second];
				}
			}
		};
		// MOVE #_value,A1 or B1 (_k odd): a count register that addresses nothing.
		const auto setR = [&](uint32_t _k, TWord _value)
		{
			TWord op = g_opcodes[Move_xx].mask1;
			setField(Move_xx, op, Field_ddddd, countCode(_k));
			setField(Move_xx, op, Field_iiiiiiii, _value);
			push(word(address, Move_xx, op));
		};
		const auto poke = [&](EMemArea _area, TWord _a, TWord _value)
		{
			for (DSP* d : {&m_rig->dspJ, &m_rig->dspI})
				d->memory().set(_area, _a, _value);
		};

		// A DO or DOR of count _count whose body _body emits; LA is the body's last word.
		const auto doLoop = [&](Instruction _form, TWord _count, const std::function<void()>& _body)
		{
			uint32_t k = static_cast<uint32_t>(_rng() % 8);
			const bool y = _rng() & 1;
			// An address register the stream has not moved points into the windows.
			if (_form == Do_ea || _form == Dor_ea)
			{
				for (int tries = 0; tries < 8 && (m_overwritten & (1ull << (DspR0 + k))); ++tries)
					k = static_cast<uint32_t>(_rng() % 8);
				if (m_overwritten & (1ull << (DspR0 + k)))
					_form = Do_xxx;
			}
			if (_form == Do_S || _form == Dor_S)
				setR(k, _count);
			TWord op = g_opcodes[_form].mask1;
			switch (_form)
			{
			case Do_xxx:
			case Dor_xxx:
				setField(_form, op, Field_iiiiiiii, _count);
				setField(_form, op, Field_hhhh, _count >> 8);
				break;
			case Do_S:
			case Dor_S:
				setField(_form, op, Field_DDDDDD, countCode(k));
				break;
			case Do_aa:
			{
				const TWord aa = static_cast<TWord>(_rng() % 64);
				setField(_form, op, Field_aaaaaa, aa);
				setField(_form, op, Field_S, y);
				poke(y ? MemArea_Y : MemArea_X, aa, _count);
				break;
			}
			default: // the ea forms: (Rk) or a post-update of Rk
			{
				const TWord mmm = static_cast<TWord>(_rng() % 5);
				setField(_form, op, Field_MMM, mmm);
				setField(_form, op, Field_RRR, k);
				setField(_form, op, Field_S, y);
				poke(y ? MemArea_Y : MemArea_X, m_rig->dspI.reg.r[k], _count);
				if (mmm != 4)
					m_overwritten |= 1ull << (DspR0 + k);
				break;
			}
			}
			const size_t at = _s.instructions.size();
			const TWord doAddress = address;
			push(word(address, _form, op));
			++m_drawn[_form];
			_body();
			const TWord la = address - 1;
			const bool relative = _form == Dor_xxx || _form == Dor_S || _form == Dor_ea;
			_s.instructions[at].ext = relative ? (la - doAddress) & WordMask : la;
		};

		std::vector<Instruction> forms;
		for (const auto f : {Do_xxx, Dor_xxx, Do_S, Dor_S, Do_aa, Do_ea, Dor_ea})
		{
			if (drawn(f))
				forms.push_back(f);
		}
		const auto anyForm = [&]() { return forms[_rng() % forms.size()]; };
		const auto immediateForm = [&]() { return (_rng() & 1) ? Do_xxx : Dor_xxx; };

		switch (_rng() % 5)
		{
		case 0:
		case 1: // one loop, LC 0..5, a straight-line body
			doLoop(anyForm(), static_cast<TWord>(_rng() % 6), [&]() { body(1 + static_cast<uint32_t>(_rng() % 5)); });
			break;
		case 2: // a loop inside a loop; the outer body goes on after the inner loop's end
			doLoop(immediateForm(), 1 + static_cast<TWord>(_rng() % 3),
				   [&]()
				   {
					   body(static_cast<uint32_t>(_rng() % 2));
					   // The count from the word or from a register set just before.
					   const Instruction inner[] = {Do_xxx, Dor_xxx, Do_S, Dor_S};
					   doLoop(inner[_rng() % 4], static_cast<TWord>(_rng() % 4), [&]() { body(1 + static_cast<uint32_t>(_rng() % 3)); });
					   body(1 + static_cast<uint32_t>(_rng() % 2));
				   });
			break;
		case 3: // REP #n or REP Rk with n 0..6: counts 1-4 unrolled, longer ones an x86 loop
		{
			// Often after a new mode for an address register that the repeated word updates.
			const int32_t moded = (_rng() & 1) ? modeWriteBeforeRepeat(_rng, _s, address) : -1;
			const TWord n = static_cast<TWord>(_rng() % 7);
			if (drawn(Rep_S) && (_rng() & 1))
			{
				const uint32_t k = static_cast<uint32_t>(_rng() % 8);
				setR(k, n);
				TWord op = g_opcodes[Rep_S].mask1;
				setField(Rep_S, op, Field_dddddd, countCode(k));
				push(word(address, Rep_S, op));
				++m_drawn[Rep_S];
			}
			else
			{
				TWord op = g_opcodes[Rep_xxx].mask1;
				setField(Rep_xxx, op, Field_iiiiiiii, n);
				push(word(address, Rep_xxx, op));
				++m_drawn[Rep_xxx];
			}
			// A one-word instruction: the instruction set repeats no other. After a new mode, one
			// that updates that register if a few draws find one.
			std::vector<StreamInstruction> repeated;
			for (int tries = 0; tries < (moded < 0 ? 1 : 32); ++tries)
			{
				repeated.clear();
				drawPlain(_rng, 1, address, 1, repeated, PlainUse::LoopBody);
				if (moded < 0 || (!repeated.empty() && updatesRegister(repeated.back(), static_cast<TWord>(moded))))
					break;
			}
			if (repeated.empty())
				push(word(address, Nop, 0));
			else
				push(repeated.back());
			break;
		}
		default: // REP #n followed by DIV: the fused division, n 0..24
		{
			TWord op = g_opcodes[Rep_xxx].mask1;
			setField(Rep_xxx, op, Field_iiiiiiii, static_cast<TWord>(_rng() % 25));
			push(word(address, Rep_xxx, op));
			++m_drawn[Rep_xxx];
			TWord div = g_opcodes[Div].mask1;
			setField(Div, div, Field_d, _rng() & 1);
			setField(Div, div, Field_JJ, static_cast<TWord>(_rng() % 4));
			push(word(address, Div, div));
			break;
		}
		}

		// A few instructions after the loop.
		body(static_cast<uint32_t>(_rng() % 3));
		return address;
	}

	Stream JitHarness::generate(std::mt19937_64& _rng)
	{
		Stream s;
		m_overwritten = 0;
		m_drawRegs = m_rig->dspI.reg;
		const uint32_t count = 1 + static_cast<uint32_t>(_rng() % 16);
		s.start = (_rng() % 5 == 0) ? 0x40 + static_cast<TWord>(_rng() % 0x60) : 0x100 + static_cast<TWord>(_rng() % 0x1c00);
		// Short absolute targets reach $FFF: the stream and what it calls must lie below.
		const bool shortAbsoluteReaches = s.start + 0x200 < 0x1000;

		// An interrupt before the stream (drawn first: it runs first): its vector's two words run
		// as a fast interrupt, or call a handler ending in RTI (a long interrupt) at a place of its
		// own. Vectors below $10 are never masked.
		if (_rng() % 4 == 0)
		{
			s.interruptVector = 2 * (2 + static_cast<TWord>(_rng() % 6));
			s.interrupted = true;
			const TWord v = s.interruptVector;
			bool isLong = false;
			const bool rti = std::find(m_returnIds.begin(), m_returnIds.end(), Rti) != m_returnIds.end();
			// A conditional call that is not taken leaves the interrupt fast: the second word runs.
			// A one-word call may also be the second word, behind a plain one (which may end its
			// block).
			for (int tries = 0; rti && !m_callIds.empty() && (_rng() & 1) && tries < 16 && !isLong; ++tries)
			{
				std::vector<StreamInstruction> before;
				const TWord at = _rng() % 3 == 0 ? drawPlain(_rng, 1, v, 1, before, PlainUse::Vector) : v;
				StreamInstruction in;
				const auto id = m_callIds[_rng() % m_callIds.size()];
				if (!drawInstruction(_rng, id, at, in) || !aim(in, HandlerAddress) || at + in.words > v + 2)
					continue;
				s.extra.insert(s.extra.end(), before.begin(), before.end());
				s.extra.push_back(in);
				if (at + in.words < v + 2)
					drawPlain(_rng, 1, at + in.words, 1, s.extra, PlainUse::Vector);
				++m_drawn[in.first];
				drawSubroutine(_rng, HandlerAddress, Rti, s.extra);
				isLong = true;
			}
			if (!isLong)
				drawPlain(_rng, 2, v, 1, s.extra, PlainUse::Vector);
		}

		// Calls in the stream with the subroutine each calls, drawn at the call (it runs there) at
		// offsets from 0 and placed behind the end later.
		std::vector<std::pair<size_t, std::vector<StreamInstruction>>> calls;
		const auto drawReturn = [&] { return m_returnIds.empty() ? Rts : m_returnIds[_rng() % m_returnIds.size()]; };

		// Hardware loops come from their templates; ENDDO alone stays in the plain draw.
		const bool loops = std::find(m_drawable.begin(), m_drawable.end(), Do_xxx) != m_drawable.end();
		const bool onlyLoops = m_config.families.size() == 1 && m_config.families[0] == JitOpFamily::Loop;
		if (loops && !s.interrupted && (onlyLoops || _rng() % 4 == 0))
		{
			s.end = generateLoop(_rng, s);
			return s;
		}

		TWord address = s.start;
		for (uint32_t i = 0; i < count && !m_drawable.empty(); ++i)
		{
			for (int tries = 0; tries < 64; ++tries)
			{
				auto id = m_drawable[_rng() % m_drawable.size()];
				if (jitOpFamily(id) == JitOpFamily::Loop && id != Enddo)
					continue;
				auto ret = drawReturn();
				// A return is drawn as the end of a subroutine that the stream calls.
				if (g_opcodes[id].flags & OpcodeInfo::Return)
				{
					if (m_callIds.empty())
						continue;
					ret = id;
					id = m_callIds[_rng() % m_callIds.size()];
				}
				StreamInstruction in;
				if (!drawInstruction(_rng, id, address, in))
					continue;
				const uint32_t flags = Opcodes::getFlags(in.first, in.second);
				if ((flags & OpcodeInfo::Branch) && Opcodes::hasField(in.first, Field_aaaaaaaaaaaa) && !shortAbsoluteReaches)
					continue;
				m_overwritten |= overwrittenAddressRegisters(in);
				if ((flags & OpcodeInfo::Branch) && (flags & OpcodeInfo::PushesStack))
				{
					calls.emplace_back(s.instructions.size(), std::vector<StreamInstruction>());
					drawSubroutine(_rng, 0, ret, calls.back().second);
				}

				s.instructions.push_back(in);
				address += in.words;
				++m_drawn[in.first];
				if (in.second != InvalidInstruction)
					++m_drawn[in.second];
				break;
			}
		}
		s.end = address;

		// Branches aim forward: at a later instruction or at the end.
		for (size_t i = 0; i < s.instructions.size(); ++i)
		{
			auto& in = s.instructions[i];
			const uint32_t flags = Opcodes::getFlags(in.first, in.second);
			if (!(flags & OpcodeInfo::Branch) || (flags & OpcodeInfo::PushesStack))
				continue;
			const size_t pick = i + 1 + static_cast<size_t>(_rng() % (s.instructions.size() - i));
			aim(in, pick < s.instructions.size() ? s.instructions[pick].address : s.end);
		}

		// Each call gets its subroutine behind the end; the word at the end stays free.
		TWord base = s.end + 1;
		for (auto& [index, body] : calls)
		{
			aim(s.instructions[index], base);
			for (auto& in : body)
			{
				in.address += base;
				s.extra.push_back(in);
			}
			base = body.back().address + body.back().words;
		}
		return s;
	}

	void JitHarness::place(const Stream& _stream)
	{
		for (DSP* d : {&m_rig->dspJ, &m_rig->dspI})
		{
			// The previous stream's code goes: a seed runs the same on its own as after others.
			for (const TWord a : m_placed)
				d->memWriteP(a, 0);
			// The vector words a stream's interrupt runs are its own.
			if (_stream.interrupted)
			{
				d->memWriteP(_stream.interruptVector, 0);
				d->memWriteP(_stream.interruptVector + 1, 0);
			}
			for (const auto* list : {&_stream.instructions, &_stream.extra})
			{
				for (const auto& in : *list)
				{
					d->memWriteP(in.address, in.op);
					if (in.words == 2)
						d->memWriteP(in.address + 1, in.ext);
				}
			}
		}
		m_placed.clear();
		for (const auto* list : {&_stream.instructions, &_stream.extra})
		{
			for (const auto& in : *list)
			{
				m_placed.push_back(in.address);
				if (in.words == 2)
					m_placed.push_back(in.address + 1);
			}
		}
	}

	namespace
	{
		// The interpreter's registers before each instruction it runs, also those that its DO runs
		// inside one step of the stream: every entry call goes through the entry caller.
		struct TraceRecorder
		{
			static inline DSP* dsp = nullptr;
			static inline std::vector<DspRegs>* trace = nullptr;

			static void record(IJit::Entry _entry, IJit* _jit, TWord _pc)
			{
				dsp->updateDirtyCCR();
				trace->push_back(dsp->reg);
				_entry(_jit, _pc);
			}

			TraceRecorder(DSP& _dsp, std::vector<DspRegs>* _trace)
			{
				if (!_trace)
					return;
				dsp = &_dsp;
				trace = _trace;
				IJit::setEntryCaller(&record);
			}
			~TraceRecorder()
			{
				if (trace)
					IJit::setEntryCaller(nullptr);
				trace = nullptr;
			}
			TraceRecorder(const TraceRecorder&) = delete;
			TraceRecorder& operator=(const TraceRecorder&) = delete;
		};
	} // namespace

	bool JitHarness::run(DSP& _dsp, const Stream& _stream, std::string& _error, std::vector<DspRegs>* _trace)
	{
		_dsp.reg.pc = _stream.start;
		const TraceRecorder recorder(_dsp, _trace);
		for (uint32_t steps = 0; steps < _stream.maxSteps; ++steps)
		{
			if (_dsp.reg.pc == _stream.end)
				return true;
			// Taken by this step's hook: nothing stays pending into the next stream.
			// Before the first step, the one point both engines reach between blocks: the translator
			// runs linked blocks within one step, the interpreter one instruction per step.
			if (steps == 0 && _stream.interrupted)
				_dsp.injectInterrupt(_stream.interruptVector);
			_dsp.exec();
		}
		if (_dsp.reg.pc == _stream.end)
			return true;
		_error = "did not reach the end of the stream, PC = $" + hex(_dsp.reg.pc, 6);
		return false;
	}

	Snapshot JitHarness::snapshot(DSP& _dsp, const ScriptedPeripherals& _px, const ScriptedPeripherals& _py)
	{
		Snapshot s;
		_dsp.updateDirtyCCR();
		s.regs = _dsp.reg;
		const auto& m = _dsp.memory();
		s.p.assign(m.p(), m.p() + m.areaSize(MemArea_P));
		for (const auto& w : g_windows)
		{
			std::vector<TWord> xs, ys;
			for (TWord i = 0; i < w.size; ++i)
			{
				xs.push_back(m.get(MemArea_X, w.start + i));
				ys.push_back(m.get(MemArea_Y, w.start + i));
			}
			s.xWindows.emplace_back(w.start, std::move(xs));
			s.yWindows.emplace_back(w.start, std::move(ys));
		}
		s.periphX = _px.log();
		s.periphY = _py.log();
		return s;
	}

	Stream JitHarness::drawStream(uint64_t _seed)
	{
		std::mt19937_64 rng(_seed);
		randomizeState(rng);
		Stream s = generate(rng);
		s.seed = _seed;
		return s;
	}

	std::string JitHarness::translatedCode(uint64_t _seed)
	{
		std::mt19937_64 rng(_seed);
		auto& rig = *m_rig;
		randomizeState(rng);
		Stream stream = generate(rng);
		place(stream);
		for (auto* p : {&rig.pxJ, &rig.pyJ})
			p->restart(_seed);
		auto& jit = static_cast<Jit&>(rig.dspJ.getJit());
		jit.resetChains();
		jit.getVolatileP().clear();
		jit.getVolatileP().insert(stream.end);
		asmjit::StringLogger logger;
		jit.setCodeLogger(&logger);
		std::string error;
		{
			JitCallChecker::Installed checker;
			run(rig.dspJ, stream, error);
		}
		jit.setCodeLogger(nullptr);
		return logger.data();
	}

	bool JitHarness::runStream(uint64_t _seed, std::string& _report)
	{
		std::mt19937_64 rng(_seed);
		auto& rig = *m_rig;
		setCpuFeaturesDetected(m_config.bmi2);

		randomizeState(rng);
		const Stream stream = [&]
		{
			Stream s = generate(rng);
			s.seed = _seed;
			return s;
		}();
		place(stream);
		for (auto* p : {&rig.pxJ, &rig.pyJ, &rig.pxI, &rig.pyI})
			p->restart(_seed);

		auto& jit = static_cast<Jit&>(rig.dspJ.getJit());
		jit.resetChains();
		jit.getVolatileP().clear();
		// The stream's last block ends where the stream ends and links nothing past it.
		jit.getVolatileP().insert(stream.end);
		rig.dspI.getJit().selectChain();

		rig.initial = snapshot(rig.dspI, rig.pxI, rig.pyI);
		// A stream that crashes the test cannot report afterwards: show it first.
		asmjit::FileLogger liveCode(stderr);
		if (std::getenv("ORVEK_JIT_HARNESS_SHOW"))
		{
			std::cerr << report(stream, rig.initial, rig.initial, rig.initial, {}) << std::flush;
			if (std::getenv("ORVEK_JIT_HARNESS_CODE"))
				jit.setCodeLogger(&liveCode);
		}

		std::vector<std::string> diffs;
		std::string error;
		{
			// A block the translator refuses runs on the interpreter and would agree unseen.
			CapturedLog log;
			JitCallChecker::Installed checker;
			if (!run(rig.dspJ, stream, error))
				diffs.push_back("translator: " + error);
			for (const auto& line : log.take())
			{
				if (line.find("code generation failed") != std::string::npos)
					diffs.push_back("translator: " + line);
			}
		}
		std::vector<DspRegs> trace;
		if (!run(rig.dspI, stream, error, &trace))
			diffs.push_back("interpreter: " + error);

		jit.setCodeLogger(nullptr);
		const Snapshot jitState = snapshot(rig.dspJ, rig.pxJ, rig.pyJ);
		Snapshot interpState = snapshot(rig.dspI, rig.pxI, rig.pyI);
		interpState.trace = std::move(trace);

		for (const auto& f : regFields())
		{
			const uint64_t j = f.get(jitState.regs), i = f.get(interpState.regs);
			if (j != i)
				diffs.push_back(std::string(f.name) + " interpreter " + hex(f.get(interpState.regs), f.digits) + "  translator " +
								hex(f.get(jitState.regs), f.digits) + "  before " + hex(f.get(rig.initial.regs), f.digits));
		}
		for (size_t a = 0; a < jitState.p.size(); ++a)
		{
			if (jitState.p[a] != interpState.p[a])
				diffs.push_back("P:$" + hex(a, 4) + " interpreter " + hex(interpState.p[a], 6) + "  translator " + hex(jitState.p[a], 6));
		}
		const auto compareWindows = [&](char _name, const auto& _j, const auto& _i)
		{
			for (size_t w = 0; w < _j.size(); ++w)
			{
				for (size_t k = 0; k < _j[w].second.size(); ++k)
				{
					if (_j[w].second[k] != _i[w].second[k])
						diffs.push_back(std::string(1, _name) + ":$" + hex(_j[w].first + k, 6) + " interpreter " + hex(_i[w].second[k], 6) +
										"  translator " + hex(_j[w].second[k], 6));
				}
			}
		};
		compareWindows('X', jitState.xWindows, interpState.xWindows);
		compareWindows('Y', jitState.yWindows, interpState.yWindows);
		const auto comparePeripherals = [&](char _name, const auto& _j, const auto& _i)
		{
			if (_j == _i)
				return;
			const auto text = [](const std::vector<ScriptedPeripherals::Access>& _log)
			{
				std::string t;
				for (const auto& a : _log)
					t += std::string(" ") + a.kind + ":$" + hex(a.address, 6) + "=" + hex(a.value, 6) +
						 (a.kind == 'r' ? "/" + std::to_string(a.instructionId) : "");
				return t.empty() ? std::string(" none") : t;
			};
			diffs.push_back(std::string("the ") + _name + " peripherals saw different accesses: interpreter" + text(_i) + "  translator" +
							text(_j));
		};
		comparePeripherals('X', jitState.periphX, interpState.periphX);
		comparePeripherals('Y', jitState.periphY, interpState.periphY);

		if (diffs.empty())
			return true;
		_report = report(stream, rig.initial, jitState, interpState, diffs);
		if (std::getenv("ORVEK_JIT_HARNESS_CODE"))
			_report += "translated code:\n" + translatedCode(_seed);
		return false;
	}

	std::string JitHarness::report(const Stream& _stream, const Snapshot& _initial, const Snapshot&, const Snapshot& _interp,
								   const std::vector<std::string>& _diffs)
	{
		std::stringstream ss;
		ss << "seed " << _stream.seed << " (rerun: ORVEK_JIT_HARNESS_SEED=" << _stream.seed << "), "
		   << (m_rig->memJ.hasMemoryBuffer() ? "shared memory mapping" : "fallback memory block") << (m_config.bmi2 ? "" : ", BMI2 off")
		   << (m_config.options.linkBlocks ? "" : ", linking off") << (m_config.options.memWritesViaHelper ? ", writes via helper" : "")
		   << (m_config.options.dynamicPeripheralAccess ? ", dynamic peripheral access" : "")
		   << (m_config.options.bitReverseAddressing ? ", reverse-carry addressing" : "")
		   << (m_config.options.dispatchWhileIdle ? ", dispatch while idle" : "") << "\nstream P:$" << hex(_stream.start, 4) << "-$"
		   << hex(_stream.end, 4) << ":\n";
		auto& disasm = m_rig->dspI.getDisassembler();
		const auto list = [&](const std::vector<StreamInstruction>& _list)
		{
			for (const auto& in : _list)
			{
				std::string text;
				disasm.disassemble(text, in.op, in.ext, in.address);
				ss << "  " << hex(in.address, 4) << "  " << hex(in.op, 6) << (in.words == 2 ? " " + hex(in.ext, 6) : std::string(7, ' '))
				   << "  " << text << "   [" << g_opcodes[in.first].syntax
				   << (in.second != InvalidInstruction ? std::string(" | ") + g_opcodes[in.second].syntax : "") << "]\n";
			}
		};
		list(_stream.instructions);
		if (!_stream.extra.empty())
		{
			ss << "outside the stream (subroutines, interrupt vector and handler):\n";
			list(_stream.extra);
		}
		if (_stream.interrupted)
			ss << "interrupt at vector $" << hex(_stream.interruptVector, 2) << " before the first step\n";
		ss << "differences:\n";
		for (const auto& d : _diffs)
			ss << "  " << d << "\n";
		const auto& r = _initial.regs;
		ss << "state before: a " << hex(r.a, 14) << " b " << hex(r.b, 14) << " x " << hex(r.x, 12) << " y " << hex(r.y, 12) << " sr "
		   << hex(r.sr, 6) << "\n";
		for (int i = 0; i < 8; ++i)
			ss << "  r" << i << " " << hex(r.r[i], 6) << " n" << i << " " << hex(r.n[i], 6) << " m" << i << " " << hex(r.m[i], 6) << "\n";
		// Loops run an address many times: the interpreter's path tells which passes it made.
		ss << "interpreter steps (pc sr lc sp):";
		for (size_t i = 0; i < _interp.trace.size(); ++i)
		{
			const auto& t = _interp.trace[i];
			ss << (i % 6 ? "  " : "\n  ") << hex(t.pc, 4) << " " << hex(t.sr, 6) << " " << hex(t.lc, 6) << " " << hex(t.sp, 2);
		}
		ss << "\n";
		return ss.str();
	}

	HarnessRun HarnessRun::fromEnvironment(uint64_t _firstSeed, uint64_t _defaultCount)
	{
		HarnessRun run{_firstSeed, _defaultCount, {}};
		if (const char* seed = std::getenv("ORVEK_JIT_HARNESS_SEED"))
		{
			run.firstSeed = std::strtoull(seed, nullptr, 0);
			run.count = 1;
		}
		else if (const char* count = std::getenv("ORVEK_JIT_HARNESS_STREAMS"))
		{
			run.count = std::strtoull(count, nullptr, 0);
			// Several processes of one long run take seed ranges of their own.
			if (const char* offset = std::getenv("ORVEK_JIT_HARNESS_SEED_OFFSET"))
				run.firstSeed += std::strtoull(offset, nullptr, 0);
		}
		if (const char* family = std::getenv("ORVEK_JIT_HARNESS_FAMILY"))
		{
			std::stringstream ss(family);
			std::string name;
			while (std::getline(ss, name, ','))
			{
				for (int f = 0; f <= static_cast<int>(JitOpFamily::None); ++f)
				{
					if (name == jitOpFamilyName(static_cast<JitOpFamily>(f)))
						run.families.push_back(static_cast<JitOpFamily>(f));
				}
			}
		}
		return run;
	}
} // namespace dsp56k::test
