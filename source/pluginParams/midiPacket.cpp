/*
 * Sorts an ordered list of layout items into bytes once, in the constructor, then uses that map
 * both ways: create fills a message byte by byte, and parse takes one apart into data and
 * parameter values. Items whose bits do not overlap share a byte. create leaves checksums until
 * the other bytes are in place, while parse checks them as it meets them. The lookups find the
 * byte of an item or the parameters of a byte.
 */
#include "pluginParams/midiPacket.h"

#include "pluginParams/parameterDescriptions.h"

#include "dsp/core/logging.h"

namespace pluginLib
{
	namespace
	{
		// Packets read from the descriptions have their ranges checked; one built by hand may not.
		bool checksumRangeValid(const MidiDataDefinition& _d, const size_t _size)
		{
			// The first two tests also rule out a negative last index, so the cast cannot wrap to
			// a huge number. With _size 10, the range 1-9 passes and 1-10 fails.
			return _d.checksumFirstIndex >= 0 && _d.checksumLastIndex >= _d.checksumFirstIndex &&
				   static_cast<size_t>(_d.checksumLastIndex) < _size;
		}
	} // namespace

	MidiPacket::MidiPacket(std::string _name, std::vector<MidiDataDefinition>&& _definitions)
		: m_name(std::move(_name)), m_definitions(std::move(_definitions))
	{
		uint8_t usedBits = 0;
		uint32_t byteIndex = 0;

		m_byteToDefinitions.resize(1);

		for (uint32_t i = 0; i < m_definitions.size(); ++i)
		{
			const auto& d = m_definitions[i];

			const auto bits = d.getBits();

			// An item that needs a bit already taken starts the next byte. Mask 0x0f with shift 4,
			// then with shift 0, takes 0xf0 and 0x0f, which share a byte; a following item with
			// mask 0xff opens byte 1.
			if (usedBits & bits)
			{
				++byteIndex;
				usedBits = 0;
				m_byteToDefinitions.resize(byteIndex + 1);
			}

			usedBits |= bits;

			m_definitionToByte.insert({i, byteIndex});
			m_byteToDefinitions[byteIndex].push_back(i);

			if (d.type == MidiDataType::Parameter)
				m_hasParameters = true;
		}

		m_byteSize = byteIndex + 1;
	}

	bool MidiPacket::create(std::vector<uint8_t>& _dst, const Data& _data, const NamedParamValues& _paramValues) const
	{
		_dst.assign(m_byteSize, 0);

		// A checksum may cover bytes that come after it, so only its position is noted for now.
		// The map is walked in rising byte order, so a checksum that covers an earlier one sums
		// its final value.
		std::map<uint32_t, uint32_t> pendingChecksums; // byte position -> definition

		for (uint32_t b = 0; b < m_byteToDefinitions.size(); ++b)
		{
			for (const auto i : m_byteToDefinitions[b])
			{
				const auto& d = m_definitions[i];

				switch (d.type)
				{
				case MidiDataType::Null:
					_dst[b] = 0;
					break;
				case MidiDataType::Byte:
					_dst[b] = d.byte;
					break;
				case MidiDataType::Checksum:
					pendingChecksums.insert({b, i});
					break;
				case MidiDataType::Parameter:
				{
					const auto it = _paramValues.find(NamedParam{d.paramPart, d.paramName});
					if (it == _paramValues.end())
					{
						LOG("Failed to find value for parameter " << d.paramName << ", part " << static_cast<int>(d.paramPart));
						return false;
					}
					// ORed in, since other parameters may own the rest of the byte: value 5 under
					// mask 0x0f and shift 4 adds 0x50, then value 3 with shift 0 makes it 0x53.
					_dst[b] |= d.getMaskedValue(it->second);
					break;
				}
				default:
				{
					const auto it = _data.find(d.type);
					if (it == _data.end())
					{
						LOG("Failed to find data of type " << static_cast<int>(d.type) << " to fill byte " << b << " of midi packet");
						return false;
					}
					_dst[b] = it->second;
					break;
				}
				}
			}
		}

		for (const auto& [b, i] : pendingChecksums)
		{
			const auto& d = m_definitions[i];
			if (!checksumRangeValid(d, _dst.size()))
			{
				LOG("Checksum range " << d.checksumFirstIndex << "-" << d.checksumLastIndex << " exceeds midi packet " << m_name);
				return false;
			}
			// With init 0, bytes 0x41 and 0x50 sum to 0x91, stored as 0x11.
			_dst[b] = d.calcChecksum(_dst);
		}

		return true;
	}

	bool MidiPacket::create(std::vector<uint8_t>& _dst, const Data& _data) const
	{
		return create(_dst, _data, {});
	}

	bool MidiPacket::parse(Data& _data, ParamValues& _parameterValues, const ParameterDescriptions& _parameters,
						   const std::vector<uint8_t>& _src) const
	{
		if (_src.size() != m_byteSize)
			return false;

		for (uint32_t b = 0; b < m_byteToDefinitions.size(); ++b)
		{
			const auto s = _src[b];

			for (const auto i : m_byteToDefinitions[b])
			{
				const auto& d = m_definitions[i];

				switch (d.type)
				{
				case MidiDataType::Null:
					break;
				case MidiDataType::Byte:
					if (d.byte != s)
						return false;
					break;
				case MidiDataType::Checksum:
				{
					if (!checksumRangeValid(d, _src.size()))
						return false;
					const auto checksum = d.calcChecksum(_src);
					if (checksum != s)
					{
						LOG("Packet checksum error, calculated " << HEX(static_cast<int>(checksum)) << " but data contains "
																 << HEX(static_cast<int>(s)));
					}
					break;
				}
				case MidiDataType::Parameter:
				{
					uint32_t index;
					if (!_parameters.getIndexByName(index, d.paramName))
					{
						LOG("Failed to find named parameter " << d.paramName << " while parsing midi packet, midi byte " << b);
						return false;
					}
					// Undoes getMaskedValue by shifting before masking: from 0x53, shift 4 with
					// mask 0x0f yields 5.
					const auto value = static_cast<uint8_t>((s >> d.paramShift) & d.paramMask);
					// insert keeps an entry already there, so a value left from an earlier parse
					// would hide the new one.
					_parameterValues.insert({ParamIndex{d.paramPart, index}, value});
					break;
				}
				default:
					_data.insert({d.type, s});
					break;
				}
			}
		}
		return true;
	}

	bool MidiPacket::getParameterIndices(ParamIndices& _indices, const ParameterDescriptions& _parameters) const
	{
		if (!m_hasParameters)
			return true;

		for (const auto& d : m_definitions)
		{
			if (d.type != MidiDataType::Parameter)
				continue;

			uint32_t index;
			if (!_parameters.getIndexByName(index, d.paramName))
			{
				LOG("Failed to retrieve index for parameter " << d.paramName);
				return false;
			}
			_indices.insert(ParamIndex{d.paramPart, index});
		}
		return true;
	}

	bool MidiPacket::getDefinitionsForByteIndex(std::vector<const MidiDataDefinition*>& _result, const uint32_t _byteIndex) const
	{
		if (_byteIndex >= m_byteToDefinitions.size())
			return false;

		// The pointers lead into this packet's own list and must not outlive it. They are appended
		// to what _result already holds.
		for (const auto i : m_byteToDefinitions[_byteIndex])
			_result.push_back(&m_definitions[i]);
		return true;
	}

	bool MidiPacket::getParameterIndicesForByteIndex(std::vector<ParamIndex>& _result, const ParameterDescriptions& _parameters,
													 const uint32_t _byteIndex) const
	{
		std::vector<const MidiDataDefinition*> definitions;
		if (!getDefinitionsForByteIndex(definitions, _byteIndex))
			return false;

		for (const auto* d : definitions)
		{
			uint32_t index;
			if (!_parameters.getIndexByName(index, d->paramName))
			{
				LOG("Failed to retrieve index for parameter " << d->paramName);
				return false;
			}
			_result.push_back(ParamIndex{d->paramPart, index});
		}
		return true;
	}

	uint32_t MidiPacket::getByteIndexForType(const MidiDataType _type) const
	{
		for (uint32_t i = 0; i < m_definitions.size(); ++i)
		{
			// The first match in layout order wins. The at call finds an entry because the
			// constructor gave each definition a byte.
			if (m_definitions[i].type == _type)
				return m_definitionToByte.at(i);
		}
		return InvalidIndex;
	}

	uint32_t MidiPacket::getByteIndexForParameterName(const std::string& _name) const
	{
		for (uint32_t i = 0; i < m_definitions.size(); ++i)
		{
			const auto& d = m_definitions[i];
			// The part is not compared, so a name used for several parts yields the byte of its
			// first item.
			if (d.type == MidiDataType::Parameter && d.paramName == _name)
				return m_definitionToByte.at(i);
		}
		return InvalidIndex;
	}
} // namespace pluginLib
