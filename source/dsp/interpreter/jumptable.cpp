/*
 * Maps an instruction id and opcode to an interpreter handler. One list holds the base handlers,
 * each at the index equal to its id, with specialised ones appended behind; field values recorded
 * per id decide which of those an opcode takes. The DSP lookups forward to the shared table.
 */
#include "dsp/interpreter/jumptable.h"

#include "dsp/core/dsp.h"
#include "dsp/core/opcodes.h"
#include "dsp/interpreter/variantTables.h"

namespace dsp56k
{
	namespace
	{
		// Built while the module loads, before any DSP exists.
		const Jumptable g_jumptable;
	} // namespace

	Jumptable::Jumptable()
	{
		m_handlers.reserve(InstructionCount);
#define DSP56K_BASE_Handler(id) m_handlers.push_back(&DSP::op_##id);
// The null keeps later ids aligned with their index.
#define DSP56K_BASE_Variants(id) m_handlers.push_back(nullptr);
#define DSP56K_BASE(id, interpreter, handler, ...) DSP56K_BASE_##handler(id)
		DSP56K_INSTRUCTIONS(DSP56K_BASE)
#undef DSP56K_BASE
#undef DSP56K_BASE_Handler
#undef DSP56K_BASE_Variants

		m_variants.resize(InstructionCount);
		// The specialised handlers of ABS, AND and the parallel moves, family by family in the
		// order id 0, 7, 172, 158, 159, 164, 165.
		for (const auto& table : makeVariantTables())
			addVariants(table.instruction, table.records);
	}

	const Jumptable& Jumptable::instance()
	{
		return g_jumptable;
	}

	void Jumptable::addVariants(Instruction _id, const std::vector<VariantRecord>& _records)
	{
		auto& list = m_variants[_id];
		list.clear();
		for (const auto& r : _records)
		{
			// The index is read before the append, so it names the slot the handler is about to
			// take: 238 for the first variant after base entries 0-237.
			list.push_back({static_cast<uint32_t>(m_handlers.size()), r.fields});
			m_handlers.push_back(r.handler);
		}
	}

	uint32_t Jumptable::getExecFuncIndex(uint32_t _instructionId, TWord _op) const
	{
		const auto id = static_cast<Instruction>(_instructionId);
		// The first match wins, so order matters when several variants fit.
		for (const auto& v : m_variants[_instructionId])
		{
			bool match = true;
			for (const auto& fv : v.fields)
			{
				if (Opcodes::getFieldValue(id, fv.field, _op) != fv.value)
				{
					match = false;
					break;
				}
			}
			if (match)
				return v.handlerIndex;
		}
		// The id doubles as the base index; that slot is null for ids with variants only.
		return _instructionId;
	}

	TInstructionFunc DSP::getExecFunc(uint32_t _instructionId, TWord _op)
	{
		return Jumptable::instance().getExecFunc(_instructionId, _op);
	}

	uint32_t DSP::getExecFuncIndex(uint32_t _instructionId, TWord _op)
	{
		return Jumptable::instance().getExecFuncIndex(_instructionId, _op);
	}
} // namespace dsp56k
