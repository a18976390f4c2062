#include "instrument/rom.h"

#include "dsp/core/logging.h"
#include "synth/midiToSysex.h"

#include <fstream>

namespace kxLib
{
	namespace
	{
		// Packets shorter than this carry no image data.
		constexpr size_t minDataPacketSize = 252;
		constexpr size_t firstGroupOffset = 10;
		constexpr size_t groupSize = 5;
	} // namespace

	Rom::Rom(const std::string& _filename)
	{
		if (_filename.empty())
			return;

		std::ifstream file(_filename, std::ios::binary | std::ios::ate);
		if (!file.is_open())
		{
			LOG("Cannot open firmware file " << _filename);
			return;
		}

		const std::streamoff size = file.tellg();
		if (size <= 0)
			return;
		file.seekg(0);
		buffer.resize(static_cast<size_t>(size));
		file.read(reinterpret_cast<char*>(buffer.data()), size);
		const bool complete = file.gcount() == size;
		file.close();

		if (!complete)
		{
			LOG("Firmware file " << _filename << " could not be read completely");
			buffer.clear();
			return;
		}

		if (buffer.size() != imageSize && !loadFromMidi(buffer, _filename))
		{
			LOG("Firmware file " << _filename << " is neither a " << imageSize << " byte image nor a firmware update");
			buffer.clear();
		}

		if (!buffer.empty())
			data = buffer.data();
	}

	bool Rom::loadFromMidi(std::vector<uint8_t>& _out, const std::string& _filename)
	{
		_out.clear();
		_out.reserve(imageSize);

		std::vector<uint8_t> sysex;
		if (!synthLib::MidiToSysex::readFile(sysex, _filename) || sysex.empty())
			return false;

		std::vector<std::vector<uint8_t>> messages;
		synthLib::MidiToSysex::splitMultipleSysex(messages, sysex);
		return convertUpdate(_out, messages);
	}

	bool Rom::convertUpdate(std::vector<uint8_t>& _out, const std::vector<std::vector<uint8_t>>& _messages)
	{
		_out.clear();
		_out.reserve(imageSize);

		uint16_t expectedPacket = 1;
		bool anyData = false;

		for (const auto& msg : _messages)
		{
			if (msg.size() < minDataPacketSize)
				continue;

			const auto packet = static_cast<uint16_t>((msg[6] << 7) | msg[7]);
			if (packet != expectedPacket)
			{
				LOG("Firmware update packet " << packet << " found where packet " << expectedPacket << " was expected");
				return false;
			}
			++expectedPacket;
			anyData = true;

			// Each group of five bytes carries four image bytes as seven-bit values whose lowest
			// bits travel in the group's first byte. The checksum and F7 follow the last group,
			// so a group counts only when at least one byte follows it.
			for (size_t i = firstGroupOffset; i + groupSize < msg.size(); i += groupSize)
			{
				const uint8_t lowBits = msg[i];
				for (size_t k = 0; k < 4; ++k)
					_out.push_back(static_cast<uint8_t>((msg[i + 1 + k] << 1) | ((lowBits >> k) & 1)));
			}
		}

		// Without a single data packet the result would be a blank flash that reports itself as
		// firmware.
		if (!anyData)
		{
			LOG("Firmware update holds no image data");
			return false;
		}

		if (_out.size() < imageSize)
			_out.resize(imageSize, 0xFF);
		return true;
	}
} // namespace kxLib
