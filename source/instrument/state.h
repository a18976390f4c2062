#pragma once

// The instrument's patch memory as whole system-exclusive messages, exactly as they travel:
// singles, multis and drums by bank and program, the edit buffers, the global dump and the short
// Dump7 message. Sitting between the host and the firmware, it stores every dump and parameter
// change that passes in either direction, answers the host's dump and parameter requests from its
// copy, forwards what the host sent to the firmware, and hands out its edit buffers and global
// dump as the device state.
//
// Frame of the instrument's messages: F0 3E 10 <device id, ignored> <command> ... F7; dumps
// carry bank in byte 5 and program in byte 6 where their type has them. A command's low nibble
// selects the type (0 single, 1 multi, 2 drum, 4 global, 7 Dump7), its high nibble the kind
// (0 dump request, 1 dump, 2 parameter change, 3 parameter request).
//
// Threads: no lock of its own. receive, parseSysex, getState and setState run inside the
// device's calls, which the device serialises under its store lock (the audio thread's blocks
// and the events other threads send at once); initialize runs on the constructing thread before
// the device is handed out. All storage is inside the object: storing and answering
// allocate nothing beyond the answers.

#include "synth/midiTypes.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kxLib
{
	class InstrumentLink;

	// How long the patch state store waits for the firmware's global dump at start-up (State).
	struct StateWaitLimits
	{
		uint64_t instrumentSamples = 44100 * 10;
		std::chrono::milliseconds wallTime{10000};
	};

	class State
	{
	public:
		enum class DumpType : uint32_t
		{
			Single,
			Multi,
			Drum,
			Global,
			Dump7,
			Count
		};

		struct Dump
		{
			DumpType type;
			uint8_t cmdRequest;
			uint8_t cmdDump;
			uint8_t cmdParameterChange;
			uint8_t cmdParameterRequest;
			uint32_t firstParamIndex; // position of parameter 0 in the stored dump
			uint32_t pageIndex;		  // positions in a parameter change or request message
			uint32_t idxIndex;
			uint32_t valueIndex;
			uint32_t dumpSize; // bytes, F0 to F7
		};

		static constexpr std::array<Dump, static_cast<size_t>(DumpType::Count)> dumps{{
			{DumpType::Single, 0x00, 0x10, 0x20, 0x30, 7, 6, 7, 8, 392},
			{DumpType::Multi, 0x01, 0x11, 0x21, 0x31, 7, 5, 6, 7, 394},
			{DumpType::Drum, 0x02, 0x12, 0x22, 0x32, 7, 5, 6, 7, 393},
			{DumpType::Global, 0x04, 0x14, 0x24, 0x34, 5, 5, 6, 7, 207},
			{DumpType::Dump7, 0x07, 0x17, 0x27, 0x37, 5, 5, 6, 7, 8},
		}};

		static constexpr const Dump& dumpOf(DumpType _type) { return dumps[static_cast<size_t>(_type)]; }

		using SingleDump = std::array<uint8_t, dumps[static_cast<size_t>(DumpType::Single)].dumpSize>;
		using MultiDump = std::array<uint8_t, dumps[static_cast<size_t>(DumpType::Multi)].dumpSize>;
		using DrumDump = std::array<uint8_t, dumps[static_cast<size_t>(DumpType::Drum)].dumpSize>;
		using GlobalDump = std::array<uint8_t, dumps[static_cast<size_t>(DumpType::Global)].dumpSize>;
		using Dump7Message = std::array<uint8_t, dumps[static_cast<size_t>(DumpType::Dump7)].dumpSize>;

		// Answers to the host, each a complete message, in the bytes an event carries.
		using Responses = std::vector<synthLib::SysexBytes>;

		// Origin of a message.
		static constexpr uint32_t sourceDevice = 0; // the firmware
		static constexpr uint32_t sourceHost = 1;

		// Global parameters that steer addressing.
		static constexpr uint32_t globalInstrumentSelect = 20; // the instrument single that is the edit buffer
		static constexpr uint32_t globalMultiMode = 21;		   // non-zero: multi mode

		// How long initialize waits for the firmware's global dump, run in blocks of 8 samples: until
		// either ten seconds of the instrument's time or ten seconds of wall time have passed. The
		// instrument's time stands still while its DSP produces no audio; the wall time does not.
		static constexpr uint32_t initializeBlockFrames = 8;
		static constexpr uint32_t globalDumpTimeoutBlocks = 44100 * 10 / initializeBlockFrames;
		using WaitLimits = StateWaitLimits;

		explicit State(InstrumentLink& _instrument);

		// True when the event was consumed: the caller must not pass it on to the firmware.
		// Answers are appended to _responses. Short messages are never consumed.
		bool receive(Responses& _responses, const synthLib::SMidiEvent& _event, uint32_t _source);
		bool parseSysex(Responses& _responses, synthLib::ByteView _message, uint32_t _source);

		// Start-up, once the firmware has booted: requests the global dump and waits for it,
		// forces the global parameters the emulation relies on and sends the dump back, applies
		// the initial patches of the first ".mid" of at most 307200 bytes beside the plug-in, and
		// makes the first single of bank A the edit buffer. False, with a log line, when the
		// firmware did not send its global dump in time; nothing further is done then.
		bool initialize(const WaitLimits& _limits = {});
		// The same with the initial-patch file given ("" for none).
		bool initialize(const std::string& _initialPatchFile, const WaitLimits& _limits = {});

		// Appends the global dump, the edit buffers and the part singles that are present and that
		// their own bank and program bring back to their slot on restore, each with its checksum
		// recomputed; true when _out is not empty afterwards.
		bool getState(std::vector<uint8_t>& _out) const;
		// Applies every F0 ... F7 of the bytes as if the host had sent it; false when there is none.
		bool setState(const std::vector<uint8_t>& _state);
		// A saved state replaces what getState hands out: the edit buffers and part singles it does
		// not hold are cleared (the global dump, which addresses the parts, stays until one comes).
		// Each slot takes the last of its dumps, and only that one goes on to the firmware, once;
		// anything but a dump is ignored. False when the bytes hold no dump.
		bool restore(const std::vector<uint8_t>& _state);

		// The byte before F7 becomes the 7-bit sum of bytes 4 up to size - 3.
		static void updateChecksum(uint8_t* _dump, size_t _size);
		// Present: the frame of a stored message (F0 first) and the type's own mark.
		static bool isValid(DumpType _type, const uint8_t* _dump);
		// Singles, multis, drums and the global dump end in a checksum; Dump7 does not.
		static constexpr bool hasChecksum(DumpType _type) { return _type != DumpType::Dump7; }

		// Global parameter p is byte 5 + p of the global dump.
		uint8_t getGlobalParameter(uint32_t _index) const { return globalDump[dumpOf(DumpType::Global).firstParamIndex + _index]; }

		// The stored dump a request or dump with this bank and program addresses; nullptr for none.
		uint8_t* getSingleDump(uint8_t _bank, uint8_t _program);
		uint8_t* getMultiDump(uint8_t _bank, uint8_t _program);
		uint8_t* getDrumDump(uint8_t _bank, uint8_t _program);
		const uint8_t* getGlobalDump() const { return globalDump.data(); }

	private:
		uint8_t* getDump(DumpType _type, synthLib::ByteView _message);
		// Byte position in the stored dump that a parameter message addresses, never the closing
		// F7; false for none.
		bool getParameterAddress(DumpType _type, synthLib::ByteView _message, uint8_t*& _dump, uint32_t& _address);

		bool requestDump(DumpType _type, Responses& _responses, synthLib::ByteView _message);
		bool storeDump(DumpType _type, synthLib::ByteView _message);
		bool changeParameter(DumpType _type, synthLib::ByteView _message);
		bool requestParameter(DumpType _type, Responses& _responses, synthLib::ByteView _message);

		void sendToDevice(synthLib::ByteView _message) const;
		// The instrument's frame, 7-bit inside: anything else is not ours to store.
		static bool isInstrumentMessage(synthLib::ByteView _message);
		void forceGlobalParameters();

		InstrumentLink& instrument;

		std::array<SingleDump, 300> singles{}; // banks A, B, C: bank * 100 + program
		std::array<DrumDump, 20> drums{};
		std::array<MultiDump, 100> multis{};
		std::array<SingleDump, 16> multiPartSingles{};
		std::array<SingleDump, 4> instrumentSingles{};
		std::array<SingleDump, 32> drumPartSingles{};
		MultiDump multiEditBuffer{};
		DrumDump drumEditBuffer{};
		GlobalDump globalDump{};
		Dump7Message dump7{};

		uint32_t sender = sourceHost;
		synthLib::SMidiEvent lastBankSelectLsb;

		// A slot the firmware was asked for: its answer tells of the slot as it was when the request
		// reached it, and the changes sent after the request reach it after the answer. The bytes
		// they changed keep what the slot holds; a dump or a restore that replaced the slot
		// meanwhile makes the answer one of a slot that is gone.
		struct Awaited
		{
			uint8_t* slot;
			uint32_t requests;
			bool replaced;
			std::vector<bool> changed; // by address
		};
		std::vector<Awaited> awaited;
		// The firmware was asked for _slot (none: nothing).
		void awaitAnswer(uint8_t* _slot);
		Awaited* findAwaited(const uint8_t* _slot);
	};
} // namespace kxLib
