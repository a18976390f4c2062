#pragma once

// One item of a system-exclusive packet layout as read from the parameter descriptions.

#include <cstdint>
#include <string>
#include <vector>

namespace pluginLib
{
	enum class MidiDataType
	{
		Null = 0,
		Byte = 1,
		DeviceId = 2,
		Checksum = 3,
		Bank = 4,
		Program = 5,
		Parameter = 6,
		ParameterIndex = 7,
		ParameterValue = 8,
		Page = 9,
		Part = 10
	};

	struct MidiDataDefinition
	{
		MidiDataType type = MidiDataType::Null;

		uint8_t byte = 0;

		std::string paramName;
		uint8_t paramMask = 0xff;
		uint8_t paramShift = 0;
		uint8_t paramPart = 0xff; // 0..15, 0xff = none given

		int32_t checksumFirstIndex = 0;
		int32_t checksumLastIndex = 0; // inclusive
		int32_t checksumInitValue = 0;

		// (init + bytes first..last) & 0x7f, summed in 8 bits. The range must lie inside _data.
		uint8_t calcChecksum(const std::vector<uint8_t>& _data) const
		{
			auto sum = static_cast<uint8_t>(checksumInitValue);
			for (auto i = checksumFirstIndex; i <= checksumLastIndex; ++i)
				sum = static_cast<uint8_t>(sum + _data[static_cast<size_t>(i)]);
			return sum & 0x7f;
		}

		// The bits this item occupies in its byte for a value.
		uint8_t getMaskedValue(const uint8_t _value) const { return static_cast<uint8_t>((_value & paramMask) << paramShift); }

		uint8_t getBits() const { return getMaskedValue(0xff); }
	};
} // namespace pluginLib
