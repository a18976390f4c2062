#pragma once

// The DSP's three memory spaces, P, X and Y, each an array of 24-bit words.
//
// From the bridge address (0x80000) upward the three spaces are one external memory: a word
// written through X at $80010 is read back through Y and P at $80010. get and set apply this
// with a branch-free rule (the space becomes P at or above the bridge). The JIT reads the base
// pointers and writes memory with generated code: when hasMemoryBuffer() is true the X and Y
// windows reach the shared external words by themselves; otherwise only P's window does and
// generated code must bridge X and Y accesses itself.
//
// Used on the DSP thread (instructions, generated code, DMA) and by the owner before and after
// it runs; no locks. Nothing blocks; get logs out-of-range reads.

#include "dsp/core/logRateLimiter.h"
#include "dsp/core/logging.h"
#include "dsp/core/memoryBuffer.h"
#include "dsp/core/memoryValidator.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace dsp56k
{
	class Disassembler;

	class Memory
	{
	public:
		static constexpr uint32_t BridgeAddress = 0x80000;
		static constexpr uint32_t ExternalEnd = 0x800000; // end of the shared external memory
		static constexpr uint32_t LayoutWords = 0x900000; // internal X, Y, P and the external memory

		// The instrument's configuration: P 0x2000 words, X and Y 0x800000 words, bridged at
		// 0x80000. Tries the shared-section layout; when that fails (or _tryMemoryBuffer is
		// false) falls back to one block of LayoutWords words, the caller's _externalBuffer if
		// given (kept as it is), else an owned zeroed one.
		explicit Memory(TWord* _externalBuffer = nullptr, bool _tryMemoryBuffer = true);

		// The general form: three spaces of _size words each at _buffer (P, X, Y) or in an owned
		// zeroed block; the bridge equals the size, so nothing is bridged.
		Memory(const IMemoryValidator& _validator, uint32_t _size, TWord* _buffer = nullptr);

		Memory(const Memory&) = delete;
		Memory& operator=(const Memory&) = delete;

		// The bridging rule: the space becomes P at or above the bridge.
		void translateAddress(EMemArea& _area, TWord _addr) const
		{
			const int32_t d = static_cast<int32_t>(_addr - m_bridgedMemoryAddress);
			_area = static_cast<EMemArea>(_area & static_cast<uint32_t>(d >> 24));
		}

		// The word at _addr, or 0 and a log line when out of range. Not masked: words stored
		// through the raw pointers must stay below 0x1000000 themselves.
		TWord get(EMemArea _area, TWord _addr) const
		{
			EMemArea area = _area;
			translateAddress(area, _addr);
			if (__builtin_expect(inRange(area, _addr), 1))
				return m_mem[area][_addr];
			logReadOutOfRange(_addr, __LINE__);
			return 0;
		}

		// Kept out of line so the in-range read above stays small enough to inline everywhere.
		// It reports as get itself, with get's line, rate-limited: a REP of a read may repeat it
		// millions of times.
		[[gnu::cold, gnu::noinline]] void logReadOutOfRange(TWord _addr, int _line) const;

		// Stores _value & 0xffffff when in range, else nothing (silently). _area becomes P for a
		// bridged address. Always true.
		bool set(EMemArea& _area, TWord _addr, TWord _value)
		{
			translateAddress(_area, _addr);
			if (inRange(_area, _addr))
				m_mem[_area][_addr] = _value & WordMask;
			return true;
		}

		// Instruction fetch: P words _pc and _pc + 1 through P's base, no bounds check.
		void getOpcode(TWord _pc, TWord& _wordA, TWord& _wordB) const
		{
			_wordA = m_p[_pc];
			_wordB = m_p[_pc + 1];
		}

		uint32_t areaSize(EMemArea _area) const { return m_size[_area]; }

		// For generated code.
		TWord* getMemAreaPtr(EMemArea _area) const { return m_mem[_area]; }
		TWord* x() const { return m_x; }
		TWord* y() const { return m_y; }
		TWord* p() const { return m_p; }
		uint32_t getBridgedMemoryAddress() const { return m_bridgedMemoryAddress; }
		bool hasMemoryBuffer() const { return m_memoryBuffer != nullptr; }

		const IMemoryValidator& getValidator() const { return m_memoryValidator; }

		// Writes 0xabcabcab (deliberately not a 24-bit word) into every word of the three spaces.
		void fillWithInitPattern();

		// The symbols of loaded programs (memorySymbols.cpp), filled while the owner sets up: by
		// area letter as a program file gives it, then address, then names.
		using Symbols = std::map<char, std::map<TWord, std::set<std::string>>>;

		void setSymbol(char _area, TWord _address, const std::string& _name);
		// The first name (in ascending order) at the address of P, X or Y, else an empty string.
		const std::string& getSymbol(EMemArea _area, TWord _address) const;
		const Symbols& getSymbols() const { return m_symbols; }

		// Whether a word exists at the address (after bridging).
		bool isValidAddress(EMemArea _area, TWord _addr) const
		{
			EMemArea area = _area;
			translateAddress(area, _addr);
			return inRange(area, _addr);
		}

		// Program files and dumps (memoryDumps.cpp), called by the owner while the DSP does not
		// run or on the DSP thread. They block on file I/O; failures return false.

		// Loads a program text file ("_DATA", "_SYMBOL" sections) straight into memory, without
		// the DSP's program-write notifications. False when the file cannot be opened or has
		// malformed lines (each logged; the rest of the file is still loaded).
		bool loadProgram(const std::string& _filename);

		// Words 0 to areaSize - 1, 3 bytes each, most significant first, no header.
		bool saveAsBinary(const std::string& _filename, EMemArea _area) const;
		// Words _first to _first + _count - 1 as "0x<address>:" lines of eight words.
		bool saveAsText(const std::string& _filename, EMemArea _area, TWord _first, TWord _count) const;

		// The assembler listing of P words 0 to 0x1fff with this memory's symbols and the names
		// that _addSymbols registers (a peripheral map's; may be empty).
		bool saveAssembly(const std::string& _filename, const std::function<void(Disassembler&)>& _addSymbols) const;
		// The same with a peripheral map: anything with setSymbols(Disassembler&); may be null.
		template <typename TPeripherals> bool saveAssembly(const std::string& _filename, TPeripherals* _peripherals) const
		{
			return saveAssembly(_filename, std::function<void(Disassembler&)>(
											   [_peripherals](Disassembler& _d)
											   {
												   if (_peripherals)
													   _peripherals->setSymbols(_d);
											   }));
		}

		static std::string toHex6(TWord _value);

	private:
		bool inRange(EMemArea _area, TWord _addr) const
		{
			return _addr < m_size[_area] || (_addr >= m_bridgedMemoryAddress && _addr < m_size[MemArea_X]);
		}

		const IMemoryValidator& m_memoryValidator;
		mutable LogRateLimiter m_outOfRangeLog{std::chrono::seconds(1), instructionLogBurst};
		uint32_t m_size[MemArea_COUNT];
		std::vector<TWord> m_buffer;
		TWord* m_mem[MemArea_COUNT];
		TWord* m_x;
		TWord* m_y;
		TWord* m_p;
		uint32_t m_bridgedMemoryAddress;
		std::unique_ptr<MemoryBuffer> m_memoryBuffer;
		Symbols m_symbols;
	};
} // namespace dsp56k
