#pragma once

// A system-exclusive message layout: builds messages from fixed bytes, data values and
// parameter values (checksums last) and recognises incoming ones. Immutable after construction;
// any thread may use a const packet.

#include "pluginParams/midiTypes.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace pluginLib
{
	class ParameterDescriptions;

	class MidiPacket
	{
	public:
		static constexpr uint32_t InvalidIndex = 0xffffffff;

		using Data = std::map<MidiDataType, uint8_t>;

		struct NamedParam
		{
			uint8_t part;
			std::string name;

			bool operator<(const NamedParam& _p) const
			{
				if (part != _p.part)
					return part < _p.part;
				return name < _p.name;
			}
		};
		using NamedParamValues = std::map<NamedParam, uint8_t>;

		struct ParamIndex
		{
			uint8_t part;
			uint32_t index; // description index

			bool operator<(const ParamIndex& _p) const
			{
				if (part != _p.part)
					return part < _p.part;
				return index < _p.index;
			}
			bool operator==(const ParamIndex& _p) const { return part == _p.part && index == _p.index; }
		};

		struct ParamIndexHash
		{
			size_t operator()(const ParamIndex& _p) const
			{
				return std::hash<uint64_t>()((static_cast<uint64_t>(_p.part) << 32) | _p.index);
			}
		};

		using ParamIndices = std::set<ParamIndex>;
		using ParamValues = std::unordered_map<ParamIndex, uint8_t, ParamIndexHash>;

		MidiPacket() = default;
		MidiPacket(std::string _name, std::vector<MidiDataDefinition>&& _definitions);

		// _dst becomes byteSize bytes. False (logged) when a data or parameter value is missing;
		// _dst then holds a partial message.
		bool create(std::vector<uint8_t>& _dst, const Data& _data, const NamedParamValues& _paramValues) const;
		bool create(std::vector<uint8_t>& _dst, const Data& _data) const;

		// False when the length or a fixed byte differs, or a parameter is unknown. A checksum
		// mismatch is logged and tolerated. The caller empties both sets first.
		bool parse(Data& _data, ParamValues& _parameterValues, const ParameterDescriptions& _parameters,
				   const std::vector<uint8_t>& _src) const;

		bool getParameterIndices(ParamIndices& _indices, const ParameterDescriptions& _parameters) const;
		bool getDefinitionsForByteIndex(std::vector<const MidiDataDefinition*>& _result, uint32_t _byteIndex) const;
		bool getParameterIndicesForByteIndex(std::vector<ParamIndex>& _result, const ParameterDescriptions& _parameters,
											 uint32_t _byteIndex) const;

		uint32_t getByteIndexForType(MidiDataType _type) const;
		uint32_t getByteIndexForParameterName(const std::string& _name) const;

		const std::string& getName() const { return m_name; }
		const std::vector<MidiDataDefinition>& getDefinitions() const { return m_definitions; }
		uint32_t size() const { return m_byteSize; }
		bool hasParameters() const { return m_hasParameters; }

	private:
		std::string m_name;
		std::vector<MidiDataDefinition> m_definitions;
		std::map<uint32_t, uint32_t> m_definitionToByte;
		std::vector<std::vector<uint32_t>> m_byteToDefinitions;
		uint32_t m_byteSize = 0;
		bool m_hasParameters = false;
	};
} // namespace pluginLib
