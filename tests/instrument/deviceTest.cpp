// The instrument as a synthLib::Device: boot during construction (firmware start, global dump),
// the routing of incoming events to the front-panel remote, the patch state store or the
// firmware, and the order of what comes out.

#include "instrument/device.h"
#include "synth/pluginCore.h"
#include "synth/os.h"
#include "twoChipImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

using kxLib::Device;
using kxLib::FrontPanelRemote;
using synthLib::SMidiEvent;
using namespace std::chrono_literals;

namespace
{
	SMidiEvent sysex(const std::vector<uint8_t>& _bytes)
	{
		SMidiEvent ev;
		ev.sysex.assign(_bytes.begin(), _bytes.end());
		return ev;
	}

	std::vector<uint8_t> frontPanelRequest(uint8_t _command)
	{
		synthLib::SysexBytes m;
		FrontPanelRemote::writeHeader(m, _command);
		m.push_back(0xF7);
		return {m.begin(), m.end()};
	}

	struct Audio
	{
		std::vector<float> in[2], out[6];
		synthLib::AudioInputs ins{};
		synthLib::AudioOutputs outs{};
		explicit Audio(size_t _n)
		{
			for (size_t c = 0; c < 2; ++c)
			{
				in[c].assign(_n, 0.0f);
				ins[c] = in[c].data();
			}
			for (size_t c = 0; c < 6; ++c)
			{
				out[c].assign(_n, 1.0f);
				outs[c] = out[c].data();
			}
		}
	};
} // namespace

TEST(Device, WithoutFirmwareIsSilentAndQuiet)
{
	kxTest::Watchdog watchdog(20s);
	auto device = std::make_unique<Device>("", "");
	EXPECT_FALSE(device->isValid());
	Audio audio(16);
	device->processAudio(audio.ins, audio.outs, 16);
	for (const auto& c : audio.out)
		EXPECT_EQ(c, std::vector<float>(16, 0.0f));
	std::vector<SMidiEvent> response, out;
	EXPECT_TRUE(device->sendMidi(SMidiEvent(0x90, 0x40, 0x7F), response));
	device->readMidiOut(out);
	EXPECT_TRUE(response.empty());
	EXPECT_TRUE(out.empty());
	EXPECT_EQ(device->getChannelCountIn(), 2u);
	EXPECT_EQ(device->getChannelCountOut(), 6u);
	EXPECT_EQ(device->getSamplerate(), 44100.0f);
}

// Searching beside the test program finds no firmware there: one line says where it looked.
TEST(Device, WithoutFirmwareSaysWhereItLooked)
{
	kxTest::LogCapture log;
	const auto start = std::chrono::steady_clock::now();
	Device device;
	EXPECT_LT(std::chrono::steady_clock::now() - start, kxTest::slowMachineLimit) << "no boot to wait for";
	EXPECT_FALSE(device.isValid());
	const auto lines = log.lines();
	ASSERT_EQ(lines.size(), 1u) << lines.front();
	EXPECT_NE(lines[0].find("No firmware found"), std::string::npos) << lines[0];
	EXPECT_NE(lines[0].find(synthLib::getModulePath(true)), std::string::npos) << lines[0];

	// What the editor shows the user: what is missing, where it goes and which files count.
	const auto& problem = device.getProblem();
	for (const auto& part : {std::string("No firmware found"), synthLib::getModulePath(true),
							 std::string(".bin file of exactly 524288 bytes"), std::string(".mid file of 307200 to 409600 bytes")})
		EXPECT_NE(problem.find(part), std::string::npos) << part << " in " << problem;
}

TEST(Device, DefaultMulti)
{
	std::vector<uint8_t> multi;
	Device::createDefaultMulti(multi);
	ASSERT_EQ(multi.size(), 379u);
	EXPECT_EQ(multi[0], 127);
	EXPECT_EQ(multi[4], 120);
	EXPECT_EQ(std::string(multi.begin() + 16, multi.begin() + 32), "Emu-Plugin-Multi");
	EXPECT_EQ(multi[32 + 22 * 5 + 2], 5);
	EXPECT_EQ(multi[32 + 22 * 15 + 16], 63);
	EXPECT_EQ(multi[32 + 22 * 15 + 1], 0);
}

namespace
{
	struct BootedDevice : ::testing::Test
	{
		kxTest::Watchdog watchdog{std::chrono::seconds(120)};
		kxTest::TempFile imageFile{"deviceImage.bin", kxTest::twoChipImage()};
		std::unique_ptr<Device> device = std::make_unique<Device>(imageFile.path(), "");
		Audio audio{32};

		// Blocks are the instrument's time only once its DSP produces frames, which it may not yet
		// do when the boot is over (until then a block returns at once).
		void SetUp() override
		{
			const auto end = std::chrono::steady_clock::now() + kxTest::slowMachineLimit;
			while (device->isValid() && device->getInstrument().getInstrumentSamples() == 0 && std::chrono::steady_clock::now() < end)
			{
				device->processAudio(audio.ins, audio.outs, 32);
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		}

		// Runs blocks until an event satisfies _match: every event read on the way, the match
		// last. Bounded by the instrument's time (3000 blocks, about 2 s of it), not the wall's.
		template <typename F> std::vector<SMidiEvent> runUntil(F _match)
		{
			std::vector<SMidiEvent> all;
			for (int i = 0; i < 3000; ++i)
			{
				device->processAudio(audio.ins, audio.outs, 32);
				std::vector<SMidiEvent> out;
				device->readMidiOut(out);
				for (const auto& e : out)
				{
					all.push_back(e);
					if (_match(e))
						return all;
				}
			}
			return all;
		}

		// What came out, for a failure message: short messages as bytes, sysex by size and command.
		static std::string describe(const std::vector<SMidiEvent>& _events)
		{
			std::ostringstream s;
			s << _events.size() << " events:";
			for (const auto& e : _events)
			{
				if (e.sysex.empty())
					s << ' ' << std::hex << int{e.a} << std::dec;
				else
					s << " sysex(" << e.sysex.size() << (e.sysex.size() > 4 ? ", command " + std::to_string(e.sysex[4]) : "") << ')';
			}
			return s.str();
		}
	};
} // namespace

TEST_F(BootedDevice, BootsAndHoldsTheGlobalDump)
{
	ASSERT_TRUE(device->isValid());
	EXPECT_TRUE(device->getInstrument().isBootCompleted());
	// The Play button was released after boot.
	EXPECT_FALSE(device->getInstrument().getButton(Device::bootButton));
	EXPECT_EQ(device->getPatchState().getGlobalParameter(0), 0x31);

	std::vector<uint8_t> state;
	EXPECT_TRUE(device->getState(state, synthLib::StateType::Global));
	EXPECT_FALSE(state.empty());
}

TEST_F(BootedDevice, RoutesEventsAndOrdersTheOutput)
{
	ASSERT_TRUE(device->isValid());
	std::vector<SMidiEvent> response;

	// A host request the store answers: the answer comes back at once, the firmware sees nothing.
	ASSERT_TRUE(device->sendMidi(sysex({0xF0, 0x3E, 0x10, 0x00, 0x04, 0xF7}), response));
	ASSERT_EQ(response.size(), 1u);
	EXPECT_EQ(response[0].sysex.size(), kxLib::State::dumpOf(kxLib::State::DumpType::Global).dumpSize);
	EXPECT_EQ(response[0].sysex[5], 0x31);

	// A front-panel request answers nothing now and leads the next output.
	response.clear();
	ASSERT_TRUE(device->sendMidi(sysex(frontPanelRequest(FrontPanelRemote::CommandLcd)), response));
	EXPECT_TRUE(response.empty());

	// A note-on goes to the firmware, which echoes it.
	ASSERT_TRUE(device->sendMidi(SMidiEvent(0x90, 0x40, 0x7F), response));
	EXPECT_TRUE(response.empty());

	const auto all = runUntil([](const SMidiEvent& _e) { return _e.sysex.empty() && _e.a == 0x90; });
	ASSERT_FALSE(all.empty());
	SCOPED_TRACE(describe(all));
	ASSERT_GE(all.front().sysex.size(), 5u);
	EXPECT_EQ(all.front().sysex[4], FrontPanelRemote::CommandLcd);
	ASSERT_TRUE(all.back().sysex.empty());
	EXPECT_EQ(all.back().b, 0x40);
	EXPECT_EQ(all.back().c, 0x7F);
	for (size_t i = 1; i < all.size(); ++i)
		EXPECT_FALSE(!all[i].sysex.empty() && all[i].sysex[4] == FrontPanelRemote::CommandLcd) << i;
}

namespace
{
	// The two-chip image with _from replaced by _to wherever it occurs in the firmware's code.
	std::vector<uint8_t> patchedImage(const std::vector<uint8_t>& _from, const std::vector<uint8_t>& _to)
	{
		auto image = kxTest::twoChipImage();
		const auto begin = image.begin() + (kxLib::KxMc::entryPoint - kxLib::KxMc::flashBase);
		const auto it = std::search(begin, begin + 0x1000, _from.begin(), _from.end());
		EXPECT_NE(it, begin + 0x1000);
		if (it != begin + 0x1000)
			std::copy(_to.begin(), _to.end(), it);
		return image;
	}

	const std::vector<uint8_t> bootCompleteInstruction = {0x13, 0xFC, 0x00, 0xFF, 0xFF, 0xFF, 0xFA, 0x1D}; // move.b #$FF,DDRF
	const std::vector<uint8_t> fourNops = {0x4E, 0x71, 0x4E, 0x71, 0x4E, 0x71, 0x4E, 0x71};
} // namespace

// A firmware that does not boot must not keep the constructor (and a host's project load) waiting,
// nor cost processor time afterwards: it is refused by what the microcontroller does in its own
// time, says why, is silent, takes no state and leaves no emulator thread behind. The wall limit
// lies beyond the watchdog here: only the emulated measure can end these waits.
TEST(Device, RefusesFirmwareThatDoesNotBoot)
{
	kxTest::Watchdog watchdog(240s);
	using namespace std::chrono;

	struct Case
	{
		const char* what;
		std::vector<uint8_t> image;
		const char* expectedLog;
		const char* fileName = "deviceNoBoot.bin";
	};
	std::vector<Case> cases;
	cases.push_back({"erased", std::vector<uint8_t>(kxLib::Rom::imageSize, 0xFF), "no program at its entry point"});
	cases.push_back({"zeros", std::vector<uint8_t>(kxLib::Rom::imageSize, 0x00), "no program at its entry point"});
	{
		std::mt19937 random(36);
		std::vector<uint8_t> image(kxLib::Rom::imageSize);
		for (auto& b : image)
			b = static_cast<uint8_t>(random());
		cases.push_back({"random", image, "crashed while booting"});
		image.resize(320000);
		cases.push_back({"garbage update", image, "neither a 524288-byte image nor an update", "deviceNoBoot.mid"});
	}
	// It loops at its entry and never starts the DSP.
	{
		auto image = kxTest::twoChipImage();
		image[kxLib::KxMc::entryPoint - kxLib::KxMc::flashBase] = 0x60;
		image[kxLib::KxMc::entryPoint - kxLib::KxMc::flashBase + 1] = 0xFE;
		cases.push_back({"stuck", image, "showed no sign of booting"});
	}
	// It takes an exception before it has set up any vector.
	{
		auto image = kxTest::twoChipImage();
		image[kxLib::KxMc::entryPoint - kxLib::KxMc::flashBase] = 0x4A;
		image[kxLib::KxMc::entryPoint - kxLib::KxMc::flashBase + 1] = 0xFC; // ILLEGAL
		cases.push_back({"illegal", image, "runs the exception vectors"});
	}
	// Its DSP runs audio, but the firmware never finishes.
	cases.push_back({"never completes", patchedImage(bootCompleteInstruction, fourNops), "did not finish booting within"});
	// It boots but its global dump never passes as one.
	{
		auto image = kxTest::twoChipImage();
		image[0x18000 + 5] = 0;
		cases.push_back({"no global dump", image, "did not answer the global dump request"});
	}

	Device::BootLimits limits;
	limits.samplesToDriveDsp = 44100 / 2;
	limits.instrumentSamples = 44100 / 2;
	limits.wallTime = hours(1);
	limits.globalDump.instrumentSamples = 44100 / 2;
	limits.globalDump.wallTime = hours(1);

	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		kxTest::TempFile file(c.fileName, c.image);
		kxTest::LogCapture log;
		auto device = std::make_unique<Device>(file.path(), "", limits);
		EXPECT_FALSE(device->isValid());
		EXPECT_TRUE(log.contains(c.expectedLog)) << ::testing::PrintToString(log.lines());
		EXPECT_NE(device->getProblem().find(c.expectedLog), std::string::npos) << device->getProblem();
		EXPECT_NE(device->getProblem().find("Put the instrument's firmware into"), std::string::npos) << device->getProblem();
		EXPECT_EQ(kxTest::emulatorThreads(), std::vector<std::string>{}) << "an invalid device keeps no thread";

		Audio audio(16);
		device->processAudio(audio.ins, audio.outs, 16);
		std::vector<SMidiEvent> out;
		device->readMidiOut(out);
		EXPECT_EQ(audio.out[0], std::vector<float>(16, 0.0f));
		EXPECT_TRUE(out.empty());
		EXPECT_FALSE(device->setState(kxTest::globalDump(), synthLib::StateType::Global));
	}
}

TEST_F(BootedDevice, OneParameterRequestGetsOneAnswer)
{
	ASSERT_TRUE(device->isValid());
	std::vector<SMidiEvent> in = {sysex({0xF0, 0x3E, 0x10, 0x00, 0x30, 0x00, 0x00, 0x05, 0xF7})}, out;
	device->process(audio.ins, audio.outs, 32, in, out);
	ASSERT_EQ(out.size(), 1u);
	EXPECT_EQ(out[0].sysex.size(), 10u);
	EXPECT_EQ(out[0].sysex[4], 0x30);
}

// A saved state goes back into the store and on to the firmware (which echoes what it receives);
// a state that is not the instrument's dumps changes nothing.
TEST_F(BootedDevice, RestoresASavedState)
{
	ASSERT_TRUE(device->isValid());
	auto global = kxTest::globalDump();
	global[5 + 30] = 0x55;
	kxLib::State::updateChecksum(global.data(), global.size());

	kxTest::LogCapture log;
	for (const auto& bad : {std::vector<uint8_t>{1, 2, 3}, std::vector<uint8_t>(global.begin(), global.end() - 1), std::vector<uint8_t>{}})
	{
		EXPECT_FALSE(device->setState(bad, synthLib::StateType::Global));
		EXPECT_NE(device->getPatchState().getGlobalParameter(30), 0x55);
	}
	EXPECT_TRUE(log.contains("left as it is"));
	EXPECT_FALSE(device->setStateUnversioned(global));
	EXPECT_NE(device->getPatchState().getGlobalParameter(30), 0x55);

	ASSERT_TRUE(device->setState(global, synthLib::StateType::Global));
	EXPECT_EQ(device->getPatchState().getGlobalParameter(30), 0x55);
	std::vector<uint8_t> saved;
	device->getState(saved, synthLib::StateType::Global);
	EXPECT_EQ(saved, global);

	const auto echoed = runUntil([&](const SMidiEvent& _e) { return _e.sysex.size() == global.size() && _e.sysex[5 + 30] == 0x55; });
	ASSERT_FALSE(echoed.empty());
	EXPECT_EQ(echoed.back().sysex, global) << describe(echoed);
}

// Restoring replaces: the edit buffers and part singles the restored state does not hold are
// gone from the store and from the next saved state, and a slot the state holds twice takes the
// last of its dumps, which alone goes on to the firmware (which echoes what it receives).
TEST_F(BootedDevice, RestoreReplacesTheStoreAndPlaysEachSlotOnce)
{
	ASSERT_TRUE(device->isValid());
	auto dump = [](const uint8_t _command, const size_t _size, const uint8_t _bank, const uint8_t _program, const uint8_t _fill)
	{
		std::vector<uint8_t> d(_size, _fill);
		d[0] = 0xF0;
		d[1] = 0x3E;
		d[2] = 0x10;
		d[3] = 0x00;
		d[4] = _command;
		d[5] = _bank;
		d[6] = _program;
		d[7] = 1;
		d[12] = 4;
		d.back() = 0xF7;
		kxLib::State::updateChecksum(d.data(), d.size());
		return d;
	};
	std::vector<uint8_t> saved;
	device->getState(saved, synthLib::StateType::Global);
	ASSERT_FALSE(saved.empty());

	std::vector<SMidiEvent> response;
	for (const auto& other : {dump(0x11, 394, 0x20, 0, 0x21), dump(0x12, 393, 0x20, 0, 0x22), dump(0x10, 392, 0x30, 1, 0x23)})
		ASSERT_TRUE(device->sendMidi(sysex(other), response));
	runUntil([](const SMidiEvent& _e) { return _e.sysex.size() == 392 && _e.sysex[8] == 0x23; });

	const auto first = dump(0x10, 392, 0x30, 2, 0x31);
	const auto last = dump(0x10, 392, 0x30, 2, 0x32);
	auto restored = saved;
	restored.insert(restored.end(), first.begin(), first.end());
	restored.insert(restored.end(), last.begin(), last.end());
	ASSERT_TRUE(device->setState(restored, synthLib::StateType::Global));

	std::vector<uint8_t> again;
	device->getState(again, synthLib::StateType::Global);
	auto expected = saved;
	expected.insert(expected.end(), last.begin(), last.end());
	EXPECT_EQ(again, expected);

	const auto echoed = runUntil([&](const SMidiEvent& _e) { return _e.sysex == last; });
	ASSERT_FALSE(echoed.empty());
	EXPECT_EQ(echoed.back().sysex, last) << describe(echoed);
	EXPECT_EQ(std::count_if(echoed.begin(), echoed.end(), [&](const SMidiEvent& _e) { return _e.sysex == first; }), 0) << describe(echoed);
	EXPECT_EQ(std::count_if(echoed.begin(), echoed.end(), [&](const SMidiEvent& _e) { return _e.sysex.size() == saved.size(); }), 1)
		<< describe(echoed);
}

namespace
{
	// F0 3E 10 00 20 <part> <page> <index> <value> F7: parameter _index of page 0, part 0.
	std::vector<uint8_t> singleChange(const uint8_t _index, const uint8_t _value)
	{
		return {0xF0, 0x3E, 0x10, 0x00, 0x20, 0x00, 0x00, _index, _value, 0xF7};
	}

	bool isSingleChange(const SMidiEvent& _e)
	{
		return _e.sysex.size() == 10 && _e.sysex[0] == 0xF0 && _e.sysex[4] == 0x20 && _e.sysex[9] == 0xF7;
	}

	// Where the store keeps parameter _index of the single that part 0's changes address.
	uint8_t storedSingleParameter(Device& _device, const uint8_t _index)
	{
		const auto* single = _device.getPatchState().getSingleDump(0x20, 0);
		return single ? single[kxLib::State::dumpOf(kxLib::State::DumpType::Single).firstParamIndex + _index] : 0;
	}
} // namespace

// The editor's messages go into the firmware's input on the thread that sends them while the
// audio thread plays the host's (the firmware echoes what it receives): the host's notes arrive
// whole and in their order, a host's program change reaches the firmware before the changes sent
// once its block has run, changes that wait for the line coalesce to the latest of each
// parameter, nothing is cut or lost uncounted, and the firmware and the store end with every
// parameter's last value.
TEST_F(BootedDevice, MessagesSentNowMeetTheHostsBlocksInOrder)
{
	ASSERT_TRUE(device->isValid());
	synthLib::PluginCore core(device.get());
	core.setHostSamplerate(44100.0f);
	core.setBlockSize(32);

	constexpr uint8_t params = 48;
	constexpr int rounds = 30;
	// The last values are never sent before: an echo that carries one was sent after the program
	// change. None is 4: the echoing firmware answers any 04 F7 with its global dump.
	auto earlyValue = [](const int _round, const uint8_t _p) { return static_cast<uint8_t>(8 + (_round * 7 + _p) % 56); };
	auto lastValue = [](const uint8_t _p) { return static_cast<uint8_t>(64 + _p); };
	const auto before = device->getInstrument().getMidiInCounts();

	enum Phase
	{
		Flood,
		ProgramChangeAsked,
		ProgramChangeRun,
		LastValuesSent
	};
	std::atomic<int> phase{Flood};
	std::vector<SMidiEvent> out;	// the audio thread's until it is joined
	std::vector<uint8_t> notesSent; // the same
	std::thread audioThread(
		[&]
		{
			std::vector<SMidiEvent> block;
			std::vector<int> lastEcho(params, -1);
			// Bounded by the instrument's time: about 4 s of it.
			for (int b = 0; b < 6000; ++b)
			{
				const int now = phase.load();
				if (now != LastValuesSent && b % 4 == 0 && notesSent.size() < 120)
				{
					notesSent.push_back(static_cast<uint8_t>(notesSent.size()));
					core.addMidiEvent(SMidiEvent(0x90, notesSent.back(), 0x64));
				}
				if (now == ProgramChangeAsked)
				{
					// Of a bank whose edit buffer the store does not ask for (the echo answers no request).
					core.addMidiEvent(SMidiEvent(0xB0, 0x20, 0x10));
					core.addMidiEvent(SMidiEvent(0xC0, 0x05));
				}
				core.process(audio.ins, audio.outs, 32, 0.0f, 0.0f, false);
				if (now == ProgramChangeAsked)
					phase = ProgramChangeRun;
				core.getMidiOut(block);
				for (const auto& e : block)
				{
					if (isSingleChange(e) && e.sysex[7] < params)
						lastEcho[e.sysex[7]] = e.sysex[8];
				}
				out.insert(out.end(), block.begin(), block.end());
				bool done = now == LastValuesSent;
				for (uint8_t p = 0; done && p < params; ++p)
					done = lastEcho[p] == lastValue(p);
				if (done)
					return;
			}
		});

	size_t sent = 0;
	for (int r = 0; r < rounds; ++r)
	{
		for (uint8_t p = 0; p < params; ++p, ++sent)
			core.sendMidiNow(sysex(singleChange(p, earlyValue(r, p))));
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	phase = ProgramChangeAsked;
	const bool programChangeRun = kxTest::waitUntil([&] { return phase.load() == ProgramChangeRun; });
	for (uint8_t p = 0; p < params; ++p, ++sent)
		core.sendMidiNow(sysex(singleChange(p, lastValue(p))));
	phase = LastValuesSent;
	audioThread.join();
	ASSERT_TRUE(programChangeRun);
	SCOPED_TRACE(describe(out));

	std::vector<uint8_t> notesEchoed;
	size_t changesEchoed = 0, programChanges = 0, lastValuesBeforeProgramChange = 0;
	std::vector<int> lastEcho(params, -1);
	for (const auto& e : out)
	{
		// The echo of the global dump that the store's start-up sent back may still come.
		if (e.sysex.size() == kxLib::State::dumpOf(kxLib::State::DumpType::Global).dumpSize && e.sysex[4] == 0x14)
			continue;
		if (!e.sysex.empty())
		{
			// Nothing else goes out but the changes, each whole.
			ASSERT_TRUE(isSingleChange(e)) << e.sysex.size() << " bytes";
			ASSERT_LT(e.sysex[7], params);
			++changesEchoed;
			lastEcho[e.sysex[7]] = e.sysex[8];
			if (e.sysex[8] >= 64 && !programChanges)
				++lastValuesBeforeProgramChange;
		}
		else if (e.a == 0x90)
			notesEchoed.push_back(e.b);
		else if (e.a == 0xC0)
			++programChanges;
	}
	EXPECT_EQ(notesEchoed, notesSent);
	EXPECT_EQ(programChanges, 1u);
	EXPECT_EQ(lastValuesBeforeProgramChange, 0u);

	const auto counts = device->getInstrument().getMidiInCounts();
	EXPECT_EQ(counts.droppedMessages, before.droppedMessages);
	EXPECT_GT(counts.coalesced, before.coalesced) << "the line is slower than the changes come: some must have waited";
	// Every change either went out or gave its place to a later one of its parameter.
	EXPECT_EQ(changesEchoed, sent - (counts.coalesced - before.coalesced));
	for (uint8_t p = 0; p < params; ++p)
	{
		EXPECT_EQ(lastEcho[p], lastValue(p)) << "parameter " << int{p};
		EXPECT_EQ(storedSingleParameter(*device, p), lastValue(p)) << "parameter " << int{p};
	}
}

// A restore stages its dumps for the next block; a change sent at once after it goes behind
// them, so that the firmware ends with the change as the store does, not with the restored value.
TEST_F(BootedDevice, AMessageSentNowGoesBehindWhatWaitsForTheNextBlock)
{
	ASSERT_TRUE(device->isValid());
	synthLib::PluginCore core(device.get());
	core.setHostSamplerate(44100.0f);
	core.setBlockSize(32);

	std::vector<uint8_t> single(kxLib::State::dumpOf(kxLib::State::DumpType::Single).dumpSize, 0x11);
	single[0] = 0xF0;
	single[1] = 0x3E;
	single[2] = 0x10;
	single[3] = 0x00;
	single[4] = 0x10;
	single[5] = 0x20; // the edit buffer
	single[6] = 0x00;
	single.back() = 0xF7;
	kxLib::State::updateChecksum(single.data(), single.size());
	std::vector<uint8_t> state = {1, static_cast<uint8_t>(synthLib::StateType::Global)};
	state.insert(state.end(), single.begin(), single.end());

	ASSERT_TRUE(core.setState(state));
	core.sendMidiNow(sysex(singleChange(3, 0x55)));
	EXPECT_EQ(storedSingleParameter(*device, 3), 0x55);

	std::vector<SMidiEvent> out, block;
	for (int b = 0; b < 3000 && std::none_of(out.begin(), out.end(), isSingleChange); ++b)
	{
		core.process(audio.ins, audio.outs, 32, 0.0f, 0.0f, false);
		core.getMidiOut(block);
		out.insert(out.end(), block.begin(), block.end());
	}
	SCOPED_TRACE(describe(out));
	const auto dump =
		std::find_if(out.begin(), out.end(), [&](const SMidiEvent& _e) { return _e.sysex.size() == single.size(); }) - out.begin();
	const auto change = std::find_if(out.begin(), out.end(), isSingleChange) - out.begin();
	ASSERT_LT(change, static_cast<std::ptrdiff_t>(out.size()));
	EXPECT_LT(dump, change) << "the restored dump reaches the firmware first";
	EXPECT_EQ(storedSingleParameter(*device, 3), 0x55);
}
