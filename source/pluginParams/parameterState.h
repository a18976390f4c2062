#pragma once

// The parameter section that ends the plug-in's state chunk: every parameter's value, so that a
// restored state shows all of them at once, whether or not the instrument runs, and so that the
// values the instrument keeps nowhere (the multi's settings, parts it has no slot for) survive.
//
// Layout: one system-exclusive message of the non-commercial id, F0 7D 'P' 'A' 'R' 'M' 01, then
// per description its name (7-bit text), 00, the count of values that follow (1 for a parameter
// all parts share, else one per part) and the raw values; F7. Everything inside is 7-bit, so the
// chunk stays a run of system-exclusive messages; keyed by name, a section survives descriptions
// that add, drop or reorder parameters.
//
// Threads: any (values are read through getValue, which any thread may call).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pluginLib
{
	class Controller;
	class Parameter;

	// A parameter's value from a restored state, clamped to its range.
	struct RestoredValue
	{
		Parameter* parameter = nullptr;
		uint8_t value = 0;
		// The restored dumps bring the instrument to this value: nothing needs sending for it.
		bool carried = false;
		// Differs from what the parameter showed before the restore.
		bool changed = false;
	};
	using RestoredValues = std::vector<RestoredValue>;

	namespace parameterState
	{
		// Appends the section with the value every parameter shows now.
		void write(std::vector<uint8_t>& _out, const Controller& _controller);

		// Where a section starts in _chunk at or after _from: it is the chunk's last message.
		// _chunk.size() when the chunk has none.
		size_t find(const std::vector<uint8_t>& _chunk, size_t _from);

		// The values of the section [_begin, _end) for the controller's parameters; names it does
		// not describe are skipped. False, with _values unchanged, for a malformed section.
		bool read(RestoredValues& _values, const Controller& _controller, const uint8_t* _begin, const uint8_t* _end);
	} // namespace parameterState
} // namespace pluginLib
