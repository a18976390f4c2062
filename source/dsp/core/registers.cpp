/*
 * Answers questions about a register id from constants alone, without touching DSP state: name and
 * width come from one table indexed by the id, the peripheral address from a switch.
 */
#include "dsp/core/registers.h"

namespace dsp56k
{
	namespace
	{
		struct RegInfo
		{
			const char* name;
			uint32_t width;
		};

		// Indexed directly by EReg, so rows must stay in enum order: id 10, Reg_A2, finds {"a2",
		// 8}. A surplus row fails to compile, but a missing one leaves a null name and width 0 at
		// the end.
		constexpr RegInfo g_regInfo[Reg_COUNT] = {
			{"x", 48},	  {"y", 48},	{"a", 56},	  {"b", 56},	{"x0", 24},	  {"x1", 24},	{"y0", 24},		 {"y1", 24},  {"a0", 24},
			{"a1", 24},	  {"a2", 8},	{"b0", 24},	  {"b1", 24},	{"b2", 8},	  {"pc", 24},	{"sr", 24},		 {"omr", 24}, {"la", 24},
			{"lc", 24},	  {"ssh", 24},	{"ssl", 24},  {"sp", 24},	{"ep", 24},	  {"sz", 24},	{"sc", 5},		 {"vba", 24}, {"iprc", 24},
			{"iprp", 24}, {"bcr", 24},	{"dcr", 24},  {"aar0", 24}, {"aar1", 24}, {"aar2", 24}, {"aar3", 24},	 {"r0", 24},  {"r1", 24},
			{"r2", 24},	  {"r3", 24},	{"r4", 24},	  {"r5", 24},	{"r6", 24},	  {"r7", 24},	{"n0", 24},		 {"n1", 24},  {"n2", 24},
			{"n3", 24},	  {"n4", 24},	{"n5", 24},	  {"n6", 24},	{"n7", 24},	  {"m0", 24},	{"m1", 24},		 {"m2", 24},  {"m3", 24},
			{"m4", 24},	  {"m5", 24},	{"m6", 24},	  {"m7", 24},	{"hit", 24},  {"miss", 24}, {"replace", 24}, {"cyc", 24}, {"ictr", 24},
			{"cnt1", 24}, {"cnt2", 24}, {"cnt3", 24}, {"cnt4", 24},
		};
	} // namespace

	const char* getRegisterName(uint32_t _id)
	{
		// The id is unsigned, so this one comparison also rejects a negative value converted by
		// the caller; Reg_COUNT itself, 67, is out of range.
		return _id < Reg_COUNT ? g_regInfo[_id].name : "";
	}

	uint32_t getRegisterWidth(uint32_t _id)
	{
		return _id < Reg_COUNT ? g_regInfo[_id].width : 0;
	}

	TWord getPeripheralRegisterAddress(uint32_t _id)
	{
		switch (_id)
		{
		case Reg_IPRC:
			return 0xffffff;
		case Reg_IPRP:
			return 0xfffffe;
		case Reg_AAR0:
			// The AAR addresses descend as the index rises, from 0xfffff9 for AAR0 to 0xfffff6 for
			// AAR3.
			return 0xfffff9;
		case Reg_AAR1:
			return 0xfffff8;
		case Reg_AAR2:
			return 0xfffff7;
		case Reg_AAR3:
			return 0xfffff6;
		default:
			// Zero can mean "no address" because every address returned above is 0xfffff6 or
			// higher.
			return 0;
		}
	}
} // namespace dsp56k
