#pragma once

// What the targets of the JUCE side share: JUCE's message manager and GUI, started once on
// libFuzzer's thread (which is then the message thread), and a skin's files and parameters in
// memory.
//
// Objects that live for the whole process are made with new and never destroyed: JUCE's
// singletons go away at exit in an order of their own.

#include "fuzzSupport.h"

#include "skinUi/editor.h"
#include "skinUi/editorInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>

namespace orvekFuzz
{
	inline void startJuce()
	{
		static auto* juce = new juce::ScopedJuceInitialiser_GUI();
		(void)juce;
	}

	// Lets the message manager deliver what is queued (value notifications, timers) without waiting.
	inline void pumpMessages()
	{
		juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
	}

	// Skin files by name, and named parameters with one value for every part.
	class SkinFiles final : public genericUI::EditorInterface
	{
	public:
		std::map<std::string, std::string> files;

		void addParameter(const std::string& _name)
		{
			const auto index = static_cast<int>(m_params.size());
			m_params[_name] = index;
			m_values[index].setValue(0);
		}

		const char* getResourceByFilename(const std::string& _filename, uint32_t& _dataSize) override
		{
			const auto it = files.find(_filename);
			if (it == files.end())
				return nullptr;
			_dataSize = static_cast<uint32_t>(it->second.size());
			return it->second.data();
		}
		int getParameterIndexByName(const std::string& _name) override
		{
			const auto it = m_params.find(_name);
			return it == m_params.end() ? -1 : it->second;
		}
		juce::Value* getParameterValue(uint32_t _index, uint8_t) override
		{
			const auto it = m_values.find(static_cast<int>(_index));
			return it == m_values.end() ? nullptr : &it->second;
		}
		bool bindParameter(juce::ComboBox& _target, int _index) override { return bind(_target, _index); }
		bool bindParameter(juce::Button& _target, int _index) override { return bind(_target, _index); }
		bool bindParameter(juce::Slider& _target, int _index) override { return bind(_target, _index); }

		std::map<int, juce::Value>& values() { return m_values; }

	private:
		bool bind(juce::Component&, int _index) { return m_values.count(_index) != 0; }

		std::map<std::string, int> m_params;
		std::map<int, juce::Value> m_values;
	};
} // namespace orvekFuzz
