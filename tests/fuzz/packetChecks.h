#pragma once

// Promises of the system-exclusive layouts that hold for any layout the descriptions accept: a
// message built from a complete set of values parses, and a message that parses can be built
// again from the values it gave.

#include "fuzzSupport.h"

#include "pluginParams/midiPacket.h"
#include "pluginParams/parameterDescriptions.h"

#include <vector>

namespace orvekFuzz
{
	// Builds the packet from _data and _params (every value the layout asks for) and parses it back.
	inline void checkBuildParses(const pluginLib::ParameterDescriptions& _descriptions, const pluginLib::MidiPacket& _packet,
								 const pluginLib::MidiPacket::Data& _data, const pluginLib::MidiPacket::NamedParamValues& _params)
	{
		std::vector<uint8_t> message;
		FUZZ_CHECK(_packet.create(message, _data, _params), "a packet builds from a complete set of values");
		FUZZ_CHECK(message.size() == _packet.size(), "a built packet has the layout's size");

		pluginLib::MidiPacket::Data data;
		pluginLib::MidiPacket::ParamValues params;
		FUZZ_CHECK(_packet.parse(data, params, _descriptions, message), "a built packet parses");
	}

	// Every value of the layout, from _next.
	template <typename Next>
	void completeValues(const pluginLib::MidiPacket& _packet, pluginLib::MidiPacket::Data& _data,
						pluginLib::MidiPacket::NamedParamValues& _params, Next&& _next)
	{
		using pluginLib::MidiDataType;
		for (const auto& d : _packet.getDefinitions())
		{
			switch (d.type)
			{
			case MidiDataType::Null:
			case MidiDataType::Byte:
			case MidiDataType::Checksum:
				break;
			case MidiDataType::Parameter:
				_params.insert({{d.paramPart, d.paramName}, _next()});
				break;
			default:
				_data.insert({d.type, _next()});
				break;
			}
		}
	}

	// Tries the message on the packet; when it parses, the values it gave build it again.
	inline void checkParseRebuilds(const pluginLib::ParameterDescriptions& _descriptions, const pluginLib::MidiPacket& _packet,
								   const std::vector<uint8_t>& _message)
	{
		pluginLib::MidiPacket::Data data;
		pluginLib::MidiPacket::ParamValues params;
		if (!_packet.parse(data, params, _descriptions, _message))
			return;

		pluginLib::MidiPacket::NamedParamValues named;
		for (const auto& [index, value] : params)
		{
			FUZZ_CHECK(index.index < _descriptions.getDescriptions().size(), "a parsed parameter has a description");
			named.insert({{index.part, _descriptions.getDescriptions()[index.index].name}, value});
		}
		checkBuildParses(_descriptions, _packet, data, named);
	}
} // namespace orvekFuzz
