/*
 * Saves parameter values as a section framed like a system-exclusive message, and reads them back
 * by name, so they survive a change of parameter order. write appends the section to a chunk, find
 * locates it at the chunk's end, and read checks it and translates it into parameter and value
 * pairs. read changes no parameter itself; applying the pairs is left to its caller.
 */
#include "pluginParams/parameterState.h"

#include "pluginParams/controller.h"

#include "dsp/core/logging.h"

#include <algorithm>
#include <string>

namespace pluginLib::parameterState
{
	namespace
	{
		constexpr uint8_t signature[] = {0xF0, 0x7D, 'P', 'A', 'R', 'M'};
		// read refuses any other number, so a changed record layout needs a new one.
		constexpr uint8_t format = 1;
		// Six signature bytes and the format byte: 7.
		constexpr size_t headerSize = sizeof(signature) + 1;

		// Excludes 0, which ends a name in the section, and everything from 0x7F up.
		bool isNameChar(const uint8_t _c)
		{
			return _c >= 0x20 && _c < 0x7F;
		}

		// One value per part, or one for a parameter the parts share.
		uint8_t valueCount(const Controller& _c, const uint32_t _index)
		{
			return _c.getParameter(_index, 1) == _c.getParameter(_index, 0) ? 1 : static_cast<uint8_t>(Controller::PartCount);
		}
	} // namespace

	// Each record is the name, a 0, the value count and the values: a shared parameter "Cut" at 64
	// becomes C, u, t, 0, 1, 64.
	void write(std::vector<uint8_t>& _out, const Controller& _controller)
	{
		const auto& descriptions = _controller.getParameterDescriptions().getDescriptions();

		_out.insert(_out.end(), std::begin(signature), std::end(signature));
		_out.push_back(format);

		for (uint32_t i = 0; i < descriptions.size(); ++i)
		{
			const auto& name = descriptions[i].name;
			// A name that is not 7-bit text cannot travel inside the section.
			if (name.empty() || !std::all_of(name.begin(), name.end(), [](const char _c) { return isNameChar(static_cast<uint8_t>(_c)); }))
				continue;
			const auto count = valueCount(_controller, i);
			_out.insert(_out.end(), name.begin(), name.end());
			_out.push_back(0);
			_out.push_back(count);
			for (uint8_t part = 0; part < count; ++part)
			{
				const auto* p = _controller.getParameter(i, part);
				// An absent parameter is written as 0 so that the number of values still matches
				// the count. The clamp keeps values to 7 bits, which find relies on.
				_out.push_back(static_cast<uint8_t>(std::clamp(p ? p->getShownValue() : 0, 0, 0x7F)));
			}
		}
		_out.push_back(0xF7);
	}

	// Returns the chunk's size when no section ends the chunk.
	size_t find(const std::vector<uint8_t>& _chunk, const size_t _from)
	{
		if (_chunk.size() < _from + headerSize + 1 || _chunk.back() != 0xF7)
			return _chunk.size();
		// Inside the section every byte is below 0x80: its F0 is the chunk's last one.
		size_t at = _chunk.size() - 1;
		while (at > _from && _chunk[at] != 0xF0)
			--at;
		// Checking the length first keeps the signature comparison inside the chunk.
		if (_chunk.size() - at < headerSize + 1 ||
			!std::equal(std::begin(signature), std::end(signature), _chunk.begin() + static_cast<std::ptrdiff_t>(at)))
			return _chunk.size();
		return at;
	}

	// All or nothing: _values is extended after the whole section has parsed, so a damaged one
	// adds nothing.
	bool read(RestoredValues& _values, const Controller& _controller, const uint8_t* _begin, const uint8_t* _end)
	{
		if (_end - _begin < static_cast<std::ptrdiff_t>(headerSize + 1) ||
			!std::equal(std::begin(signature), std::end(signature), _begin) || _end[-1] != 0xF7)
			return false;
		if (_begin[sizeof(signature)] != format)
		{
			LOG("Parameter section of format " << static_cast<int>(_begin[sizeof(signature)]) << " is not read");
			return false;
		}

		RestoredValues values;
		const uint8_t* at = _begin + headerSize;
		const uint8_t* const last = _end - 1; // the closing F7
		std::string name;
		while (at < last)
		{
			name.clear();
			while (at < last && *at != 0)
			{
				if (!isNameChar(*at))
					return false;
				name.push_back(static_cast<char>(*at++));
			}
			// The terminating 0 and the count must both be present before at[1] is read.
			if (last - at < 2 || name.empty())
				return false;
			const uint8_t count = at[1];
			at += 2;
			if (last - at < count)
				return false;

			// An unknown name gives a negative index; its values are skipped and reading goes on.
			const int index = _controller.getParameterIndexByName(name);
			for (uint8_t part = 0; part < count && index >= 0 && part < Controller::PartCount; ++part)
			{
				auto* p = _controller.getParameter(static_cast<uint32_t>(index), part);
				// A shared parameter is every part's: its first value is the one.
				if (!p || (part > 0 && p == _controller.getParameter(static_cast<uint32_t>(index), 0)))
					continue;
				const auto& d = p->getDescription();
				// The range may be narrower than the stored value: 100 becomes 63 if the maximum
				// is 63.
				values.push_back({p, static_cast<uint8_t>(std::clamp<int>(at[part], d.min, d.max))});
			}
			at += count;
		}

		_values.insert(_values.end(), values.begin(), values.end());
		return true;
	}
} // namespace pluginLib::parameterState
