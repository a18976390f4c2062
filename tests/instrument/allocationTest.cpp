// Steady MIDI into the instrument and out of it must not allocate on the audio thread: it may not
// wait on the heap. Counts every operator new of the threads that ask for it (a thread-local flag), so that
// what the emulator's own threads do for their own reasons does not count.

#include "instrument/device.h"
#include "instrument/frontPanelRemote.h"
#include "instrument/instrument.h"
#include "instrument/midiInQueue.h"
#include "mcu/peripherals/mc68k.h"
#include "synth/pluginCore.h"
#include "twoChipImage.h"
#include "../support/singleDump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace
{
	thread_local bool t_counting = false;
	std::atomic<size_t> g_allocations{0};

	// Counts this thread's allocations while it lives.
	struct CountedScope
	{
		CountedScope() { t_counting = true; }
		~CountedScope() { t_counting = false; }
		CountedScope(const CountedScope&) = delete;
		CountedScope& operator=(const CountedScope&) = delete;
	};
} // namespace

// Every form that takes memory from malloc, so that each delete meets its own kind of new.
namespace
{
	void* countedMalloc(const size_t _size) noexcept
	{
		if (t_counting)
			g_allocations.fetch_add(1, std::memory_order_relaxed);
		return std::malloc(_size ? _size : 1);
	}
	void* countedMallocOrThrow(const size_t _size)
	{
		if (void* p = countedMalloc(_size))
			return p;
		throw std::bad_alloc();
	}
} // namespace

void* operator new(size_t _size)
{
	return countedMallocOrThrow(_size);
}
void* operator new[](size_t _size)
{
	return countedMallocOrThrow(_size);
}
void* operator new(size_t _size, const std::nothrow_t&) noexcept
{
	return countedMalloc(_size);
}
void* operator new[](size_t _size, const std::nothrow_t&) noexcept
{
	return countedMalloc(_size);
}
void operator delete(void* _p) noexcept
{
	std::free(_p);
}
void operator delete[](void* _p) noexcept
{
	std::free(_p);
}
void operator delete(void* _p, size_t) noexcept
{
	std::free(_p);
}
void operator delete[](void* _p, size_t) noexcept
{
	std::free(_p);
}
void operator delete(void* _p, const std::nothrow_t&) noexcept
{
	std::free(_p);
}
void operator delete[](void* _p, const std::nothrow_t&) noexcept
{
	std::free(_p);
}

namespace
{
	using Bytes = std::vector<uint8_t>;

	// What a host sends while playing and editing, block by block: a note, its release and a
	// controller every block, a single and a multi parameter change of a few parameters (so that
	// they merge while a dump is on the line), and once a cycle a single dump. Well below what the
	// serial line takes, so that the queues settle. All built before anything is counted.
	struct Traffic
	{
		static constexpr int cycle = 24; // blocks from one dump to the next

		Bytes dump = Bytes(392, 0x11);
		std::vector<Bytes> noteOns, noteOffs, controllers, singles, multis;

		Traffic()
		{
			dump[0] = 0xF0;
			dump[1] = 0x3E;
			dump[2] = 0x10;
			dump[4] = 0x10;
			dump.back() = 0xF7;
			for (uint8_t v = 0; v < 128; ++v)
			{
				noteOns.push_back({0x90, static_cast<uint8_t>(60 + v % 12), 0x64});
				noteOffs.push_back({0x80, static_cast<uint8_t>(60 + (v + 11) % 12), 0x00});
				controllers.push_back({0xB0, 0x01, v});
				singles.push_back({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x00, 0x00, static_cast<uint8_t>(v % 4), v, 0xF7});
				multis.push_back({0xF0, 0x3E, 0x10, 0x00, 0x21, 0x00, static_cast<uint8_t>(v % 3), v, 0xF7});
			}
		}

		// _send(message) for each message of block _block.
		template <typename F> void block(const int _block, F&& _send) const
		{
			const auto v = static_cast<size_t>(_block & 0x7F);
			_send(noteOns[v]);
			if (_block % cycle == 0)
				_send(dump);
			_send(singles[v]);
			_send(noteOffs[v]);
			_send(multis[v]);
			_send(controllers[v]);
		}
	};

	struct Audio
	{
		static constexpr uint32_t frames = 512;
		std::vector<float> in[2], out[6];
		const float* ins[2];
		float* outs[6];
		Audio()
		{
			for (size_t c = 0; c < 2; ++c)
			{
				in[c].assign(frames, 0.0f);
				ins[c] = in[c].data();
			}
			for (size_t c = 0; c < 6; ++c)
			{
				out[c].assign(frames, 0.0f);
				outs[c] = out[c].data();
			}
		}
	};
} // namespace

// Through the whole instrument with the echo firmware: the host's block stages the messages,
// passes them to the firmware's input queue and the serial line, runs the chips and collects
// what the firmware sent back. After a warm-up with the same traffic nothing allocates.
TEST(SteadyMidi, TheAudioThreadAllocatesNothingWhileMidiFlowsIn)
{
	kxTest::Watchdog watchdog{std::chrono::seconds(240)};
	kxTest::TempFile imageFile{"allocationImage.bin", kxTest::twoChipImage()};
	auto instrument = std::make_unique<kxLib::Instrument>(0, imageFile.path());
	ASSERT_TRUE(instrument->isValid());
	ASSERT_TRUE(kxTest::waitUntil([&] { return instrument->isBootCompleted() && instrument->getInstrumentSamples() != 0; },
								  [&] { instrument->processNoAudio(8, 0); }));

	const Traffic traffic;
	Audio audio;
	Bytes out, echoed;
	out.reserve(4096);
	echoed.reserve(1 << 20);
	int next = 0;
	// The allocations of one cycle of blocks on this thread.
	const auto cycle = [&]
	{
		g_allocations = 0;
		{
			CountedScope counting;
			for (int i = 0; i < Traffic::cycle; ++i, ++next)
			{
				traffic.block(next, [&](const Bytes& _m) { instrument->sendMidi(_m); });
				instrument->process(audio.ins, audio.outs, Audio::frames, 0);
				instrument->readMidiOut(out);
				echoed.insert(echoed.end(), out.begin(), out.end());
			}
		}
		return g_allocations.load();
	};

	// Warm-up: the queues grow to what this traffic needs, which depends a little on how far the
	// chips run ahead of the blocks. Steady once a whole cycle needs nothing more.
	int warmUp = 0;
	while (cycle() != 0 && ++warmUp < 30)
	{
	}
	ASSERT_LT(warmUp, 30) << "every cycle allocates";
	RecordProperty("warmUpCycles", warmUp);
	const size_t echoedBefore = echoed.size();

	constexpr int measured = 10;
	for (int c = 0; c < measured; ++c)
		EXPECT_EQ(cycle(), 0u) << "cycle " << c << " after " << warmUp << " of warm-up";

	// The traffic did flow: the firmware echoed the dumps and a great deal of the rest.
	size_t dumps = 0;
	for (size_t i = echoedBefore; i + 4 < echoed.size(); ++i)
		dumps += echoed[i] == 0xF0 && echoed[i + 4] == 0x10 ? 1 : 0;
	EXPECT_GE(dumps, measured - 2u);
	EXPECT_GT(echoed.size() - echoedBefore, static_cast<size_t>(measured) * Traffic::cycle * 9);
}

namespace
{
	// The microcontroller without a program: its serial module is all this needs.
	struct BareMicrocontroller : mc68k::Mc68k
	{
		uint16_t readImm16(uint32_t) override { return 0x4E71; }
	};
} // namespace

// The other side of the queues, on the thread that counts: the firmware's reads of the serial
// data register drain the line, and each drain puts the next message on it. Once with a line
// that keeps up, once with one that falls behind, so that the lanes also push out old messages:
// only the first loss is logged at once (the test's log capture allocates), the rest waits for
// the interval.
TEST(SteadyMidi, TheSerialLineTakesTheQueuesWithoutAllocating)
{
	const Traffic traffic;
	for (const size_t lineBytes : {size_t{80}, size_t{12}})
	{
		kxTest::LogCapture log;
		BareMicrocontroller mc;
		auto& qsm = mc.getQsm();
		mc.write16(mc68k::Qsm::SCCR1, mc68k::Qsm::RE);
		kxLib::MidiInQueue queue({[&] { return qsm.isSciRxQueueEmpty(); },
								  [&](const uint8_t* _b, size_t _n)
								  {
									  for (size_t i = 0; i < _n; ++i)
										  qsm.writeSciRxData(_b[i]);
								  }},
								 64, 1024, std::chrono::hours(1));
		qsm.setSciRxDrainedCallback([&] { queue.onLineFree(); });

		Bytes taken;
		taken.reserve(1 << 20);
		const auto block = [&](const int _i)
		{
			traffic.block(_i, [&](const Bytes& _m) { queue.push(_m); });
			for (size_t b = 0; b < lineBytes && !qsm.isSciRxQueueEmpty(); ++b)
				taken.push_back(static_cast<uint8_t>(mc.read16(mc68k::Qsm::SCDR)));
		};

		for (int i = 0; i < 4 * Traffic::cycle; ++i)
			block(i);
		const auto before = queue.getCounts();
		const size_t takenBefore = taken.size();

		g_allocations = 0;
		{
			CountedScope counting;
			for (int i = 0; i < 8 * Traffic::cycle; ++i)
				block(i);
		}
		EXPECT_EQ(g_allocations.load(), 0u) << lineBytes;

		const auto after = queue.getCounts();
		EXPECT_GT(after.coalesced, before.coalesced) << lineBytes;
		EXPECT_EQ(after.droppedMessages > before.droppedMessages, lineBytes < 53) << lineBytes;
		EXPECT_GT(taken.size() - takenBefore, 8u * Traffic::cycle * lineBytes / 2) << lineBytes;
	}
}

namespace
{
	// A host and its editor talking to the instrument in system-exclusive messages, block by block:
	// every block a parameter change of the edit buffer's single, a request for that parameter and
	// one for the whole single, which the patch store answers; once a cycle a single dump, whole
	// and once in two pieces, and the front panel's display asked for. The bytes are raw, as a
	// host delivers them: each block's events are built from them on the audio thread.
	struct SysexTraffic
	{
		static constexpr int cycle = 24;
		static constexpr size_t singleSize = kxLib::State::dumpOf(kxLib::State::DumpType::Single).dumpSize;

		Bytes dump = orvekTest::editBufferSingleDump(0x05);
		Bytes dumpHead, dumpTail, lcdRequest;
		std::vector<Bytes> changes, parameterRequests;
		const Bytes singleRequest{0xF0, 0x3E, 0x10, 0x00, 0x00, 0x20, 0x00, 0xF7};

		SysexTraffic()
		{
			EXPECT_NE(dump[dump.size() - 2], 0x04);
			dumpHead.assign(dump.begin(), dump.begin() + 100);
			dumpTail.assign(dump.begin() + 100, dump.end());
			synthLib::SysexBytes lcd;
			kxLib::FrontPanelRemote::writeHeader(lcd, kxLib::FrontPanelRemote::CommandLcd);
			lcdRequest.assign(lcd.begin(), lcd.end());
			lcdRequest.push_back(0xF7);
			for (uint8_t v = 0; v < 128; ++v)
			{
				const uint8_t index = static_cast<uint8_t>(10 + v % 64);
				// Never 04 F7, the end of a global dump request, on which the test firmware answers
				// with a global dump of its own.
				const uint8_t value = static_cast<uint8_t>(0x40 | v);
				changes.push_back({0xF0, 0x3E, 0x10, 0x00, 0x20, 0x00, 0x00, index, value, 0xF7});
				parameterRequests.push_back({0xF0, 0x3E, 0x10, 0x00, 0x30, 0x00, 0x00, index, 0xF7});
			}
		}

		// _send(bytes, source) for each message of block _block.
		template <typename F> void block(const int _block, F&& _send) const
		{
			const auto v = static_cast<size_t>(_block & 0x7F);
			const int phase = _block % cycle;
			if (phase == 0)
				_send(dump, synthLib::MidiEventSourceHost);
			if (phase == cycle / 2)
			{
				_send(dumpHead, synthLib::MidiEventSourceHost);
				_send(dumpTail, synthLib::MidiEventSourceHost);
				_send(lcdRequest, synthLib::MidiEventSourceEditor);
			}
			_send(changes[v], synthLib::MidiEventSourceEditor);
			_send(parameterRequests[v], synthLib::MidiEventSourceHost);
			_send(singleRequest, synthLib::MidiEventSourceHost);
		}
	};

	bool isWhole(const synthLib::SysexBytes& _m)
	{
		return _m.size() >= 2 && _m.front() == 0xF0 && _m.back() == 0xF7 &&
			   std::none_of(_m.begin() + 1, _m.end() - 1, [](const uint8_t _b) { return _b >= 0x80; });
	}
} // namespace

// Both directions through the plug-in core and the device at a host rate that needs the
// resampler: the host's messages are queued, reassembled and routed to the patch store and the
// firmware, the store's answers and the firmware's echoes come back through the parser and the
// store as events. After a warm-up with the same traffic nothing allocates, and every answer
// comes out whole and in the order asked.
TEST(SteadyMidi, SysexInAndOutThroughTheCoreAndTheDeviceAllocatesNothing)
{
	kxTest::Watchdog watchdog{std::chrono::seconds(240)};
	kxTest::TempFile imageFile{"allocationDeviceImage.bin", kxTest::twoChipImage()};
	auto device = std::make_unique<kxLib::Device>(imageFile.path(), "");
	ASSERT_TRUE(device->isValid());
	synthLib::PluginCore core(device.get());
	core.setHostSamplerate(48000.0f);
	core.setBlockSize(Audio::frames);

	const SysexTraffic traffic;
	Audio audio;
	synthLib::AudioInputs ins{audio.ins[0], audio.ins[1], nullptr, nullptr};
	synthLib::AudioOutputs outs{};
	for (size_t c = 0; c < 6; ++c)
		outs[c] = audio.outs[c];
	ASSERT_TRUE(kxTest::waitUntil([&] { return device->getInstrument().getInstrumentSamples() != 0; },
								  [&] { core.process(ins, outs, Audio::frames, 0.0f, 0.0f, false); }));

	std::vector<synthLib::SMidiEvent> out;
	out.reserve(1024);
	struct Seen
	{
		size_t messages = 0, broken = 0, singles = 0, parameters = 0, outOfOrder = 0, panel = 0;
		int lastIndex = -1;
	} seen;
	int next = 0;
	const auto cycle = [&]
	{
		g_allocations = 0;
		{
			CountedScope counting;
			for (int i = 0; i < SysexTraffic::cycle; ++i, ++next)
			{
				traffic.block(next,
							  [&](const Bytes& _m, const int32_t _source)
							  {
								  synthLib::SMidiEvent ev(0, 0, 0, 0, _source);
								  ev.sysex.assign(_m.begin(), _m.end());
								  core.addMidiEvent(ev);
							  });
				core.process(ins, outs, Audio::frames, 0.0f, 0.0f, false);
				core.getMidiOut(out);
				for (const auto& e : out)
				{
					if (e.sysex.empty())
						continue;
					// The front panel's messages are the editor's own, framed by their header alone.
					if (e.sysex.size() > 4 && e.sysex[4] == kxLib::FrontPanelRemote::CommandLcd)
					{
						++seen.panel;
						continue;
					}
					++seen.messages;
					seen.broken += isWhole(e.sysex) ? 0 : 1;
					if (e.sysex.size() < 8)
						continue;
					if (e.sysex[4] == 0x10 && e.sysex.size() == SysexTraffic::singleSize)
						++seen.singles;
					else if (e.sysex[4] == 0x30 && e.sysex.size() == 10)
					{
						// Asked for index 10 + v % 64 with v counting blocks: each answer the next.
						const int index = e.sysex[7];
						if (seen.lastIndex >= 0 && index != 10 + (seen.lastIndex - 10 + 1) % 64)
							++seen.outOfOrder;
						seen.lastIndex = index;
						++seen.parameters;
					}
				}
				out.clear();
			}
		}
		return g_allocations.load();
	};

	int warmUp = 0;
	while (cycle() != 0 && ++warmUp < 30)
	{
	}
	ASSERT_LT(warmUp, 30) << "every cycle allocates";
	RecordProperty("warmUpCycles", warmUp);
	const auto before = seen;
	const uint64_t poolBlocks = synthLib::SysexPool::getHeapBlocks();

	constexpr int measured = 10;
	for (int c = 0; c < measured; ++c)
		EXPECT_EQ(cycle(), 0u) << "cycle " << c << " after " << warmUp << " of warm-up";
	EXPECT_EQ(synthLib::SysexPool::getHeapBlocks(), poolBlocks);

	// The store answered every request, the panel every display request, all of it whole.
	constexpr size_t blocks = measured * SysexTraffic::cycle;
	EXPECT_EQ(seen.parameters - before.parameters, blocks);
	EXPECT_GE(seen.singles - before.singles, blocks);
	EXPECT_GE(seen.panel - before.panel, static_cast<size_t>(measured));
	EXPECT_EQ(seen.outOfOrder, 0u);
	EXPECT_EQ(seen.broken, 0u);
}
