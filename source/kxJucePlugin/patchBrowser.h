#pragma once

// The patch browser for the instrument's patches: single dumps of 392 bytes. Name (16 bytes from
// byte 370) and category (4 bytes from byte 386) are taken as they are; two dumps of the same
// sound stored at different places are one patch (the checksum covers the parameter bytes 7 to
// 389 only); a chosen patch goes to the instrument's edit buffer, or to the current part in multi
// mode, through the controller. Message thread only.

#include "pluginEditor/patchBrowser.h"

class Controller;

namespace kxJucePlugin
{
	struct Patch : jucePluginEditorLib::Patch
	{
		std::string category;
	};

	class PatchBrowser : public jucePluginEditorLib::PatchBrowser
	{
	public:
		static constexpr size_t SingleDumpSize = 392;
		static constexpr size_t NameOffset = 370;
		static constexpr size_t NameLength = 16;
		static constexpr size_t CategoryOffset = 386;
		static constexpr size_t CategoryLength = 4;
		static constexpr size_t ParametersBegin = 7;
		static constexpr size_t ParametersEnd = 390; // exclusive

		PatchBrowser(genericUI::Editor& _editor, Controller& _controller, juce::PropertiesFile& _config);

		jucePluginEditorLib::Patch* createPatch() override { return new Patch(); }
		bool initializePatch(jucePluginEditorLib::Patch& _patch) override;
		juce::MD5 getChecksum(const jucePluginEditorLib::Patch& _patch) override;
		bool activatePatch(const jucePluginEditorLib::Patch& _patch) override;
		int comparePatches(int _columnId, const jucePluginEditorLib::Patch& _a, const jucePluginEditorLib::Patch& _b) const override;
		std::string getColumnText(const jucePluginEditorLib::Patch& _patch, int _columnId) override;

	private:
		Controller& m_kxController;
	};
} // namespace kxJucePlugin
