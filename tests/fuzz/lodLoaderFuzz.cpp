// The DSP program-text loader on any text, in the instrument's memory layout, and the listing of
// what it loaded with its symbols: words land inside memory whatever the lines say, and nothing
// is read past a line.

#include "fuzzSupport.h"

#include "dsp/core/disassembler.h"
#include "dsp/core/memory.h"
#include "dsp/core/opcodes.h"

#include <string>
#include <vector>

namespace
{
	// P words the listing covers: the start of internal P memory, where the programs live.
	constexpr uint32_t listedWords = 256;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	using namespace dsp56k;

	// Words for the memory's layout, kept for the process: a fresh Memory on it each time starts
	// with an empty symbol table, and ASan sees any store past either end.
	static std::vector<TWord> words(Memory::LayoutWords);
	static orvekFuzz::MemoryFile file;
	static const Opcodes opcodes;

	Memory memory(words.data(), false);
	for (uint32_t i = 0; i < listedWords; ++i)
	{
		EMemArea p = MemArea_P;
		memory.set(p, i, 0);
	}
	memory.loadProgram(file.set(_data, _size));

	std::vector<TWord> program(listedWords);
	for (uint32_t i = 0; i < listedWords; ++i)
	{
		program[i] = memory.get(MemArea_P, i);
		FUZZ_CHECK(program[i] <= 0xffffff, "the loader stores 24-bit words");
	}

	Disassembler disassembler(opcodes);
	disassembler.addSymbols(memory);
	std::string listing;
	disassembler.disassembleMemory(listing, program);
	return 0;
}
