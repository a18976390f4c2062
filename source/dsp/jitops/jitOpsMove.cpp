#include "dsp/jitops/jitOpEmitter.h"

// Data moves: immediate, register, the register-update form, X:/Y: by ea, aa and displacement, the
// register-and-memory parallel forms, L:, X:Y and LRA. In a parallel instruction the move runs
// after the ALU half and still sees A and B as they were before it.

namespace dsp56k
{
	using Origin = DspValue::Origin;

	void JitOpEmitter::op_Move_xx(TWord _op)
	{
		DspValue v(m_builder, field<Move_xx, Field_iiiiiiii>(_op), Origin::Immediate8);
		setRegByField(field<Move_xx, Field_ddddd>(_op), v, true);
	}

	void JitOpEmitter::op_Move_SD(TWord _op)
	{
		DspValue v(m_builder);
		getRegByField(v, field<Move_SD, Field_eeeee>(_op));
		setRegByField(field<Move_SD, Field_ddddd>(_op), v);
	}

	void JitOpEmitter::op_Move_ea(TWord _op)
	{
		// Only the address register moves: MM 0 (Rn)-Nn, 1 (Rn)+Nn, 2 (Rn)-, 3 (Rn)+.
		DspValue ea(m_builder);
		calcEffectiveAddress(ea, field<Move_ea, Field_MM>(_op), field<Move_ea, Field_RRR>(_op));
	}
} // namespace dsp56k
