// Every parameter of the real plug-in processor against the instrument's stored edit buffers, on
// the test firmware: what a host's change leaves there, and what a restored state shows at once.

#include "hostedProcessor.h"
#include "singleDump.h"
#include "slowMachine.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
	using kxPluginTest::Hosted;
	using kxPluginTest::pump;
	using Bytes = std::vector<uint8_t>;

	// Bounds of the waits below, in blocks of 256 samples of the instrument's time (about 12 s):
	// each wait ends as soon as what it waits for has happened.
	constexpr int maxBlocks = 2000;

	// The store addresses parameter p of page g at byte 7 + g * 128 + p of a single.
	constexpr uint32_t firstParamByte = 7;

	// The single the store keeps for a part outside multi mode: bank 0x30, the part as program.
	Bytes storedSingle(Hosted& _h, const uint8_t _part)
	{
		const auto* d = _h.p->getDevice().getPatchState().getSingleDump(0x30, _part);
		return d ? Bytes(d, d + kxLib::State::SingleDump().size()) : Bytes();
	}

	template <typename Done> bool runUntil(Hosted& _h, Done _done)
	{
		for (int b = 0; b < maxBlocks; ++b)
		{
			if (_done())
				return true;
			pump(1);
			_h.run();
		}
		return _done();
	}

	int shown(const pluginLib::Parameter& _p)
	{
		return juce::roundToInt(_p.convertFrom0to1(_p.getValue()));
	}

	// Where a parameter's bits sit in a single, read from the dump layout: its own item, or for a
	// second reading of a byte the whole of the byte at its page and index.
	struct Field
	{
		uint32_t byte;
		uint8_t mask;
		uint8_t shift;
	};

	Field fieldOf(const Controller& _c, const pluginLib::Parameter& _p)
	{
		const auto& d = _p.getDescription();
		const uint32_t byte = firstParamByte + d.page * 128u + d.index;
		for (const auto& def : _c.getMidiPacket("singledump")->getDefinitions())
		{
			if (def.type == pluginLib::MidiDataType::Parameter && def.paramName == d.name)
				return {byte, def.paramMask, def.paramShift};
		}
		return {byte, 0xff, 0};
	}

	// The processor after start-up: the firmware's edit buffer has reached the store and the
	// controller. Then a single of zeros is played in, so that every bit field of the edit buffer
	// holds a value its parameter can show.
	struct Settled
	{
		Hosted h;
		Controller& controller = h.p->getInstrumentController();

		Settled()
		{
			EXPECT_TRUE(h.p->getDevice().isValid());
			EXPECT_TRUE(runUntil(h, [&] { return !controller.getSingleEditBuffer().dump.empty(); }));
			const Bytes zeros = orvekTest::editBufferSingleDump(0);
			controller.sendSingle(zeros);
			EXPECT_TRUE(runUntil(h, [&] { return storedSingle(h, 0) == zeros; }));
		}
	};
} // namespace

// A host's change of any parameter of a part lands in that part's stored single at the byte its
// page and index address: its own bits of it, and nothing else anywhere in the single. A second
// reading of a byte (another effect type's view of a slot, a clocked LFO speed) takes the whole
// byte, and the other readings of that byte show it within their own ranges. The instrument's
// and the multi's settings (pages 100 and up) are not part of a single and change nothing there.
TEST(PluginParameters, EveryHostChangeLandsInTheStoredEditBuffer)
{
	Settled s;
	auto& c = s.controller;
	const auto count = static_cast<uint32_t>(c.getParameterDescriptions().getDescriptions().size());

	for (const uint8_t part : {uint8_t(0), uint8_t(3)})
	{
		// Rounds of parameters with one per byte: two readings of one byte cannot both keep what
		// was set, and bit fields of one byte are checked one at a time.
		std::vector<std::vector<pluginLib::Parameter*>> rounds;
		std::map<uint32_t, size_t> perByte;
		for (uint32_t i = 0; i < count; ++i)
		{
			auto* p = c.getParameter(i, part);
			const auto& d = p->getDescription();
			const bool shared = p->getPart() != part;
			if (!d.isPublic || shared || d.min == d.max)
				continue;
			const auto round = d.page >= 100 ? 0 : perByte[fieldOf(c, *p).byte]++;
			if (rounds.size() <= round)
				rounds.resize(round + 1);
			rounds[round].push_back(p);
		}
		ASSERT_FALSE(rounds.empty());

		for (size_t r = 0; r < rounds.size(); ++r)
		{
			auto expected = storedSingle(s.h, part);
			ASSERT_EQ(expected.size(), 392u);
			std::map<pluginLib::Parameter*, int> set;
			for (auto* p : rounds[r])
			{
				const auto& d = p->getDescription();
				// A value it does not show yet, spread over the range.
				int v = d.min + static_cast<int>((d.index * 37u + d.page * 11u + r) % static_cast<uint32_t>(d.max - d.min + 1));
				if (v == shown(*p))
					v = v == d.max ? d.min : v + 1;
				set[p] = v;
				p->setValueNotifyingHost(p->convertTo0to1(static_cast<float>(v)));
				if (d.page >= 100)
					continue;
				const auto f = fieldOf(c, *p);
				const auto bits = static_cast<uint8_t>(f.mask << f.shift);
				expected[f.byte] = static_cast<uint8_t>((expected[f.byte] & ~bits) | ((v << f.shift) & bits));
			}

			const bool arrived = runUntil(s.h, [&] { return storedSingle(s.h, part) == expected; });
			const auto stored = storedSingle(s.h, part);
			for (size_t b = 0; b < expected.size() && !arrived; ++b)
			{
				if (stored[b] == expected[b])
					continue;
				std::string who;
				for (auto* p : rounds[r])
					who += fieldOf(c, *p).byte == b ? p->getDescription().name + " " : "";
				ADD_FAILURE() << "part " << int(part) << " byte " << b << ": stored " << int(stored[b]) << ", expected " << int(expected[b])
							  << " for " << who;
			}

			for (const auto& [p, v] : set)
			{
				EXPECT_EQ(shown(*p), v) << p->getDescription().name << " of part " << int(part);
				for (const auto* sibling : p->getDerivedParameters())
				{
					const auto& d = sibling->getDescription();
					EXPECT_EQ(shown(*sibling), std::clamp(v, d.min, d.max))
						<< d.name << " reads the byte " << p->getDescription().name << " was set to";
				}
			}
		}
	}
}

namespace
{
	Bytes saveState(Hosted& _h)
	{
		juce::MemoryBlock m;
		_h.p->getStateInformation(m);
		const auto* d = static_cast<const uint8_t*>(m.getData());
		return {d, d + m.getSize()};
	}

	// Where two states part, for a failure message.
	std::string difference(const Bytes& _a, const Bytes& _b)
	{
		size_t i = 0;
		while (i < _a.size() && i < _b.size() && _a[i] == _b[i])
			++i;
		return "sizes " + std::to_string(_a.size()) + " and " + std::to_string(_b.size()) + ", first difference at " + std::to_string(i) +
			   (i < _a.size() && i < _b.size() ? ": " + std::to_string(_a[i]) + " against " + std::to_string(_b[i]) : "");
	}

	void restoreState(Hosted& _h, const Bytes& _state)
	{
		_h.p->setStateInformation(_state.data(), static_cast<int>(_state.size()));
	}

	pluginLib::Parameter& param(Controller& _c, const char* _name, const uint8_t _part = 0)
	{
		return *_c.getParameter(static_cast<uint32_t>(_c.getParameterIndexByName(_name)), _part);
	}

	void hostSets(pluginLib::Parameter& _p, const int _raw)
	{
		_p.setValueNotifyingHost(_p.convertTo0to1(static_cast<float>(_raw)));
	}

	// Audio and the controller's timer for a while: the controller's requests after a restore
	// are answered and parsed.
	void settleFor(Hosted& _h, const int _blocks)
	{
		for (int b = 0; b < _blocks; ++b)
		{
			_h.run();
			pump(2);
		}
	}
} // namespace

// A restored state shows every value at once, and then brings the instrument there: part 0's
// values travel in the restored edit buffer, another part's changed values as parameter changes.
// Once the instrument has answered the controller's requests after the restore, the parameters
// still show the state's values.
TEST(PluginParameters, RestoredStateBringsTheInstrumentToItsValues)
{
	Settled s;
	auto& c = s.controller;
	struct Case
	{
		const char* name;
		uint8_t part;
		int saved, moved;
	};
	const Case cases[] = {
		{"F1Cutoff", 0, 77, 12}, {"Fx1PhaserCenter", 0, 100, 3}, {"VoiceMode", 0, 3, 5}, {"UnisonoCount", 0, 2, 4}, {"F1Cutoff", 3, 55, 9},
	};
	const auto storedIs = [&](const bool _saved)
	{
		for (const auto& k : cases)
		{
			const auto& p = param(c, k.name, k.part);
			const auto f = fieldOf(c, p);
			if (((storedSingle(s.h, k.part)[f.byte] >> f.shift) & f.mask) != (_saved ? k.saved : k.moved))
				return false;
		}
		return true;
	};

	for (const auto& k : cases)
		hostSets(param(c, k.name, k.part), k.saved);
	ASSERT_TRUE(runUntil(s.h, [&] { return storedIs(true); }));
	const auto state = saveState(s.h);

	for (const auto& k : cases)
		hostSets(param(c, k.name, k.part), k.moved);
	ASSERT_TRUE(runUntil(s.h, [&] { return storedIs(false); }));

	restoreState(s.h, state);
	for (const auto& k : cases)
		EXPECT_EQ(shown(param(c, k.name, k.part)), k.saved) << k.name << " of part " << int(k.part) << ", at once";
	EXPECT_EQ(shown(param(c, "Fx1FlangerPolarity")), 1) << "the other reading of the slot's byte";

	EXPECT_TRUE(runUntil(s.h, [&] { return storedIs(true); }));
	settleFor(s.h, 50);
	for (const auto& k : cases)
		EXPECT_EQ(shown(param(c, k.name, k.part)), k.saved) << k.name << " of part " << int(k.part) << ", after the instrument answered";
	EXPECT_TRUE(saveState(s.h) == state) << difference(saveState(s.h), state);
}

// Save, send the instrument other dumps (a multi, a drum set), restore what was saved: the next
// save gives back exactly what was loaded.
TEST(PluginParameters, RestoreReplacesWhatTheInstrumentHeld)
{
	Settled s;
	const auto a = saveState(s.h);

	auto dump = [](const uint8_t _command, const size_t _size, const uint8_t _fill)
	{
		Bytes d(_size, _fill);
		d[0] = 0xF0;
		d[1] = 0x3E;
		d[2] = 0x10;
		d[4] = _command;
		d[5] = 0x20;
		d[6] = 0;
		d[7] = 1;
		d[12] = 4;
		d.back() = 0xF7;
		kxLib::State::updateChecksum(d.data(), d.size());
		return d;
	};
	juce::MidiBuffer in;
	for (const auto& d : {dump(0x11, 394, 0x21), dump(0x12, 393, 0x22)})
		in.addEvent(juce::MidiMessage(d.data(), static_cast<int>(d.size())), 0);
	s.h.run(in);
	ASSERT_EQ(saveState(s.h).size(), a.size() + 394 + 393);

	restoreState(s.h, a);
	EXPECT_TRUE(saveState(s.h) == a) << difference(saveState(s.h), a);
	settleFor(s.h, 50);
	EXPECT_TRUE(saveState(s.h) == a) << "after the instrument answered the controller: " << difference(saveState(s.h), a);
}

// A chunk saved before the parameter section existed (the header and the instrument's dumps)
// still loads, and the edit buffer's parameters show its single's values at once.
TEST(PluginParameters, ChunkWithoutParameterSectionStillLoads)
{
	Settled s;
	auto& cutoff = param(s.controller, "F1Cutoff");
	hostSets(cutoff, 77);
	ASSERT_TRUE(runUntil(s.h, [&] { return storedSingle(s.h, 0)[fieldOf(s.controller, cutoff).byte] == 77; }));

	auto older = saveState(s.h);
	older.resize(pluginLib::parameterState::find(older, 2));
	ASSERT_LT(older.size(), saveState(s.h).size());
	ASSERT_EQ(older.back(), 0xF7);

	hostSets(cutoff, 5);
	restoreState(s.h, older);
	EXPECT_EQ(shown(cutoff), 77);
	settleFor(s.h, 50);
	EXPECT_EQ(shown(cutoff), 77);
	EXPECT_EQ(storedSingle(s.h, 0)[fieldOf(s.controller, cutoff).byte], 77);
}

// A change made on the message thread is handed over there: before any block runs, the store
// holds it and nothing of it waits in the plug-in core's queue for processBlock.
TEST(PluginParameters, AChangeReachesTheStoreWithoutABlock)
{
	Settled s;
	settleFor(s.h, 50);
	auto& cutoff = param(s.controller, "F1Cutoff");
	const int value = shown(cutoff) == 90 ? 91 : 90;

	// The message loop only: the value's listeners hear of it there.
	hostSets(cutoff, value);
	EXPECT_TRUE(orvekTest::waitUntil([&] { return storedSingle(s.h, 0)[fieldOf(s.controller, cutoff).byte] == value; }, [] { pump(1); }));
	EXPECT_EQ(s.controller.getPendingParameterChangeCount(), 0u);
	EXPECT_EQ(s.h.p->getPlugin().getMidiInBacklogBytes(), s.h.p->getDevice().getMidiInBacklogBytes()) << "nothing waits for a block";
}
