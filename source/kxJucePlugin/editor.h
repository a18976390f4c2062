#pragma once

// The instrument's editor, for every skin: builds the skin, attaches the front-panel mirror and,
// when the skin has "ContainerPatchList", the instrument's patch browser; dims and disables the
// multi-mode button and the multi and drum page buttons (multi mode is not offered); wires
// "btPresetPrev"/"btPresetNext" to the patch browser; answers resource lookups from the module's
// embedded resources; and, while the instrument is not running, says why over the skin. Message
// thread only.

#include "pluginEditor/editor.h"

#include <memory>

class Controller;

namespace jucePluginEditorLib
{
	class Processor;
}

namespace kxJucePlugin
{
	class FirmwareNotice;
	class FrontPanel;
	class PatchBrowser;

	class Editor : public jucePluginEditorLib::Editor
	{
	public:
		// Throws std::runtime_error when the skin cannot be built.
		Editor(jucePluginEditorLib::Processor& _processor, pluginLib::ParameterBinding& _binding, std::string _skinFolder,
			   const std::string& _jsonFilename);
		~Editor() override;

		const char* findResourceByFilename(const std::string& _filename, uint32_t& _size) override;

		FrontPanel& getFrontPanel() const { return *m_frontPanel; }
		PatchBrowser* getPatchBrowser() const { return m_patchBrowser.get(); }
		// Over the skin while the instrument is not running; null while it runs.
		FirmwareNotice* getFirmwareNotice() const { return m_firmwareNotice.get(); }

	private:
		Controller& m_controller;
		std::unique_ptr<FrontPanel> m_frontPanel;
		std::unique_ptr<PatchBrowser> m_patchBrowser;
		std::unique_ptr<FirmwareNotice> m_firmwareNotice;
		juce::Button* m_btPresetPrev = nullptr;
		juce::Button* m_btPresetNext = nullptr;
	};
} // namespace kxJucePlugin
