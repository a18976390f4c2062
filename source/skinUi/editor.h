#pragma once

// The component that holds one skin. create() reads the description and its images and fonts
// through the EditorInterface, builds one JUCE component per node, registers named components
// and tab groups and wires controller links; afterwards the plug-in looks components up by name.
// Skin problems raise std::runtime_error with the message for the skin's author; a failed create
// leaves a half-built editor that is only to be destroyed. Message thread only.

#include "skinUi/editorInterface.h"
#include "skinUi/uiObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace genericUI
{
	class TabGroup;

	class Editor : public juce::Component
	{
	public:
		// Bounds of the skin's "scale" and of a component's width and height.
		static constexpr float MinScale = 0.1f;
		static constexpr float MaxScale = 4.0f;
		static constexpr int MaxComponentSide = 16384;
		static constexpr uint64_t MaxTexturePixels = 64ull << 20;

		explicit Editor(EditorInterface& _interface);
		~Editor() override;

		Editor(const Editor&) = delete;
		Editor& operator=(const Editor&) = delete;

		// Builds the skin from the description file _jsonFilename. Called once per editor.
		void create(const std::string& _jsonFilename);

		// Writes the description, its textures and fonts into _folder (used as a prefix, so it ends
		// in a separator) + the skin's folder name. Returns the error text, empty on success.
		std::string exportToFolder(const std::string& _folder) const;

		// Every component registered under the name, in creation order.
		const std::vector<juce::Component*>& findComponents(const std::string& _name) const;
		// The one component of that name. More than one always raises; none raises when
		// _mustExist is set and gives null otherwise.
		juce::Component* findComponent(const std::string& _name, bool _mustExist = true) const;

		void registerComponent(const std::string& _name, juce::Component* _component);
		void registerTabGroup(TabGroup* _group);

		// The shared drawable of a texture; null when unknown or not decodable.
		juce::Drawable* getImageDrawable(const std::string& _texture) const;
		std::unique_ptr<juce::Drawable> createImageDrawable(const std::string& _texture) const;

		// Raises "Unable to find font named " + name for a font the skin did not load.
		const juce::Font& getFont(const std::string& _fontFile) const;

		float getScale() const { return m_scale; }
		EditorInterface& getInterface() const { return m_interface; }

		// With the component property "disabledAlpha" the component is dimmed and disabled when
		// off; without it, it is hidden when off.
		static void setEnabled(juce::Component& _component, bool _enable);
		using juce::Component::setEnabled;

		// Re-binds every condition to the parameter values of _part.
		void setCurrentPart(uint8_t _part);

		size_t getConditionCount() const;
		size_t getControllerLinkCount() const;

	private:
		EditorInterface& m_interface;
		std::string m_jsonFilename;
		std::map<std::string, std::unique_ptr<juce::Drawable>> m_textures;
		std::map<std::string, juce::Font> m_fonts;
		std::unique_ptr<UiObject> m_root;
		std::map<std::string, std::vector<juce::Component*>> m_componentsByName;
		std::map<std::string, TabGroup*> m_tabGroupsByName;
		float m_scale = 1.0f;
	};
} // namespace genericUI
