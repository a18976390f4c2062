#pragma once

// One node of a skin description: its name, its blocks of key/value properties and its children,
// and, once built, the JUCE components, the style, the condition, the tab group and the controller
// links made for it. The tree is read from parsed JSON; every problem raises std::runtime_error
// carrying the message the skin author sees. Message thread only.

#include "skinUi/tabgroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace genericUI
{
	class Condition;
	class ControllerLink;
	class Editor;
	class UiObjectStyle;

	// The JSON of a skin description file: _size bytes of UTF-8 text; blank text is a null value.
	// Text that is not UTF-8 or not JSON raises "Failed to load json".
	juce::var readSkinJson(const char* _data, uint32_t _size);

	class UiObject
	{
	public:
		using Block = std::map<std::string, std::string>;

		// Reads the node and all of its children. A value that is not an object gives an empty node.
		explicit UiObject(const juce::var& _json);
		~UiObject();

		UiObject(const UiObject&) = delete;
		UiObject& operator=(const UiObject&) = delete;

		// The reading step of the constructor; false for a null object.
		bool parse(juce::DynamicObject* _obj);

		const std::string& getName() const { return m_name; }
		const std::vector<std::unique_ptr<UiObject>>& getChildren() const { return m_children; }

		// Searches every block, in the order of the block names, for the key; first match wins.
		std::string getProperty(const std::string& _key, const std::string& _default = {}) const;
		// The leading decimal integer of the text; absent or empty gives the default.
		int getPropertyInt(const std::string& _key, int _default = 0) const;
		// The leading decimal number of the text; absent or empty gives 1.0.
		float getPropertyFloat(const std::string& _key) const;

		// True when the node has a block of that name, empty or not.
		bool hasComponent(const std::string& _block) const;

		// Adds the non-empty value of the key on this node and on every node below it.
		void collectVariants(std::set<std::string>& _dst, const std::string& _key) const;

		size_t getConditionCount() const;
		size_t getControllerLinkCount() const;

		// Building (uiObjectBuild.cpp). _target is this node's component, or the editor for the root.
		void createJuceTree(Editor& _editor, juce::Component& _target);
		void createChildObjects(Editor& _editor, juce::Component& _parent);
		// Makes the node's components; the first is returned, null when none was made.
		juce::Component* createJuceObject(Editor& _editor);

		void apply(Editor& _editor, juce::Component& _target);
		void apply(Editor& _editor, juce::Slider& _target);
		void apply(Editor& _editor, juce::ComboBox& _target);
		void apply(Editor& _editor, juce::DrawableButton& _target);
		void apply(Editor& _editor, juce::HyperlinkButton& _target);
		void apply(Editor& _editor, juce::TextButton& _target);
		void apply(Editor& _editor, juce::Label& _target);

		// One component of a kind, set up as the node describes it (and owned by the node).
		juce::Slider* createSlider(Editor& _editor);
		juce::Component* createImage(Editor& _editor);
		juce::ComboBox* createCombobox(Editor& _editor);
		juce::DrawableButton* createButton(Editor& _editor);
		juce::HyperlinkButton* createHyperlinkButton(Editor& _editor);
		juce::TextButton* createTextButton(Editor& _editor);
		juce::Label* createLabel(Editor& _editor);
		juce::Component* createPlainComponent(Editor& _editor);

		void bindParameter(Editor& _editor, juce::Slider& _target) const;
		void bindParameter(Editor& _editor, juce::ComboBox& _target) const;
		void bindParameter(Editor& _editor, juce::DrawableButton& _target) const;

		void applyComponentProperties(juce::Component& _target) const;

		// Makes _style this node's style, lets it read the node and installs it on the component.
		void createStyle(Editor& _editor, juce::Component& _target, std::unique_ptr<UiObjectStyle> _style);

		void createCondition(Editor& _editor, juce::Component& _target);
		void setCurrentPart(Editor& _editor, uint8_t _part);

		void registerTabGroups(Editor& _editor);
		void createControllerLinks(Editor& _editor);

	private:
		const std::string* findProperty(const std::string& _key) const;
		void readTabGroup(const juce::var& _value);
		void readControllerLinks(const juce::var& _value);
		int getParameterIndex(Editor& _editor, const std::string& _name) const;
		template <typename T> T* finishComponent(Editor& _editor, std::unique_ptr<T> _component);
		template <typename T> void bindControl(Editor& _editor, T& _target) const;

		std::string m_name;
		std::map<std::string, Block> m_blocks;
		std::vector<std::unique_ptr<UiObject>> m_children;
		std::vector<std::unique_ptr<juce::Component>> m_juceObjects;
		std::unique_ptr<UiObjectStyle> m_style;
		std::unique_ptr<Condition> m_condition;
		TabGroup m_tabGroup;
		std::vector<std::unique_ptr<ControllerLink>> m_controllerLinks;
	};
} // namespace genericUI
