// The instrument facade: audio conversions, the MIDI byte buffers, and a whole instrument booted
// by the small two-chip firmware, run, and stopped through the destructor's handshake.

#include "instrument/dspUnit.h"
#include "instrument/instrument.h"
#include "synth/device.h"
#include "twoChipImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using kxLib::Instrument;
using namespace std::chrono_literals;

TEST(Instrument, WordConversions)
{
	struct ToWord
	{
		float x;
		uint32_t word;
	};
	const ToWord toWord[] = {{1.0f, 0x7FFFFF},
							 {-1.0f, 0x800000},
							 {0.5f, 0x400000},
							 {-0.0000001f, 0},
							 {2.0f, 0x7FFFFF},
							 {-3.0f, 0x800000},
							 {std::numeric_limits<float>::quiet_NaN(), 0x800000},
							 {-0.5f, 0xC00000}};
	for (const auto& c : toWord)
		EXPECT_EQ(Instrument::toWord(c.x), c.word) << c.x;

	EXPECT_EQ(Instrument::toFloat(0x800000), -1.0f);
	EXPECT_EQ(Instrument::toFloat(0x7FFFFF), 8388607.0f / 8388608.0f);
	EXPECT_FLOAT_EQ(Instrument::toFloat(0x000001), 1.1920929e-7f);
	EXPECT_EQ(Instrument::toFloat(0xFF400000), 0.5f); // bits above 23 ignored
}

TEST(Instrument, WithoutFirmwareIsInvalidAndStopsAtOnce)
{
	kxTest::Watchdog watchdog(20s);
	Instrument instrument(0, "");
	EXPECT_FALSE(instrument.isValid());
	EXPECT_FALSE(instrument.isBootCompleted());

	kxTest::TempFile junk("junk.bin", std::vector<uint8_t>(100, 0));
	Instrument broken(0, junk.path());
	EXPECT_FALSE(broken.isValid());
}

namespace
{
	struct BootedInstrument : ::testing::Test
	{
		kxTest::Watchdog watchdog{std::chrono::seconds(90)};
		kxTest::TempFile imageFile{"instrumentImage.bin", kxTest::twoChipImage()};
		std::unique_ptr<Instrument> instrument = std::make_unique<Instrument>(0, imageFile.path());

		// Until the boot is complete and the DSP program makes audio: from then on every block
		// waits for the chips, so the tests' block counts are the instrument's time. Before, a
		// block returns at once, and a count of them says nothing about how far the chips got.
		void SetUp() override
		{
			ASSERT_TRUE(instrument->isValid());
			ASSERT_TRUE(kxTest::waitUntil([&] { return instrument->isBootCompleted() && instrument->getInstrumentSamples() != 0; },
										  [&] { instrument->processNoAudio(8, 0); }));
		}

		// Runs blocks until _count bytes came out or the limit passed.
		std::vector<uint8_t> collectMidi(size_t _count)
		{
			std::vector<uint8_t> all, chunk;
			for (int i = 0; i < 3000 && all.size() < _count; ++i)
			{
				instrument->processNoAudio(32, 0);
				instrument->readMidiOut(chunk);
				all.insert(all.end(), chunk.begin(), chunk.end());
			}
			return all;
		}
	};
} // namespace

TEST_F(BootedInstrument, MidiInAndOut)
{
	// The firmware's greeting and the overrides injected at boot come first.
	const size_t bootBytes = 3 + kxLib::Board::getGlobalOverrides().size();
	EXPECT_EQ(collectMidi(bootBytes).size(), bootBytes);

	// A program change sends two bytes, a note-on three, a sysex event exactly its bytes.
	instrument->sendMidiEvent(synthLib::SMidiEvent(0xC0, 0x05, 0x66));
	instrument->sendMidiEvent(synthLib::SMidiEvent(0x90, 0x40, 0x7F));
	synthLib::SMidiEvent sysex;
	sysex.sysex = {0xF0, 0x01, 0x02, 0xF7};
	instrument->sendMidiEvent(sysex);
	const std::vector<uint8_t> expected = {0xC0, 0x05, 0x90, 0x40, 0x7F, 0xF0, 0x01, 0x02, 0xF7};
	EXPECT_EQ(collectMidi(expected.size()), expected);

	// Read twice without a block between: the bytes once, then nothing.
	instrument->sendMidi(0xB0, 0x07, 0x10);
	std::vector<uint8_t> out;
	for (int i = 0; i < 3000 && out.empty(); ++i)
	{
		instrument->processNoAudio(32, 0);
		instrument->readMidiOut(out);
	}
	std::vector<uint8_t> got = out;
	for (int i = 0; i < 300 && got.size() < 3; ++i)
	{
		instrument->processNoAudio(32, 0);
		instrument->readMidiOut(out);
		got.insert(got.end(), out.begin(), out.end());
	}
	EXPECT_EQ(got, (std::vector<uint8_t>{0xB0, 0x07, 0x10}));
	instrument->readMidiOut(out);
	instrument->readMidiOut(out);
	EXPECT_TRUE(out.empty());
}

// What the firmware receives while system-exclusive messages wait for its slow serial input
// (the echo firmware sends every byte back): a note goes right behind the dump on the line, the
// parameter changes follow, each parameter once with its last value, none cut.
TEST_F(BootedInstrument, NotesGoAheadOfWaitingSysexAndChangesMerge)
{
	const size_t bootBytes = 3 + kxLib::Board::getGlobalOverrides().size();
	ASSERT_EQ(collectMidi(bootBytes).size(), bootBytes);

	std::vector<uint8_t> dump(392, 0x11);
	dump[0] = 0xF0;
	dump[1] = 0x3E;
	dump[2] = 0x10;
	dump[4] = 0x10;
	dump.back() = 0xF7;
	auto change = [](uint8_t _index, uint8_t _value)
	{ return std::vector<uint8_t>{0xF0, 0x3E, 0x10, 0x00, 0x20, 0x00, 0x00, _index, _value, 0xF7}; };

	instrument->sendMidi(dump);
	for (uint8_t v = 10; v < 40; ++v)
		instrument->sendMidi(change(static_cast<uint8_t>(v % 3), v));
	instrument->sendMidiEvent(synthLib::SMidiEvent(0x90, 0x40, 0x7F));
	EXPECT_EQ(instrument->getPendingSysexBytes(), 392u + 300u);

	std::vector<uint8_t> expected = dump;
	expected.insert(expected.end(), {0x90, 0x40, 0x7F});
	for (const uint8_t v : {37, 38, 39})
	{
		const auto c = change(static_cast<uint8_t>(v % 3), v);
		expected.insert(expected.end(), c.begin(), c.end());
	}
	EXPECT_EQ(collectMidi(expected.size()), expected);
	EXPECT_EQ(instrument->getPendingSysexBytes(), 0u);
}

// A host restoring states again and again without playing: what waits for the firmware stays
// within the serial queue's limits, the oldest whole messages going, counted and logged.
TEST_F(BootedInstrument, MessagesWithoutBlocksStayBounded)
{
	kxTest::LogCapture log;
	std::vector<uint8_t> dump(392, 0x11);
	dump[0] = 0xF0;
	dump.back() = 0xF7;
	// What the next block would pass on, and the queue's own lane.
	const size_t staged = kxLib::MidiInQueue::defaultBulkLaneBytes + kxLib::MidiInQueue::defaultChannelLaneBytes;
	const size_t limit = staged + dump.size() + kxLib::MidiInQueue::defaultBulkLaneBytes;
	for (size_t sent = 0; sent < 3 * limit; sent += dump.size())
	{
		instrument->sendMidi(dump);
		ASSERT_LE(instrument->getPendingSysexBytes(), limit);
	}
	EXPECT_TRUE(log.contains("whole messages"));
}

TEST_F(BootedInstrument, AudioThroughTheDspAndStop)
{
	constexpr uint32_t n = 64;
	std::vector<float> in[2], out[6];
	for (auto& c : in)
		c.resize(n);
	for (auto& c : out)
		c.resize(n);
	const float* ins[2] = {in[0].data(), in[1].data()};
	float* outs[6] = {out[0].data(), out[1].data(), out[2].data(), out[3].data(), out[4].data(), out[5].data()};

	// A constant level on each side: after the delay the outputs hold it, the second pair twice it.
	for (uint32_t j = 0; j < n; ++j)
	{
		in[0][j] = 0.25f;
		in[1][j] = -0.125f;
	}
	// Boot completion may come a little before the DSP program's first audio frame.
	for (int b = 0; b < 2000 && out[0][n - 1] != 0.25f; ++b)
		instrument->process(ins, outs, n, 0);
	instrument->process(ins, outs, n, 0);
	for (uint32_t j = 0; j < n; ++j)
	{
		ASSERT_EQ(out[0][j], 0.25f) << j;
		ASSERT_EQ(out[1][j], -0.125f) << j;
		ASSERT_EQ(out[2][j], 0.5f) << j;
		ASSERT_EQ(out[3][j], -0.25f) << j;
	}

	// The destructor's handshake ends the microcontroller thread and the DSP thread.
	instrument.reset();
}

// The firmware gives the DSP what its program, its interrupt mask raised for good, never takes:
// a host command (F4), or more host words than the port holds (F5). The microcontroller thread
// waits for it. Removing the instrument (a host closing the plug-in) must still finish.
class StuckInstrument : public testing::TestWithParam<uint8_t>
{
};

TEST_P(StuckInstrument, StopsWhileTheDspNeverTakesWhatTheFirmwareGivesIt)
{
	const uint8_t trigger = GetParam();
	kxTest::Watchdog watchdog(120s);
	kxTest::TempFile imageFile("maskedInstrument.bin", kxTest::twoChipImage(MASKED_HOST_PROGRAM));
	auto instrument = std::make_unique<Instrument>(0, imageFile.path());
	ASSERT_TRUE(instrument->isValid());
	auto until = [&](const std::function<bool(const std::vector<uint8_t>&)>& _done, std::chrono::milliseconds _limit)
	{
		std::vector<uint8_t> all, chunk;
		const auto end = std::chrono::steady_clock::now() + _limit;
		while (!_done(all) && std::chrono::steady_clock::now() < end)
		{
			instrument->processNoAudio(8, 0);
			instrument->readMidiOut(chunk);
			all.insert(all.end(), chunk.begin(), chunk.end());
		}
		return all;
	};
	auto contains = [](uint8_t _byte)
	{ return [_byte](const std::vector<uint8_t>& _b) { return std::count(_b.begin(), _b.end(), _byte) != 0; }; };

	until([&](const std::vector<uint8_t>&) { return instrument->isBootCompleted(); }, kxTest::slowMachineLimit);
	ASSERT_TRUE(instrument->isBootCompleted());
	// The firmware echoes the trigger, then is held; nothing is echoed after it.
	instrument->sendMidi({trigger});
	ASSERT_TRUE(contains(trigger)(until(contains(trigger), kxTest::slowMachineLimit)));
	instrument->sendMidi({0x55});
	EXPECT_FALSE(contains(0x55)(until(contains(0x55), 300ms))) << "the firmware was not held";

	const auto start = std::chrono::steady_clock::now();
	instrument.reset();
	EXPECT_LT(std::chrono::steady_clock::now() - start, kxTest::slowMachineLimit);
}

INSTANTIATE_TEST_SUITE_P(HostPort, StuckInstrument, testing::Values(uint8_t{0xF4}, uint8_t{0xF5}),
						 [](const auto& _info) { return _info.param == 0xF4 ? std::string("Command") : std::string("Words"); });

// A block far longer than the rings between the audio side and the DSP hold, behind the longest
// latency a device asks for: every sample comes through once, in order, delayed by the latency and
// the reserve (the watchdog ends the run should the block wait for ever).
TEST_F(BootedInstrument, LongBlocksBehindTheLongestLatencyComeThroughWhole)
{
	constexpr uint32_t n = 20000;
	constexpr uint32_t latency = synthLib::Device::MaxExtraLatencySamples;
	constexpr uint32_t delay = latency + kxLib::DspUnit::reserveInputFrames / 2;
	std::vector<float> in[2], out[6];
	for (auto& c : in)
		c.assign(n, 0.0f);
	for (auto& c : out)
		c.assign(n, 0.0f);
	const float* ins[2] = {in[0].data(), in[1].data()};
	float* outs[6] = {out[0].data(), out[1].data(), out[2].data(), out[3].data(), out[4].data(), out[5].data()};

	// Silence until the DSP program runs its audio interface: from then on the delay is fixed.
	in[0][0] = 0.25f;
	for (int b = 0; b < 2000 && std::find(out[0].begin(), out[0].begin() + 64, 0.25f) == out[0].begin() + 64; ++b)
		instrument->process(ins, outs, 64, 0);
	in[0][0] = 0.0f;
	instrument->process(ins, outs, 64, 0);

	// Sample k of the ramp is k / 2^17: exact in 24 bits.
	auto ramp = [](const uint32_t _k) { return static_cast<float>(_k) / 131072.0f; };
	for (uint32_t b = 0; b < 3; ++b)
	{
		for (uint32_t j = 0; j < n; ++j)
			in[0][j] = ramp(b * n + j);
		instrument->process(ins, outs, n, latency);
	}
	// The last block lies wholly behind the latency's build-up.
	for (uint32_t j = 0; j < n; ++j)
		ASSERT_EQ(out[0][j], ramp(2 * n + j - delay)) << j;
}

TEST(Instrument, PanelChangesRaiseTheDirtyFlags)
{
	// The panel firmware writes the display and lights two LEDs, then waits for a button.
	kxTest::Watchdog watchdog(60s);
	std::vector<uint8_t> image(kxLib::Rom::imageSize, 0xFF);
	const auto program = kxTest::readBinary(PANEL_PROGRAM);
	ASSERT_FALSE(program.empty());
	std::copy(program.begin(), program.end(), image.begin() + (kxLib::KxMc::entryPoint - kxLib::KxMc::flashBase));
	kxTest::TempFile imageFile("panelInstrument.bin", image);
	Instrument instrument(0, imageFile.path());
	ASSERT_TRUE(instrument.isValid());

	uint32_t seen = 0;
	const auto end = std::chrono::steady_clock::now() + kxTest::slowMachineLimit;
	while (seen != 3 && std::chrono::steady_clock::now() < end)
		seen |= instrument.getDirtyFlags();
	EXPECT_EQ(seen, Instrument::dirtyLeds | Instrument::dirtyLcd);

	char lcd[Instrument::lcdTextSize];
	instrument.readLcd(lcd);
	EXPECT_EQ(std::string(lcd, 2), "OK");
	EXPECT_TRUE(instrument.getLedState(0));
	EXPECT_TRUE(instrument.getLedState(10));
	EXPECT_FALSE(instrument.getLedState(1));

	// Nothing changes while the firmware waits.
	std::this_thread::sleep_for(20ms);
	instrument.getDirtyFlags();
	std::this_thread::sleep_for(20ms);
	EXPECT_EQ(instrument.getDirtyFlags(), 0u);
}
