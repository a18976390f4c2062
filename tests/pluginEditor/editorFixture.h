#pragma once

// A small plug-in for the editor framework: the parameter framework's test processor with two
// parameters, a settings file in a temporary folder, skins held in memory as the "embedded"
// resources, and an editor state that builds them.

#include "pluginEditor/editor.h"
#include "pluginEditor/editorWindow.h"
#include "pluginEditor/pluginEditorState.h"
#include "pluginEditor/settings.h"

#include "skinUi/editor.h"

#include "pluginFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace editorTest
{
	using Skin = jucePluginEditorLib::PluginEditorState::Skin;

	// The files an editor finds when its skin folder does not have them.
	inline std::map<std::string, std::string>& embedded()
	{
		static std::map<std::string, std::string> files;
		return files;
	}

	class TestEditor : public jucePluginEditorLib::Editor
	{
	public:
		using Editor::Editor;

		const char* findResourceByFilename(const std::string& _name, uint32_t& _size) override
		{
			++embeddedLookups[_name];
			const auto it = embedded().find(_name);
			if (it == embedded().end())
				return nullptr;
			_size = static_cast<uint32_t>(it->second.size());
			return it->second.data();
		}

		std::map<std::string, int> embeddedLookups;
	};

	class TestState : public jucePluginEditorLib::PluginEditorState
	{
	public:
		TestState(pluginLib::test::TestProcessor& _p, juce::PropertiesFile& _config, std::vector<Skin> _skins)
			: PluginEditorState(_p, _p.getController(), _config, std::move(_skins))
		{
		}

		int created = 0;

	protected:
		genericUI::Editor* createEditor(const Skin& _skin, std::function<void()>) override
		{
			++created;
			auto e = std::make_unique<TestEditor>(getProcessor(), getParameterBinding(), _skin.folder);
			e->create(_skin.jsonFilename);
			return e.release();
		}
	};

	// A press of one mouse button on _c.
	inline juce::MouseEvent clickOn(juce::Component& _c, const int _buttonModifier)
	{
		const auto now = juce::Time::getCurrentTime();
		return {juce::Desktop::getInstance().getMainMouseSource(),
				{},
				juce::ModifierKeys(_buttonModifier),
				0.0f,
				0.0f,
				0.0f,
				0.0f,
				0.0f,
				&_c,
				&_c,
				now,
				{},
				now,
				1,
				false};
	}

	inline std::string skinJson(int _w, int _h, const char* _scale, const std::string& _children = "")
	{
		return R"({"root":{"x":"0","y":"0","width":")" + std::to_string(_w) + R"(","height":")" + std::to_string(_h) + R"(","scale":")" +
			   _scale + R"("},"children":[)" + _children + "]}";
	}

	// Two parameters, "Cutoff" (0) and "Mode" (1); skins "a.json" (1000 x 600 at 0.5, a knob on
	// Cutoff) and "b.json" (1001 x 333 at 1.0), and "broken.json".
	struct EditorFixture : testing::Test
	{
		pluginLib::test::TestProcessor processor{pluginLib::test::makeJson(R"([{"name":"Cutoff"},{"name":"Mode","index":1}])")};
		juce::TemporaryFile settingsFile{".settings"};
		std::unique_ptr<jucePluginEditorLib::Settings> config =
			std::make_unique<jucePluginEditorLib::Settings>(settingsFile.getFile(), options());
		std::unique_ptr<TestState> state;

		static juce::PropertiesFile::Options options()
		{
			juce::PropertiesFile::Options o;
			o.storageFormat = juce::PropertiesFile::storeAsXML;
			o.millisecondsBeforeSaving = 3000;
			return o;
		}

		EditorFixture()
		{
			embedded()["a.json"] =
				skinJson(1000, 600, "0.5", R"({"name":"knob","rotary":{},"s":{"x":"10","y":"10","width":"50","height":"50",
				"parameter":"Cutoff"}})");
			embedded()["b.json"] = skinJson(1001, 333, "1.0");
			embedded()["broken.json"] = "{ not json";
		}

		~EditorFixture() override
		{
			state.reset();
			embedded().clear();
		}

		void makeState(std::vector<Skin> _skins = {{"A", "a.json", ""}, {"B", "b.json", ""}})
		{
			state = std::make_unique<TestState>(processor, *config, std::move(_skins));
			state->loadDefaultSkin();
		}

		std::unique_ptr<jucePluginEditorLib::EditorWindow> openWindow()
		{
			return std::make_unique<jucePluginEditorLib::EditorWindow>(processor, *state, *config);
		}

		pluginLib::Parameter& cutoff() { return *processor.getController().getParameter(0, 0); }
	};
} // namespace editorTest
