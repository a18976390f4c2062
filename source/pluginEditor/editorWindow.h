#pragma once

// The editor component handed to the host: a thin frame around the editor state's current editor.
// It scales the editor by the user's percentage ("scale" in the settings file) times the skin's
// own scale, sizes itself to the scaled editor, opens the state's menu on a right click, and
// attaches the parameter bindings while it is open. The host creates one per opening and
// deletes it on closing; the state and its editor live on. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

namespace jucePluginEditorLib
{
	class PluginEditorState;
	class Settings;

	class EditorWindow : public juce::AudioProcessorEditor
	{
	public:
		// No window side grows past this many pixels, whatever the skin and the scale ask for.
		static constexpr int MaxSide = 8192;

		EditorWindow(juce::AudioProcessor& _processor, PluginEditorState& _state, Settings& _config);
		~EditorWindow() override;

		void mouseDown(const juce::MouseEvent& _event) override;
		void paint(juce::Graphics&) override {}

		// Scales _component by _percent x the skin's scale, resizes the window and saves "scale".
		void setGuiScale(juce::Component* _component, int _percent);
		void setNewContent(juce::Component* _component);

	private:
		PluginEditorState& m_state;
		Settings& m_config;
	};
} // namespace jucePluginEditorLib
