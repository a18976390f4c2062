#pragma once

// The base of every plug-in editor built from a skin: a genericUI::Editor that is at the same time
// the EditorInterface its skin talks to. Skin files come from the skin's folder beside the module
// (read once, then cached for the editor's life) or else from the resources embedded in the
// plug-in (findResourceByFilename, supplied by the instrument's editor); parameter names resolve
// through the controller's descriptions; controls bind through the editor state's binding.
// Message thread only.

#include "skinUi/editor.h"
#include "skinUi/editorInterface.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pluginLib
{
	class ParameterBinding;
	class Processor;
} // namespace pluginLib

namespace jucePluginEditorLib
{
	class Editor : public genericUI::Editor, public genericUI::EditorInterface
	{
	public:
		Editor(pluginLib::Processor& _processor, pluginLib::ParameterBinding& _binding, std::string _skinFolder);
		~Editor() override;

		// The embedded resource of that file name and its size; null when there is none.
		virtual const char* findResourceByFilename(const std::string& _filename, uint32_t& _size) = 0;

		// Raises "Failed to find file named " + name when neither the skin folder nor the
		// embedded resources have the file.
		const char* getResourceByFilename(const std::string& _name, uint32_t& _dataSize) override;
		int getParameterIndexByName(const std::string& _name) override;
		juce::Value* getParameterValue(uint32_t _index, uint8_t _part) override;
		bool bindParameter(juce::ComboBox& _target, int _parameterIndex) override;
		bool bindParameter(juce::Button& _target, int _parameterIndex) override;
		bool bindParameter(juce::Slider& _target, int _parameterIndex) override;

		pluginLib::Processor& getProcessor() const { return m_processor; }
		const std::string& getSkinFolder() const { return m_skinFolder; }

	private:
		pluginLib::Processor& m_processor;
		pluginLib::ParameterBinding& m_binding;
		const std::string m_skinFolder;
		std::map<std::string, std::vector<uint8_t>> m_fileCache;
	};
} // namespace jucePluginEditorLib
