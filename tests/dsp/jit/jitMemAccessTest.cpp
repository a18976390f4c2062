#include "dsp/jit/jitRuntimeHelpers.h"
#include "jitHarness.h"
#include "jitTestSupport.h"

#include <gtest/gtest.h>

// The memory access of generated code in both memory layouts: register and constant addresses,
// the shared external memory from the bridge on, out-of-range words, peripherals and the runtime
// helpers.

namespace dsp56k::test
{
	namespace
	{
		// A DSP whose register block and memory one hand-made block works on.
		class MemBlock
		{
		public:
			explicit MemBlock(bool _shared) : memory(nullptr, _shared), dsp(memory, &periphX, &periphY, &createJit)
			{
				periphX.restart(1);
				periphY.restart(2);
			}

			void run(const std::function<void(JitBlockBuilder&)>& _body) { runBuilderBlock(dsp, runtimeData, options, nullptr, _body); }

			void setX(TWord _a, TWord _v)
			{
				EMemArea area = MemArea_X;
				memory.set(area, _a, _v);
			}

			Memory memory;
			ScriptedPeripherals periphX{1}, periphY{2};
			DSP dsp;
			JitRuntimeData runtimeData;
			JitOptions options;
		};

		class JitMemAccessTest : public ::testing::TestWithParam<bool>
		{
		protected:
			MemBlock m{GetParam()};
		};

		// Reads the word at a register address into N[_into]; the address register is R[_r].
		void readReg(JitBlockBuilder& _b, EMemArea _area, uint32_t _r, uint32_t _into)
		{
			DspValue address(_b, jitSlot(JitSlot_R0, _r), JitAccess::Read);
			DspValue v(_b);
			_b.mem().readDspMemEa(v, _area, address);
			_b.cache().write(jitSlot(JitSlot_N0, _into), v);
		}

		void readAbs(JitBlockBuilder& _b, EMemArea _area, TWord _address, uint32_t _into)
		{
			DspValue v(_b);
			_b.mem().readDspMemAbs(v, _area, _address);
			_b.cache().write(jitSlot(JitSlot_N0, _into), v);
		}

		void writeAbs(JitBlockBuilder& _b, EMemArea _area, TWord _address, TWord _value)
		{
			DspValue v(_b, _value, DspValue::Origin::Immediate24);
			_b.mem().writeDspMemAbs(_area, _address, v);
		}
	} // namespace

	INSTANTIATE_TEST_SUITE_P(Layouts, JitMemAccessTest, ::testing::Values(false, true),
							 [](const auto& _info) { return _info.param ? "sharedMapping" : "fallbackBlock"; });

	// A read reduces its register address to the area (and never changes the address register);
	// from the bridge on X, Y and P name one shared word.
	TEST_P(JitMemAccessTest, registerAddressedReadsStayInTheirArea)
	{
		auto& r = m.dsp.reg;
		m.setX(5, 0x111111);
		m.dsp.memWriteP(3, 0x222222);
		m.setX(0x80010, 0x333333);
		r.r[0] = 0x800005;
		r.r[1] = 0x2003;
		r.r[2] = 0x80010;
		m.run(
			[](JitBlockBuilder& _b)
			{
				readReg(_b, MemArea_X, 0, 0);
				readReg(_b, MemArea_P, 1, 1);
				readReg(_b, MemArea_X, 2, 2);
				readReg(_b, MemArea_Y, 2, 3);
			});
		EXPECT_EQ(0x111111u, r.n[0]);
		EXPECT_EQ(0x222222u, r.n[1]);
		EXPECT_EQ(0x333333u, r.n[2]);
		EXPECT_EQ(0x333333u, r.n[3]);
		EXPECT_EQ(0x800005u, r.r[0]);
		EXPECT_EQ(0x2003u, r.r[1]);
	}

	TEST_P(JitMemAccessTest, registerAddressedWritesAtOrAboveTheAreaSizeAreSkipped)
	{
		auto& r = m.dsp.reg;
		for (const bool viaHelper : {false, true})
		{
			SCOPED_TRACE(viaHelper);
			m.options.memWritesViaHelper = viaHelper;
			r.r[0] = 0xffffc5;
			r.r[1] = 0x80020;
			m.setX(0x7fffc5, 0);
			m.run(
				[](JitBlockBuilder& _b)
				{
					for (uint32_t i = 0; i < 2; ++i)
					{
						DspValue address(_b, jitSlot(JitSlot_R0, i), JitAccess::Read);
						DspValue v(_b, 0x456789, DspValue::Origin::Immediate24);
						_b.mem().writeDspMemEa(MemArea_Y, address, v);
					}
				});
			EXPECT_EQ(0u, m.memory.get(MemArea_X, 0x7fffc5));
			EXPECT_EQ(0x456789u, m.memory.get(MemArea_X, 0x80020)); // the shared word
			EXPECT_TRUE(m.periphY.log().empty());
			m.setX(0x80020, 0);
		}
	}

	// Constant addresses reach the shared external memory like register ones; a word no area has
	// reads 0 and takes no write.
	TEST_P(JitMemAccessTest, constantAddressesFromTheBridgeOnReachTheSharedMemory)
	{
		auto& r = m.dsp.reg;
		for (const bool viaHelper : {false, true})
		{
			SCOPED_TRACE(viaHelper);
			m.options.memWritesViaHelper = viaHelper;
			m.setX(0x90000, 0x123456);
			m.run(
				[](JitBlockBuilder& _b)
				{
					readAbs(_b, MemArea_X, 0x90000, 0);
					readAbs(_b, MemArea_Y, 0x90000, 1);
					readAbs(_b, MemArea_P, 0x90000, 2);
					readAbs(_b, MemArea_P, 0x5000, 3); // between P's end and the bridge
					writeAbs(_b, MemArea_Y, 0x80030, 0xabcdef);
					writeAbs(_b, MemArea_P, 0x5000, 0x777777);
					DspValue lx(_b), ly(_b);
					_b.mem().readDspMemL(lx, ly, 0x90000);
					_b.cache().write(jitSlot(JitSlot_N0, 4), lx);
					_b.cache().write(jitSlot(JitSlot_N0, 5), ly);
				});
			EXPECT_EQ(0x123456u, r.n[0]);
			EXPECT_EQ(0x123456u, r.n[1]);
			EXPECT_EQ(0x123456u, r.n[2]);
			EXPECT_EQ(0u, r.n[3]);
			EXPECT_EQ(0xabcdefu, m.memory.get(MemArea_X, 0x80030));
			EXPECT_EQ(0x123456u, r.n[4]);
			EXPECT_EQ(0x123456u, r.n[5]);
		}
	}

	// A peripheral register with plain storage is loaded without a call; any other is read through
	// the helper with the reading instruction's id, and every write is a call.
	TEST_P(JitMemAccessTest, peripheralsAreReadWithTheInstructionId)
	{
		auto& r = m.dsp.reg;
		const TWord stored = *m.periphX.getRegisterPointer(0xffff90);
		m.run(
			[](JitBlockBuilder& _b)
			{
				DspValue a(_b), c(_b);
				_b.mem().readPeriph(a, MemArea_X, 0xffff90, Movep_SXqq);
				_b.cache().write(jitSlot(JitSlot_N0, 0), a);
				_b.mem().readPeriph(c, MemArea_X, 0xffffc6, Btst_pp);
				_b.cache().write(jitSlot(JitSlot_N0, 1), c);
				DspValue v(_b, 0x654321, DspValue::Origin::Immediate24);
				_b.mem().writePeriph(MemArea_Y, 0xffff85, v);
			});
		EXPECT_EQ(stored, r.n[0]);
		ASSERT_EQ(1u, m.periphX.log().size());
		const auto& read = m.periphX.log()[0];
		EXPECT_EQ(0xffffc6u, read.address);
		EXPECT_EQ(static_cast<uint32_t>(Btst_pp), read.instructionId);
		EXPECT_EQ(read.value, r.n[1]);
		ASSERT_EQ(1u, m.periphY.log().size());
		EXPECT_EQ((ScriptedPeripherals::Access{'w', 0xffff85, 0x654321, 0}), m.periphY.log()[0]);
	}

	TEST(JitRuntimeHelpers, writeMemWordKeepsMemorysStoringRule)
	{
		MemBlock m(false);
		JitRuntimeHelpers::writeMemWord(&m.dsp, MemArea_X, 0x100, 0x12345678);
		EXPECT_EQ(0x345678u, m.memory.get(MemArea_X, 0x100));
		JitRuntimeHelpers::writeMemWord(&m.dsp, MemArea_X, 0x80040, 0x111);
		EXPECT_EQ(0x111u, m.memory.get(MemArea_P, 0x80040));
		JitRuntimeHelpers::writeMemWord(&m.dsp, MemArea_X, 0x900000, 0x222); // no word there: nothing
		JitRuntimeHelpers::writeMemWord(&m.dsp, MemArea_P, 0x3000, 0x333);	 // between P's end and the bridge
		EXPECT_EQ(0u, m.memory.p()[0x1000]);
	}
} // namespace dsp56k::test

#include "dsp/interpreter/interpreterJit.h"
#include "dsp/jit/jit.h"

namespace dsp56k::test
{
	namespace
	{
		// X peripherals with one register whose read only sets a flag ($FFFFB3), one plain word
		// ($FFFF90) and one computed at every read ($FFFFA8, counted).
		struct DirectReadPeripherals final : IPeripherals
		{
			TWord read(TWord _address, uint32_t) override
			{
				if (_address == 0xffffb3)
				{
					flagged = true;
					return status;
				}
				if (_address == 0xffff90)
					return plain;
				++calls;
				return _address ^ 0x5a5a5a;
			}
			TWord* getRegisterPointer(TWord _address) override { return _address == 0xffff90 ? &plain : nullptr; }
			DirectRead getDirectRead(TWord _address) override
			{
				if (_address == 0xffffb3)
					return {&status, &flagged};
				return IPeripherals::getDirectRead(_address);
			}
			void write(TWord, TWord) override {}
			void exec() override {}
			void reset() override {}
			void setSymbols(Disassembler&) override {}
			void terminate() override {}

			TWord status = 0x123456;
			TWord plain = 0x654321;
			bool flagged = false;
			uint32_t calls = 0;
		};

		// A DSP on either engine whose X peripherals offer registers for direct reading; the
		// translator reads peripherals at run-time addresses through its table.
		struct DirectReadDsp
		{
			DirectReadDsp(const bool _interpreter, const bool _dispatchWhileIdle)
				: dsp(memory, &periphX, &periphY, _interpreter ? &InterpreterJit::create : &createJit)
			{
				if (_interpreter)
					return;
				auto& jit = static_cast<Jit&>(dsp.getJit());
				auto o = jit.getOptions();
				o.dynamicPeripheralAccess = true;
				if (_dispatchWhileIdle)
					o.dispatchWhileIdle = true;
				jit.setOptions(o);
			}

			Memory memory{nullptr, false};
			DirectReadPeripherals periphX;
			PeripheralsNop periphY;
			DSP dsp;
		};
	} // namespace

	// Generated code reads a register the map offers for direct reading without a call, with the
	// read's effect (its flag), at a constant address and at a run-time one (through the JIT's
	// table); a register without storage is still read by a call, once per read. The interpreter,
	// which calls read for each, shows the same values and effects.
	TEST(JitPeripheralReads, directReadsGiveTheValueAndTheEffectOfARead)
	{
		for (const bool interpreter : {false, true})
		{
			SCOPED_TRACE(interpreter ? "interpreter" : "translator");
			JitCallChecker::Installed checker;
			DirectReadDsp d(interpreter, false);
			auto& memory = d.memory;
			auto& periphX = d.periphX;
			auto& dsp = d.dsp;
			if (!interpreter)
			{
				// One instruction per block, to look at each read's effect.
				for (const TWord a : {0x101, 0x102, 0x103, 0x105, 0x107})
					static_cast<Jit&>(dsp.getJit()).getVolatileP().insert(a);
			}
			// move x:(r1),x0 / move x:(r2),x1 / move x:(r3),y0 / move x:$ffffb3,y1 / move x:$ffff90,a
			const TWord program[] = {0x44e100, 0x45e200, 0x46e300, 0x47f000, 0xffffb3, 0x56f000, 0xffff90, 0};
			for (TWord i = 0; i < 8; ++i)
				memory.p()[0x100 + i] = program[i];
			auto& r = dsp.reg;
			r.r[1] = 0xffffb3;
			r.r[2] = 0xffff90;
			r.r[3] = 0xffffa8;
			r.pc = 0x100;
			for (int i = 0; i < 3; ++i)
			{
				dsp.exec();
				EXPECT_EQ(i == 0, periphX.flagged) << "after the read of register " << i + 1;
				periphX.flagged = false;
			}
			EXPECT_EQ(0x123456u, r.x & 0xffffff);
			EXPECT_EQ(0x654321u, (r.x >> 24) & 0xffffff);
			EXPECT_EQ(0xffffa8u ^ 0x5a5a5a, r.y & 0xffffff);
			EXPECT_EQ(1u, periphX.calls);
			dsp.exec();
			EXPECT_TRUE(periphX.flagged);
			EXPECT_EQ(0x123456u, (r.y >> 24) & 0xffffff);
			periphX.flagged = false;
			dsp.exec();
			EXPECT_FALSE(periphX.flagged);
			EXPECT_EQ(0x654321ull << 24, r.a);
			EXPECT_EQ(1u, periphX.calls);
			EXPECT_EQ(0x107u, r.pc);
		}
	}
} // namespace dsp56k::test

namespace dsp56k::test
{
	// A poll through an address register is compiled for the address the register holds then
	// (the direct read) but must read whatever the register holds later: another peripheral
	// register, whose read is a call with its effects, or memory. A status bit that changes
	// between passes of the poll is seen by the next pass.
	TEST(JitPeripheralReads, aPollThroughARegisterFollowsTheRegister)
	{
		for (const bool interpreter : {false, true})
		{
			SCOPED_TRACE(interpreter ? "interpreter" : "translator");
			JitCallChecker::Installed checker;
			DirectReadDsp d(interpreter, true);
			auto& memory = d.memory;
			auto& periphX = d.periphX;
			auto& dsp = d.dsp;
			// jclr #8,x:(r1),$100
			memory.p()[0x100] = 0x0a6188;
			memory.p()[0x101] = 0x000100;
			periphX.status = 0;
			struct Step
			{
				TWord r1;
				TWord status;	// SAISR's word
				TWord memory;	// X:$20
				TWord pc;		// after one step
				bool flagged;	// SAISR counts as read
				uint32_t calls; // reads by call so far
			};
			const Step steps[] = {
				{0xffffb3, 0x000000, 0, 0x100, true, 0},	  // the block is compiled here: waits
				{0xffffb3, 0x000100, 0, 0x102, true, 0},	  // the bit came
				{0xffffa8, 0x000000, 0, 0x102, false, 1},	  // a computed register: $A5A5F2, bit 8 set
				{0x000020, 0x000100, 0, 0x100, false, 1},	  // memory with the bit clear
				{0x000020, 0x000100, 0x100, 0x102, false, 1}, // memory with the bit set
				{0xffff90, 0x000100, 0, 0x102, false, 1},	  // a plain word: $654321, bit 8 set
				{0xffffb3, 0x000000, 0, 0x100, true, 1},
			};
			for (const auto& s : steps)
			{
				SCOPED_TRACE(testing::Message() << "R1 " << std::hex << s.r1 << " status " << s.status << " X:$20 " << s.memory);
				periphX.status = s.status;
				periphX.flagged = false;
				memory.x()[0x20] = s.memory;
				dsp.reg.r[1] = s.r1;
				dsp.reg.pc = 0x100;
				dsp.exec();
				EXPECT_EQ(s.pc, dsp.reg.pc);
				EXPECT_EQ(s.flagged, periphX.flagged);
				EXPECT_EQ(s.calls, periphX.calls);
				EXPECT_EQ(s.r1, dsp.reg.r[1]);
			}
		}
	}
} // namespace dsp56k::test
