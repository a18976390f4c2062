/*
 * Turns the description JSON text into lookup tables for value lists, parameters, parameter names,
 * packet layouts and links. The constructor hands the text to loadJson, which strips comments,
 * parses, and fills the tables in a fixed order, because later stages look up what earlier ones
 * stored: a parameter needs its value list, and packets and links need the name index. The
 * per-entry readers append problems to one shared error stream and mostly drop the entry
 * concerned, so one bad entry does not stop the rest. A structural problem instead ends loading at
 * once and leaves the later tables empty.
 */
#include "pluginParams/parameterDescriptions.h"

#include "pluginParams/roundToInt.h"

#include "dsp/core/logging.h"
#include "pluginParams/jsonText.h"

#include <cstdlib>
#include <cstring>

namespace pluginLib
{
	namespace
	{
		// Booleans and floating-point values do not count as integers here, so a default written
		// as true is treated as if none were given.
		bool isInteger(const juce::var& _v)
		{
			return _v.isInt() || _v.isInt64();
		}

		// Empty pieces are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty
		// piece.
		std::vector<std::string> split(const std::string& _s, const char _delim)
		{
			std::vector<std::string> pieces;
			size_t start = 0;
			while (true)
			{
				const auto pos = _s.find(_delim, start);
				if (pos == std::string::npos)
				{
					pieces.push_back(_s.substr(start));
					return pieces;
				}
				pieces.push_back(_s.substr(start, pos - start));
				start = pos + 1;
			}
		}

		// Like a C conversion with base 16: optional "0x", stops at the first non-digit.
		long parseHex(const std::string& _s)
		{
			return std::strtol(_s.c_str(), nullptr, 16);
		}

		std::string str(const juce::var& _v)
		{
			return _v.toString().toStdString();
		}

		// A value that is not an object has no properties, so the defaults may stay void when the
		// JSON has none.
		bool hasProperty(const juce::var& _obj, const char* _key)
		{
			const auto* o = _obj.getDynamicObject();
			return o && o->hasProperty(_key);
		}

		// Reads the typed properties of one description, falling back to the defaults object.
		class PropertyReader
		{
		public:
			// Keeps references to all four arguments, so a reader must not outlive the
			// readDescription call that creates it.
			PropertyReader(std::stringstream& _errors, const juce::var& _desc, const juce::var& _defaults, const std::string& _name)
				: m_errors(_errors), m_desc(_desc), m_defaults(_defaults), m_name(_name)
			{
			}

			// The description's own property wins over the defaults. When neither has it the
			// result is void, and the problem is reported unless the caller passes false for an
			// optional property.
			juce::var readProperty(const char* _key, const bool _required = true) const
			{
				if (hasProperty(m_desc, _key))
					return m_desc[_key];
				if (hasProperty(m_defaults, _key))
					return m_defaults[_key];
				if (_required)
					m_errors << "Property " << _key << " not found for parameter description " << m_name << " and no default provided\n";
				return {};
			}

			// A required property found nowhere is reported twice, by readProperty and again here,
			// because void is no integer either. Reading then goes on with the converted value,
			// which is 0 for void, so an absent min does not by itself reject the parameter.
			int readPropertyInt(const char* _key) const
			{
				const auto v = readProperty(_key);
				if (!isInteger(v))
					m_errors << "Property " << _key << " of parameter desc " << m_name << " is not of type int \n";
				return static_cast<int>(v);
			}

			// Integers are accepted as flags without a message: 0 is false, and 1 or 2 is true.
			// Other types are reported but still converted.
			bool readPropertyBool(const char* _key) const
			{
				const auto v = readProperty(_key);
				if (isInteger(v))
					return static_cast<int>(v) != 0;
				if (!v.isBool())
					m_errors << "Property " << _key << " of parameter desc " << m_name << " is not of type bool \n";
				return static_cast<bool>(v);
			}

			// An absent property ends up as an empty text after being reported.
			std::string readPropertyString(const char* _key) const
			{
				const auto v = readProperty(_key);
				if (!v.isString())
					m_errors << "Property " << _key << " of parameter desc " << m_name << " is not of type string\n";
				return str(v);
			}

		private:
			std::stringstream& m_errors;
			const juce::var& m_desc;
			const juce::var& m_defaults;
			const std::string& m_name;
		};

		// Marks a parameter without a default. It lies outside 0..127, so it cannot be confused
		// with a default that passes the range check.
		constexpr int NoDefault = 2147483647;
	} // namespace

	// Problems do not make construction fail: the object keeps whatever was loaded before or
	// despite them.
	ParameterDescriptions::ParameterDescriptions(const std::string& _jsonString)
	{
		// A clean file says nothing: an empty line in every instantiation's log told nobody anything.
		if (const auto errors = loadJson(_jsonString); !errors.empty())
			LOG("ParameterDescription parsing issues:\n" << errors);
	}

	// Leaves _index untouched when the name is unknown, so callers must check the result before
	// using it.
	bool ParameterDescriptions::getIndexByName(uint32_t& _index, const std::string& _name) const
	{
		const auto it = m_nameToIndex.find(_name);
		if (it == m_nameToIndex.end())
			return false;
		_index = it->second;
		return true;
	}

	// The pointer refers into the packet table and is valid as long as this object lives.
	const MidiPacket* ParameterDescriptions::getMidiPacket(const std::string& _name) const
	{
		const auto it = m_midiPackets.find(_name);
		return it == m_midiPackets.end() ? nullptr : &it->second;
	}

	std::string ParameterDescriptions::removeComments(std::string _json)
	{
		while (true)
		{
			const auto lineStart = _json.find("//");
			if (lineStart != std::string::npos)
			{
				// The newline goes with the comment: "1, // x", newline, "2" becomes "1, 2". A
				// comment on the last line without a newline is cut to the end of the text.
				const auto lineEnd = _json.find('\n', lineStart + 1);
				if (lineEnd == std::string::npos)
					_json.erase(lineStart);
				else
					_json.erase(lineStart, lineEnd - lineStart + 1);
				continue;
			}

			const auto blockStart = _json.find("/*");
			if (blockStart == std::string::npos)
				return _json;

			// A block without an end is removed through the end of the text.
			const auto blockEnd = _json.find("*/", blockStart + 1);
			if (blockEnd == std::string::npos)
				_json.erase(blockStart);
			else
				_json.erase(blockStart, blockEnd - blockStart + 2);
		}
	}

	std::string ParameterDescriptions::loadJson(std::string _jsonString)
	{
		_jsonString = removeComments(std::move(_jsonString));

		juce::var json;
		if (const auto error = parseJson(_jsonString.data(), _jsonString.size(), json); !error.empty())
			return "Failed to parse JSON: " + error;

		// Stays void unless the JSON supplies an object, in which case every property has to come
		// from the description itself.
		juce::var defaults;
		if (json["parameterdescriptiondefaults"].isObject())
			defaults = json["parameterdescriptiondefaults"];

		const auto descs = json["parameterdescriptions"];
		if (!descs.isArray())
			return "Parameter descriptions are empty";

		// Value lists must be in place before any description is read, because readDescription
		// looks up each toText among them and rejects a parameter whose list it cannot find.
		const auto valueLists = json["valuelists"];
		if (!valueLists.getDynamicObject())
			return "value lists are not defined";

		for (const auto& prop : valueLists.getDynamicObject()->getProperties())
		{
			const auto name = prop.name.toString().toStdString();
			if (m_valueLists.find(name) != m_valueLists.end())
				return "value list " + name + " is defined twice";

			const auto* entries = prop.value.getArray();
			if (!entries || entries->isEmpty())
				return "value list " + name + " is not a valid array of strings";

			auto& list = m_valueLists[name];
			for (const auto& entry : *entries)
			{
				const auto text = str(entry);
				// The position is taken before the text is appended, so it equals the text's index
				// in texts. insert keeps the first position of a repeated text: Off, On, Off maps
				// Off to 0 and On to 1, while texts still holds three entries.
				list.textToValue.insert({text, static_cast<uint32_t>(list.texts.size())});
				list.texts.push_back(text);
			}
		}

		std::stringstream errors;

		const auto* descArray = descs.getArray();
		// The number passed along is the position in the JSON array and serves the error messages.
		// It is not the parameter's index, since rejected entries leave no gap.
		for (int i = 0; i < descArray->size(); ++i)
			readDescription(errors, defaults, descArray->getReference(i), i);

		// Indexes are assigned after all descriptions are read: if the second of three entries was
		// rejected, the third gets index 1. Packets and links resolve names through this table, so
		// it has to be complete before they are parsed.
		for (uint32_t i = 0; i < m_descriptions.size(); ++i)
		{
			const auto& name = m_descriptions[i].name;
			// A repeated name is reported but its description stays in the list, so the indexes
			// after it do not shift. Lookups by name find the first one.
			if (!m_nameToIndex.insert({name, i}).second)
				errors << "Parameter named " << name << " is already defined\n";
		}

		const auto packets = json["midipackets"];
		if (packets.getDynamicObject())
			parseMidiPackets(errors, packets);

		const auto links = json["parameterlinks"];
		if (const auto* linkArray = links.getArray())
		{
			for (const auto& link : *linkArray)
				parseParameterLink(errors, link);
		}

		// A text returned here can accompany usable tables, unlike the early returns above, which
		// stop before any description is read.
		return errors.str();
	}

	// Appends one description or, after reporting why, none. The early returns all come before the
	// final push_back, so a rejected entry leaves nothing behind.
	void ParameterDescriptions::readDescription(std::stringstream& _errors, const juce::var& _defaults, const juce::var& _element,
												const int _i)
	{
		auto* obj = _element.getDynamicObject();
		if (!obj || obj->getProperties().isEmpty())
		{
			_errors << "Parameter desc " << _i << " has no properties defined\n";
			return;
		}

		const auto name = str(_element["name"]);
		const auto displayName = str(_element["displayName"]);

		if (name.empty())
		{
			_errors << "Parameter desc " << _i << " doesn't have a name\n";
			return;
		}

		const PropertyReader reader(_errors, _element, _defaults, name);

		const auto minValue = reader.readPropertyInt("min");
		const auto maxValue = reader.readPropertyInt("max");

		// The default is optional, so its absence is not reported. One that is not an integer is
		// silently treated as absent.
		const auto defaultVar = reader.readProperty("default", false);
		const auto defaultValue = isInteger(defaultVar) ? static_cast<int>(defaultVar) : NoDefault;

		// Raw values have to fit the seven data bits of a MIDI byte.
		if (minValue < 0 || minValue > 127)
		{
			_errors << name << ": min value for parameter desc " << name << " must be in range 0-127 but min is set to " << minValue
					<< '\n';
			return;
		}
		if (maxValue < 0 || maxValue > 127)
		{
			_errors << name << ": max value for parameter desc " << name << " must be in range 0-127 but max is set to " << maxValue
					<< '\n';
			return;
		}
		// Equal bounds pass and give a parameter with a single value.
		if (maxValue < minValue)
		{
			_errors << name << ": max value must be larger than min value but min is " << minValue << ", max is " << maxValue << '\n';
			return;
		}
		if (defaultValue != NoDefault && (defaultValue < minValue || defaultValue > maxValue))
		{
			_errors << name << ": default value must be within parameter range " << minValue << " to " << maxValue
					<< " but default value is specified as " << defaultValue << '\n';
			return;
		}

		const auto toText = reader.readPropertyString("toText");
		const auto itList = m_valueLists.find(toText);
		if (itList == m_valueLists.end())
		{
			_errors << name << ": Value list " << toText << " not found\n";
			return;
		}

		const auto& list = itList->second;
		// Both bounds count, so a range of 0-127 asks for 128 texts. A shorter list is reported,
		// but the parameter is kept.
		if (static_cast<int>(list.texts.size()) < maxValue - minValue + 1)
		{
			_errors << name << ": value list " << toText << " contains only " << list.texts.size() << " entries but parameter range is "
					<< minValue << "-" << maxValue << '\n';
		}

		Description d;
		d.name = name;
		d.displayName = displayName.empty() ? name : displayName;
		d.isPublic = reader.readPropertyBool("isPublic");
		d.isDiscrete = reader.readPropertyBool("isDiscrete");
		d.isBool = reader.readPropertyBool("isBool");
		d.isBipolar = reader.readPropertyBool("isBipolar");

		const auto step = reader.readProperty("step", false);
		d.step = isInteger(step) ? static_cast<int>(step) : 0;

		d.toText = toText;

		const auto page = reader.readPropertyInt("page");
		auto index = reader.readPropertyInt("index");
		if (index < 0)
		{
			_errors << name << ": index must not be negative but is " << index << '\n';
			return;
		}
		// The page is kept in 8 bits: added in unsigned arithmetic, a page near the end of the
		// int range wraps as its stored 8 bits would instead of overflowing.
		uint32_t storedPage = static_cast<uint32_t>(page);
		// An index beyond the page carries over into the following pages: page 1 with index 300 is
		// stored as page 1 + 2 = 3 and index 300 - 256 = 44.
		if (index >= 128)
		{
			storedPage += static_cast<uint32_t>(index / 128);
			index %= 128;
		}
		d.page = static_cast<uint8_t>(storedPage);
		d.index = static_cast<uint8_t>(index);

		d.min = minValue;
		d.max = maxValue;

		// Without a given default, a bipolar parameter starts at the middle of its range and
		// others at the minimum: 0-126 gives 63 when bipolar and 0 otherwise.
		if (defaultValue != NoDefault)
			d.defaultValue = defaultValue;
		else if (d.isBipolar)
			d.defaultValue = roundToInt(juce::var(static_cast<float>(minValue + maxValue) * 0.5f));
		else
			d.defaultValue = minValue;

		// Copied, so the description does not depend on the value list table.
		d.valueList = list;

		const auto classText = reader.readPropertyString("class");
		// split would turn an empty text into one empty piece, which would be reported as an
		// unknown class.
		if (!classText.empty())
		{
			// Flags add up, and an unknown piece does not cancel the others: "Global|Foo" sets
			// Global and reports Foo.
			for (const auto& piece : split(classText, '|'))
			{
				if (piece == "Global")
					d.classFlags |= static_cast<int32_t>(ParameterClass::Global);
				else if (piece == "MultiOrSingle")
					d.classFlags |= static_cast<int32_t>(ParameterClass::MultiOrSingle);
				else if (piece == "NonPartSensitive")
					d.classFlags |= static_cast<int32_t>(ParameterClass::NonPartSensitive);
				else
					_errors << "Class " << piece << " is unknown\n";
			}
		}

		m_descriptions.push_back(std::move(d));
	}

	void ParameterDescriptions::parseMidiPackets(std::stringstream& _errors, const juce::var& _packets)
	{
		for (const auto& prop : _packets.getDynamicObject()->getProperties())
			parseMidiPacket(_errors, prop.name.toString().toStdString(), prop.value);
	}

	// A packet is stored whole or not at all. Definitions collect in a local vector, and the first
	// faulty item ends the parsing of this packet while the others are still read.
	void ParameterDescriptions::parseMidiPacket(std::stringstream& _errors, const std::string& _key, const juce::var& _value)
	{
		if (_key.empty())
		{
			_errors << "midi packet name must not be empty\n";
			return;
		}
		if (m_midiPackets.find(_key) != m_midiPackets.end())
		{
			_errors << "midi packet with name " << _key << " is already defined\n";
			return;
		}

		const auto* items = _value.getArray();
		if (!items)
		{
			_errors << "midi packet " << _key << " is empty\n";
			return;
		}

		std::vector<MidiDataDefinition> definitions;

		// Item types that need no further properties. Types with their own properties, namely
		// byte, param and checksum, are handled separately below.
		static const std::map<std::string, MidiDataType> dataWords = {
			{"null", MidiDataType::Null},
			{"deviceid", MidiDataType::DeviceId},
			{"bank", MidiDataType::Bank},
			{"program", MidiDataType::Program},
			{"page", MidiDataType::Page},
			{"part", MidiDataType::Part},
			{"paramindex", MidiDataType::ParameterIndex},
			{"paramvalue", MidiDataType::ParameterValue},
		};

		for (int j = 0; j < items->size(); ++j)
		{
			const auto& item = items->getReference(j);
			// An item that is not an object gets an empty type and so ends in the unknown type
			// error.
			const auto type = item.isObject() ? str(item["type"]) : std::string();

			MidiDataDefinition d;

			if (type == "byte")
			{
				const auto value = str(item["value"]);
				if (value.empty())
				{
					_errors << "no value specified for type byte, midi packet " << _key << ", index " << j << '\n';
					return;
				}
				// The value is always read as hexadecimal: "10" means 16. The range is checked
				// before narrowing, so "1F0", which is 496, is rejected instead of being cut to 8
				// bits.
				const auto v = parseHex(value);
				if (v < 0 || v > 255)
				{
					_errors << "Midi byte must be in range 0-255\n";
					return;
				}
				d.type = MidiDataType::Byte;
				d.byte = static_cast<uint8_t>(v);
			}
			else if (type == "param")
			{
				d.type = MidiDataType::Parameter;
				d.paramName = str(item["name"]);
				if (d.paramName.empty())
				{
					_errors << "no parameter name specified for type param, midi packet " << _key << ", index " << j << '\n';
					return;
				}
				// Mask, shift and part are optional; without them the definition keeps its initial
				// values.
				if (hasProperty(item, "mask"))
				{
					// a number is read by its decimal digits, as hexadecimal, like the text form
					const auto mask = parseHex(str(item["mask"]));
					if (mask < 0 || mask > 0xff)
					{
						_errors << "mask needs to be between 00 and ff but got " << HEX(mask) << '\n';
						return;
					}
					d.paramMask = static_cast<uint8_t>(mask);
				}
				if (hasProperty(item, "shift"))
				{
					const auto shift = static_cast<int>(item["shift"]);
					if (shift < 0 || shift > 7)
					{
						_errors << "shift value needs to be between 0 and 7 but got " << shift << '\n';
						return;
					}
					d.paramShift = static_cast<uint8_t>(shift);
				}
				if (hasProperty(item, "part"))
				{
					const auto part = static_cast<int>(item["part"]);
					if (part < 0 || part > 15)
					{
						_errors << "part needs to be between 0 and 15 but got " << part << '\n';
						return;
					}
					d.paramPart = static_cast<uint8_t>(part);
				}
			}
			else if (type == "checksum")
			{
				d.type = MidiDataType::Checksum;
				// Properties that are not given read as 0. Without "last" the range is therefore
				// always rejected, since first cannot be below 0, while an absent "init" means a
				// start value of 0.
				d.checksumFirstIndex = static_cast<int>(item["first"]);
				d.checksumLastIndex = static_cast<int>(item["last"]);
				d.checksumInitValue = static_cast<int>(item["init"]);
				if (d.checksumFirstIndex < 0 || d.checksumLastIndex < 0 || d.checksumFirstIndex >= d.checksumLastIndex)
				{
					_errors << "specified checksum range " << d.checksumFirstIndex << "-" << d.checksumLastIndex
							<< " is not valid, midi packet " << _key << ", index " << j << '\n';
					return;
				}
			}
			else
			{
				const auto it = dataWords.find(type);
				if (it == dataWords.end())
				{
					_errors << "Unknown midi packet data type " << type << ", midi packet " << _key << ", index " << j << '\n';
					return;
				}
				d.type = it->second;
			}

			definitions.push_back(std::move(d));
		}

		// Built before the remaining checks because the checksum range is compared with the size
		// of the finished packet.
		MidiPacket packet(_key, std::move(definitions));

		bool valid = true;
		for (const auto& d : packet.getDefinitions())
		{
			if (d.type == MidiDataType::Checksum)
			{
				const auto lastValid = static_cast<int32_t>(packet.size()) - 1;
				// Both ends must lie below size - 1: in a packet of size 10, lastValid is 9 and
				// the highest index accepted is 8.
				if (d.checksumFirstIndex >= lastValid || d.checksumLastIndex >= lastValid)
				{
					_errors << "specified checksum range " << d.checksumFirstIndex << "-" << d.checksumLastIndex << " is out of range 0-"
							<< packet.size() << '\n';
					valid = false;
					break;
				}
			}
			else if (d.type == MidiDataType::Parameter)
			{
				uint32_t index;
				// The index itself is not needed, just proof that the name exists. The loop
				// continues after a failure, so several unknown names are reported together.
				if (!getIndexByName(index, d.paramName))
				{
					_errors << "specified parameter " << d.paramName << " does not exist\n";
					valid = false;
				}
			}
		}

		if (valid)
			m_midiPackets.insert({_key, std::move(packet)});
	}

	// Resolves the names to indexes and stores the link once everything has been checked; each
	// problem is reported and drops the link.
	void ParameterDescriptions::parseParameterLink(std::stringstream& _errors, const juce::var& _value)
	{
		const auto source = str(_value["source"]);
		const auto dest = str(_value["dest"]);
		const auto conditionParameter = str(_value["conditionParameter"]);
		const auto conditionValues = _value["conditionValues"];
		const auto mode = str(_value["link"]);

		ParameterLink link;

		if (!getIndexByName(link.source, source))
		{
			_errors << "Source parameter " << source << " not found for parameter link\n";
			return;
		}
		if (!getIndexByName(link.dest, dest))
		{
			_errors << "Destination parameter " << dest << " not found for parameter link\n";
			return;
		}
		if (link.source == link.dest)
		{
			_errors << "Cannot link source parameter " << source << " to itself\n";
			return;
		}
		// There is no default mode: an absent or misspelt one rejects the link.
		if (mode == "relative")
			link.mode = ParameterLinkType::Relative;
		else if (mode == "absolute")
			link.mode = ParameterLinkType::Absolute;
		else
		{
			_errors << "Parameter link mode " << mode << " is not a value value, must be either relative or absolute\n";
			return;
		}

		const auto* values = conditionValues.getArray();

		// Condition parameter and values belong together. Without a parameter, the values must be
		// absent or an empty array, and the link is stored with an empty conditionValues set,
		// which marks it as unconditional.
		if (!conditionParameter.empty())
		{
			if (!values || values->isEmpty())
			{
				_errors << "Condition parameter list is empty or invalid although the condition parameter " << conditionParameter
						<< " has been specified for parameter link of " << source << " to " << dest
						<< ". Either specify no condition parameter and no values, or specify both\n";
				return;
			}
			if (!getIndexByName(link.conditionParameter, conditionParameter))
			{
				_errors << "Link condition parameter " << conditionParameter << " not found for parameter link\n";
				return;
			}
			// The set drops repeated values: 1, 1, 2 is kept as 1 and 2.
			for (const auto& v : *values)
				link.conditionValues.insert(static_cast<uint8_t>(static_cast<int>(v)));
		}
		else if (!conditionValues.isVoid() && !(values && values->isEmpty()))
		{
			_errors << "Condition parameter not specified for conditional parameter link of " << source << " to " << dest
					<< ". Either specify no condition parameter and no values, or specify both\n";
			return;
		}

		m_parameterLinks.push_back(link);
	}
} // namespace pluginLib
