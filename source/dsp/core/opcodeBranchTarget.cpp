/*
 * Works out statically where a branch goes. Two values above 24 bits serve as markers: 0xffffffff
 * when no target can be given, 0xff000000 when the target depends on an address register.
 */
#include "dsp/core/opcodes.h"

namespace dsp56k
{
	TWord Opcodes::getBranchTarget(const Instruction _i, const TWord _opA, const TWord _opB, const TWord _pc)
	{
		if (_i < 0 || _i >= InstructionCount)
			return 0xffffffff;
		const auto& oi = getOpcodeInfo(_i);
		if (!(oi.flags & OpcodeInfo::Branch))
			return 0xffffffff;

		if (oi.extensionKind & OpcodeInfo::AbsoluteAddress)
			return _opB;
		if (oi.extensionKind & OpcodeInfo::PcRelative)
			return (_pc + static_cast<TWord>(signextend24(_opB & WordMask))) & WordMask;

		if (hasField(_i, Field_aaaa) && hasField(_i, Field_aaaaa))
		{
			const TWord d = getFieldValue(_i, Field_aaaa, Field_aaaaa, _opA);
			// Bit 8 is the sign of the 9-bit displacement: 0x1ff shifted up and back becomes -1,
			// so the target is _pc - 1.
			const int32_t displacement = static_cast<int32_t>(d << 23) >> 23;
			return (_pc + static_cast<TWord>(displacement)) & WordMask;
		}
		if (hasField(_i, Field_aaaaaaaaaaaa))
			return getFieldValue(_i, Field_aaaaaaaaaaaa, _opA);

		if (hasField(_i, Field_MMM))
		{
			if (!hasField(_i, Field_RRR))
				return 0xffffffff;
			const TWord mode = getFieldValue(_i, Field_MMM, Field_RRR, _opA);
			return mode == 0x30 || mode == 0x34 ? _opB : 0xff000000;
		}
		return hasField(_i, Field_RRR) ? 0xff000000 : 0xffffffff;
	}
} // namespace dsp56k
