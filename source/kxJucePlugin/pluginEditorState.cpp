/*
 * Supplies the list of skins and builds the editor for a chosen one, keeping the processor at hand
 * for createEditor.
 */
#include "kxJucePlugin/pluginEditorState.h"

#include "kxJucePlugin/editor.h"

#include "pluginEditor/pluginProcessor.h"

const std::vector<PluginEditorState::Skin>& PluginEditorState::getBuiltInSkins()
{
	static const std::vector<Skin> skins{{"Device", "kxFrontPanel.json", ""}, {"Editor", "kxDefault.json", ""}};
	return skins;
}

PluginEditorState::PluginEditorState(jucePluginEditorLib::Processor& _processor)
	: jucePluginEditorLib::PluginEditorState(_processor, _processor.getController(), _processor.getConfig(), getBuiltInSkins()),
	  m_processor(_processor)
{
	// createEditor reads m_processor, so no skin may be loaded before the initialisers have run.
	loadDefaultSkin();
}

genericUI::Editor* PluginEditorState::createEditor(const Skin& _skin, std::function<void()>)
{
	return new kxJucePlugin::Editor(m_processor, getParameterBinding(), _skin.folder, _skin.jsonFilename);
}
