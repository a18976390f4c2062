#pragma once

// Ties editor controls (sliders, combo boxes, buttons) to parameters: a control shows its
// parameter's raw value and changes it, and slider drags become host automation gestures. Part
// 255 means the controller's current part at bind time. Message thread only. Controls and
// parameters must outlive their bindings (clearBindings before the editor goes).

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace pluginLib
{
	class Controller;
	class Parameter;

	class ParameterBinding
	{
	public:
		static constexpr uint8_t CurrentPart = 0xff;

		struct BoundParameter
		{
			Parameter* parameter = nullptr;
			juce::Component* component = nullptr;
			uint32_t paramIndex = 0;
			uint8_t part = CurrentPart; // as requested
			int onChangeListenerId = 0; // 0: none
		};

		// Turns a slider's drags into one host gesture each.
		class MouseListener : public juce::MouseListener
		{
		public:
			MouseListener(Parameter* _param, juce::Slider& _slider) : m_param(_param), m_slider(&_slider) {}
			~MouseListener() override;

			void mouseDown(const juce::MouseEvent& _event) override;
			void mouseDrag(const juce::MouseEvent& _event) override;
			void mouseUp(const juce::MouseEvent& _event) override;

		private:
			Parameter* const m_param;
			juce::Slider* const m_slider;
		};

		explicit ParameterBinding(Controller& _controller);
		~ParameterBinding();

		ParameterBinding(const ParameterBinding&) = delete;
		ParameterBinding& operator=(const ParameterBinding&) = delete;

		void bind(juce::Slider& _control, uint32_t _param, uint8_t _part = CurrentPart);
		void bind(juce::ComboBox& _control, uint32_t _param, uint8_t _part = CurrentPart);
		void bind(juce::Button& _control, uint32_t _param, uint8_t _part = CurrentPart);
		void bind(const std::vector<BoundParameter>& _bindings);

		void clearBindings();
		void disableBindings();
		void enableBindings();
		// Forgets the detached bindings, whose controls are about to be deleted: a later
		// enableBindings must not reach them.
		void clearDisabledBindings() { m_disabledBindings.clear(); }
		// Rebinds everything; entries bound with part 255 follow the new part.
		void setPart(uint8_t _part);

		// Null when no control is bound to the parameter.
		juce::Component* getBoundComponent(const Parameter* _parameter) const;

		const std::vector<BoundParameter>& getBindings() const { return m_bindings; }
		const std::vector<BoundParameter>& getDisabledBindings() const { return m_disabledBindings; }

	private:
		Parameter* resolve(uint32_t _param, uint8_t _part) const;
		void addBinding(const BoundParameter& _binding);
		void disableBinding(const BoundParameter& _binding);
		void removeMouseListener(juce::Slider& _slider);

		Controller& m_controller;
		std::vector<BoundParameter> m_bindings;
		std::vector<BoundParameter> m_disabledBindings;
		std::map<const Parameter*, juce::Component*> m_boundComponents;
		std::map<const juce::Component*, Parameter*> m_boundParameters;
		std::map<const juce::Slider*, std::unique_ptr<MouseListener>> m_sliderMouseListeners;
		int m_nextListenerId = 100000;
	};
} // namespace pluginLib
