// The parameter-description reader on any text. Whatever it keeps obeys the rules it checks:
// ranges inside 0..127 with the default among them, names that find their own description,
// value lists and links that point inside their tables, and packet layouts that build messages
// which parse again.

#include "packetChecks.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	using namespace pluginLib;

	const ParameterDescriptions descriptions(std::string(reinterpret_cast<const char*>(_data), _size));
	const auto& descs = descriptions.getDescriptions();

	for (const auto& d : descs)
	{
		FUZZ_CHECK(0 <= d.min && d.min <= d.max && d.max <= 127, "a kept range lies inside 0..127");
		FUZZ_CHECK(d.min <= d.defaultValue && d.defaultValue <= d.max, "a kept default lies inside its range");
		FUZZ_CHECK(d.index < 128, "indices of 128 and above fold into the page");
		FUZZ_CHECK(!d.name.empty(), "a kept description has a name");

		uint32_t index = 0;
		FUZZ_CHECK(descriptions.getIndexByName(index, d.name), "a kept name is found");
		FUZZ_CHECK(index < descs.size() && descs[index].name == d.name, "a name finds its own description");

		for (const auto& [text, position] : d.valueList.textToValue)
			FUZZ_CHECK(position < d.valueList.texts.size() && d.valueList.texts[position] == text, "a value text finds its position");
	}

	for (const auto& link : descriptions.getParameterLinks())
	{
		FUZZ_CHECK(link.source < descs.size() && link.dest < descs.size() && link.source != link.dest, "a link joins two descriptions");
		FUZZ_CHECK(link.conditionValues.empty() || link.conditionParameter < descs.size(), "a link's condition has a description");
	}

	// The input's bytes, round and round, as the values to build with.
	size_t next = 0;
	auto value = [&]() -> uint8_t { return _size ? _data[next++ % _size] : 0; };
	for (const auto& [name, packet] : descriptions.getMidiPackets())
	{
		FUZZ_CHECK(packet.getName() == name, "a packet is stored under its name");
		MidiPacket::Data data;
		MidiPacket::NamedParamValues params;
		orvekFuzz::completeValues(packet, data, params, value);
		orvekFuzz::checkBuildParses(descriptions, packet, data, params);
	}
	return 0;
}
