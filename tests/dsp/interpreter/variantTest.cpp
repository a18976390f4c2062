/*
 * Checks the layout of the handler table, then runs table entries and run-time decoding side by
 * side on two machines. For an entry, findOpcode draws random opcodes until one resolves to it,
 * randomise fills one Machine, copyState clones that into the other, and expectSame compares the
 * two once both handlers have run. The clone has to be taken after the randomising and before
 * either handler, or the machines would start apart. One seeded generator feeds opcodes and states
 * alike, so a failing case comes back on the next run.
 */
#include "interpreterTestFixture.h"

#include "dsp/interpreter/variantTables.h"

#include <cstring>
#include <random>
#include <set>
#include <tuple>

// The specialised handlers against the handlers they specialise: ABS and AND against their base
// handlers, the parallel moves against generic versions written here that decode every field at
// run time. Two DSPs start from the same random state; one runs the specialised handler, the
// other the generic one, and registers, memory and peripheral traffic must agree.

namespace dsp56k::test
{
	namespace
	{
		struct Access
		{
			bool write;
			TWord address;
			// The id of the reading instruction for a read, the stored value for a write.
			TWord valueOrId;
			bool operator==(const Access& _o) const { return write == _o.write && address == _o.address && valueOrId == _o.valueOrId; }
		};

		class RecordingPeripherals final : public IPeripherals
		{
		public:
			TWord read(TWord _address, uint32_t _id) override
			{
				log.push_back({false, _address, _id});
				// The multiplier is odd, so different 24-bit addresses give different values and a
				// read from the wrong register shows up in the loaded data. $ffff80 answers
				// $f65480.
				return (_address * 0x1357) & 0xffffff;
			}
			TWord* getRegisterPointer(TWord) override { return nullptr; }
			void write(TWord _address, TWord _value) override { log.push_back({true, _address, _value}); }
			void exec() override {}
			void reset() override {}
			void setSymbols(Disassembler&) override {}
			void terminate() override {}
			std::vector<Access> log;
		};

		// The order of the members matters: dsp is given the addresses of memory, px and py, so it
		// is built after them and destroyed before them.
		struct Machine
		{
			Memory memory{nullptr, false};
			RecordingPeripherals px, py;
			DSP dsp{memory, &px, &py, &InterpreterJit::create};
		};

		// --- Generic forms: every field decoded from the opcode.
		TWord field(Instruction _i, Field _f, TWord _op)
		{
			return Opcodes::getFieldValue(_i, _f, _op);
		}

		// Addresses from $ffff80 up go to the peripherals together with the instruction id, which
		// ends up in the log; a wrong id therefore fails the comparison too.
		TWord readXY(DSP& _dsp, uint32_t _space, TWord _addr, Instruction _id)
		{
			if (_addr >= 0xffff80)
				return _dsp.memReadPeriph(_space, _addr, _id);
			return _dsp.memRead(_space ? MemArea_Y : MemArea_X, _addr);
		}
		void writeXY(DSP& _dsp, uint32_t _space, TWord _addr, TWord _v)
		{
			if (_addr >= 0xffff80)
				_dsp.memWritePeriph(_space, _addr, _v);
			else
				_dsp.memWrite(_space ? MemArea_Y : MemArea_X, _addr, _v);
		}

		void genericXY(DSP& _dsp, TWord _op)
		{
			const TWord rrr = field(Move_XY, Field_RRR, _op);
			const TWord xAddr = _dsp.decode_MMRRR_read(field(Move_XY, Field_MM, _op), rrr);
			// The Y pointer comes from the bank of four that the X pointer is not in: rr 2 means
			// R6 beside R1, but R2 beside R5.
			const TWord yr = field(Move_XY, Field_rr, _op) + (rrr < 4 ? 4 : 0);
			const TWord yAddr = _dsp.decode_MMRRR_read(field(Move_XY, Field_mm, _op), yr);
			const TWord ee = field(Move_XY, Field_ee, _op), ff = field(Move_XY, Field_ff, _op);
			const bool xLoad = field(Move_XY, Field_W, _op), yLoad = field(Move_XY, Field_w, _op);
			// Stores come before loads, so that an accumulator stored on one side and loaded on
			// the other is stored with its old value.
			if (!xLoad)
				_dsp.memWrite(MemArea_X, xAddr, _dsp.decode_ee_read(ee));
			if (!yLoad)
				_dsp.memWrite(MemArea_Y, yAddr, _dsp.decode_ff_read(ff));
			if (xLoad)
				_dsp.decode_ee_write(ee, _dsp.memRead(MemArea_X, xAddr));
			if (yLoad)
				_dsp.decode_ff_write(ff, _dsp.memRead(MemArea_Y, yAddr));
		}

		void genericEa(DSP& _dsp, TWord _op, Instruction _id)
		{
			const uint32_t space = _id == Move_Yea;
			const TWord code = Opcodes::getFieldValue(_id, Field_dd, Field_ddd, _op);
			const TWord mmm = field(_id, Field_MMM, _op), rrr = field(_id, Field_RRR, _op);
			if (!field(_id, Field_W, _op))
			{
				// The source is read before the address is worked out, so a register that the
				// addressing mode also updates would be stored with its old value.
				const TWord v = _dsp.decode_ddddd_read(code);
				writeXY(_dsp, space, _dsp.decode_MMMRRR_read(mmm, rrr), v);
				return;
			}
			const TWord ea = _dsp.decode_MMMRRR_read(mmm, rrr);
			// Mode 6 with RRR 4 is immediate data: the word returned is the operand itself and no
			// memory is read. With RRR 0 the same mode gives an absolute address.
			_dsp.decode_ddddd_write(code, (mmm == 6 && rrr == 4) ? ea : readXY(_dsp, space, ea, _id));
		}

		void genericAa(DSP& _dsp, TWord _op, Instruction _id)
		{
			const EMemArea area = _id == Move_Yaa ? MemArea_Y : MemArea_X;
			const TWord code = Opcodes::getFieldValue(_id, Field_dd, Field_ddd, _op);
			// Six bits reach only $00 to $3f, so this form needs no peripheral branch.
			const TWord aa = field(_id, Field_aaaaaa, _op);
			if (field(_id, Field_W, _op))
				_dsp.decode_ddddd_write(code, _dsp.memRead(area, aa));
			else
				_dsp.memWrite(area, aa, _dsp.decode_ddddd_read(code));
		}

		void generic(DSP& _dsp, Instruction _id, TWord _op)
		{
			switch (_id)
			{
			case Abs: DSP::op_Abs(_dsp, _op); break;
			case And_SD: DSP::op_And_SD(_dsp, _op); break;
			case Move_XY: genericXY(_dsp, _op); break;
			case Move_Xea:
			case Move_Yea: genericEa(_dsp, _op, _id); break;
			// Takes both absolute short moves; an id added to the test without its own case would
			// land here as well.
			default: genericAa(_dsp, _op, _id); break;
			}
		}

		// --- Random machine states.
		void put(Memory& _m, EMemArea _area, TWord _addr, TWord _v)
		{
			_m.set(_area, _addr, _v);
		}

		// Half of the results lie in low memory, a quarter in external memory and a quarter in
		// $ffff70 to $ffffff, where the first 16 are still below the peripherals.
		TWord addressValue(std::mt19937& _r)
		{
			switch (_r() % 4)
			{
			case 0: return 0xffff70 + (_r() % 0x90); // across the peripheral boundary
			case 1: return 0x80000 + (_r() % 0x100); // external memory
			default: return _r() % 0x100;
			}
		}

		void randomise(Machine& _m, std::mt19937& _r)
		{
			auto& d = _m.dsp;
			d.reg.a = ((static_cast<uint64_t>(_r()) << 32) | _r()) & 0xffffffffffffff;
			d.reg.b = ((static_cast<uint64_t>(_r()) << 32) | _r()) & 0xffffffffffffff;
			// A random 56-bit value nearly always exceeds 48 bits, as bits 55 to 47 agree in only
			// 2 of 512 patterns. Forcing the extension to 0 or $ff half of the time gives moves
			// that are not limited a fair share.
			if (_r() % 2)
				d.reg.a = (d.reg.a & 0xffffffffffff) | ((_r() % 2) ? 0 : 0xff000000000000);
			d.reg.x = ((static_cast<uint64_t>(_r()) << 32) | _r()) & 0xffffffffffff;
			d.reg.y = ((static_cast<uint64_t>(_r()) << 32) | _r()) & 0xffffffffffff;
			for (uint32_t i = 0; i < 8; ++i)
			{
				d.reg.r[i] = addressValue(_r);
				// Offsets are 0 to 7, or in a third of the cases -16 to -1 as 24-bit values.
				d.reg.n[i] = (_r() % 3) ? _r() % 8 : 0xfffff0 + _r() % 16;
				// Mostly linear addressing; otherwise a modulo of 2 to 32, or reverse carry when M
				// is 0.
				d.set_m(i, (_r() % 4) ? 0xffffff : (_r() % 4 ? 1 + _r() % 31 : 0));
			}
			// Interrupts stay masked; C, V, Z, N, L and both scaling bits are random.
			d.setSR(0x300 | (_r() & 0x4f) | ((_r() % 4) << 10));
			d.opWordB = addressValue(_r);
			d.pcCurrentInstruction = 0x100;
			d.reg.pc = 0x101;
			d.opWordCount = 1;
			for (TWord a = 0; a < 0x100; ++a)
			{
				put(_m.memory, MemArea_X, a, _r());
				put(_m.memory, MemArea_Y, a, _r());
				put(_m.memory, MemArea_P, 0x80000 + a, _r());
			}
		}

		void copyState(const Machine& _from, Machine& _to)
		{
			auto& t = _to.dsp;
			const auto& f = _from.dsp;
			// A byte copy also carries any padding, which the memcmp in expectSame would otherwise
			// compare.
			std::memcpy(&t.reg, &f.reg, sizeof(f.reg));
			// Flags still pending are not part of reg, so they are copied separately; without them
			// the two status registers could differ before any handler ran.
			t.ccrDirty = f.ccrDirty;
			t.ccrDirtyValue = f.ccrDirtyValue;
			t.ccrDirtyAccumulator = f.ccrDirtyAccumulator;
			t.opWordB = f.opWordB;
			t.pcCurrentInstruction = f.pcCurrentInstruction;
			t.opWordCount = f.opWordCount;
			for (TWord a = 0; a < 0x100; ++a)
			{
				for (EMemArea area : {MemArea_X, MemArea_Y})
					put(_to.memory, area, a, _from.memory.get(area, a));
				put(_to.memory, MemArea_P, 0x80000 + a, _from.memory.get(MemArea_P, 0x80000 + a));
			}
			_to.px.log.clear();
			_to.py.log.clear();
		}

		void expectSame(Machine& _a, Machine& _b, const std::string& _what)
		{
			auto& a = _a.dsp;
			auto& b = _b.dsp;
			// Compares the stored registers before getSR is called, then the status as the DSP
			// reports it.
			EXPECT_EQ(0, std::memcmp(&a.reg, &b.reg, sizeof(a.reg))) << _what;
			EXPECT_EQ(a.getSR(), b.getSR()) << _what;
			EXPECT_EQ(a.opWordCount, b.opWordCount) << _what;
			for (TWord addr = 0; addr < 0x100; ++addr)
			{
				// A failed ASSERT leaves only this function: it stops a flood of messages from one
				// bad run, skips the log comparison, and the calling test goes on.
				ASSERT_EQ(_a.memory.get(MemArea_X, addr), _b.memory.get(MemArea_X, addr)) << _what << " X:" << addr;
				ASSERT_EQ(_a.memory.get(MemArea_Y, addr), _b.memory.get(MemArea_Y, addr)) << _what << " Y:" << addr;
				ASSERT_EQ(_a.memory.get(MemArea_P, 0x80000 + addr), _b.memory.get(MemArea_P, 0x80000 + addr)) << _what;
			}
			EXPECT_TRUE(_a.px.log == _b.px.log) << _what;
			EXPECT_TRUE(_a.py.log == _b.py.log) << _what;
		}

		// An opcode of the id whose fixed fields carry the variant's values: random words, kept
		// when the decoder attributes them to the id and the jump table to the variant.
		bool findOpcode(const DSP& _dsp, Instruction _id, uint32_t _index, std::mt19937& _r, TWord& _op)
		{
			const bool aluHalf = _id == Abs || _id == And_SD;
			for (int i = 0; i < 200000; ++i)
			{
				TWord op = _r() & 0xffffff;
				const OpcodeInfo* oi = nullptr;
				if (aluHalf)
				{
					// The upper bits mean no data move, so only the ALU byte varies. The move
					// branch does the reverse and clears that byte.
					op = 0x200000 | (op & 0xff);
					oi = _dsp.getOpcodes().findParallelAluOpcodeInfo(op);
				}
				else
				{
					oi = _dsp.getOpcodes().findParallelMoveOpcodeInfo(op & 0xffff00);
					op &= 0xffff00;
				}
				if (!oi || oi->instruction != _id)
					continue;
				if (DSP::getExecFuncIndex(_id, op) == _index)
				{
					_op = op;
					return true;
				}
			}
			// _op is not written on this path, so the caller must test the result before using it.
			return false;
		}

		TEST(Variants, TheJumptableHoldsTheTablesInOrder)
		{
			const auto& jt = Jumptable::instance();
			ASSERT_EQ(jt.getHandlers().size(), 348u);

			// Skips the base handlers; 2 + 8 + 64 + 16 + 2 + 16 + 2 variants make 110, and a
			// handler listed twice would shrink the set.
			const std::set<TInstructionFunc> distinct(jt.getHandlers().begin() + InstructionCount, jt.getHandlers().end());
			EXPECT_EQ(distinct.size(), 110u);

			struct Range
			{
				Instruction id;
				uint32_t first, count;
			};
			for (const auto& r : {Range{Abs, 238, 2}, Range{And_SD, 240, 8}, Range{Move_XY, 248, 64}, Range{Move_Xea, 312, 16}, Range{Move_Xaa, 328, 2}, Range{Move_Yea, 330, 16},
								  Range{Move_Yaa, 346, 2}})
			{
				const auto& list = jt.getVariants(r.id);
				ASSERT_EQ(list.size(), r.count) << r.id;
				for (uint32_t i = 0; i < r.count; ++i)
				{
					EXPECT_EQ(list[i].handlerIndex, r.first + i);
					// The first field changes fastest.
					uint32_t rest = i;
					// Peels the record number apart like a number with mixed bases, one digit per
					// field.
					for (const auto& fv : list[i].fields)
					{
						const uint32_t values = 1u << Opcodes::getFieldInfo(r.id, fv.field).width;
						EXPECT_EQ(fv.value, rest % values) << r.id << " record " << i;
						rest /= values;
					}
				}
			}
			for (int id = 0; id < InstructionCount; ++id)
			{
				const bool hasTable = id == Abs || id == And_SD || id == Move_XY || id == Move_Xea || id == Move_Xaa || id == Move_Yea || id == Move_Yaa;
				EXPECT_EQ(jt.getVariants(static_cast<uint32_t>(id)).empty(), !hasTable) << id;
			}

			// Resolution of single opcodes.
			EXPECT_EQ(DSP::getExecFuncIndex(Abs, 0x200026), 238u);
			EXPECT_EQ(DSP::getExecFuncIndex(Abs, 0x20002e), 239u);
			// JJ is 2 and d is 1, with d changing fastest: 240 + 1 + 2 * 2 = 245.
			EXPECT_EQ(DSP::getExecFuncIndex(And_SD, 0x20006e), 245u);		// x1,b
			// 248 + 1 + 0 * 2 + 2 * 4 + 3 * 16 = 305.
			EXPECT_EQ(DSP::getExecFuncIndex(Move_XY, 0x8b8000), 305u);		// W 1, w 0, ee 2, ff 3
			EXPECT_EQ(DSP::getExecFuncIndex(Move_Xea, 0x44f000), 325u);		// #xxxx,x0
			EXPECT_EQ(DSP::getExecFuncIndex(Move_Yea, 0x4cf000), 343u);		// #xxxx,y0
			EXPECT_EQ(getVariantValue(Move_Xea, Field_W, 2), 0u);
			EXPECT_EQ(getVariantValue(Move_Xea, Field_MMM, 7), 7u);
			EXPECT_EQ(getVariantValue(Asl_D, Field_d, 1), 1u);
		}

		TEST(Variants, EachSpecialisedHandlerEqualsTheGenericForm)
		{
			std::mt19937 rng(348);
			Machine specialised, reference;
			const auto& jt = Jumptable::instance();
			CapturedLog log; // out-of-range loads log; both machines must agree, the lines do not matter

			for (const Instruction id : {Abs, And_SD, Move_XY, Move_Xea, Move_Xaa, Move_Yea, Move_Yaa})
			{
				for (const auto& entry : jt.getVariants(id))
				{
					int runs = 0;
					for (int n = 0; n < 40; ++n)
					{
						TWord op;
						if (!findOpcode(specialised.dsp, id, entry.handlerIndex, rng, op))
							break;
						randomise(specialised, rng);
						copyState(specialised, reference);
						// copyState empties only the logs of its target, so the accesses of the
						// previous run are dropped here.
						specialised.px.log.clear();
						specialised.py.log.clear();

						// Called straight from the table, without fetch or dispatch, so the
						// program counter and word count set by randomise stand in for a fetched
						// instruction.
						jt.getHandlers()[entry.handlerIndex](specialised.dsp, op);
						generic(reference.dsp, id, op);
						expectSame(specialised, reference, "id " + std::to_string(id) + " handler " + std::to_string(entry.handlerIndex) + " op " + std::to_string(op));
						++runs;
					}
					// Every combination can be carried by some opcode (mode 6 of X:ea needs RRR 0 or 4, W 0 forbids the immediate).
					EXPECT_EQ(runs, 40) << "handler " << entry.handlerIndex;
				}
			}
		}
	}
} // namespace dsp56k::test
