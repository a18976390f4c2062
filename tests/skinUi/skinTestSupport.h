#pragma once

// A fake plug-in side for skins: files in memory, named parameters with one value per part, and a
// record of every control bound.

#include "skinUi/editor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace skinTest
{
	class FakeInterface : public genericUI::EditorInterface
	{
	public:
		void addFile(const std::string& _name, const std::string& _bytes) { files[_name] = _bytes; }

		void addParameter(const std::string& _name, int _index, int _parts = 1)
		{
			params[_name] = _index;
			for (int p = 0; p < _parts; ++p)
				values[{_index, p}].setValue(0);
		}

		juce::Value& value(int _index, int _part = 0) { return values.at({_index, _part}); }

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
			const auto it = params.find(_name);
			return it == params.end() ? -1 : it->second;
		}

		juce::Value* getParameterValue(uint32_t _index, uint8_t _part) override
		{
			const auto it = values.find({static_cast<int>(_index), _part});
			return it == values.end() ? nullptr : &it->second;
		}

		bool bindParameter(juce::ComboBox& _target, int _index) override { return bind(_target, _index); }
		bool bindParameter(juce::Button& _target, int _index) override { return bind(_target, _index); }
		bool bindParameter(juce::Slider& _target, int _index) override { return bind(_target, _index); }

		std::map<std::string, std::string> files;
		std::map<std::string, int> params;
		std::map<std::pair<int, int>, juce::Value> values;
		std::vector<std::pair<juce::Component*, int>> bound;

	private:
		bool bind(juce::Component& _c, int _index)
		{
			bound.emplace_back(&_c, _index);
			return true;
		}
	};

	// A PNG of the given size; _fill gives each pixel's colour.
	template <typename F> std::string makePng(int _w, int _h, F _fill)
	{
		juce::Image img(juce::Image::ARGB, _w, _h, true);
		for (int y = 0; y < _h; ++y)
			for (int x = 0; x < _w; ++x)
				img.setPixelAt(x, y, _fill(x, y));
		juce::MemoryOutputStream out;
		juce::PNGImageFormat().writeImageToStream(img, out);
		return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
	}

	inline std::string makePng(int _w, int _h, juce::Colour _c = juce::Colours::red)
	{
		return makePng(_w, _h, [_c](int, int) { return _c; });
	}

	// Builds an editor from _json (as "skin.json") and keeps it.
	struct SkinFixture : testing::Test
	{
		FakeInterface iface;
		std::unique_ptr<genericUI::Editor> editor;

		void build(const std::string& _json, const std::string& _file = "skin.json")
		{
			iface.addFile(_file, _json);
			editor = std::make_unique<genericUI::Editor>(iface);
			editor->create(_file);
		}

		// The message of the error that building _json raises; empty when none.
		std::string buildError(const std::string& _json)
		{
			try
			{
				build(_json);
			}
			catch (const std::runtime_error& e)
			{
				return e.what();
			}
			return {};
		}

		template <typename T> T& find(const std::string& _name)
		{
			auto* c = dynamic_cast<T*>(editor->findComponent(_name));
			if (!c)
				throw std::runtime_error("test: no component of the expected kind named " + _name);
			return *c;
		}
	};

	// Renders a drawable into a _w x _h image with the given transform.
	inline juce::Image render(const juce::Drawable& _d, int _w, int _h, const juce::AffineTransform& _t = {})
	{
		juce::Image img(juce::Image::ARGB, _w, _h, true);
		juce::Graphics g(img);
		_d.draw(g, 1.0f, _t);
		return img;
	}
} // namespace skinTest
