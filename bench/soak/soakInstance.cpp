/*
 * Plays the host for one plug-in core until a set amount of emulated time has been processed. The
 * driver thread builds device and core, prepares them and processes generated blocks, with state
 * round trips, new preparations and rebuilds in between; each block's output is checked, hashed
 * and counted. An optional message thread sends editor changes, asks for latencies and handles
 * states while the audio runs. m_pluginMutex guards the creation and destruction of the core, not
 * its processing, and m_faultMutex guards the fault texts and the counts of state work. Both
 * threads report each step to their watchdog slot.
 */
#include "soakInstance.h"

#include "instrument/device.h"
#include "synth/pluginCore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>

namespace orvekSoak
{
	namespace
	{
		// Output beyond this is no longer the instrument's sound: its DSP writes at most full scale,
		// and the output resampler's overshoot on full-scale noise reaches about twice that.
		constexpr float outputLimit = 4.0f;
		// Limits the stored texts only; the counters go on beyond it.
		constexpr size_t maxFaultTexts = 20;

		// Mixes the samples' bit patterns, left before right, so only bit-identical blocks are
		// sure to agree: 0.0 and -0.0 count as different. Taking the bytes by shifts makes the
		// result independent of the machine's byte order.
		uint64_t hashBlock(const float* _l, const float* _r, const uint32_t _frames)
		{
			uint64_t h = 1469598103934665603ull;
			auto mix = [&](const float _x)
			{
				uint32_t bits;
				std::memcpy(&bits, &_x, sizeof(bits));
				for (int i = 0; i < 4; ++i)
				{
					h ^= (bits >> (i * 8)) & 0xff;
					h *= 1099511628211ull;
				}
			};
			for (uint32_t i = 0; i < _frames; ++i)
			{
				mix(_l[i]);
				mix(_r[i]);
			}
			return h;
		}

		// A short event reads like "@12 90 3c 64". A message shows its length and first eight
		// bytes, and its last byte too if it is longer than that.
		std::string describe(const synthLib::SMidiEvent& _ev)
		{
			std::ostringstream s;
			s << "@" << _ev.offset << " ";
			char hex[4];
			if (_ev.sysex.empty())
			{
				std::snprintf(hex, sizeof(hex), "%02x", _ev.a);
				s << hex;
				std::snprintf(hex, sizeof(hex), "%02x", _ev.b);
				s << " " << hex;
				std::snprintf(hex, sizeof(hex), "%02x", _ev.c);
				s << " " << hex;
				return s.str();
			}
			s << "sysex " << _ev.sysex.size() << ":";
			for (size_t i = 0; i < std::min<size_t>(_ev.sysex.size(), 8); ++i)
			{
				std::snprintf(hex, sizeof(hex), "%02x", _ev.sysex[i]);
				s << " " << hex;
			}
			if (_ev.sysex.size() > 8)
			{
				std::snprintf(hex, sizeof(hex), "%02x", _ev.sysex.back());
				s << " .. " << hex;
			}
			return s.str();
		}

		bool wellFormed(const synthLib::SMidiEvent& _ev)
		{
			if (_ev.sysex.empty())
				return _ev.a >= 0x80;
			// The emulator's front-panel answers carry 8-bit data and no F7; the plug-in keeps them
			// from the host.
			const auto& m = _ev.sysex;
			// The length is tested first so that m[4] exists. These messages have to pass before
			// the checks for an end byte and 7-bit data, which they may fail.
			if (m.size() >= 5 && m[0] == 0xf0 && m[1] == 0x3e && m[2] == 0x10 && m[4] >= 0x50 && m[4] <= 0x53)
				return true;
			if (_ev.sysex.size() < 2 || _ev.sysex.front() != 0xf0 || _ev.sysex.back() != 0xf7)
				return false;
			// A bare F0 F7 passes, as there is nothing between the two to object to.
			return std::all_of(_ev.sysex.begin() + 1, _ev.sysex.end() - 1, [](const uint8_t _b) { return _b < 0x80; });
		}

		// The seed of instance _index: the run's own when instances are compared.
		uint64_t seedOf(const Options& _o, const uint32_t _index)
		{
			// Unsigned arithmetic wraps, so any index is fine; instance 0 keeps the run's own
			// seed.
			return _o.sameInput ? _o.seed : _o.seed + 0x9e3779b97f4a7c15ull * _index;
		}
	} // namespace

	// Each thread gets its own generator, because one must not be shared between threads. The
	// inverted seed gives the message thread a different sequence that is still repeatable.
	Instance::Instance(const uint32_t _index, const Options& _options, const Packets& _packets, Watchdog& _watchdog)
		: m_index(_index), m_options(_options), m_slot(_watchdog.addSlot("instance " + std::to_string(_index) + " audio")),
		  m_input(_packets, seedOf(_options, _index), _options.midi), m_messageInput(_packets, ~seedOf(_options, _index), _options.midi)
	{
		// Without this slot start makes no message thread, whose timing would otherwise make
		// instances with the same input differ.
		if (!m_options.sameInput)
			m_messageSlot = &_watchdog.addSlot("instance " + std::to_string(_index) + " message");

		if (!m_options.recordDir.empty())
		{
			const std::string base = m_options.recordDir + "/soak" + std::to_string(_index);
			m_recordAudio = std::fopen((base + ".f32").c_str(), "wb");
			m_recordInput = std::fopen((base + ".in.f32").c_str(), "wb");
			m_recordBlocks = std::fopen((base + ".blocks").c_str(), "w");
		}
	}

	Instance::~Instance()
	{
		// The threads use the files and the other members, so they must have ended before anything
		// is closed.
		join();
		if (m_recordAudio)
			std::fclose(m_recordAudio);
		if (m_recordInput)
			std::fclose(m_recordInput);
		if (m_recordBlocks)
			std::fclose(m_recordBlocks);
	}

	void Instance::start()
	{
		m_driver = std::thread([this] { drive(); });
		if (m_messageSlot)
			m_messages = std::thread([this] { messageThread(); });
	}

	// Waits for the driver to finish its run and does not cut it short. The driver normally joins
	// the message thread itself, and the joinable checks make a second call harmless.
	void Instance::join()
	{
		if (m_driver.joinable())
			m_driver.join();
		m_stopMessages = true;
		if (m_messages.joinable())
			m_messages.join();
	}

	// Takes no lock, so the sum is final only once join has returned.
	uint64_t Instance::faultCount() const
	{
		const auto& f = m_figures;
		return f.nonFinite + f.outOfRange + f.badMidiOut + f.stateFaults + f.bootFailures;
	}

	// Stores a text but counts nothing; the caller does that. It locks m_faultMutex, so it must
	// not be called with that mutex held: build and stateRoundTrip append their texts directly for
	// that reason.
	void Instance::fault(const std::string& _text)
	{
		std::lock_guard lock(m_faultMutex);
		if (m_faultTexts.size() < maxFaultTexts)
			m_faultTexts.push_back("instance " + std::to_string(m_index) + " at " + std::to_string(emulatedSeconds()) + " s: " + _text);
	}

	// Boots without holding m_pluginMutex and locks it only to put the finished objects in place,
	// so the message thread is not held up by a slow boot. On failure both pointers stay empty,
	// since build runs only at the start or after teardown.
	bool Instance::build()
	{
		m_slot.enter("boot");
		m_slot.note("build");
		kxLib::DeviceBootLimits limits;
		limits.wallTime = std::chrono::milliseconds(static_cast<int64_t>(m_options.bootSeconds * 1000.0));
		auto device = std::make_unique<kxLib::Device>(m_options.firmware, "", limits);
		if (!device->isValid())
		{
			std::lock_guard lock(m_faultMutex);
			++m_figures.bootFailures;
			m_faultTexts.push_back("instance " + std::to_string(m_index) + ": the device did not boot");
			return false;
		}
		// The core works on a plain pointer to the device, which therefore has to live longer than
		// the core.
		auto core = std::make_unique<synthLib::PluginCore>(device.get());
		std::lock_guard lock(m_pluginMutex);
		m_device = std::move(device);
		m_core = std::move(core);
		return true;
	}

	void Instance::teardown()
	{
		m_slot.enter("teardown");
		m_slot.note("teardown");
		// Waits until the message thread has finished its current pass through the core.
		std::lock_guard lock(m_pluginMutex);
		// The core goes first because it still points at the device. After a failed build both are
		// empty and nothing happens.
		m_core.reset();
		m_device.reset();
	}

	void Instance::prepare(const InputGenerator::Preparation& _p)
	{
		// makeBlockSize reads the preparation for each block, and the rate turns frames into
		// seconds.
		m_prep = _p;
		m_rate = _p.samplerate;
		m_slot.note("prepare " + std::to_string(static_cast<int>(_p.samplerate)) + " Hz, blocks up to " + std::to_string(_p.maxBlock) +
					(_p.fixedBlock ? " fixed" : " varying") +
					(_p.latencyBlocks >= 0 ? ", latency blocks " + std::to_string(_p.latencyBlocks) : std::string()));
		m_slot.enter("prepare");
		// In the order a host's prepare-to-play reaches the core.
		m_core->setHostSamplerate(_p.samplerate);
		m_core->setBlockSize(_p.maxBlock);
		if (_p.latencyBlocks >= 0)
			m_core->setLatencyBlocks(static_cast<uint32_t>(_p.latencyBlocks));
		m_core->getLatencyInputToOutput();
		++m_figures.prepares;
	}

	void Instance::drive()
	{
		// Compared instances are never rebuilt. Otherwise a given mean counts, and without one a
		// rebuild comes about every 120 s, but only when several instances run.
		const double rebuildMean = m_options.sameInput			   ? 0.0
								   : m_options.rebuildSeconds >= 0 ? m_options.rebuildSeconds
																   : (m_options.instances > 1 ? 120.0 : 0.0);

		// Spreads the events around their mean: 40 gives a time 20 to 60 emulated seconds from
		// now. A mean of zero gives a time that is never reached and draws nothing.
		auto next = [&](double _mean) { return _mean > 0 ? emulatedSeconds() + _mean * (0.5 + m_input.uniform()) : 1e300; };

		auto preparation = [&] { return m_options.pinned ? m_options.pinnedPreparation : m_input.makePreparation(); };

		if (build())
		{
			prepare(preparation());
			double nextPrepare = m_options.pinned ? 1e300 : next(40);
			double nextState = next(m_options.stateSeconds);
			double nextRebuild = next(rebuildMean);

			while (emulatedSeconds() < m_options.seconds)
			{
				processBlock(m_input.makeBlockSize(m_prep));

				const double t = emulatedSeconds();
				if (t >= nextState)
				{
					// Half of them on the message thread, while the audio runs on.
					if (m_messageSlot && m_input.chance(0.5))
						m_stateRequest = true;
					else
						stateRoundTrip(m_input, m_slot, true);
					// Set from now, even if the message thread has not yet answered. As the
					// request is only a flag, a second one before that merges with the first.
					nextState = next(m_options.stateSeconds);
				}
				if (t >= nextPrepare)
				{
					prepare(m_input.makePreparation());
					nextPrepare = next(40);
				}
				if (t >= nextRebuild)
				{
					teardown();
					++m_figures.rebuilds;
					// A failed rebuild ends the run early, but still goes through the shutdown
					// below.
					if (!build())
						break;
					// The new core knows nothing of the earlier settings and must be prepared
					// before its first block.
					prepare(preparation());
					nextRebuild = next(rebuildMean);
				}
			}
		}
		m_slot.enter("teardown at the end");
		// The message thread is stopped and joined before the final teardown, so nobody else uses
		// the core by then.
		m_stopMessages = true;
		if (m_messages.joinable())
			m_messages.join();
		teardown();
		m_slot.idle();
		// Set last, when device and core are already gone.
		m_finished = true;
	}

	void Instance::processBlock(const uint32_t _frames)
	{
		const float rate = static_cast<float>(m_rate);
		// The buffers only grow, so their size can exceed the block's; all later steps go by
		// _frames.
		for (auto* v : {&m_inL, &m_inR, &m_outL, &m_outR})
		{
			if (v->size() < _frames)
				v->resize(_frames);
		}

		// The order of these draws is part of the sequence for a seed and must stay the same for
		// runs to be comparable.
		m_input.makeEvents(m_events, _frames, rate);
		m_input.makeAudio(m_inL.data(), m_inR.data(), _frames, rate);
		float bpm, ppq;
		bool playing;
		m_input.makeTransport(bpm, ppq, playing, _frames, rate);

		// Most hosts process in place: the output channels are the input channels.
		const bool inPlace = m_input.chance(0.5);
		synthLib::AudioInputs inputs{};
		synthLib::AudioOutputs outputs{};
		if (inPlace)
		{
			// The input is copied into the output buffers, which then serve as both. m_inL and
			// m_inR keep the original for the recording after the core has overwritten the copy.
			std::copy_n(m_inL.data(), _frames, m_outL.data());
			std::copy_n(m_inR.data(), _frames, m_outR.data());
			inputs = {m_outL.data(), m_outR.data()};
		}
		else
		{
			inputs = {m_inL.data(), m_inR.data()};
		}
		outputs[0] = m_outL.data();
		outputs[1] = m_outR.data();

		if (m_recordBlocks)
		{
			std::fprintf(m_recordBlocks, "block %llu frames %u rate %.0f dspSamples %llu events %zu\n",
						 static_cast<unsigned long long>(m_figures.blocks), _frames, m_rate,
						 static_cast<unsigned long long>(m_device->getInstrument().getInstrumentSamples()), m_events.size());
			for (const auto& ev : m_events)
				std::fprintf(m_recordBlocks, "  %s\n", describe(ev).c_str());
		}

		std::ostringstream note;
		note << "block " << m_figures.blocks << ": " << _frames << " frames at " << m_rate << " Hz, " << m_events.size() << " events";
		if (!m_events.empty())
			note << ", first " << describe(m_events.front());
		// Noted before the core is entered, so the slot already describes this block while its
		// calls run.
		m_slot.note(note.str());

		m_slot.enter("addMidiEvent");
		for (const auto& ev : m_events)
			m_core->addMidiEvent(ev);

		// The time covers process and getMidiOut, but not the making, queueing or checking of the
		// block.
		const auto wallStart = std::chrono::steady_clock::now();
		m_slot.enter("process");
		m_core->process(inputs, outputs, _frames, bpm, ppq, playing);
		m_slot.enter("getMidiOut");
		m_core->getMidiOut(m_midiOut);
		m_slot.enter("drive");
		const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
		m_figures.maxBlockWallSeconds = std::max(m_figures.maxBlockWallSeconds, wall);

		// Runs before the block counter goes up, so the numbers in fault texts start at 0 and
		// match those in the block record.
		checkOutput(_frames);

		m_hashes.emplace_back(hashBlock(m_outL.data(), m_outR.data(), _frames), _frames);
		if (m_recordAudio)
		{
			for (uint32_t i = 0; i < _frames; ++i)
			{
				const float out[2] = {m_outL[i], m_outR[i]};
				const float in[2] = {m_inL[i], m_inR[i]};
				std::fwrite(out, sizeof(float), 2, m_recordAudio);
				std::fwrite(in, sizeof(float), 2, m_recordInput);
			}
		}

		++m_figures.blocks;
		m_figures.hostFrames += _frames;
		// Each block counts at its own rate: 480 frames at 48000 Hz add 0.01 s. Only the driver
		// writes this value, so a separate read and store lose nothing.
		m_emulatedSeconds.store(emulatedSeconds() + static_cast<double>(_frames) / m_rate, std::memory_order_relaxed);
	}

	void Instance::checkOutput(const uint32_t _frames)
	{
		for (const float* ch : {m_outL.data(), m_outR.data()})
		{
			for (uint32_t i = 0; i < _frames; ++i)
			{
				const float x = ch[i];
				if (!std::isfinite(x))
				{
					// Every such sample is counted, but only the first gets a text.
					if (m_figures.nonFinite++ == 0)
						fault("non-finite output in block " + std::to_string(m_figures.blocks) + " at frame " + std::to_string(i));
					// Keeps infinities and NaN out of the peak and the range check.
					continue;
				}
				const double a = std::fabs(static_cast<double>(x));
				m_figures.peakOutput = std::max(m_figures.peakOutput, a);
				if (a > outputLimit && m_figures.outOfRange++ == 0)
					fault("output " + std::to_string(x) + " beyond full scale in block " + std::to_string(m_figures.blocks));
			}
		}

		for (const auto& ev : m_midiOut)
		{
			++m_figures.midiOutEvents;
			m_figures.midiOutSysexBytes += ev.sysex.size();
			// An offset equal to the block's length is still accepted: 64 in a block of 64 frames
			// passes, 65 does not.
			if (!wellFormed(ev) || ev.offset < 0 || static_cast<uint32_t>(ev.offset) > _frames)
			{
				if (m_figures.badMidiOut++ < 5)
					fault("malformed MIDI out " + describe(ev) + " in a block of " + std::to_string(_frames));
			}
		}
	}

	// Saves a state, hands back what the generator makes of it and compares the answer with the
	// kind of chunk. Runs on either thread, with that thread's own generator and slot.
	void Instance::stateRoundTrip(InputGenerator& _gen, Watchdog::Slot& _slot, const bool _checkRoundTrip)
	{
		// The slot's address tells the threads apart. Each keeps its own older state, so no lock
		// is needed for it.
		const bool onAudioThread = &_slot == &m_slot;
		auto& older = onAudioThread ? m_olderState : m_messageOlderState;
		// The message thread counts into its own figures' place through the fault mutex.
		uint64_t saves = 0, restores = 0, refused = 0, emptySaves = 0;
		std::vector<std::string> faults;

		const auto type = _gen.chance(0.5) ? synthLib::StateType::Global : synthLib::StateType::CurrentProgram;
		std::vector<uint8_t> saved;
		_slot.enter("getState");
		const bool got = m_core->getState(saved, type);
		++saves;
		// Only the header: the store holds no valid dump (the host's input may have replaced them
		// all with ones that lack the mark of a real patch).
		const bool empty = saved.size() <= 2;
		// A false return is accepted only when there was nothing beyond the header to save.
		if (!got && !empty)
			faults.push_back("getState failed after " + std::to_string(saved.size()) + " bytes");
		if (empty)
			++emptySaves;

		InputGenerator::RestoreKind kind;
		const auto chunk = _gen.makeRestore(saved, older, kind);
		_slot.note("restore of " + std::to_string(chunk.size()) + " bytes, kind " + std::to_string(static_cast<int>(kind)));
		_slot.enter("setState");
		const bool accepted = m_core->setState(chunk);
		++restores;
		if (!accepted)
			++refused;

		using Kind = InputGenerator::RestoreKind;
		// A chunk of two bytes or less holds no dump, so its refusal is no fault. Damaged chunks
		// may go either way and are judged by neither test.
		if (!accepted && (kind == Kind::Saved || kind == Kind::Older) && chunk.size() > 2)
			faults.push_back("a saved state of " + std::to_string(chunk.size()) + " bytes was refused");
		if (accepted && kind == Kind::Foreign)
			faults.push_back("a foreign state of " + std::to_string(chunk.size()) + " bytes was accepted");

		if (_checkRoundTrip && accepted && kind == Kind::Saved)
		{
			std::vector<uint8_t> again;
			_slot.enter("getState");
			m_core->getState(again, type);
			++saves;
			if (again != saved)
			{
				size_t at = 0;
				// If one state is the beginning of the other, this stops at the shorter one's
				// length.
				while (at < std::min(again.size(), saved.size()) && again[at] == saved[at])
					++at;
				faults.push_back("restoring a state and saving it again differs: " + std::to_string(saved.size()) + " and " +
								 std::to_string(again.size()) + " bytes, first at byte " + std::to_string(at));
			}
		}
		// Replaced only now and then, so the older state can lie several saves back. A failed save
		// is never kept, because an older state must be accepted.
		if (got && _gen.chance(0.3))
			older = saved;
		_slot.enter(onAudioThread ? "drive" : "message");

		// Results are gathered locally and added here in one go, so the mutex is not held during
		// the calls into the core.
		std::lock_guard lock(m_faultMutex);
		m_figures.stateSaves += saves;
		m_figures.emptyStateSaves += emptySaves;
		m_figures.restores += restores;
		m_figures.restoresRefused += refused;
		m_figures.stateFaults += faults.size();
		for (auto& f : faults)
		{
			if (m_faultTexts.size() < maxFaultTexts)
				m_faultTexts.push_back("instance " + std::to_string(m_index) + " at " + std::to_string(emulatedSeconds()) + " s: " + f);
		}
	}

	void Instance::messageThread()
	{
		auto& slot = *m_messageSlot;
		while (!m_stopMessages.load())
		{
			slot.idle();
			std::this_thread::sleep_for(std::chrono::milliseconds(m_messageInput.range(5, 100)));

			// Held for the rest of the pass, so the core cannot be torn down meanwhile.
			// processBlock does not take it, so the calls below can overlap with the audio.
			std::lock_guard lock(m_pluginMutex);
			// Between teardown and the end of the next build there is no core.
			if (!m_core)
				continue;

			slot.enter("editor event");
			const auto ev = m_messageInput.makeEditorEvent();
			if (!ev.sysex.empty())
			{
				m_core->addMidiEvent(ev);
				// Taken while m_pluginMutex is held; code that needs both must lock them in this
				// order.
				std::lock_guard figuresLock(m_faultMutex);
				++m_figures.editorEvents;
			}
			slot.enter("latency");
			m_core->getLatencyInputToOutput();
			m_core->getLatencyMidiToOutput();

			// Reads and clears the request in one step, so none is served twice. The second save
			// is not compared here, as the driver may process blocks between the restore and that
			// save.
			if (m_stateRequest.exchange(false))
				stateRoundTrip(m_messageInput, slot, false);
		}
		slot.idle();
	}
} // namespace orvekSoak
