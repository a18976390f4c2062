#include "dsp/interpreter/jumptable.h"

#include "dsp/core/dsp.h"

#include <gtest/gtest.h>

namespace dsp56k::test
{
	namespace
	{
		TEST(Jumptable, BaseHandlersFollowTheInstructionIds)
		{
			const auto& jt = Jumptable::instance();
			ASSERT_GE(jt.getHandlers().size(), static_cast<size_t>(InstructionCount));
			EXPECT_EQ(jt.getHandlers()[Nop], &DSP::op_Nop);
			EXPECT_EQ(jt.getHandlers()[Jmp_xxx], &DSP::op_Jmp_xxx);
			EXPECT_EQ(jt.getHandlers()[Rti], &DSP::op_Rti);
			EXPECT_EQ(jt.getHandlers()[ResolveCache], &DSP::op_ResolveCache);
			EXPECT_EQ(jt.getHandlers()[Parallel], &DSP::op_Parallel);

			// Only the four variant-only moves have no base handler.
			for (int id = 0; id < InstructionCount; ++id)
			{
				const bool variantOnly = id == Move_Xea || id == Move_Xaa || id == Move_Yea || id == Move_Yaa;
				EXPECT_EQ(jt.getHandlers()[id] == nullptr, variantOnly) << id;
			}
		}

		TEST(Jumptable, WithoutAMatchingVariantTheBaseHandlerIsChosen)
		{
			EXPECT_EQ(DSP::getExecFuncIndex(Nop, 0), static_cast<uint32_t>(Nop));
			EXPECT_EQ(DSP::getExecFunc(Jsr_xxx, 0x0d0100), &DSP::op_Jsr_xxx);
			// ASL D has field values listed but no table: its base handler decodes bit 3.
			EXPECT_EQ(DSP::getExecFunc(Asl_D, 0x00003a), &DSP::op_Asl_D);
			EXPECT_EQ(DSP::getExecFunc(Asl_D, 0x000032), &DSP::op_Asl_D);
		}
	} // namespace
} // namespace dsp56k::test
