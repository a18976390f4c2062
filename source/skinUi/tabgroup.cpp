/*
 * Resolves page and button names to components and keeps page visibility and button toggle states
 * in step with the selected index.
 */
#include "skinUi/tabgroup.h"

#include "skinUi/editor.h"

#include <stdexcept>

namespace genericUI
{
	TabGroup::TabGroup(std::string _name, std::vector<std::string> _pageNames, std::vector<std::string> _buttonNames)
		: m_name(std::move(_name)), m_pageNames(std::move(_pageNames)), m_buttonNames(std::move(_buttonNames))
	{
	}

	bool TabGroup::isValid() const
	{
		// A default-constructed group fails this test, which is how a node without a tab group is
		// told apart.
		return !m_name.empty() && !m_buttonNames.empty() && m_pageNames.size() == m_buttonNames.size();
	}

	void TabGroup::create(Editor& _editor)
	{
		m_pages.clear();
		m_buttons.clear();

		for (const auto& name : m_pageNames)
			m_pages.push_back(_editor.findComponent(name));

		for (const auto& name : m_buttonNames)
		{
			auto* button = dynamic_cast<juce::Button*>(_editor.findComponent(name));
			if (!button)
				throw std::runtime_error("tab group " + m_name + " needs a button named " + name + ", but that component is no button");
			m_buttons.push_back(button);
		}

		// The callback keeps this, so the group must stay at its address while its buttons can be
		// clicked. It also replaces an earlier onClick of the button.
		for (size_t i = 0; i < m_buttons.size(); ++i)
			m_buttons[i]->onClick = [this, i] { setPage(i); };

		setPage(0);
	}

	void TabGroup::setPage(const size_t _index) const
	{
		for (size_t i = 0; i < m_pages.size(); ++i)
			m_pages[i]->setVisible(i == _index);
		for (size_t i = 0; i < m_buttons.size(); ++i)
			m_buttons[i]->setToggleState(i == _index, juce::dontSendNotification);
	}
} // namespace genericUI
