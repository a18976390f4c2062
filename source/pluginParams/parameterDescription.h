#pragma once

// One parameter as the parameter descriptions describe it. Plain values, copied into every
// parameter built from them.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pluginLib
{
	enum class ParameterClass
	{
		None = 0,
		Global = (1 << 0),
		MultiOrSingle = (1 << 1),
		NonPartSensitive = (1 << 2),
	};

	// Display texts by raw value.
	struct ValueList
	{
		std::vector<std::string> texts;
		std::map<std::string, uint32_t> textToValue; // first position of each text
	};

	struct Description
	{
		uint8_t page = 0;
		uint8_t index = 0;		// 0..127 within the page
		int32_t classFlags = 0; // ParameterClass bits
		std::string name;
		std::string displayName;
		int32_t min = 0;
		int32_t max = 0;
		int32_t defaultValue = 0;
		ValueList valueList;
		bool isPublic = false;
		bool isDiscrete = false;
		bool isBool = false;
		bool isBipolar = false;
		int32_t step = 0; // 0 = none given
		std::string toText;

		bool hasClass(const ParameterClass _c) const { return (classFlags & static_cast<int32_t>(_c)) != 0; }
	};

	enum class ParameterLinkType
	{
		Absolute = 0,
		Relative = 1
	};

	struct ParameterLink
	{
		uint32_t source = 0;
		uint32_t dest = 0;
		uint32_t conditionParameter = 0; // meaningful only with conditionValues
		std::set<uint8_t> conditionValues;
		ParameterLinkType mode = ParameterLinkType::Absolute;
	};
} // namespace pluginLib
