// Incoming system-exclusive messages against every packet layout of the descriptions, the
// instrument's own layouts and the shipped description file where the build has one: a message
// either does not parse or gives values from which the same layout builds a message that parses.

#include "kxLayouts.h"
#include "packetChecks.h"

#include "synth/os.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
	std::vector<std::unique_ptr<pluginLib::ParameterDescriptions>> loadLayouts()
	{
		std::vector<std::unique_ptr<pluginLib::ParameterDescriptions>> layouts;
		layouts.push_back(std::make_unique<pluginLib::ParameterDescriptions>(orvekFuzz::makeKxDescriptions()));
#ifdef ORVEK_FUZZ_SHIPPED_DESCRIPTIONS
		std::vector<uint8_t> shipped;
		FUZZ_CHECK(synthLib::readFile(shipped, ORVEK_FUZZ_SHIPPED_DESCRIPTIONS), "reading the shipped descriptions");
		layouts.push_back(std::make_unique<pluginLib::ParameterDescriptions>(std::string(shipped.begin(), shipped.end())));
#endif
		for (const auto& l : layouts)
			FUZZ_CHECK(!l->getMidiPackets().empty(), "the layouts load");
		return layouts;
	}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	static const auto layouts = loadLayouts();

	const auto message = orvekFuzz::toVector(_data, _size);
	for (const auto& descriptions : layouts)
	{
		for (const auto& [name, packet] : descriptions->getMidiPackets())
			orvekFuzz::checkParseRebuilds(*descriptions, packet, message);
	}
	return 0;
}
