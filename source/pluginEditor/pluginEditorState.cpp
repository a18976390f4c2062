/*
 * Builds, swaps and tears down the editor while the state itself stays. The saved skin, the menu's
 * skin entries and the fallback after a failure all go through loadSkin, which records the skin,
 * drops the old editor with its bindings, asks createEditor for a new one and hands it to
 * evSkinLoaded. createMenu turns the current skin, scale and latency into ticked entries whose
 * actions lead back into this state. Editors receive openMenu as a callback, so the minimal editor
 * too can reach the menu and another skin.
 */
#include "pluginEditor/pluginEditorState.h"

#include "skinUi/editor.h"

#include "pluginParams/processor.h"

#include "dsp/core/logging.h"

#include "synth/os.h"
#include "synth/pluginCore.h"

#include <stdexcept>

namespace jucePluginEditorLib
{
	namespace
	{
		// Shown when not even the first built-in skin can be built, so that the host still gets an
		// editor and the user can reach the skin menu.
		class FallbackEditor : public genericUI::EditorInterface, public genericUI::Editor
		{
		public:
			// The interface base is listed first, so it is already constructed when the Editor
			// base receives a reference to it; the order of the two bases matters.
			FallbackEditor(const std::string& _error, std::function<void()> _openMenu)
				: genericUI::Editor(static_cast<genericUI::EditorInterface&>(*this)), m_error(juce::String::fromUTF8(_error.c_str()))
			{
				m_menu.setButtonText("Choose a skin...");
				m_menu.onClick = std::move(_openMenu);
				addAndMakeVisible(m_menu);
				// Triggers resized, which places the button: at a height of 220 its top edge lies
				// at 164.
				setSize(560, 220);
			}

			void paint(juce::Graphics& _g) override
			{
				_g.fillAll(juce::Colour(0xff23272c));
				_g.setColour(juce::Colours::white);
				_g.setFont(18.0f);
				_g.drawFittedText("No skin could be loaded", 20, 16, getWidth() - 40, 30, juce::Justification::centredLeft, 1);
				_g.setColour(juce::Colours::lightgrey);
				_g.setFont(14.0f);
				_g.drawFittedText(m_error, 20, 52, getWidth() - 40, 100, juce::Justification::topLeft, 6);
			}

			void resized() override { m_menu.setBounds(20, getHeight() - 56, 180, 36); }

			// No skin stands behind this editor, so these lookups answer "not found": null, -1 or
			// false.
			const char* getResourceByFilename(const std::string&, uint32_t&) override { return nullptr; }
			int getParameterIndexByName(const std::string&) override { return -1; }
			juce::Value* getParameterValue(uint32_t, uint8_t) override { return nullptr; }
			bool bindParameter(juce::ComboBox&, int) override { return false; }
			bool bindParameter(juce::Button&, int) override { return false; }
			bool bindParameter(juce::Slider&, int) override { return false; }

		private:
			juce::String m_error;
			juce::TextButton m_menu;
		};

		std::string skinsFolder()
		{
			// Joined without a separator, so the module path has to end with one.
			return synthLib::getModulePath(true) + "skins";
		}
	} // namespace

	PluginEditorState::PluginEditorState(pluginLib::Processor& _processor, pluginLib::Controller& _controller,
										 juce::PropertiesFile& _config, std::vector<Skin> _includedSkins)
		: m_processor(_processor), m_config(_config), m_parameterBinding(_controller), m_includedSkins(std::move(_includedSkins))
	{
	}

	PluginEditorState::~PluginEditorState()
	{
		// Explicit, because plain member destruction would delete the controls while the binding
		// lists still point at them.
		deleteEditor();
		evSetGuiScale = {};
		evSkinLoaded = {};
	}

	void PluginEditorState::loadDefaultSkin()
	{
		auto skin = readSkinFromConfig();
		if (skin.jsonFilename.empty() && !m_includedSkins.empty())
			skin = m_includedSkins.front();
		loadSkin(skin);
	}

	PluginEditorState::Skin PluginEditorState::readSkinFromConfig() const
	{
		return {m_config.getValue("skinDisplayName", "").toStdString(), m_config.getValue("skinFile", "").toStdString(),
				m_config.getValue("skinFolder", "").toStdString()};
	}

	void PluginEditorState::writeSkinToConfig(const Skin& _skin)
	{
		m_config.setValue("skinDisplayName", juce::String::fromUTF8(_skin.displayName.c_str()));
		m_config.setValue("skinFile", juce::String::fromUTF8(_skin.jsonFilename.c_str()));
		m_config.setValue("skinFolder", juce::String::fromUTF8(_skin.folder.c_str()));
	}

	void PluginEditorState::deleteEditor()
	{
		// Detached bindings of a closed window point at the same controls: drop both lists before
		// the controls go.
		m_parameterBinding.clearBindings();
		m_parameterBinding.clearDisabledBindings();
		if (!m_editor)
			return;
		if (auto* parent = m_editor->getParentComponent())
			parent->removeChildComponent(m_editor.get());
		m_editor.reset();
		m_fallback = false;
	}

	void PluginEditorState::loadSkin(const Skin& _skin)
	{
		if (_skin == m_currentSkin)
			return;

		// Recorded before the build, so that the failure branch can tell whether the skin that
		// failed was the first built-in one. When another skin takes over, the nested call
		// overwrites this record and the saved entry.
		m_currentSkin = _skin;
		writeSkinToConfig(_skin);
		deleteEditor();
		m_rootScale = 1.0f;

		try
		{
			m_editor.reset(createEditor(_skin, [this] { openMenu(); }));
			m_rootScale = m_editor->getScale();
			m_editor->setTopLeftPosition(0, 0);
			// Still inside the try: a runtime_error raised by the window's callback counts as a
			// failed skin too.
			if (evSkinLoaded)
				evSkinLoaded(m_editor.get());
		}
		catch (const std::runtime_error& e)
		{
			LOG("ERROR: Failed to create editor: " << e.what());
			juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Skin load failed",
												   juce::String::fromUTF8(e.what()), "OK", nullptr);
			// Drops an editor that was built before the error came, and the bindings a
			// half-finished build may have left.
			deleteEditor();

			if (!m_includedSkins.empty() && m_currentSkin != m_includedSkins.front())
			{
				// Goes at most one level deep: if skin A fails, the first built-in skin B is
				// loaded; if B fails as well, it is the current skin by then, the condition above
				// is false and the minimal editor follows.
				loadSkin(m_includedSkins.front());
				return;
			}

			m_editor = std::make_unique<FallbackEditor>(e.what(), [this] { openMenu(); });
			m_fallback = true;
			m_editor->setTopLeftPosition(0, 0);
			if (evSkinLoaded)
				evSkinLoaded(m_editor.get());
		}
	}

	std::vector<PluginEditorState::Skin> PluginEditorState::findDiskSkins()
	{
		std::vector<Skin> skins;
		const auto modulePath = synthLib::getModulePath(true);
		std::vector<std::string> folders;
		synthLib::getDirectoryEntries(folders, skinsFolder());
		for (const auto& folder : folders)
		{
			std::vector<std::string> files;
			synthLib::getDirectoryEntries(files, folder);
			for (const auto& file : files)
			{
				if (!synthLib::hasExtension(file, ".json"))
					continue;
				// Cuts the module path off the front: with "/opt/synth/" (11 characters),
				// "/opt/synth/skins/blue" becomes "skins/blue". The min keeps the start within the
				// text, since substr throws beyond its end.
				const auto relative = folder.substr(std::min(modulePath.size(), folder.size()));
				const auto slash = file.find_last_of("/\\");
				const auto name = slash == std::string::npos ? file : file.substr(slash + 1);
				skins.push_back({name + " (" + relative + ")", name, relative});
			}
		}
		return skins;
	}

	juce::PopupMenu PluginEditorState::createMenu()
	{
		// The menu shows without blocking and the host may remove the plug-in meanwhile: an entry
		// acts only while this state exists.
		const juce::WeakReference<PluginEditorState> self(this);
		// The action receives the state as an argument instead of capturing this, so an entry
		// holds nothing but the weak reference and its own copied values.
		auto whileAlive = [self](auto _action)
		{
			return [self, _action]
			{
				if (auto* state = self.get())
					_action(*state);
			};
		};

		juce::PopupMenu skinMenu;
		for (const auto& skin : m_includedSkins)
			skinMenu.addItem(juce::String::fromUTF8(skin.displayName.c_str()), true, skin == m_currentSkin,
							 whileAlive([skin](PluginEditorState& _s) { _s.loadSkin(skin); }));

		bool separator = false;
		for (const auto& skin : findDiskSkins())
		{
			if (!separator)
				skinMenu.addSeparator();
			separator = true;
			// The skin is captured by copy, because the list from findDiskSkins is gone when the
			// loop ends.
			skinMenu.addItem(juce::String::fromUTF8(skin.displayName.c_str()), true, skin == m_currentSkin,
							 whileAlive([skin](PluginEditorState& _s) { _s.loadSkin(skin); }));
		}

		// An empty folder marks a built-in skin; a disk skin is already in the folder, and the
		// minimal editor has nothing to export.
		if (hasSkinEditor() && m_currentSkin.folder.empty())
		{
			skinMenu.addSeparator();
			skinMenu.addItem("Export current skin to 'skins' folder on disk", true, false,
							 whileAlive([](PluginEditorState& _s) { _s.exportCurrentSkin(); }));
		}

		const int scale = m_config.getIntValue("scale", 100);
		juce::PopupMenu scaleMenu;
		for (const int s : {50, 75, 100, 125, 150, 200, 300})
		{
			scaleMenu.addItem(juce::String(s) + "%", true, s == scale,
							  whileAlive(
								  [s](PluginEditorState& _state)
								  {
									  // Tested when the entry is chosen, as the window may have
									  // closed since the menu was built.
									  if (_state.evSetGuiScale)
										  _state.evSetGuiScale(s);
								  }));
		}

		const auto latency = m_processor.getPlugin().getLatencyBlocks();
		juce::PopupMenu latencyMenu;
		const std::pair<uint32_t, const char*> latencies[] = {
			{0, "0 (DAW will report proper CPU usage)"}, {1, "1 (default)"}, {2, "2"}, {4, "4"}, {8, "8"}};
		// The init capture is needed because C++17 does not let a lambda capture a structured
		// binding by its plain name.
		for (const auto& [blocks, text] : latencies)
			latencyMenu.addItem(text, true, blocks == latency,
								whileAlive([blocks = blocks](PluginEditorState& _s) { _s.m_processor.setLatencyBlocks(blocks); }));

		juce::PopupMenu menu;
		menu.addSubMenu("GUI Skin", skinMenu);
		menu.addSubMenu("GUI Scale", scaleMenu);
		menu.addSubMenu("Latency (blocks)", latencyMenu);
		return menu;
	}

	void PluginEditorState::openMenu()
	{
		// Returns at once, and this temporary menu is gone before the user chooses, so the entries
		// must carry all they need.
		createMenu().showMenuAsync(juce::PopupMenu::Options());
	}

	void PluginEditorState::exportCurrentSkin() const
	{
		if (!hasSkinEditor())
			return;

		std::string error;
		try
		{
			// An empty text means success; a returned error and a caught exception both end up in
			// the same report below.
			error = m_editor->exportToFolder(skinsFolder() + "/");
		}
		catch (const std::exception& e)
		{
			// A folder that cannot be created raises; the host must not see it.
			error = e.what();
		}

		if (!error.empty())
		{
			LOG("Skin export failed: " << error);
			juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Export failed",
												   "Failed to export skin:\n\n" + juce::String::fromUTF8(error.c_str()), "OK",
												   m_editor.get());
		}
		else
		{
			juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, "Export finished", "Skin successfully exported");
		}
	}

	int PluginEditorState::getWidth() const
	{
		return m_editor ? m_editor->getWidth() : 0;
	}

	int PluginEditorState::getHeight() const
	{
		return m_editor ? m_editor->getHeight() : 0;
	}
} // namespace jucePluginEditorLib
