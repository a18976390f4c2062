#pragma once

// Dragging the source slider moves the destination slider by the same amount, while the
// condition button (if any) is on. Only drags count; a source change that is not a drag only
// becomes the new starting point. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace genericUI
{
	class ControllerLink : public juce::Slider::Listener, public juce::ComponentListener
	{
	public:
		ControllerLink(std::string _source, std::string _dest, std::string _condition);
		~ControllerLink() override;

		ControllerLink(const ControllerLink&) = delete;
		ControllerLink& operator=(const ControllerLink&) = delete;

		// _condition may be null: the link then always follows the source.
		void create(juce::Slider* _source, juce::Slider* _dest, juce::Button* _condition);

		void sliderValueChanged(juce::Slider* _slider) override;
		void sliderDragStarted(juce::Slider* _slider) override;
		void sliderDragEnded(juce::Slider* _slider) override;
		void componentBeingDeleted(juce::Component& _component) override;

		const std::string& getSourceName() const { return m_sourceName; }
		const std::string& getDestName() const { return m_destName; }
		const std::string& getConditionName() const { return m_conditionName; }

	private:
		std::string m_sourceName;
		std::string m_destName;
		std::string m_conditionName;
		juce::Slider* m_source = nullptr;
		juce::Slider* m_dest = nullptr;
		juce::Button* m_condition = nullptr;
		double m_lastSourceValue = 0.0;
		bool m_sourceIsDragged = false;
	};
} // namespace genericUI
