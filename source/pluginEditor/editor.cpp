#include "pluginEditor/editor.h"

#include "pluginParams/parameterBinding.h"
#include "pluginParams/processor.h"

#include "synth/os.h"

#include <cstdio>
#include <stdexcept>

namespace jucePluginEditorLib
{
	Editor::Editor(pluginLib::Processor& _processor, pluginLib::ParameterBinding& _binding, std::string _skinFolder)
		: genericUI::Editor(static_cast<genericUI::EditorInterface&>(*this)), m_processor(_processor), m_binding(_binding),
		  m_skinFolder(std::move(_skinFolder))
	{
	}

	Editor::~Editor()
	{
		// The controls go with the skin tree right after this: no binding may outlive them, also
		// when a half-built editor is discarded.
		m_binding.clearBindings();
		m_binding.clearDisabledBindings();
	}

	const char* Editor::getResourceByFilename(const std::string& _name, uint32_t& _dataSize)
	{
		if (!m_skinFolder.empty())
		{
			auto it = m_fileCache.find(_name);
			if (it == m_fileCache.end())
			{
				const auto modulePath = synthLib::getModulePath(true);
				const auto folder =
					synthLib::validatePath(m_skinFolder.rfind(modulePath, 0) == 0 ? m_skinFolder : modulePath + m_skinFolder);

				if (auto* f = std::fopen((folder + _name).c_str(), "rb"))
				{
					std::vector<uint8_t> data;
					if (std::fseek(f, 0, SEEK_END) == 0)
					{
						const auto size = std::ftell(f);
						if (size >= 0 && std::fseek(f, 0, SEEK_SET) == 0)
						{
							_dataSize = static_cast<uint32_t>(size);
							data.resize(static_cast<size_t>(size));
							if (std::fread(data.data(), 1, data.size(), f) == data.size())
								m_fileCache.emplace(_name, std::move(data));
						}
					}
					std::fclose(f);
				}
				it = m_fileCache.find(_name);
			}
			if (it != m_fileCache.end())
			{
				_dataSize = static_cast<uint32_t>(it->second.size());
				return reinterpret_cast<const char*>(it->second.data());
			}
		}

		uint32_t size = 0;
		if (const auto* data = findResourceByFilename(_name, size))
		{
			_dataSize = size;
			return data;
		}
		throw std::runtime_error("Failed to find file named " + _name);
	}

	int Editor::getParameterIndexByName(const std::string& _name)
	{
		return m_processor.getController().getParameterIndexByName(_name);
	}

	juce::Value* Editor::getParameterValue(const uint32_t _index, const uint8_t _part)
	{
		auto& controller = m_processor.getController();
		if (_part >= pluginLib::Controller::PartCount)
			return nullptr;
		auto* p = controller.getParameter(_index, _part);
		return p ? &p->getValueObject() : nullptr;
	}

	bool Editor::bindParameter(juce::ComboBox& _target, const int _parameterIndex)
	{
		m_binding.bind(_target, static_cast<uint32_t>(_parameterIndex));
		return true;
	}

	bool Editor::bindParameter(juce::Button& _target, const int _parameterIndex)
	{
		m_binding.bind(_target, static_cast<uint32_t>(_parameterIndex));
		return true;
	}

	bool Editor::bindParameter(juce::Slider& _target, const int _parameterIndex)
	{
		m_binding.bind(_target, static_cast<uint32_t>(_parameterIndex));
		// A skin's knobs have no room for a text of their own: the value reads out over the editor
		// while the knob is hovered or turned, scaled with it, until the mouse leaves.
		_target.setPopupDisplayEnabled(true, true, this, -1);
		return true;
	}
} // namespace jucePluginEditorLib
