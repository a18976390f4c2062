#pragma once

// Buttons that select one of as many pages. Read from a node's "tabgroup"; resolved against the
// editor's component names once the whole tree is built. Message thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace juce
{
	class Button;
	class Component;
} // namespace juce

namespace genericUI
{
	class Editor;

	class TabGroup
	{
	public:
		TabGroup() = default;
		TabGroup(std::string _name, std::vector<std::string> _pageNames, std::vector<std::string> _buttonNames);

		// A name, at least one button, and as many pages as buttons.
		bool isValid() const;

		// Looks up every page and button (they must exist and be unique), makes button i select
		// page i and shows page 0. Raises the editor's lookup errors.
		void create(Editor& _editor);

		// Shows page _index only and switches on its button only; an index past the end hides all.
		void setPage(size_t _index) const;

		const std::string& getName() const { return m_name; }
		const std::vector<std::string>& getPageNames() const { return m_pageNames; }
		const std::vector<std::string>& getButtonNames() const { return m_buttonNames; }

	private:
		std::string m_name;
		std::vector<std::string> m_pageNames;
		std::vector<std::string> m_buttonNames;
		std::vector<juce::Component*> m_pages;
		std::vector<juce::Button*> m_buttons;
	};
} // namespace genericUI
