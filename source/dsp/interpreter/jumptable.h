#pragma once

// The process-wide table from instruction id (and opcode) to interpreter handler.
//
// Entries 0-237 are the base handlers in instruction-id order (null for the four ids that exist
// only as specialised variants); specialised variant handlers follow, each listed under its
// instruction id together with the field values an opcode must carry to take it. Built once by
// a static initialiser while the module loads and read without locks afterwards (any thread).

#include "dsp/core/opCacheEntry.h"
#include "dsp/core/opcodeTypes.h"

#include <vector>

namespace dsp56k
{
	// One field an opcode must carry for a variant: the field and its required value.
	struct FieldValue
	{
		Field field;
		TWord value;
	};

	// A specialised handler: its index in the handler list and the fields it fixes.
	struct VariantEntry
	{
		uint32_t handlerIndex;
		std::vector<FieldValue> fields;
	};

	// A specialised handler as its family table declares it.
	struct VariantRecord
	{
		TInstructionFunc handler;
		std::vector<FieldValue> fields;
	};

	class Jumptable
	{
	public:
		Jumptable();

		static const Jumptable& instance();

		// The first variant of the id whose fields all match the opcode, else the base handler.
		TInstructionFunc getExecFunc(uint32_t _instructionId, TWord _op) const { return m_handlers[getExecFuncIndex(_instructionId, _op)]; }
		// The same as an index into the handler list (the id itself when no variant matches).
		uint32_t getExecFuncIndex(uint32_t _instructionId, TWord _op) const;

		const std::vector<TInstructionFunc>& getHandlers() const { return m_handlers; }
		const std::vector<VariantEntry>& getVariants(uint32_t _instructionId) const { return m_variants[_instructionId]; }

	private:
		void addVariants(Instruction _id, const std::vector<VariantRecord>& _records);

		std::vector<TInstructionFunc> m_handlers;
		std::vector<std::vector<VariantEntry>> m_variants;
	};
} // namespace dsp56k
