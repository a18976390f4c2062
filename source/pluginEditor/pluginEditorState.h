#pragma once

// The part of the editor that lives as long as the processor while editor windows come and go:
// the current editor built from a skin, the parameter binding of its controls, the current skin
// and the built-in skins. It loads skins (falling back to the first built-in skin when one fails),
// remembers the chosen skin in the settings file, builds the right-click menu (skin, scale,
// latency) and exports built-in skins to the "skins" folder beside the module.
//
// Message thread only. A subclass supplies the editor for a skin through createEditor and calls
// loadDefaultSkin from its own constructor.

#include "pluginParams/parameterBinding.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace genericUI
{
	class Editor;
}

namespace pluginLib
{
	class Controller;
	class Processor;
} // namespace pluginLib

namespace jucePluginEditorLib
{
	class PluginEditorState
	{
	public:
		struct Skin
		{
			std::string displayName;
			std::string jsonFilename;
			std::string folder; // empty: a built-in skin, all files are embedded resources

			bool operator==(const Skin& _s) const
			{
				return displayName == _s.displayName && jsonFilename == _s.jsonFilename && folder == _s.folder;
			}
			bool operator!=(const Skin& _s) const { return !(*this == _s); }
		};

		// The window fills these in while it is open.
		std::function<void(int)> evSetGuiScale;
		std::function<void(juce::Component*)> evSkinLoaded;

		PluginEditorState(pluginLib::Processor& _processor, pluginLib::Controller& _controller, juce::PropertiesFile& _config,
						  std::vector<Skin> _includedSkins);
		virtual ~PluginEditorState();

		PluginEditorState(const PluginEditorState&) = delete;
		PluginEditorState& operator=(const PluginEditorState&) = delete;

		// The saved skin, else the first built-in skin.
		void loadDefaultSkin();
		Skin readSkinFromConfig() const;
		// Written without an immediate save: the settings file's delayed save applies.
		void writeSkinToConfig(const Skin& _skin);

		// Does nothing for the current skin. A skin that fails is reported ("Skin load failed") and
		// replaced by the first built-in skin; if that fails too, a minimal editor that offers the
		// menu is shown.
		void loadSkin(const Skin& _skin);

		// Shows the menu without blocking, at the mouse position.
		void openMenu();
		void exportCurrentSkin() const;

		// The skins found in "skins/<folder>/*.json" beside the module, in listing order.
		static std::vector<Skin> findDiskSkins();

		genericUI::Editor* getEditor() const { return m_editor.get(); }
		bool hasSkinEditor() const { return m_editor && !m_fallback; }
		int getWidth() const;
		int getHeight() const;
		float getRootScale() const { return m_rootScale; }
		const std::vector<Skin>& getIncludedSkins() const { return m_includedSkins; }
		const Skin& getCurrentSkin() const { return m_currentSkin; }
		pluginLib::ParameterBinding& getParameterBinding() { return m_parameterBinding; }
		juce::PropertiesFile& getConfig() const { return m_config; }
		pluginLib::Processor& getProcessor() const { return m_processor; }

		// Built for openMenu; the tests read it.
		juce::PopupMenu createMenu();

	protected:
		// A new editor for the skin; raises std::runtime_error when the skin cannot be built.
		virtual genericUI::Editor* createEditor(const Skin& _skin, std::function<void()> _openMenu) = 0;

	private:
		void deleteEditor();

		// The menu's entries hold the state by this: a menu may outlive it.
		JUCE_DECLARE_WEAK_REFERENCEABLE(PluginEditorState)

		pluginLib::Processor& m_processor;
		juce::PropertiesFile& m_config;
		pluginLib::ParameterBinding m_parameterBinding;
		std::unique_ptr<genericUI::Editor> m_editor;
		bool m_fallback = false; // m_editor is the minimal editor shown when no skin could be built
		Skin m_currentSkin;
		float m_rootScale = 1.0f;
		std::vector<Skin> m_includedSkins;
	};
} // namespace jucePluginEditorLib
