/*
 * Translates small blocks that go through the register-file helpers and the bit and rotate
 * emitters, runs them, and compares the DSP registers with expected constants or a plain C++
 * expression. A test presets registers, emits code in the callback given to run, and reads the
 * registers afterwards, once dirty cache slots were written back. Expectations inside the callback
 * check the translator's state while it emits; those after run check what the emitted code did.
 * Counts of instruction text also depend on the order in which host registers are handed out.
 */
#include "dsp/jit/jitDspRegs.h"
#include "dsp/jit/jitEmitHelpers.h"
#include "jitTestBlock.h"

namespace dsp56k::test
{
	namespace x86 = asmjit::x86;
	using Origin = DspValue::Origin;

	namespace
	{
		// Turns CPU feature detection off for a scope when _classic is true, so the emitters pick
		// the forms that need no extension. The destructor sets detection to on, not to its
		// earlier state, so these guards must not be nested.
		struct ForcedClassicForms
		{
			explicit ForcedClassicForms(bool _classic) { setCpuFeaturesDetected(!_classic); }
			~ForcedClassicForms() { setCpuFeaturesDetected(true); }
		};
	} // namespace

	// The derived AGU words of M, known at translation time and known only at run time.
	TEST(JitDspRegs, setMDerivesModuloAndMaskWords)
	{
		// For plain modulo values the mask is the smallest run of ones that covers M, and the
		// modulo is M + 1: 0x0000ff gives 0xff and 0x100, while 0x000100 needs a ninth bit and
		// gives 0x1ff and 0x101. With bit 15 set, as in 0x00801f, the mask is the low bits as they
		// stand and the modulo is all ones.
		struct Case
		{
			uint32_t m;
			uint32_t mask;
			uint32_t modulo; // 0x12345678: unchanged (reverse-carry reads none), on both paths
		};
		constexpr uint32_t unchanged = 0x12345678;
		const Case cases[] = {
			{0xffffff, 0xffffff, 0},	  {0x0000ff, 0xff, 0x100},		{0x000100, 0x1ff, 0x101}, {0x007fff, 0x7fff, 0x8000},
			{0x00801f, 0x1f, 0xffffffff}, {0x008014, 0x14, 0xffffffff}, {0x000000, 0, unchanged},
		};

		for (const bool runtime : {false, true})
		{
			for (const auto& c : cases)
			{
				CapturedLog log;
				JitTestBlock block;
				// Both derived words start at the marker value, so the M = 0 row can tell a modulo
				// that was left alone from one written as zero.
				block.regs().mModulo[2] = unchanged;
				block.regs().mMask[2] = unchanged;
				block.regs().r[4] = c.m;
				block.run(
					[&](JitEmitContext& _ctx)
					{
						// A value read from R4 is unknown to the translator, so the derivation has
						// to be done by emitted code; an immediate lets it be done while
						// translating.
						if (runtime)
						{
							DspValue v(_ctx, jitSlot(JitSlot_R0, 4), JitAccess::Read);
							_ctx.jitRegs().setM(2, v);
						}
						else
						{
							DspValue v(_ctx, c.m, Origin::Immediate24);
							_ctx.jitRegs().setM(2, v);
						}
					});
				EXPECT_EQ(c.m, block.regs().m[2]) << std::hex << c.m;
				EXPECT_EQ(c.mask, block.regs().mMask[2]) << std::hex << c.m << " runtime " << runtime;
				EXPECT_EQ(c.modulo, block.regs().mModulo[2]) << std::hex << c.m << " runtime " << runtime;

				// The message depends on M being known while translating: 0x14 is not a power of
				// two minus one, so 0x008014 is reported, but only on the immediate path. 0x1f is
				// 2^5 - 1 and must log nothing on either path.
				const bool logged = log.contains("Configured multiple-wrap-around mode with non power-of-two size!000014");
				EXPECT_EQ(!runtime && c.m == 0x008014, logged) << std::hex << c.m;
				if (c.m == 0x00801f)
				{
					EXPECT_TRUE(log.take().empty());
				}
			}
		}
	}

	TEST(JitDspRegs, setAccumulatorMovesA24BitTemporaryAndDefersItDuringParallel)
	{
		for (const bool parallel : {false, true})
		{
			JitTestBlock block;
			// All 56 bits are set beforehand, so anything left over in bits 24-55 would show. The
			// 32-bit move counted below clears the upper half of its 64-bit destination, so no
			// separate masking is needed.
			block.regs().a = 0x00ffffffffffffffull;
			block.run(
				[&](JitEmitContext& _ctx)
				{
					auto& cache = _ctx.cache();
					cache.setParallel(parallel);
					{
						DspValue v(_ctx, 0x00abcdefu, Origin::Immediate24);
						v.toTemp();
						_ctx.jitRegs().setAccumulator(0, v);
					}
					if (parallel)
					{
						// During a parallel instruction the new value waits in the locked copy
						// slot, and A becomes dirty only at the commit.
						EXPECT_TRUE(cache.isLocked(JitSlot_ACopy));
						EXPECT_FALSE(cache.isDirty(JitSlot_A));
						cache.commitParallel();
						cache.setParallel(false);
					}
					EXPECT_TRUE(cache.isDirty(JitSlot_A));
				});
			EXPECT_EQ(0x00abcdefu, block.regs().a) << "parallel " << parallel;
			EXPECT_EQ(1u, block.count("mov edx, r10d"));
		}
	}

	TEST(JitDspRegs, accumulatorCopyWritesBackUnlessReadOnly)
	{
		JitTestBlock block;
		block.regs().a = 0x0000000000001000ull;
		block.regs().b = 0x0000000000002000ull;
		block.run(
			[](JitEmitContext& _ctx)
			{
				{
					// The braces matter: a copy is written back when it goes out of scope, so the
					// last block must start from the 0x1000 still in A, not from 0x55, to end at
					// 0x1001.
					JitAccumulatorCopy a(_ctx, 0, JitAccess::Read);
					_ctx.builder().mov(a.get(), 0x55); // thrown away
				}
				{
					JitAccumulatorCopy b(_ctx, 1, JitAccess::Write);
					_ctx.builder().mov(b.get(), -1); // masked to 56 bits
				}
				{
					JitAccumulatorCopy a(_ctx, 0, JitAccess::ReadWrite);
					_ctx.builder().add(a.get(), 1);
				}
			});
		EXPECT_EQ(0x1001u, block.regs().a);
		EXPECT_EQ(0x00ffffffffffffffull, block.regs().b);
		// the write-only copy never read B
		EXPECT_EQ(0u, block.count("mov r10, qword ptr [r8+24]"));
	}

	TEST(JitDspRegs, registerFileFieldsAndWidths)
	{
		JitTestBlock block;
		auto& r = block.regs();
		r.sc = 0x1f;
		r.ep = 0x111;
		r.sp = 17;
		r.ss[1] = 0x0000aaaaaabbbbbbull;
		r.ss[2] = 0x0000cccccc000000ull;
		r.b = 0x0012345678123456ull;
		block.run(
			[](JitEmitContext& _ctx)
			{
				auto& regs = _ctx.jitRegs();
				auto& b = _ctx.builder();

				DspValue sc(_ctx);
				regs.getSC(sc);
				EXPECT_EQ(Origin::Temp8, sc.getOrigin());
				// The sum 0x20 no longer fits in five bits, and setSC is expected to store it
				// uncut.
				b.add(sc.get(), 1);
				regs.setSC(sc);
				// Returns the temporary to the pool, which has only three general-purpose
				// registers to give.
				sc.release();

				DspValue ep(_ctx);
				regs.getEP(ep);
				b.add(ep.get(), 1);
				regs.setVBA(ep);
				ep.release();
				DspValue imm(_ctx, 0x222u, Origin::Immediate24);
				regs.setEP(imm);

				// SS[SP & 15]
				JitGpTemp ss(_ctx);
				// SP is 17, and 17 & 15 selects ss[1]. X receives that entry before setSS adds one
				// to it, so X ends in bbbbbb and ss[1] in bbbbbc.
				regs.getSS(ss.get());
				regs.setXY(0, ss.get());
				regs.setSS([&](const x86::Gp& _t) { b.add(_t, 1); }, true);
				DspValue two(_ctx, 2u, Origin::Immediate24);
				regs.setSP(two);
				// With false the callback gets a register whose old content is not to be relied
				// on, so it must set the whole value.
				regs.setSS([&](const x86::Gp& _t) { b.mov(_t, 7); }, false);

				// X/Y and the accumulator truncated to their widths
				b.mov(ss.get(), -1);
				regs.setXY(1, ss.get());
				regs.clrAccumulator(1);
			});
		EXPECT_EQ(0x20u, r.sc);
		EXPECT_EQ(0x112u, r.vba);
		EXPECT_EQ(0x222u, r.ep);
		EXPECT_EQ(0x0000aaaaaabbbbbbull, r.x);
		EXPECT_EQ(0x0000aaaaaabbbbbcull, r.ss[1]);
		EXPECT_EQ(7u, r.ss[2]);
		EXPECT_EQ(2, r.sp);
		EXPECT_EQ(0x0000ffffffffffffull, r.y);
		EXPECT_EQ(0u, r.b);
	}

	// Every form of the bit copy against the plain computation, with and without BMI2.
	TEST(JitDspRegs, emitBitFieldCopiesOneBit)
	{
		const uint32_t bits[] = {0, 3, 4, 7, 8, 23, 31, 32, 47, 55};
		const uint64_t sources[] = {0, 0x00ffffffffffffffull, 0x0080000000800008ull, 0x0000800100000010ull};

		for (const bool classic : {false, true})
		{
			ForcedClassicForms forced(classic);
			for (const uint32_t a : bits)
			{
				for (const uint32_t b : bits)
				{
					JitTestBlock block;
					block.run(
						[&](JitEmitContext& _ctx)
						{
							// one test per source, each result into its own stack entry
							for (size_t i = 0; i < std::size(sources); ++i)
							{
								JitGpTemp s(_ctx);
								JitGpTemp d(_ctx);
								_ctx.builder().mov(s.get(), asmjit::imm(sources[i]));
								_ctx.builder().mov(d.get(), asmjit::imm(0x5a5a5a5a5a5a5a5aull));
								emitBitField(_ctx.builder(), d.get(), a, s.get(), b);
								_ctx.builder().mov(_ctx.cache().memOperand(&block.regs().ss[i], 8), d.get());
							}
						});
					for (size_t i = 0; i < std::size(sources); ++i)
					{
						const uint64_t expected = ((sources[i] >> b) & 1) << a;
						// For destination bits below 8 only the low byte is compared, because a
						// form that writes just that byte leaves the preset 0x5a pattern above it.
						const uint64_t mask = a < 8 ? 0xff : ~0ull;
						EXPECT_EQ(expected, block.regs().ss[i] & mask)
							<< "a " << a << " b " << b << " source " << std::hex << sources[i] << " classic " << classic;
					}
				}
			}
		}
	}

	TEST(JitDspRegs, rotateAndBitFieldForms)
	{
		{
			// The guard ends with this scope, so the feature query below runs with detection on
			// again.
			ForcedClassicForms forced(true);
			JitTestBlock block;
			block.regs().r[0] = 0x123456;
			block.run(
				[](JitEmitContext& _ctx)
				{
					JitGpTemp d(_ctx);
					const auto s = _ctx.cache().acquire(JitSlot_R0, JitAccess::Read);
					emitRor(_ctx.builder(), d.get(), s.r32(), 24);
					_ctx.jitRegs().setXY(0, d.get());
				});
			EXPECT_EQ(1u, block.count("mov r10d, edx"));
			EXPECT_EQ(1u, block.count("ror r10, 24"));
			EXPECT_EQ(0x0000560000000000ull, block.regs().x); // 0x123456 rotated to bits 40-63, cut to 48 bits
		}
		if (hasCpuFeature(asmjit::CpuFeatures::X86::kBMI2))
		{
			JitTestBlock block;
			block.run(
				[](JitEmitContext& _ctx)
				{
					JitGpTemp d(_ctx);
					JitGpTemp s(_ctx);
					// Moving bit 55 to bit 4 is a rotation right by 55 - 4 = 51, then a mask of 1
					// << 4 = 16. Equal positions need the mask alone, and destination 0 becomes a
					// test of 1 << 23 = 8388608 with setnz. Only the text is checked, so s needs
					// no value.
					emitBitField(_ctx.builder(), d.get(), 4, s.get(), 55);
					emitBitField(_ctx.builder(), d.get(), 3, s.get(), 3);
					emitBitField(_ctx.builder(), d.get(), 0, s.get(), 23);
				});
			EXPECT_EQ(1u, block.count("rorx r10, r14, 51"));
			EXPECT_EQ(1u, block.count("and r10d, 16"));
			EXPECT_EQ(1u, block.count("and r10d, 8"));
			EXPECT_EQ(1u, block.count("test r14d, 8388608"));
			EXPECT_EQ(1u, block.count("setnz r10b"));
		}
	}
} // namespace dsp56k::test
