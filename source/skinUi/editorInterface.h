#pragma once

// What a skin needs from the plug-in: the bytes of its files and its parameters. Implemented by
// the plug-in's editor base; tests implement it with a fake. Every call comes from the message
// thread while a skin is built or while its conditions switch part; none may block for long.

#include <cstdint>
#include <string>

namespace juce
{
	class Button;
	class ComboBox;
	class Slider;
	class Value;
} // namespace juce

namespace genericUI
{
	class EditorInterface
	{
	public:
		virtual ~EditorInterface() = default;

		// The bytes of a skin file (description, ".png" texture, ".ttf" font). The skin code copies
		// them at once. Null when there is no such file; _dataSize is then not to be read.
		virtual const char* getResourceByFilename(const std::string& _filename, uint32_t& _dataSize) = 0;

		// Negative when there is no parameter of that name.
		virtual int getParameterIndexByName(const std::string& _name) = 0;

		// The value holding the parameter of that part; it outlives the editor. Null when unknown.
		virtual juce::Value* getParameterValue(uint32_t _index, uint8_t _part) = 0;

		// From then on the control shows and sets the parameter. True when bound.
		virtual bool bindParameter(juce::ComboBox& _target, int _parameterIndex) = 0;
		virtual bool bindParameter(juce::Button& _target, int _parameterIndex) = 0;
		virtual bool bindParameter(juce::Slider& _target, int _parameterIndex) = 0;
	};
} // namespace genericUI
