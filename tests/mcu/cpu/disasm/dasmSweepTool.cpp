// Build-time helper of the opcode sweep.
//   dasmSweepTool image <extension word, hex> <out.bin>   writes the sweep image
//   dasmSweepTool condense <out.txt>                        reads the external disassembler's listing
//                                                           of the image on stdin and writes, per slot,
//                                                           "opcode length valid text"

#include "dasmSweepLayout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
	using namespace cpu68kTest;

	int writeImage(const char* extensionText, const char* path)
	{
		const uint16_t extension = uint16_t(strtoul(extensionText, nullptr, 16));
		std::vector<uint8_t> image;
		image.reserve(size_t(sweepSlotBytes) * 0x10000);
		auto put = [&image](uint16_t w)
		{
			image.push_back(uint8_t(w >> 8));
			image.push_back(uint8_t(w));
		};
		for (uint32_t opcode = 0; opcode < 0x10000; ++opcode)
		{
			put(uint16_t(opcode));
			for (uint32_t i = 0; i < sweepExtensionWords; ++i)
				put(extension);
			for (uint32_t i = 0; i < sweepNopWords; ++i)
				put(sweepNop);
		}
		std::ofstream out(path, std::ios::binary);
		out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
		return out ? 0 : 1;
	}

	struct Line
	{
		uint32_t address;
		std::string text;
	};

	// "     1f4:\t4e71 0000      \tnop" -> address and text; false for headers and blank lines.
	bool parseLine(const std::string& line, Line& out)
	{
		const size_t colon = line.find(":\t");
		if (colon == std::string::npos)
			return false;
		char* end = nullptr;
		const unsigned long address = strtoul(line.c_str(), &end, 16);
		if (end != line.c_str() + colon)
			return false;
		const size_t textStart = line.find('\t', colon + 2);
		if (textStart == std::string::npos)
			return false;
		out.address = uint32_t(address);
		out.text = line.substr(textStart + 1);
		return true;
	}

	int condense(const char* path)
	{
		std::vector<Line> lines;
		lines.reserve(1500000);
		std::string text;
		Line line;
		while (std::getline(std::cin, text))
		{
			if (parseLine(text, line))
				lines.push_back(line);
		}

		std::ofstream out(path);
		size_t next = 0;
		for (uint32_t opcode = 0; opcode < 0x10000; ++opcode)
		{
			const uint32_t slot = opcode * sweepSlotBytes;
			while (next < lines.size() && lines[next].address < slot)
				++next;
			if (next >= lines.size() || lines[next].address != slot)
			{
				// Out of step: no instruction starts at the slot. Length 0 makes the test report it.
				out << std::hex << opcode << std::dec << " 0 0 <no instruction at slot start>\n";
				continue;
			}
			const uint32_t end = next + 1 < lines.size() ? lines[next + 1].address : slot + sweepSlotBytes;
			const bool valid = lines[next].text.rfind(".short", 0) != 0;
			out << std::hex << opcode << std::dec << ' ' << (end - slot) << ' ' << (valid ? 1 : 0) << ' ' << lines[next].text << '\n';
		}
		return out ? 0 : 1;
	}
} // namespace

int main(int argc, char** argv)
{
	if (argc == 4 && !strcmp(argv[1], "image"))
		return writeImage(argv[2], argv[3]);
	if (argc == 3 && !strcmp(argv[1], "condense"))
		return condense(argv[2]);
	std::cerr << "usage: dasmSweepTool image <hex word> <out.bin> | condense <out.txt>\n";
	return 2;
}
