#pragma once

// One element of a block chain's per-address table: the block whose words cover the address.
// The block scan reads it to stop in front of code that is already translated. DSP thread only.

#include <vector>

namespace dsp56k
{
	struct JitBlockInfo;

	struct JitCacheEntry
	{
		// Every address of a block points to the same record; null where nothing is translated.
		JitBlockInfo* block = nullptr;
	};

	// Indexed by P address, one element per P word.
	using JitCacheEntries = std::vector<JitCacheEntry>;
} // namespace dsp56k
