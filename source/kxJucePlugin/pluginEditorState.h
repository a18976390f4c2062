#pragma once

// The instrument's editor state: the two built-in skins ("Device", the front panel, first and the
// fallback; "Editor", the parameter editor) and the instrument's editor for any skin. Created once
// per processor, on its first editor request. Message thread only.

#include "pluginEditor/pluginEditorState.h"

namespace jucePluginEditorLib
{
	class Processor;
}

class PluginEditorState : public jucePluginEditorLib::PluginEditorState
{
public:
	static const std::vector<Skin>& getBuiltInSkins();

	// Loads the remembered skin, else "Device".
	explicit PluginEditorState(jucePluginEditorLib::Processor& _processor);

private:
	genericUI::Editor* createEditor(const Skin& _skin, std::function<void()> _openMenu) override;

	jucePluginEditorLib::Processor& m_processor;
};
