#pragma once

// The instrument's parameters and system-exclusive layouts, read once from the parameter-
// description JSON. Never throws: problems are collected into one error text that is logged
// and returned. Immutable after construction; any thread may read it.

#include "pluginParams/midiPacket.h"
#include "pluginParams/parameterDescription.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace pluginLib
{
	class ParameterDescriptions
	{
	public:
		explicit ParameterDescriptions(const std::string& _jsonString);

		// In description index order.
		const std::vector<Description>& getDescriptions() const { return m_descriptions; }

		bool getIndexByName(uint32_t& _index, const std::string& _name) const;

		// Null when no packet has that name.
		const MidiPacket* getMidiPacket(const std::string& _name) const;
		const std::unordered_map<std::string, MidiPacket>& getMidiPackets() const { return m_midiPackets; }

		const std::vector<ParameterLink>& getParameterLinks() const { return m_parameterLinks; }

		const std::unordered_map<std::string, ValueList>& getValueLists() const { return m_valueLists; }

		// Removes "//" comments through their newline, then "/*" comments through "*/", anywhere.
		static std::string removeComments(std::string _json);

	private:
		std::string loadJson(std::string _jsonString);
		void readDescription(std::stringstream& _errors, const juce::var& _defaults, const juce::var& _element, int _i);
		void parseMidiPackets(std::stringstream& _errors, const juce::var& _packets);
		void parseMidiPacket(std::stringstream& _errors, const std::string& _key, const juce::var& _value);
		void parseParameterLink(std::stringstream& _errors, const juce::var& _value);

		std::unordered_map<std::string, ValueList> m_valueLists;
		std::vector<Description> m_descriptions;
		std::unordered_map<std::string, uint32_t> m_nameToIndex;
		std::unordered_map<std::string, MidiPacket> m_midiPackets;
		std::vector<ParameterLink> m_parameterLinks;
	};
} // namespace pluginLib
