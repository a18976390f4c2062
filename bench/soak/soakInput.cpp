/*
 * Draws what a simulated host hands to a plug-in core from one seeded random stream: MIDI, audio,
 * block sizes, tempo and state chunks. Packets reads the layout file and builds messages from it,
 * using an engine that the caller passes in. InputGenerator passes its own engine, so adding,
 * removing or reordering a draw changes what later calls produce for the same seed. Held notes,
 * audio mode, phase and transport position live in the generator and carry over from block to
 * block.
 */
#include "soakInput.h"

#include "instrument/state.h"
#include "pluginParams/parameterDescriptions.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace orvekSoak
{
	namespace
	{
		using synthLib::SMidiEvent;

		// Events per second of host time.
		constexpr double shortEventsPerSecond = 30.0;
		// Sized so that the bytes that reach the firmware stay well below what its serial port
		// takes in per second; the rare oversized message is drained over the following seconds.
		constexpr double sysexPerSecond = 2.0;

		uint8_t data7(Rng& _rng)
		{
			return static_cast<uint8_t>(_rng() & 0x7f);
		}

		// Mostly the values the instrument addresses, sometimes any 7-bit value.
		uint8_t addressing(Rng& _rng, uint8_t _usualMax)
		{
			// With _usualMax at 4, four draws in five give 0 to 4 and the fifth gives any of 0 to
			// 127. The unsigned 1 keeps the modulus above zero even when _usualMax is 0 or 255.
			return (_rng() % 5) ? static_cast<uint8_t>(_rng() % (_usualMax + 1u)) : data7(_rng);
		}

		// Spreads the draws evenly over orders of magnitude instead of over values: between 1 and
		// 32768 about half of them fall below 181, the square root of 32768. _min must be at least
		// 1, as the logarithm of 0 is not finite.
		uint64_t logUniform(Rng& _rng, uint64_t _min, uint64_t _max)
		{
			const double a = std::log(static_cast<double>(_min));
			const double b = std::log(static_cast<double>(_max));
			const double x = std::exp(std::uniform_real_distribution<double>(a, b)(_rng));
			// Rounding in log and exp, followed by the cut to an integer, can land one below _min,
			// so the result is clamped.
			return std::clamp(static_cast<uint64_t>(x), _min, _max);
		}
	} // namespace

	Packets::Packets(const std::string& _descriptionFile)
	{
		std::ifstream in(_descriptionFile, std::ios::binary);
		const std::string json{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
		// A file that cannot be opened and an empty file both read as an empty string.
		// m_descriptions then stays null and m_packets empty, so error() must be checked before
		// any message is made.
		if (json.empty())
		{
			m_error = "cannot read " + _descriptionFile;
			return;
		}
		// m_packets points at packets held by this object, which therefore has to stay alive and
		// unchanged as long as the pointers are in use.
		m_descriptions = std::make_unique<pluginLib::ParameterDescriptions>(json);
		for (const auto& [name, packet] : m_descriptions->getMidiPackets())
			m_packets.push_back(&packet);
		// The map's order is not fixed; the generator's sequence must be.
		std::sort(m_packets.begin(), m_packets.end(), [](const auto* _a, const auto* _b) { return _a->getName() < _b->getName(); });
		if (m_packets.empty())
			m_error = _descriptionFile + " holds no packet layouts";
	}

	// Defined here because the header only declares ParameterDescriptions, and the unique_ptr
	// needs the complete type to delete it.
	Packets::~Packets() = default;

	// Returns an empty vector when the chosen layout cannot be filled in. There must be at least
	// one packet, since the choice is taken modulo their number.
	std::vector<uint8_t> Packets::makeValid(Rng& _rng) const
	{
		using pluginLib::MidiDataType;
		pluginLib::MidiPacket::Data data;
		data[MidiDataType::DeviceId] = data7(_rng);
		data[MidiDataType::Bank] = addressing(_rng, 4);
		data[MidiDataType::Program] = data7(_rng);
		data[MidiDataType::Part] = addressing(_rng, 15);
		data[MidiDataType::Page] = addressing(_rng, 1);
		data[MidiDataType::ParameterIndex] = data7(_rng);
		data[MidiDataType::ParameterValue] = data7(_rng);
		auto m = make(*m_packets[_rng() % m_packets.size()], data, _rng);

		// The global dump's layout leaves its parameters blank: mostly it gets the mark of a real
		// one, so that the patch store keeps a global dump to save.
		const auto& global = kxLib::State::dumpOf(kxLib::State::DumpType::Global);
		// The size is compared first, so the empty vector of a failed make never gets as far as
		// m[4]. Nine dumps in ten receive the mark.
		if (m.size() == global.dumpSize && m[4] == global.cmdDump && _rng() % 10)
		{
			m[global.firstParamIndex] = 0x31;
			// The mark changes a byte after the message was built, so the checksum has to be
			// computed again.
			kxLib::State::updateChecksum(m.data(), m.size());
		}
		return m;
	}

	// Page and index come from the description of a randomly chosen parameter, so they belong
	// together; only part and value are drawn freely. The result is empty if the layout or the
	// descriptions are missing.
	std::vector<uint8_t> Packets::makeEditorChange(Rng& _rng) const
	{
		using pluginLib::MidiDataType;
		const auto* packet = m_descriptions->getMidiPacket("singleparameterchange");
		const auto& all = m_descriptions->getDescriptions();
		if (!packet || all.empty())
			return {};
		const auto& d = all[_rng() % all.size()];
		pluginLib::MidiPacket::Data data;
		data[MidiDataType::DeviceId] = 0;
		data[MidiDataType::Part] = static_cast<uint8_t>(_rng() % 16);
		data[MidiDataType::Page] = d.page;
		data[MidiDataType::ParameterIndex] = d.index;
		data[MidiDataType::ParameterValue] = valueOf(d.name, _rng);
		return make(*packet, data, _rng);
	}

	uint8_t Packets::valueOf(const std::string& _parameter, Rng& _rng) const
	{
		uint32_t index;
		if (!m_descriptions->getIndexByName(index, _parameter))
			return data7(_rng);
		const auto& d = m_descriptions->getDescriptions()[index];
		// Both ends are forced into 0 to 127 and hi never falls below lo, so the modulus is at
		// least 1. A range of -64 to 63 becomes 0 to 63, with a modulus of 64.
		const int32_t lo = std::clamp(d.min, 0, 127);
		const int32_t hi = std::clamp(d.max, lo, 127);
		return static_cast<uint8_t>(lo + static_cast<int32_t>(_rng() % static_cast<uint64_t>(hi - lo + 1)));
	}

	std::vector<uint8_t> Packets::make(const pluginLib::MidiPacket& _packet, pluginLib::MidiPacket::Data& _data, Rng& _rng) const
	{
		pluginLib::MidiPacket::NamedParamValues params;
		for (const auto& d : _packet.getDefinitions())
		{
			// Only fields of type Parameter need a named value; the rest is supplied through
			// _data. The key holds part and name, so the same parameter in two parts gets two
			// separate draws.
			if (d.type == pluginLib::MidiDataType::Parameter)
				params[{d.paramPart, d.paramName}] = valueOf(d.paramName, _rng);
		}

		std::vector<uint8_t> bytes;
		// Whatever a failed create left behind is dropped, so callers only have to test for an
		// empty vector.
		if (!_packet.create(bytes, _data, params))
			bytes.clear();
		return bytes;
	}

	// _packets is kept by reference and must outlive the generator.
	InputGenerator::InputGenerator(const Packets& _packets, const uint64_t _seed, const MidiMix _mix)
		: m_packets(_packets), m_rng(_seed), m_mix(_mix)
	{
	}

	void InputGenerator::makeEvents(std::vector<SMidiEvent>& _events, const uint32_t _frames, const float _rate)
	{
		_events.clear();
		// Zero frames must leave here: the range of offsets below would wrap around at _frames -
		// 1, and the Poisson means would be zero.
		if (m_mix == MidiMix::None || _frames == 0)
			return;

		// The two rates are means per second, scaled to the block: 480 frames at 48000 Hz are 0.01
		// s, which gives a mean of 0.3 short events and 0.02 messages. Many small blocks are
		// therefore empty.
		const double seconds = static_cast<double>(_frames) / static_cast<double>(_rate);
		const auto shortCount = std::poisson_distribution<uint32_t>(shortEventsPerSecond * seconds)(m_rng);
		const auto sysexCount = m_mix == MidiMix::All ? std::poisson_distribution<uint32_t>(sysexPerSecond * seconds)(m_rng) : 0u;

		std::vector<int32_t> offsets(shortCount + sysexCount);
		for (auto& o : offsets)
			o = static_cast<int32_t>(range(0, _frames - 1));
		std::sort(offsets.begin(), offsets.end());

		// Which of the sorted offsets carry a message rather than a short event.
		std::vector<bool> isSysex(offsets.size(), false);
		// Setting the first sysexCount flags and then shuffling places the messages at random
		// while keeping their number exact.
		std::fill_n(isSysex.begin(), sysexCount, true);
		std::shuffle(isSysex.begin(), isSysex.end(), m_rng);

		for (size_t i = 0; i < offsets.size(); ++i)
		{
			// A short event adds exactly one entry, but a message can add none or several, so
			// _events may end up with another size than offsets.
			if (isSysex[i])
				addSysex(_events, offsets[i]);
			else
				addShortEvent(_events, offsets[i]);
		}
	}

	// The limits on r are cumulative, so a kind's share is the distance to the limit before it:
	// 0.84 to 0.92 makes 8 % pitch bends. Exactly one event is added per call.
	void InputGenerator::addShortEvent(std::vector<SMidiEvent>& _events, const int32_t _offset)
	{
		++m_counts.shortEvents;
		// Channel 0 gets about 72 % of the events: the 70 % chosen here and a sixteenth of the
		// rest.
		const uint8_t channel = chance(0.7) ? 0 : static_cast<uint8_t>(range(0, 15));
		const double r = uniform();

		auto add = [&](uint8_t _a, uint8_t _b = 0, uint8_t _c = 0) { _events.emplace_back(_a, _b, _c, _offset); };

		// With 32 notes held, a draw below 0.45 fails here and falls into the note-off branch
		// below, so the list cannot grow past 32.
		if (r < 0.45 && m_heldNotes.size() < 32)
		{
			const auto note = static_cast<uint8_t>(chance(0.8) ? range(24, 108) : range(0, 127));
			if (chance(0.1))
			{
				add(0x90 | channel, note, 0); // a note-off by velocity
				return;
			}
			add(0x90 | channel, note, static_cast<uint8_t>(range(1, 127)));
			// A note struck twice is listed twice and gets a release for each entry.
			m_heldNotes.emplace_back(channel, note);
			return;
		}
		if (r < 0.65)
		{
			if (m_heldNotes.empty())
			{
				add(0x80 | channel, data7(m_rng), data7(m_rng));
				return;
			}
			// The release goes to the channel the note was started on, not to the one drawn for
			// this event.
			const size_t i = range(0, m_heldNotes.size() - 1);
			add(0x80 | m_heldNotes[i].first, m_heldNotes[i].second, data7(m_rng));
			m_heldNotes.erase(m_heldNotes.begin() + static_cast<std::ptrdiff_t>(i));
			return;
		}
		if (r < 0.80)
		{
			static constexpr uint8_t usual[] = {0, 1, 7, 10, 11, 32, 64, 120, 121, 123};
			const uint8_t cc = chance(0.5) ? usual[range(0, std::size(usual) - 1)] : data7(m_rng);
			add(0xb0 | channel, cc, data7(m_rng));
			// In MIDI these two controllers end sounding notes, so the list starts afresh,
			// whatever channel the message was sent on.
			if (cc == 120 || cc == 123)
				m_heldNotes.clear();
			return;
		}
		if (r < 0.84)
			return add(0xc0 | channel, data7(m_rng));
		if (r < 0.92)
			return add(0xe0 | channel, data7(m_rng), data7(m_rng));
		if (r < 0.95)
			return add(0xd0 | channel, data7(m_rng));
		if (r < 0.97)
			return add(0xa0 | channel, data7(m_rng), data7(m_rng));
		if (r < 0.99)
		{
			// System common and real-time messages, the undefined ones included.
			static constexpr uint8_t system[] = {0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf8, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff};
			return add(system[range(0, std::size(system) - 1)], data7(m_rng), data7(m_rng));
		}
		// What no host should send: a data byte as status, or a bare system-exclusive status.
		static constexpr uint8_t odd[] = {0x00, 0x40, 0x7f, 0xf0, 0xf7};
		// The data bytes keep all eight bits here, so they can look like status bytes themselves.
		add(odd[range(0, std::size(odd) - 1)], static_cast<uint8_t>(m_rng()), static_cast<uint8_t>(m_rng()));
	}

	// Makes a full dump (60 %), a dump request (25 %) or a single-parameter message (15 %) for a
	// random entry of the dump table. All three leave the first four bytes and the last one to the
	// common code at the end.
	std::vector<uint8_t> InputGenerator::makeDump()
	{
		using kxLib::State;
		const auto& d = State::dumps[range(0, State::dumps.size() - 1)];
		const double r = uniform();

		std::vector<uint8_t> m;
		if (r < 0.6)
		{
			m.resize(d.dumpSize);
			for (auto& b : m)
				b = data7(m_rng);
			m[4] = d.cmdDump;
			m[5] = addressing(m_rng, 4);
			// Mostly with the mark by which the patch store tells a real dump from an empty slot.
			if (chance(0.9))
			{
				switch (d.type)
				{
				case State::DumpType::Single:
					m[7] = 1;
					break;
				case State::DumpType::Multi:
					m[7] = static_cast<uint8_t>(range(1, 127));
					break;
				case State::DumpType::Drum:
					m[12] = static_cast<uint8_t>(range(4, 127));
					break;
				// This replaces the value just drawn for m[5].
				case State::DumpType::Global:
					m[5] = 0x31;
					break;
				default:
					break;
				}
			}
			// Has to come after the mark, which is one of the bytes that were changed since the
			// random fill.
			State::updateChecksum(m.data(), m.size());
		}
		else if (r < 0.85)
		{
			m = {0, 0, 0, 0, d.cmdRequest, addressing(m_rng, 4), data7(m_rng), 0};
		}
		else
		{
			// A parameter request or change, addressed the way the dump type places its fields.
			m.assign(std::max(d.valueIndex, d.idxIndex) + 2, 0);
			m[4] = chance(0.5) ? d.cmdParameterRequest : d.cmdParameterChange;
			// The length is the larger field index plus two, so that field sits right before the
			// end byte: with indexes 7 and 8 the message has 10 bytes and ends at index 9. The
			// page is set after this loop, which would otherwise overwrite it.
			for (size_t i = 5; i + 1 < m.size(); ++i)
				m[i] = data7(m_rng);
			m[d.pageIndex] = addressing(m_rng, 1);
		}
		m[0] = 0xf0;
		m[1] = 0x3e;
		m[2] = 0x10;
		m[3] = data7(m_rng);
		m.back() = 0xf7;
		return m;
	}

	// Works on its own copy and picks one of seven kinds of damage with equal chance. The result
	// is not sure to be malformed: a cut that takes only the end byte can have it put back.
	std::vector<uint8_t> InputGenerator::damage(std::vector<uint8_t> _m)
	{
		switch (range(0, 6))
		{
		case 0: // truncated, ended early or left open
		{
			if (_m.size() < 2)
				break;
			_m.resize(range(1, _m.size() - 1));
			if (chance(0.5))
				_m.push_back(0xf7);
			break;
		}
		case 1: // wrong checksum (or whatever the byte before the end holds)
			// Adding 1 to 127 modulo 128 always changes a 7-bit value: 0x70 plus 0x20 becomes
			// 0x10, never 0x70 again.
			if (_m.size() >= 3)
				_m[_m.size() - 2] = static_cast<uint8_t>((_m[_m.size() - 2] + range(1, 127)) & 0x7f);
			break;
		case 2: // oversized; now and then far beyond any dump
		{
			const uint64_t extra = chance(0.01) ? logUniform(m_rng, 256 * 1024, 1536 * 1024) : logUniform(m_rng, 1, 32768);
			std::vector<uint8_t> filler(extra);
			for (auto& b : filler)
				b = data7(m_rng);
			// Inserted before the last byte, so the message still closes with its own end.
			_m.insert(_m.end() - 1, filler.begin(), filler.end());
			break;
		}
		case 3: // a status byte inside
			// The first and last bytes stay as they are. The values stop at 0xf7 because MIDI
			// allows the real-time bytes from 0xf8 up inside a message.
			if (_m.size() >= 3)
				_m[range(1, _m.size() - 2)] = static_cast<uint8_t>(range(0x80, 0xf7));
			break;
		case 4: // no start byte
			_m.erase(_m.begin());
			if (_m.empty())
				_m.push_back(0xf7);
			break;
		case 5: // noise behind a start byte
			_m.resize(range(1, 64));
			for (auto& b : _m)
				b = static_cast<uint8_t>(m_rng());
			_m[0] = 0xf0;
			break;
		default: // nearly nothing
		{
			static const std::vector<uint8_t> tiny[] = {{0xf0, 0xf7}, {0xf7}, {0xf0}, {0xf0, 0xf0, 0xf7}};
			_m = tiny[range(0, std::size(tiny) - 1)];
			break;
		}
		}
		return _m;
	}

	void InputGenerator::addSysex(std::vector<SMidiEvent>& _events, const int32_t _offset)
	{
		// The same draw picks the source and later the counter, so the limit of 0.6 has to agree
		// in both places: 45 % from the layouts, 15 % from the dump table, 40 % damaged.
		const double r = uniform();
		std::vector<uint8_t> m;
		if (r < 0.45)
			m = m_packets.makeValid(m_rng);
		else if (r < 0.6)
			m = makeDump();
		else
			m = damage(chance(0.5) ? m_packets.makeValid(m_rng) : makeDump());

		// An event with empty sysex would count as a short event, so nothing is added or counted.
		if (m.empty())
			return;
		if (r < 0.6)
			++m_counts.sysexValid;
		else
			++m_counts.sysexInvalid;
		m_counts.sysexBytes += m.size();

		// Delivered in pieces, as a host may pass a long message on.
		const size_t pieces = m.size() > 2 && chance(0.1) ? range(2, std::min<size_t>(5, m.size())) : 1;
		// Three pieces of a 10-byte message need two cuts: 7 and 4 are sorted to 4 and 7, and with
		// the end added the pieces are bytes 0-3, 4-6 and 7-9.
		std::vector<size_t> cuts;
		for (size_t i = 1; i < pieces; ++i)
			cuts.push_back(range(1, m.size() - 1));
		std::sort(cuts.begin(), cuts.end());
		// Equal cuts would make an empty piece; without them the message simply has fewer pieces.
		cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
		cuts.push_back(m.size());

		size_t start = 0;
		for (const size_t end : cuts)
		{
			SMidiEvent ev;
			ev.sysex.assign(m.begin() + static_cast<std::ptrdiff_t>(start), m.begin() + static_cast<std::ptrdiff_t>(end));
			ev.offset = _offset;
			_events.push_back(std::move(ev));
			start = end;
		}
	}

	SMidiEvent InputGenerator::makeEditorEvent()
	{
		SMidiEvent ev;
		const auto change = m_packets.makeEditorChange(m_rng);
		ev.sysex.assign(change.begin(), change.end());
		ev.source = synthLib::MidiEventSourceEditor;
		return ev;
	}

	void InputGenerator::makeAudio(float* _left, float* _right, const uint32_t _frames, const float _rate)
	{
		const double seconds = static_cast<double>(_frames) / static_cast<double>(_rate);
		// The time is counted per block, so a mode changes only at a block's start. It begins at
		// zero, which makes the first block draw a mode.
		m_modeSecondsLeft -= seconds;
		if (m_modeSecondsLeft <= 0.0)
		{
			m_modeSecondsLeft = 1.0 + 9.0 * uniform();
			const double r = uniform();
			m_audioMode = r < 0.3 ? AudioMode::Silence : r < 0.55 ? AudioMode::Noise : r < 0.9 ? AudioMode::Tone : AudioMode::Extremes;
			// The level is spread evenly in decibels from full scale down to 0.0001: a draw of 0.5
			// gives 0.01. The frequency below follows the same scheme, where 0.5 gives about 632
			// Hz.
			m_level = static_cast<float>(std::exp(std::log(1e-4) * uniform()));
			m_frequency = std::exp(std::log(20.0) + (std::log(20000.0) - std::log(20.0)) * uniform());
		}

		std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
		for (uint32_t i = 0; i < _frames; ++i)
		{
			float l = 0.0f, r = 0.0f;
			switch (m_audioMode)
			{
			case AudioMode::Silence:
				break;
			case AudioMode::Noise:
				l = m_level * noise(m_rng);
				r = m_level * noise(m_rng);
				break;
			case AudioMode::Tone:
				l = r = m_level * static_cast<float>(std::sin(m_phase));
				// The phase is kept between blocks, so a tone runs on without a click where two
				// blocks meet.
				m_phase += 2.0 * M_PI * m_frequency / static_cast<double>(_rate);
				if (m_phase > 2.0 * M_PI)
					m_phase -= 2.0 * M_PI;
				break;
			case AudioMode::Extremes:
			{
				// Mostly loud noise, now and then a value no converter should pass on.
				static constexpr float odd[] = {1e3f,
												-1e3f,
												1e30f,
												-1e30f,
												1e-40f,
												-1e-40f,
												std::numeric_limits<float>::max(),
												std::numeric_limits<float>::infinity(),
												-std::numeric_limits<float>::infinity(),
												std::numeric_limits<float>::quiet_NaN()};
				l = 4.0f * noise(m_rng);
				r = 4.0f * noise(m_rng);
				// Drawn per sample and separately for each channel: at 48000 Hz about 48 odd
				// values a second on each.
				if (chance(0.001))
					l = odd[range(0, std::size(odd) - 1)];
				if (chance(0.001))
					r = odd[range(0, std::size(odd) - 1)];
				break;
			}
			}
			_left[i] = l;
			_right[i] = r;
		}
	}

	InputGenerator::Preparation InputGenerator::makePreparation()
	{
		// Repeated entries act as weights: 44100 is drawn three times in thirteen, 48000 twice.
		static constexpr float rates[] = {44100, 44100, 44100, 48000, 48000, 88200, 96000, 176400, 192000, 22050, 32000, 11025, 8000};
		Preparation p{};
		p.samplerate = rates[range(0, std::size(rates) - 1)];
		const double r = uniform();
		// Powers of two from 32 to 4096 here; the other branches give any size, very small ones,
		// or the full 4096.
		if (r < 0.3)
			p.maxBlock = 1u << range(5, 12);
		else if (r < 0.7)
			p.maxBlock = static_cast<uint32_t>(range(1, 4096));
		else if (r < 0.8)
			p.maxBlock = static_cast<uint32_t>(range(1, 16));
		else
			p.maxBlock = 4096;
		p.fixedBlock = chance(0.5);
		p.latencyBlocks = chance(0.2) ? static_cast<int32_t>(range(0, 4)) : -1;
		return p;
	}

	uint32_t InputGenerator::makeBlockSize(const Preparation& _p)
	{
		if (_p.fixedBlock)
			return _p.maxBlock;
		const double r = uniform();
		if (r < 0.7)
			return static_cast<uint32_t>(range(1, _p.maxBlock));
		if (r < 0.9)
			return _p.maxBlock;
		// The smaller bound keeps a tiny block within a maxBlock below 8.
		return static_cast<uint32_t>(range(1, std::min<uint32_t>(_p.maxBlock, 8)));
	}

	void InputGenerator::makeTransport(float& _bpm, float& _ppq, bool& _playing, const uint32_t _frames, const float _rate)
	{
		const double seconds = static_cast<double>(_frames) / static_cast<double>(_rate);
		m_transportSecondsLeft -= seconds;
		if (m_transportSecondsLeft <= 0.0)
		{
			m_transportSecondsLeft = 2.0 + 18.0 * uniform();
			// Three times in ten the tempo is zero, which also rules out playing; otherwise it
			// lies between 40 and 250 bpm.
			m_bpm = chance(0.3) ? 0.0f : static_cast<float>(40.0 + 210.0 * uniform());
			m_playing = m_bpm > 0.0f && chance(0.6);
			if (chance(0.2))
				m_ppq = 64.0 * uniform(); // a jump, as a loop or a locate makes
		}
		_bpm = m_bpm;
		_playing = m_playing;
		_ppq = static_cast<float>(m_ppq);
		// The position handed out is that of the block's start, so it moves on only afterwards:
		// 480 frames at 48000 Hz and 120 bpm add 0.02 quarter notes. Summing in double keeps small
		// steps from being lost.
		if (m_playing)
			m_ppq += seconds * static_cast<double>(m_bpm) / 60.0;
	}

	// _kind tells the caller which answer to expect from the plug-in, so it must match the chunk
	// that is returned.
	std::vector<uint8_t> InputGenerator::makeRestore(const std::vector<uint8_t>& _saved, const std::vector<uint8_t>& _older,
													 RestoreKind& _kind)
	{
		const double r = uniform();
		// Without an older state its tenth of the draws goes to the saved one.
		if (r < 0.7 || (_older.empty() && r < 0.8))
		{
			_kind = RestoreKind::Saved;
			return _saved;
		}
		if (r < 0.8)
		{
			_kind = RestoreKind::Older;
			return _older;
		}
		if (r < 0.9)
		{
			// Damaged: cut anywhere (at a dump's end it is still a state) or one byte changed.
			_kind = RestoreKind::Damaged;
			std::vector<uint8_t> s = _saved;
			if (s.empty())
				return s;
			if (chance(0.5))
				s.resize(range(0, s.size() - 1));
			else
				s[range(0, s.size() - 1)] = static_cast<uint8_t>(m_rng());
			return s;
		}
		// Never a state of this plug-in: nothing, a bare header, no header, noise behind a header.
		_kind = RestoreKind::Foreign;
		switch (range(0, 3))
		{
		case 0:
			return {};
		case 1:
			return {1, static_cast<uint8_t>(range(0, 1))};
		case 2:
		{
			// Leaves out the two header bytes; the minimum keeps the iterator inside a chunk
			// shorter than that.
			std::vector<uint8_t> s(_saved.begin() + std::min<size_t>(2, _saved.size()), _saved.end());
			if (!s.empty())
				s[0] = 0xf0; // a dump, but no version byte in front
			return s;
		}
		default:
		{
			// At least three bytes, so that the header and the byte checked behind it exist. The
			// header itself is made plausible, which leaves only the content to be refused.
			std::vector<uint8_t> s(range(3, 4096));
			for (auto& b : s)
				b = static_cast<uint8_t>(m_rng());
			s[0] = 1;
			s[1] = static_cast<uint8_t>(range(0, 1));
			if (s[2] == 0xf0)
				s[2] = 0; // the device reads only dumps
			return s;
		}
		}
	}
} // namespace orvekSoak
