/*
 * Gets system-exclusive messages out of files in two independent ways. readFile walks a standard
 * MIDI file chunk by chunk and appends the messages of its tracks to one flat byte vector.
 * extractSysexFromFile ignores any file structure, loads all bytes and lets splitMultipleSysex cut
 * out the stretches from 0xF0 to 0xF7. In the first way, the flags kept by Reader tell the callers
 * whether a failed read met the end of the file or a bad length.
 */
#include "synth/midiToSysex.h"

#include "synth/os.h"

#include "dsp/core/logging.h"

#include <fstream>

namespace synthLib
{
	namespace
	{
		// Byte reader over a file that remembers when the end was reached. Lengths from the
		// file only ever move forward; nothing is read past the end.
		class Reader
		{
		public:
			explicit Reader(std::istream& _in) : m_in(_in) {}

			bool eof() const { return m_eof; }
			bool malformed() const { return m_malformed; }

			bool readByte(uint8_t& _b)
			{
				const int c = m_in.get();
				if (c == std::char_traits<char>::eof())
				{
					// Set by a failed read, not by taking the last byte, so loops testing eof()
					// enter once more and stop at their next read.
					m_eof = true;
					return false;
				}
				_b = static_cast<uint8_t>(c);
				return true;
			}

			bool readTag(char (&_tag)[4])
			{
				for (char& c : _tag)
				{
					uint8_t b;
					if (!readByte(b))
						return false;
					c = static_cast<char>(b);
				}
				return true;
			}

			bool readU32(uint32_t& _v)
			{
				_v = 0;
				for (int i = 0; i < 4; ++i)
				{
					uint8_t b;
					if (!readByte(b))
						return false;
					// Most significant byte first: 00 00 00 06 reads as 6.
					_v = (_v << 8) | b;
				}
				return true;
			}

			// At most four bytes, as the file format allows; a longer one means the reading
			// position is lost.
			bool readVarLen(uint32_t& _v)
			{
				_v = 0;
				for (int i = 0; i < 4; ++i)
				{
					uint8_t b;
					if (!readByte(b))
						return false;
					// Seven bits per byte, the top bit meaning that more follow: 0x81 0x48 gives 1
					// * 128 + 72 = 200.
					_v = (_v << 7) | (b & 0x7f);
					if (!(b & 0x80))
						return true;
				}
				m_malformed = true;
				return false;
			}

			void skip(uint32_t _count)
			{
				m_in.ignore(static_cast<std::streamsize>(_count));
				// Fewer bytes ignored than asked for means the file ended inside the skipped part.
				if (m_in.gcount() < static_cast<std::streamsize>(_count))
					m_eof = true;
			}

		private:
			std::istream& m_in;
			bool m_eof = false;
			bool m_malformed = false;
		};

		bool isTag(const char (&_tag)[4], const char* _name)
		{
			return _tag[0] == _name[0] && _tag[1] == _name[1] && _tag[2] == _name[2] && _tag[3] == _name[3];
		}

		enum class TrackResult
		{
			EndOfTrack,
			EndOfFile,
			Failed,
		};

		TrackResult readTrack(Reader& _reader, std::vector<uint8_t>& _out)
		{
			for (;;)
			{
				uint32_t delta;
				// The delta time is read only to get past it. A file that ends here fails the
				// track, while one that ends just after the delta counts as EndOfFile. Reads below
				// that hit the end and continue are caught by the eof() test.
				if (_reader.eof() || !_reader.readVarLen(delta))
					return TrackResult::Failed;

				uint8_t status;
				if (!_reader.readByte(status))
					return TrackResult::EndOfFile;

				if (status == 0xf0)
				{
					// The declared length is not trusted: the message ends at its end byte.
					uint32_t declaredLength;
					if (!_reader.readVarLen(declaredLength))
						continue;

					// Bytes gather here first, so a message cut off by the end of the file leaves
					// nothing in _out.
					std::vector<uint8_t> message{0xf0};
					uint8_t b;
					while (_reader.readByte(b))
					{
						if (b == 0xf7 || b == 0xf8)
						{
							// Either end byte is stored as 0xF7, so the output has one form of
							// ending.
							message.push_back(0xf7);
							_out.insert(_out.end(), message.begin(), message.end());
							break;
						}
						message.push_back(b);
					}
				}
				else if (status == 0xff)
				{
					uint8_t type;
					uint32_t length;
					if (!_reader.readByte(type) || !_reader.readVarLen(length))
						continue;
					if (type == 0x2f)
						return TrackResult::EndOfTrack;
					_reader.skip(length);
				}
				// Anything else is taken as an event without data.
			}
		}
	} // namespace

	bool MidiToSysex::readFile(std::vector<uint8_t>& _sysexMessages, const std::string& _filenameUtf8)
	{
		// Narrow file names are UTF-8 on this platform already.
		std::ifstream file(_filenameUtf8, std::ios::binary);
		if (!file.is_open())
		{
			LOG("Failed to open file " << _filenameUtf8);
			return false;
		}

		Reader reader(file);

		char tag[4];
		if (!reader.readTag(tag) || !isTag(tag, "MThd"))
			return false;

		uint32_t length;
		// The header's content is skipped by its stated length, not interpreted.
		if (reader.readU32(length))
			reader.skip(length);

		while (!reader.eof())
		{
			if (!reader.readTag(tag))
				break;

			if (isTag(tag, "MTrk"))
			{
				uint32_t trackLength;
				// The length goes unused because readTrack finds the end from the events. A failed
				// read needs no check: it sets eof(), and readTrack then fails at once.
				reader.readU32(trackLength);

				const auto result = readTrack(reader, _sysexMessages);
				// Messages already appended stay in _sysexMessages even though the result is
				// false.
				if (result == TrackResult::Failed)
				{
					if (reader.malformed())
						LOG("Malformed variable length quantity in " << _filenameUtf8);
					else
						LOG("Failed to read variable length variable");
					return false;
				}
				if (result == TrackResult::EndOfFile)
					break;
				continue;
			}

			uint32_t chunkLength;
			if (!reader.readU32(chunkLength))
				break;
			reader.skip(chunkLength);
		}

		return true;
	}

	void MidiToSysex::splitMultipleSysex(std::vector<std::vector<uint8_t>>& _messages, const std::vector<uint8_t>& _data)
	{
		for (size_t i = 0; i < _data.size(); ++i)
		{
			if (_data[i] != 0xf0)
				continue;

			for (size_t j = i + 1; j < _data.size(); ++j)
			{
				if (_data[j] != 0xf7)
					continue;

				// The end byte belongs to the message, hence j + 1. F0 01 F7 00 F0 02 F7 yields F0
				// 01 F7 and F0 02 F7; the 00 between them is skipped.
				_messages.emplace_back(_data.begin() + static_cast<std::ptrdiff_t>(i), _data.begin() + static_cast<std::ptrdiff_t>(j + 1));
				// Resumes behind this message, and leaves i on an 0xF7 so that the test after the
				// loop can tell a found end from a missing one.
				i = j;
				break;
			}

			// No end byte after this start, so none after any later start either.
			if (i < _data.size() && _data[i] == 0xf0)
				return;
		}
	}

	bool MidiToSysex::extractSysexFromFile(std::vector<std::vector<uint8_t>>& _messages, const std::string& _filename)
	{
		std::vector<uint8_t> data;
		// The qualifier is needed: a plain readFile would pick the member above, which takes the
		// same arguments but parses MIDI files.
		if (!synthLib::readFile(data, _filename))
			return false;
		return extractSysexFromData(_messages, data);
	}

	bool MidiToSysex::extractSysexFromData(std::vector<std::vector<uint8_t>>& _messages, const std::vector<uint8_t>& _data)
	{
		splitMultipleSysex(_messages, _data);
		// Messages are appended, so the result means "found some" only if _messages was empty on
		// entry.
		return !_messages.empty();
	}
} // namespace synthLib
