/*
 * Builds one JSON text by string concatenation: small lambdas turn each byte of a message into a
 * JSON object, and the packet table arranges these into named layouts. Building the single dump
 * also fills the description list as a side effect, so the dump has to be complete before the
 * final text joins that list. Offsets in the checksum entries are written by hand and must follow
 * every change in a layout's length.
 */
#pragma once

// A parameter-description text with the instrument's system-exclusive layouts: the requests, the
// parameter changes, the front-panel messages and the single and global dumps at their real sizes,
// the single dump with bit fields shared by two or three parameters. Its part parameters are
// stand-ins (one per dump byte, a few bytes left null), enough for every layout to be accepted.

#include <cstdio>
#include <string>
#include <vector>

namespace orvekFuzz
{
	inline std::string makeKxDescriptions()
	{
		std::vector<std::string> descriptions;
		// Registers a parameter and hands its name back, so the dump entry and the description it
		// refers to are spelled the same. Names go into the JSON unescaped.
		auto describe = [&](const std::string& _name, int _index, int _max)
		{
			descriptions.push_back("{\"name\": \"" + _name + "\", \"index\": " + std::to_string(_index) +
								   ", \"max\": " + std::to_string(_max) + "}");
			return _name;
		};
		auto param = [](const std::string& _name, const char* _extra = "")
		{ return "{\"type\": \"param\", \"name\": \"" + _name + "\"" + _extra + "}"; };
		auto byte = [](const char* _hex) { return std::string("{\"type\": \"byte\", \"value\": \"") + _hex + "\"}"; };
		auto data = [](const char* _type) { return std::string("{\"type\": \"") + _type + "\"}"; };
		auto checksum = [](int _first, int _last)
		{ return "{\"type\": \"checksum\", \"first\": " + std::to_string(_first) + ", \"last\": " + std::to_string(_last) + "}"; };

		const std::vector<std::string> header = {byte("f0"), byte("3e"), byte("10"), data("deviceid")};

		// The single dump: bytes 7 to 389 carry description indices 0 to 382 (pages 0 to 2).
		std::vector<std::string> single = header;
		single.push_back(byte("10"));
		single.push_back(data("bank"));
		single.push_back(data("program"));
		char name[32];
		for (int k = 0; k < 383; ++k)
		{
			if (k == 44)
			{
				// Voice mode and unison count share a byte.
				single.push_back(param(describe("VoiceMode", k, 7), ", \"mask\": \"7\""));
				// Bits 4 to 6, above VoiceMode in bits 0 to 2. Index 383 is the first one free
				// after the dump's own 0 to 382.
				single.push_back(param(describe("UnisonoCount", 383, 7), ", \"mask\": 7, \"shift\": \"4\""));
			}
			else if (k == 200)
			{
				// An arpeggiator step: three fields in one byte.
				single.push_back(param(describe("Arp00Step", k, 7), ", \"mask\": 7, \"shift\": 4"));
				// Step takes bits 4 to 6, glide bit 3 and accent bits 0 to 2, so the three fields
				// fill the 7 data bits without overlapping.
				single.push_back(param(describe("Arp00Glide", 384, 1), ", \"mask\": \"1\", \"shift\": 3"));
				single.push_back(param(describe("Arp00Accent", 385, 7), ", \"mask\": 7"));
			}
			else if (k % 16 == 15)
			{
				// Hits k = 15, 31 and so on up to 367; these indices get no description.
				single.push_back(data("null"));
			}
			else
			{
				std::snprintf(name, sizeof(name), "Part%03d", k);
				single.push_back(param(describe(name, k, 127)));
			}
		}
		// The 383 values end at offset 389, so the checksum sits at 390 and F7 at 391, 392 bytes
		// in all.
		single.push_back(checksum(4, 389));
		single.push_back(byte("f7"));

		std::vector<std::string> global = header;
		global.push_back(byte("14"));
		for (int i = 0; i < 200; ++i)
			global.push_back(data("null"));
		// Offset 4 is the command byte and 5 to 204 are the 200 null bytes, which puts the
		// checksum at 205.
		global.push_back(checksum(4, 204));
		global.push_back(byte("f7"));

		auto packet = [&](const std::vector<std::string>& _tail)
		{
			std::vector<std::string> items = header;
			items.insert(items.end(), _tail.begin(), _tail.end());
			items.push_back(byte("f7"));
			return items;
		};

		// Layouts may overlap: F0 3E 10 00 00 10 00 F7 has the shape of requestsingle,
		// requestsinglebank and requestallsingles alike.
		const std::vector<std::pair<std::string, std::vector<std::string>>> packets = {
			{"requestsingle", packet({byte("00"), data("bank"), data("program")})},
			{"requestmulti", packet({byte("01"), data("bank"), data("program")})},
			{"requestdrum", packet({byte("02"), data("bank"), data("program")})},
			{"requestsinglebank", packet({byte("00"), byte("10"), data("bank")})},
			{"requestmultibank", packet({byte("01"), byte("10"), data("bank")})},
			{"requestdrumbank", packet({byte("02"), byte("10"), data("bank")})},
			{"requestglobal", packet({byte("04")})},
			{"requestallsingles", packet({byte("00"), byte("10"), byte("00")})},
			{"singleparameterchange", packet({byte("20"), data("part"), data("page"), data("paramindex"), data("paramvalue")})},
			{"globalparameterchange", packet({byte("24"), data("page"), data("paramindex"), data("paramvalue")})},
			{"singledump", single},
			{"globaldump", global},
			{"emuRequestLcd", packet({byte("50")})},
			{"emuRequestLeds", packet({byte("51")})},
			{"emuSendButton", packet({byte("52"), data("paramindex"), data("paramvalue")})},
			{"emuSendRotary", packet({byte("53"), data("paramindex"), data("paramvalue")})},
		};

		auto join = [](const std::vector<std::string>& _items)
		{
			std::string s;
			for (const auto& i : _items)
				s += (s.empty() ? "" : ",\n") + i;
			return s;
		};

		// One text for each value from 0 to 127, the widest range a description here uses.
		std::string zeroTo127;
		for (int i = 0; i < 128; ++i)
			zeroTo127 += (i ? ", \"" : "\"") + std::to_string(i) + "\"";

		std::string packetText;
		for (const auto& [packetName, items] : packets)
			packetText += (packetText.empty() ? "" : ",\n") + ("\"" + packetName + "\": [" + join(items) + "]");

		// Descriptions give only name, index and max, so the rest comes from these defaults;
		// toText must name a list present in valuelists.
		return "{\n\"parameterdescriptiondefaults\": {\"isPublic\": true, \"isBipolar\": false, \"toText\": \"unsignedZero\", "
			   "\"class\": \"\", \"min\": 0, \"max\": 127, \"isBool\": false, \"isDiscrete\": false, \"page\": 0, \"step\": 0},\n"
			   "\"parameterdescriptions\": [" +
			   join(descriptions) + "],\n\"valuelists\": {\"unsignedZero\": [" + zeroTo127 + "]},\n\"midipackets\": {" + packetText +
			   "}\n}";
	}
} // namespace orvekFuzz
