#pragma once

// What the soak feeds one plug-in core: random host MIDI (notes, controllers, program changes,
// pitch bend, pressure, the odd malformed short message), random system-exclusive messages
// (valid ones built from the shipped packet layouts and the patch store's dump table; truncated,
// oversized, wrong-checksum, status bytes inside, no start, split into pieces), random audio
// input (silence, noise, tones, the odd extreme or non-finite sample) and the host's own moves
// (sample rate, block size, latency, tempo and transport).
//
// Everything comes from one seeded generator, so two generators with the same seed produce the
// same sequence. Not thread-safe: one generator per thread.

#include "pluginParams/midiPacket.h"
#include "synth/midiTypes.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace pluginLib
{
	class ParameterDescriptions;
} // namespace pluginLib

namespace orvekSoak
{
	using Rng = std::mt19937_64;

	// The instrument's packet layouts read from a parameter-description file.
	class Packets
	{
	public:
		explicit Packets(const std::string& _descriptionFile);
		~Packets();

		// Empty when the file was read and has packets.
		const std::string& error() const { return m_error; }

		// A complete message of a random layout with random data and parameter values.
		std::vector<uint8_t> makeValid(Rng& _rng) const;
		// A parameter change as the plug-in's editor sends it: a described parameter of a random
		// part set to a value in its range.
		std::vector<uint8_t> makeEditorChange(Rng& _rng) const;
		size_t count() const { return m_packets.size(); }

	private:
		std::vector<uint8_t> make(const pluginLib::MidiPacket& _packet, pluginLib::MidiPacket::Data& _data, Rng& _rng) const;
		uint8_t valueOf(const std::string& _parameter, Rng& _rng) const;

		std::unique_ptr<pluginLib::ParameterDescriptions> m_descriptions;
		std::vector<const pluginLib::MidiPacket*> m_packets;
		std::string m_error;
	};

	// Which kinds of MIDI the generator makes.
	enum class MidiMix
	{
		None,  // audio only
		Short, // no system-exclusive messages
		All
	};

	struct BlockCounts
	{
		uint64_t shortEvents = 0;
		uint64_t sysexValid = 0;
		uint64_t sysexInvalid = 0;
		uint64_t sysexBytes = 0;
	};

	class InputGenerator
	{
	public:
		InputGenerator(const Packets& _packets, uint64_t _seed, MidiMix _mix);

		// The events of one host block of _frames samples at _rate Hz, offsets ascending within
		// [0, _frames). Pieces of one split message keep their order.
		void makeEvents(std::vector<synthLib::SMidiEvent>& _events, uint32_t _frames, float _rate);

		// One block of stereo input.
		void makeAudio(float* _left, float* _right, uint32_t _frames, float _rate);

		// A parameter change as the plug-in's editor sends it (source: editor).
		synthLib::SMidiEvent makeEditorEvent();

		// The host's preparation: a sample rate, a largest block size and whether blocks keep
		// that size.
		struct Preparation
		{
			float samplerate;
			uint32_t maxBlock;
			bool fixedBlock;
			int32_t latencyBlocks; // -1: unchanged
		};
		Preparation makePreparation();
		uint32_t makeBlockSize(const Preparation& _p);

		// Tempo and transport for the next block; below 1 bpm there is no play head.
		void makeTransport(float& _bpm, float& _ppq, bool& _playing, uint32_t _frames, float _rate);

		// A state chunk handed back to the plug-in: usually _saved, sometimes an older one, a damaged
		// copy or something that was never a state of this plug-in.
		enum class RestoreKind
		{
			Saved,	 // must be accepted
			Older,	 // must be accepted
			Damaged, // may be accepted (a cut at a dump's end is still a state)
			Foreign	 // must be refused
		};
		std::vector<uint8_t> makeRestore(const std::vector<uint8_t>& _saved, const std::vector<uint8_t>& _older, RestoreKind& _kind);

		// Uniform in [_min, _max].
		uint64_t range(uint64_t _min, uint64_t _max) { return std::uniform_int_distribution<uint64_t>(_min, _max)(m_rng); }
		double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng); }
		bool chance(double _p) { return uniform() < _p; }

		const BlockCounts& counts() const { return m_counts; }

	private:
		void addShortEvent(std::vector<synthLib::SMidiEvent>& _events, int32_t _offset);
		void addSysex(std::vector<synthLib::SMidiEvent>& _events, int32_t _offset);
		std::vector<uint8_t> makeDump();
		std::vector<uint8_t> damage(std::vector<uint8_t> _message);

		const Packets& m_packets;
		Rng m_rng;
		MidiMix m_mix;
		BlockCounts m_counts;

		std::vector<std::pair<uint8_t, uint8_t>> m_heldNotes; // channel, note
		enum class AudioMode
		{
			Silence,
			Noise,
			Tone,
			Extremes
		};
		AudioMode m_audioMode = AudioMode::Silence;
		double m_phase = 0.0;
		double m_frequency = 440.0;
		float m_level = 0.0f;
		double m_modeSecondsLeft = 0.0;
		double m_transportSecondsLeft = 0.0;
		float m_bpm = 0.0f;
		bool m_playing = false;
		double m_ppq = 0.0;
	};
} // namespace orvekSoak
