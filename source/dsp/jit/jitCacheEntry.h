#pragma once

// One element of a block chain's per-address table: the block whose words cover the address, and
// the one-instruction blocks destroyed there that wait to be installed again when the same words
// come back. The block scan reads it to stop in front of code that is already translated. DSP
// thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace dsp56k
{
	struct JitBlockInfo;

	struct JitCacheEntry
	{
		// The key of a cached block: first word << 32 | second word, or | 0xffffffff for one word.
		// Oldest first; at most MaxCachedBlocks per address (code that rewrites one word with ever
		// new values would otherwise keep a block per value).
		using OpcodeCache = std::vector<std::pair<uint64_t, JitBlockInfo*>>;
		static constexpr size_t MaxCachedBlocks = 4;

		// Every address of a block points to the same record; null where nothing is translated.
		JitBlockInfo* block = nullptr;
		// Created on first use.
		std::unique_ptr<OpcodeCache> opcodeCache;
	};

	// Indexed by P address, one element per P word.
	using JitCacheEntries = std::vector<JitCacheEntry>;
} // namespace dsp56k
