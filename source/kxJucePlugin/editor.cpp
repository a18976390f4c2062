/*
 * Every step after the skin is built looks up components by name in the finished tree, so the
 * build comes first. The panel mirror, the patch browser and the preset buttons are then attached
 * to what the skin offers, and a part it lacks is left out. The notice comes last.
 */
#include "kxJucePlugin/editor.h"

#include "kxJucePlugin/embeddedResources.h"
#include "kxJucePlugin/firmwareNotice.h"
#include "kxJucePlugin/frontPanel.h"
#include "kxJucePlugin/kxController.h"
#include "kxJucePlugin/patchBrowser.h"
#include "kxJucePlugin/pluginProcessor.h"

#include "pluginEditor/pluginProcessor.h"

namespace kxJucePlugin
{
	Editor::Editor(jucePluginEditorLib::Processor& _processor, pluginLib::ParameterBinding& _binding, std::string _skinFolder,
				   const std::string& _jsonFilename)
		: jucePluginEditorLib::Editor(_processor, _binding, std::move(_skinFolder)),
		  m_controller(static_cast<Controller&>(_processor.getController()))
	{
		create(_jsonFilename);

		m_frontPanel = std::make_unique<FrontPanel>(*this, m_controller);

		if (findComponent("ContainerPatchList", false))
			m_patchBrowser = std::make_unique<PatchBrowser>(*this, m_controller, _processor.getConfig());

		// Multi mode is not offered: its controls stay visible but dimmed and inert.
		for (const auto* name : {"btPlayModeMulti", "btPageMulti", "btPageDrum"})
		{
			if (auto* b = dynamic_cast<juce::Button*>(findComponent(name, false)))
			{
				b->setAlpha(0.5f);
				b->setEnabled(false);
			}
		}

		m_btPresetPrev = dynamic_cast<juce::Button*>(findComponent("btPresetPrev", false));
		// The flag is true only when the previous button was found: the two are treated as a pair,
		// and the next button is wired only inside the branch below.
		m_btPresetNext = dynamic_cast<juce::Button*>(findComponent("btPresetNext", m_btPresetPrev != nullptr));
		if (m_btPresetPrev)
		{
			m_btPresetPrev->onClick = [this]
			{
				if (m_patchBrowser)
					m_patchBrowser->selectPrevNextPreset(-1);
			};
			if (m_btPresetNext)
			{
				m_btPresetNext->onClick = [this]
				{
					if (m_patchBrowser)
						m_patchBrowser->selectPrevNextPreset(1);
				};
			}
		}

		// Without a running instrument the panel stays dark: the user must learn why here, not
		// from a log nobody reads.
		if (auto* p = dynamic_cast<AudioPluginAudioProcessor*>(&_processor); p && !p->getDevice().isValid())
		{
			// The notice reads the editor's size once, in its constructor, so the skin must
			// already be built. Being added last puts it in front of the skin.
			m_firmwareNotice = std::make_unique<FirmwareNotice>(*this, p->getDevice().getProblem());
			addAndMakeVisible(*m_firmwareNotice);
		}
	}

	Editor::~Editor()
	{
		// All three were built on this editor, so they go while it is still whole, before the base
		// class is torn down.
		m_firmwareNotice.reset();
		m_frontPanel.reset();
		m_patchBrowser.reset();
	}

	const char* Editor::findResourceByFilename(const std::string& _filename, uint32_t& _size)
	{
		return findEmbeddedResource(_filename, _size);
	}
} // namespace kxJucePlugin
