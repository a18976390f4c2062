// The same two-chip test firmware (programs/board.s booting programs/engineCompare.asm) on the
// board with each DSP engine: over two emulated seconds of audio with MIDI sent now and then,
// the translator must send the audio the interpreter-backed engine sends, word for word, and
// the same MIDI bytes.
//
// The board drops the blocks the host delivers before the DSP's first output frame, and the boot
// takes a different wall time on each engine, so the two streams start after a different number
// of silent frames; they are compared from the frame that passes the first input word on.

#include "dsp/interpreter/interpreterJit.h"
#include "dsp/jitops/jitOps.h"
#include "dsp/jitops/jitOpsUsage.h"
#include "instrument/board.h"
#include "instrument/dspUnit.h"
#include "testHelpers.h"
#include "twoChipImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using kxLib::Board;
using kxTest::TempFile;

namespace
{
	using namespace std::chrono_literals;

	constexpr uint32_t SampleRate = 44100;
	constexpr uint32_t Block = 64;

	struct Output
	{
		bool booted = false;
		std::vector<uint32_t> frames[3]; // transmitter k, left and right frames in turn
		std::vector<uint8_t> midi;
	};

	uint32_t inputWord(uint32_t _n)
	{
		// Never 0, so that the first frame that passes input on can be found; both signs.
		return ((_n * 0x9E3779B1u) >> 8 | 1) & 0xffffff;
	}

	Output runBoard(const std::string& _image, const dsp56k::JitFactory _engine, const uint32_t _samples)
	{
		Output o;
		// The board holds the DSP's memory by value: too large for the stack.
		const auto owner = std::make_unique<Board>(_image, _engine);
		Board& board = *owner;
		// A block that times out is silence in one run and not in the other.
		board.setAudioWaitLimit(kxTest::slowMachineLimit);
		std::atomic<bool> stop{false};
		std::atomic<bool> ucDone{false};
		std::thread uc(
			[&]
			{
				// Leaves only with the DSP running: the audio side must be able to finish.
				while (!stop.load() || board.isDspHalted())
				{
					for (int i = 0; i < 32 * 8; ++i)
						board.processUc();
				}
				ucDone = true;
			});

		auto& in = board.getAudioInputs();
		auto block = [&](uint32_t _n, uint32_t& _next)
		{
			in[0].resize(std::max<size_t>(in[0].size(), _n));
			in[1].resize(std::max<size_t>(in[1].size(), _n));
			for (uint32_t i = 0; i < _n; ++i)
			{
				in[0][i] = _next ? inputWord(2 * _next) : 0;
				in[1][i] = _next ? inputWord(2 * _next + 1) : 0;
				if (_next)
					++_next;
			}
			board.processAudio(_n, 0);
			const auto& out = board.getAudioOutputs();
			for (uint32_t k = 0; k < 3; ++k)
			{
				for (uint32_t i = 0; i < _n; ++i)
				{
					o.frames[k].push_back(out[2 * k][i]);
					o.frames[k].push_back(out[2 * k + 1][i]);
				}
			}
			std::vector<uint8_t> chunk;
			board.receiveMidi(chunk);
			o.midi.insert(o.midi.end(), chunk.begin(), chunk.end());
		};

		// Silence until the DSP program runs, then the input words, MIDI every 50 blocks, and
		// a quarter second of silence at the end for the last echoes.
		uint32_t silent = 0;
		o.booted = kxTest::waitUntil([&] { return board.isBootCompleted() && board.getEsaiFrameIndex() != 0; },
									 [&]
									 {
										 block(8, silent);
										 std::this_thread::sleep_for(1ms);
									 });
		if (o.booted)
		{
			uint32_t next = 1;
			for (uint32_t b = 0; b * Block < _samples; ++b)
			{
				if (b % 50 == 10)
					board.sendMidi({0x90, static_cast<uint8_t>(b / 50 & 0x7f), 0x40, 0xF8});
				block(Block, next);
			}
			for (uint32_t b = 0; b * Block < SampleRate / 4; ++b)
				block(Block, silent);
		}

		// As the instrument does: one-sample blocks until the thread has left.
		stop = true;
		while (!ucDone.load())
			board.processAudio(1, 0);
		uc.join();
		return o;
	}
} // namespace

TEST(DspEngines, TheTranslatorSendsWhatTheInterpreterSends)
{
	// Only what the translator translates can be compared: an id without code would fail the
	// comparison for a reason that is already known.
	std::vector<std::pair<dsp56k::TWord, dsp56k::TWord>> bootstrap;
	for (const auto w : kxLib::DspUnit::getBootstrapProgram())
		bootstrap.emplace_back(kxLib::DspUnit::bootstrapAddress + static_cast<dsp56k::TWord>(bootstrap.size()), w);
	const auto usage = dsp56k::merge(dsp56k::jitProgramUsage(bootstrap), dsp56k::jitProgramUsage(kxTest::readA56(ENGINE_COMPARE_PROGRAM)));
	ASSERT_FALSE(usage.used.empty());
	if (!usage.runsOnTheTranslator())
		GTEST_SKIP() << "ids of the DSP code still Pending in the translator: " << usage.pendingNames();

	kxTest::Watchdog watchdog(180s);
	TempFile image{"engineCompare.bin", kxTest::twoChipImage(ENGINE_COMPARE_PROGRAM)};
	constexpr uint32_t samples = 2 * SampleRate;
	const Output interpreter = runBoard(image.path(), &dsp56k::InterpreterJit::create, samples);
	const Output translator = runBoard(image.path(), &dsp56k::createJit, samples);
	ASSERT_TRUE(interpreter.booted);
	ASSERT_TRUE(translator.booted);

	auto firstInput = [](const Output& _o)
	{
		const auto& tx1 = _o.frames[1];
		return static_cast<size_t>(std::find_if(tx1.begin(), tx1.end(), [](uint32_t _w) { return _w != 0; }) - tx1.begin());
	};
	const size_t a = firstInput(interpreter);
	const size_t b = firstInput(translator);
	ASSERT_EQ(interpreter.frames[1][a], inputWord(2)) << "the interpreter's run passed no input on";
	const size_t n = std::min(interpreter.frames[1].size() - a, translator.frames[1].size() - b);
	ASSERT_GE(n, 2u * samples);

	for (uint32_t k = 0; k < 3; ++k)
	{
		// The program worked on every transmitter: a stream of zeros would compare equal too.
		EXPECT_GT(
			std::count_if(interpreter.frames[k].begin() + a, interpreter.frames[k].begin() + a + n, [](uint32_t _w) { return _w != 0; }),
			static_cast<std::ptrdiff_t>(n / 2))
			<< "transmitter " << k;
		for (size_t i = 0; i < n; ++i)
		{
			ASSERT_EQ(translator.frames[k][b + i], interpreter.frames[k][a + i])
				<< "transmitter " << k << ", frame " << i << " after the first input (sample " << i / 2 << ")";
		}
	}
	// The DSP's greeting, the overrides the board injects at boot, then a note every 50 blocks echoed.
	EXPECT_GE(interpreter.midi.size(), 3u + Board::getGlobalOverrides().size() + 4u * (samples / Block / 50));
	EXPECT_EQ(translator.midi, interpreter.midi);
}
