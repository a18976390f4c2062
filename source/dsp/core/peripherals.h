#pragma once

// How the DSP meets its on-chip peripherals: one map per data space. Every access to
// X:$FFFF80-$FFFFFF goes to the X map, every access to Y:$FFFF80-$FFFFFF to the Y map (the two
// may be one object). The DSP holds the maps without owning them.
//
// The interface lives with the DSP core because the core calls it; the maps themselves build on
// the core. All operations are called on the DSP thread, except terminate, which the owner calls
// while stopping that thread.

#include "dsp/core/types.h"

namespace dsp56k
{
	class DSP;
	class Disassembler;

	// The peripheral space of a data space. Callers form addresses in 24 bits; a map ignores
	// anything outside, so that it never indexes past its own storage.
	constexpr bool isInPeripheralSpace(TWord _address)
	{
		return _address >= 0xffff80 && _address <= 0xffffff;
	}

	class IPeripherals
	{
	public:
		IPeripherals() = default;
		IPeripherals(const IPeripherals&) = delete;
		IPeripherals& operator=(const IPeripherals&) = delete;

		virtual ~IPeripherals() = default;

		// The register at _address ($FFFF80-$FFFFFF). _instructionId is the id of the reading
		// instruction: a bit test must be able to look at a register without consuming it.
		virtual TWord read(TWord _address, uint32_t _instructionId) = 0;
		// Storage of a register kept as a plain word, for generated code to load directly; null
		// where a read has effects or computes its value. Writes always go through write.
		virtual TWord* getRegisterPointer(TWord _address) = 0;
		// A register that generated code may read without calling read: its word, and a flag that
		// such a read sets to true (null where a read does nothing else). Loading the word and
		// setting the flag must give and do exactly what read does, for every instruction id; a
		// map's answers must not change while its DSP lives (translated code keeps them). By
		// default the plain storage of getRegisterPointer.
		struct DirectRead
		{
			const TWord* value = nullptr;
			bool* readFlag = nullptr;
		};
		virtual DirectRead getDirectRead(TWord _address) { return {getRegisterPointer(_address), nullptr}; }
		virtual void write(TWord _address, TWord _value) = 0;
		// Ticked by the DSP between steps, every 32 instructions, X map first.
		virtual void exec() = 0;
		// Right after exec: for how many instructions from ICTR on a tick would change nothing
		// but counters of elapsed time, nothing the DSP or another thread can see; 0 (the default):
		// the next tick is an ordinary one. Such ticks the DSP skips (DSP::isQuietTick), and the map
		// must end them (DSP::endQuietTicks) where anything changes that answer.
		virtual uint32_t getQuietInstructions() { return 0; }
		// The ticks skipped since the last exec, the latest at _lastTickIctr: the map's counters
		// become what those ticks would have made them. Called by the DSP before the map's state
		// is asked or changed (DSP::catchUpQuietTicks).
		virtual void catchUpQuietTicks(uint32_t /*_lastTickIctr*/) {}
		// Part of the DSP's hardware reset.
		virtual void reset() = 0;
		// Called once while the DSP is built, so that the map can name its vectors and registers.
		virtual void setSymbols(Disassembler& _disassembler) = 0;
		// Releases every thread the map keeps blocked, so that the step in progress can finish
		// before the DSP thread is joined. May be called from the owner's thread.
		virtual void terminate() = 0;

		DSP* getDSP() const { return m_dsp; }
		// Called by the DSP's constructor for both of its maps.
		void setDSP(DSP* _dsp) { m_dsp = _dsp; }

	private:
		DSP* m_dsp = nullptr;
	};

	// A space without peripherals: reads give 0, writes vanish, everything else does nothing.
	class PeripheralsNop final : public IPeripherals
	{
	public:
		TWord read(TWord, uint32_t) override { return 0; }
		TWord* getRegisterPointer(TWord) override { return nullptr; }
		void write(TWord, TWord) override {}
		void exec() override {}
		void reset() override {}
		void setSymbols(Disassembler&) override {}
		void terminate() override {}
	};
} // namespace dsp56k
