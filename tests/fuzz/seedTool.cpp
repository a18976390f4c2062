// Turns the readable seed sources of the fuzz corpora into the bytes a target reads.
//   seedTool hex <in> <out>   hexadecimal byte pairs; "XX*N" repeats a byte N times (decimal);
//                             '#' starts a comment to the end of the line; blanks are ignored
//   seedTool a56 <in> <out>   a56's output ("P <address> <word>" lines) as P memory from
//                             address 0, three bytes per word, most significant first
// Any malformed source fails with a message naming its line.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
	[[noreturn]] void fail(const std::string& _file, size_t _line, const std::string& _what)
	{
		std::cerr << _file << ":" << _line << ": " << _what << '\n';
		std::exit(1);
	}

	bool isHexByte(const std::string& _s)
	{
		return _s.size() == 2 && std::isxdigit(static_cast<unsigned char>(_s[0])) && std::isxdigit(static_cast<unsigned char>(_s[1]));
	}

	std::vector<uint8_t> fromHex(std::istream& _in, const std::string& _file)
	{
		std::vector<uint8_t> out;
		std::string line;
		for (size_t n = 1; std::getline(_in, line); ++n)
		{
			line = line.substr(0, line.find('#'));
			std::istringstream words(line);
			std::string w;
			while (words >> w)
			{
				const auto star = w.find('*');
				const std::string digits = w.substr(0, star);
				if (!isHexByte(digits))
					fail(_file, n, "not a hexadecimal byte: " + w);
				const auto byte = static_cast<uint8_t>(std::stoul(digits, nullptr, 16));
				size_t count = 1;
				if (star != std::string::npos)
				{
					const std::string repeat = w.substr(star + 1);
					if (repeat.empty() || repeat.find_first_not_of("0123456789") != std::string::npos)
						fail(_file, n, "not a repeat count: " + w);
					count = std::stoul(repeat);
				}
				out.insert(out.end(), count, byte);
			}
		}
		return out;
	}

	std::vector<uint8_t> fromA56(std::istream& _in, const std::string& _file)
	{
		std::vector<uint32_t> words;
		std::string line;
		for (size_t n = 1; std::getline(_in, line); ++n)
		{
			std::istringstream fields(line);
			std::string space;
			uint32_t address = 0, word = 0;
			if (!(fields >> space) || space != "P")
				continue;
			if (!(fields >> std::hex >> address >> word) || address >= 0x2000 || word > 0xffffff)
				fail(_file, n, "not a word of internal P memory: " + line);
			if (words.size() <= address)
				words.resize(address + 1, 0);
			words[address] = word;
		}
		std::vector<uint8_t> out;
		for (const auto w : words)
		{
			out.push_back(static_cast<uint8_t>(w >> 16));
			out.push_back(static_cast<uint8_t>(w >> 8));
			out.push_back(static_cast<uint8_t>(w));
		}
		return out;
	}
} // namespace

int main(int _argc, char** _argv)
{
	if (_argc != 4)
	{
		std::cerr << "usage: seedTool hex|a56 <in> <out>\n";
		return 2;
	}
	const std::string mode = _argv[1];
	std::ifstream in(_argv[2]);
	if (!in)
		fail(_argv[2], 0, "cannot be read");

	std::vector<uint8_t> bytes;
	if (mode == "hex")
		bytes = fromHex(in, _argv[2]);
	else if (mode == "a56")
		bytes = fromA56(in, _argv[2]);
	else
		fail(_argv[2], 0, "unknown mode " + mode);

	std::ofstream out(_argv[3], std::ios::binary | std::ios::trunc);
	out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
	if (!out)
		fail(_argv[3], 0, "cannot be written");
	return 0;
}
