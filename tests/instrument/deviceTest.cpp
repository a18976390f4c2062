// The instrument as a synthLib::Device: boot during construction (firmware start, global dump),
// the routing of incoming events to the front-panel remote, the patch state store or the
// firmware, and the order of what comes out.

#include "instrument/device.h"
#include "twoChipImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using kxLib::Device;
using kxLib::FrontPanelRemote;
using synthLib::SMidiEvent;
using namespace std::chrono_literals;

namespace
{
	SMidiEvent sysex(std::vector<uint8_t> _bytes)
	{
		SMidiEvent ev;
		ev.sysex = std::move(_bytes);
		return ev;
	}

	std::vector<uint8_t> frontPanelRequest(uint8_t _command)
	{
		std::vector<uint8_t> m;
		FrontPanelRemote::writeHeader(m, _command);
		m.push_back(0xF7);
		return m;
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

		// Runs blocks until an event satisfies _match; every event read on the way.
		template <typename F> std::vector<SMidiEvent> runUntil(F _match)
		{
			std::vector<SMidiEvent> all;
			for (int i = 0; i < 3000; ++i)
			{
				device->processAudio(audio.ins, audio.outs, 32);
				std::vector<SMidiEvent> out;
				device->readMidiOut(out);
				all.insert(all.end(), out.begin(), out.end());
				for (const auto& e : out)
				{
					if (_match(e))
						return all;
				}
			}
			return all;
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
	EXPECT_FALSE(device->setState(state, synthLib::StateType::Global));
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
	ASSERT_GE(all.front().sysex.size(), 5u);
	EXPECT_EQ(all.front().sysex[4], FrontPanelRemote::CommandLcd);
	ASSERT_TRUE(all.back().sysex.empty());
	EXPECT_EQ(all.back().b, 0x40);
	EXPECT_EQ(all.back().c, 0x7F);
	for (size_t i = 1; i < all.size(); ++i)
		EXPECT_FALSE(!all[i].sysex.empty() && all[i].sysex[4] == FrontPanelRemote::CommandLcd) << i;
}
