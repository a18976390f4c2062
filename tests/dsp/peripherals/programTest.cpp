#include "peripheralsTestFixture.h"

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

// The serial audio interface and the host port driven by real DSP programs (assembled by a56)
// on a DSP thread. Needs the move, shift and mask instructions of the interpreter: a program
// that reaches an instruction that only reports "Not Implemented" fails its test, naming it.

namespace dsp56k::test
{
	namespace
	{
		using namespace std::chrono_literals;

		constexpr TWord Start = 0x100;

		void loadA56(DSP& _dsp, const char* _file)
		{
			std::ifstream in(_file);
			ASSERT_TRUE(in.good()) << _file;
			std::string line;
			while (std::getline(in, line))
			{
				std::stringstream ss(line);
				std::string kind;
				TWord addr = 0, word = 0;
				ss >> kind >> std::hex >> addr >> word;
				if (kind == "P")
					_dsp.memWriteP(addr, word);
			}
			_dsp.reg.pc = Start;
		}

		// Runs the program on the test thread with input to spare; the instructions it reaches
		// that are not implemented yet (a missing one can derail the rest), or an empty string.
		std::string pendingInstruction(const char* _file, const std::function<void(PeripheralsDsp&)>& _feed)
		{
			auto d = std::make_unique<PeripheralsDsp>();
			loadA56(d->dsp, _file);
			_feed(*d);
			CapturedLog log;
			for (int i = 0; i < 20000; ++i)
				d->dsp.exec();
			std::lock_guard lock(log.mutex);
			std::string missing;
			for (const auto& l : log.lines)
			{
				const auto at = l.find("Not Implemented: ");
				if (at == std::string::npos)
					continue;
				const auto name = "'" + l.substr(at + 17, l.find('\n', at) - at - 17) + "'";
				if (missing.find(name) == std::string::npos)
					missing += (missing.empty() ? "" : ", ") + name;
			}
			return missing;
		}
	} // namespace

	TEST(DspPrograms, EsaiGainProgramTransformsEverySlot)
	{
		const auto pending = pendingInstruction(ORVEK_A56_ESAI_GAIN,
												[](PeripheralsDsp& _d)
												{
													for (int i = 0; i < 64; ++i)
														_d.esai().getAudioInputs().push_back({});
												});
		ASSERT_TRUE(pending.empty()) << "the interpreter does not implement " << pending;

		auto d = std::make_unique<PeripheralsDsp>();
		loadA56(d->dsp, ORVEK_A56_ESAI_GAIN);
		d->clock().setPredefinedCyclesPerSample(200);
		auto& esai = d->esai();
		CapturedLog log;
		DspRunner runner(*d, {});

		constexpr uint32_t Samples = 512;
		std::vector<TWord> left(Samples), right(Samples);
		for (uint32_t i = 0; i < Samples; ++i)
		{
			left[i] = i * 0x101;
			right[i] = 0x200000 + i;
		}
		auto audio = std::async(std::launch::async,
								[&]
								{
									std::vector<std::vector<TWord>> out(4, std::vector<TWord>(Samples));
									const TWord* in[8] = {left.data(), right.data()};
									esai.processAudioInput(in, Samples, 0);
									TWord* o[12] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
									esai.processAudioOutput(o, Samples);
									return out;
								});
		const bool finished = audio.wait_for(60s) == std::future_status::ready;
		runner.stop();
		ASSERT_TRUE(finished);
		const auto out = audio.get();
		for (uint32_t i = 0; i < Samples; ++i)
		{
			ASSERT_EQ(out[0][i], 2 * left[i]) << i;
			ASSERT_EQ(out[1][i], 2 * right[i]) << i;
			ASSERT_EQ(out[2][i], left[i]) << i;
			ASSERT_EQ(out[3][i], right[i]) << i;
		}
	}

	TEST(DspPrograms, HostEchoProgramAnswersEveryHostWord)
	{
		const auto pending = pendingInstruction(ORVEK_A56_HOST_ECHO, [](PeripheralsDsp& _d) { _d.hdi08().writeRX(1); });
		ASSERT_TRUE(pending.empty()) << "the interpreter does not implement " << pending;

		auto d = std::make_unique<PeripheralsDsp>();
		loadA56(d->dsp, ORVEK_A56_HOST_ECHO);
		CapturedLog log;
		DspRunner runner(*d, {});
		auto host = std::async(std::launch::async,
							   [&]
							   {
								   std::vector<TWord> echoed;
								   for (TWord i = 0; i < 200; ++i)
								   {
									   d->hdi08().writeRX(0x10000 + i);
									   while (!d->hdi08().hasTX())
										   std::this_thread::yield();
									   echoed.push_back(d->hdi08().readTX());
									   d->hdi08().addPendingTxInterrupt();
								   }
								   return echoed;
							   });
		const bool finished = host.wait_for(60s) == std::future_status::ready;
		runner.stop();
		ASSERT_TRUE(finished);
		const auto echoed = host.get();
		for (TWord i = 0; i < echoed.size(); ++i)
			ASSERT_EQ(echoed[i], 0x10000 + i);
	}
} // namespace dsp56k::test
