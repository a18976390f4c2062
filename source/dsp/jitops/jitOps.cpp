/*
 * Binds the translator's instruction-set interface to the DSP emitters. Each override wraps the
 * caller's builder and block in a short-lived JitOpEmitter, so emitter members start fresh on
 * every call and the set itself holds no state. That lets one constant object serve every
 * translator that createJit builds.
 */
#include "dsp/jitops/jitOps.h"

#include "dsp/jit/jit.h"
#include "dsp/jitops/jitOpEmitter.h"
#include "dsp/jitops/jitOpsState.h"

namespace dsp56k
{
	namespace
	{
		class JitOpsInstructionSet final : public JitInstructionSet
		{
		public:
			JitInstructionResult emitInstruction(JitBlockBuilder& _builder, JitBlockInfo& _block, TWord _pc, TWord _op,
												 TWord _next) const override
			{
				JitOpEmitter e(_builder, _block);
				e.emitOpcode(_pc, _op, _next);
				// Read after emitOpcode, from the same emitter, since the result belongs to this
				// one instruction.
				return e.result();
			}

			void emitCcrUpdate(JitBlockBuilder& _builder, JitBlockInfo& _block, uint32_t _mask) const override
			{
				JitOpEmitter e(_builder, _block);
				e.updateDirtyCcr(_mask);
				// A V left pending for successors that overwrite it still owes L its overflow.
				e.settleLOfPendingV();
			}

			void emitLoopTermination(JitBlockBuilder& _builder, JitBlockInfo& _block, const asmjit::x86::Gp& _scratch) const override
			{
				JitOpEmitter e(_builder, _block);
				e.loopTermination(_scratch);
			}
		};
	} // namespace

	const JitInstructionSet& jitOpsInstructionSet()
	{
		// Built on the first call, with initialisation the language makes thread-safe, and kept
		// until program exit, so returned references outlive the translators.
		static const JitOpsInstructionSet set;
		return set;
	}

	std::unique_ptr<IJit> createJit(DSP& _dsp)
	{
		return std::make_unique<Jit>(_dsp, jitOpsInstructionSet());
	}

	// Returns string literals, which the caller must not free.
	const char* jitOpFamilyName(JitOpFamily _family)
	{
		switch (_family)
		{
		case JitOpFamily::Alu:
			return "Alu";
		case JitOpFamily::Mul:
			return "Mul";
		case JitOpFamily::Logic:
			return "Logic";
		case JitOpFamily::Div:
			return "Div";
		case JitOpFamily::BitManip:
			return "BitManip";
		case JitOpFamily::Move:
			return "Move";
		case JitOpFamily::MoveControl:
			return "MoveControl";
		case JitOpFamily::Branch:
			return "Branch";
		case JitOpFamily::BitBranch:
			return "BitBranch";
		case JitOpFamily::Loop:
			return "Loop";
		case JitOpFamily::Stack:
			return "Stack";
		case JitOpFamily::ProgramControl:
			return "ProgramControl";
		case JitOpFamily::None:
			// Leaves the switch for the final return, which also covers values outside the
			// enumerators.
			break;
		}
		return "None";
	}
} // namespace dsp56k
