/*
 * Shows the state's current editor in the host's window and lets go of it again on closing. The
 * constructor hooks the state's two callbacks, so a newly loaded skin reaches setNewContent and a
 * scale change reaches setGuiScale, which setNewContent also uses. The editor is only attached as
 * a child here, never deleted.
 */
#include "pluginEditor/editorWindow.h"

#include "pluginEditor/pluginEditorState.h"
#include "pluginEditor/settings.h"

#include "skinUi/editor.h"

#include <algorithm>

namespace jucePluginEditorLib
{
	EditorWindow::EditorWindow(juce::AudioProcessor& _processor, PluginEditorState& _state, Settings& _config)
		: juce::AudioProcessorEditor(_processor), m_state(_state), m_config(_config)
	{
		// With true, clicks on nested child components arrive in mouseDown as well.
		addMouseListener(this, true);

		m_state.evSkinLoaded = [this](juce::Component* _component) { setNewContent(_component); };
		m_state.evSetGuiScale = [this](const int _percent)
		{
			if (getNumChildComponents() > 0)
				setGuiScale(getChildComponent(0), _percent);
		};

		m_state.getParameterBinding().enableBindings();

		setNewContent(m_state.getEditor());
	}

	EditorWindow::~EditorWindow()
	{
		// The hooks capture this window and the state outlives it, so they are replaced by empty
		// ones.
		m_state.evSetGuiScale = [](int) {};
		m_state.evSkinLoaded = [](juce::Component*) {};
		m_state.getParameterBinding().disableBindings();
		removeAllChildren();
	}

	void EditorWindow::setGuiScale(juce::Component* _component, const int _percent)
	{
		if (!_component)
			return;

		auto s = static_cast<float>(_percent) * 0.01f * m_state.getRootScale();

		const auto w = m_state.getWidth();
		const auto h = m_state.getHeight();
		// A skin or a settings file asking for a huge window gets the largest one allowed.
		if (const auto longest = std::max(w, h); longest > 0 && static_cast<float>(longest) * s > static_cast<float>(MaxSide))
			s = static_cast<float>(MaxSide) / static_cast<float>(longest);
		// Written as a negation so that NaN falls back to 1 too.
		if (!(s > 0.0f))
			s = 1.0f;

		_component->setTransform(juce::AffineTransform::scale(s, s));
		setSize(static_cast<int>(static_cast<float>(w) * s), static_cast<int>(static_cast<float>(h) * s));

		m_config.setValue("scale", _percent);
		m_config.saveIfNeeded();
	}

	void EditorWindow::setNewContent(juce::Component* _component)
	{
		removeAllChildren();
		if (!_component)
		{
			setSize(0, 0);
			return;
		}
		setGuiScale(_component, m_config.getIntValue("scale", 100));
		addAndMakeVisible(_component);
	}

	void EditorWindow::mouseDown(const juce::MouseEvent& _event)
	{
		if (!_event.mods.isRightButtonDown())
			return;

		auto* component = _event.eventComponent;
		// Right clicks inside a file browser or on a text editor are left to those components,
		// which can have menus of their own.
		for (auto* c = component ? component->getParentComponent() : nullptr; c; c = c->getParentComponent())
		{
			if (dynamic_cast<juce::FileBrowserComponent*>(c))
				return;
		}
		if (dynamic_cast<juce::TextEditor*>(component))
			return;

		m_state.openMenu();
	}
} // namespace jucePluginEditorLib
