/*
 * Loads a skin from its json, builds the component tree and answers lookups by name for
 * components, textures and fonts. Creation goes from the json to the textures and fonts it names,
 * then to the components, tab groups and links. The resources come through the editor interface,
 * which the export uses as well to write the same files to a folder. Calls that need the tree do
 * nothing, or report nothing, before creation.
 */
#include "skinUi/editor.h"

#include "skinUi/fontData.h"
#include "skinUi/imageData.h"
#include "skinUi/tabgroup.h"

#include "dsp/core/logging.h"

#include "synth/os.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <stdexcept>

namespace genericUI
{
	namespace
	{
		// A PNG names its size in its header; one that would decode into more than
		// MaxTexturePixels is not decoded at all.
		bool hasSaneImageSize(const char* _data, const uint32_t _size)
		{
			const auto* d = reinterpret_cast<const uint8_t*>(_data);
			// Width and height take bytes 16 to 23, so 24 bytes must be there. Data that is too
			// short or no PNG passes, as there is no size to judge here.
			if (_size < 24 || !isPngData(_data, _size))
				return true;
			// Big-endian, so 00 00 04 00 is 1024. The 64-bit result matters: the product of two
			// 32-bit sizes always fits, where 32 bits could wrap to a small number and pass the
			// limit.
			const auto be32 = [d](size_t _o)
			{ return uint64_t(d[_o]) << 24 | uint64_t(d[_o + 1]) << 16 | uint64_t(d[_o + 2]) << 8 | d[_o + 3]; };
			return be32(16) * be32(20) <= Editor::MaxTexturePixels;
		}
	} // namespace

	Editor::Editor(EditorInterface& _interface) : m_interface(_interface) {}

	Editor::~Editor() = default;

	void Editor::create(const std::string& _jsonFilename)
	{
		uint32_t size = 0;
		const char* data = m_interface.getResourceByFilename(_jsonFilename, size);
		if (!data)
			throw std::runtime_error("Failed to load json");

		const auto json = readSkinJson(data, size);

		m_jsonFilename = _jsonFilename;

		m_root.reset();
		m_root = std::make_unique<UiObject>(json);

		// A set, so a texture that many objects name is loaded once.
		std::set<std::string> textures;
		m_root->collectVariants(textures, "texture");
		for (const auto& name : textures)
		{
			const auto file = name + ".png";
			uint32_t fileSize = 0;
			const char* bytes = m_interface.getResourceByFilename(file, fileSize);
			if (!bytes)
				throw std::runtime_error("Failed to find image named " + file);
			if (!hasSaneImageSize(bytes, fileSize))
			{
				LOG("Image " << file << " is larger than " << MaxTexturePixels << " pixels, it is not shown");
				// The entry stays null, so getImageDrawable answers as it does for an unknown
				// name.
				m_textures[name] = nullptr;
				continue;
			}
			m_textures[name] = createTextureDrawable(bytes, fileSize);
		}

		std::set<std::string> fonts;
		m_root->collectVariants(fonts, "fontFile");
		for (const auto& name : fonts)
		{
			const auto file = name + ".ttf";
			uint32_t fileSize = 0;
			const char* bytes = m_interface.getResourceByFilename(file, fileSize);
			if (!bytes)
				throw std::runtime_error("Failed to find font named " + file);
			if (!isLoadableFont(bytes, fileSize))
			{
				// Like an undecodable texture this does not fail the skin; its text uses the default font.
				LOG("Font file " << file << " is not a usable font, using the default font instead");
				// The default font is stored under the skin's name because getFont throws for a
				// name without an entry.
				m_fonts.insert_or_assign(name, juce::Font());
				continue;
			}
			const auto typeface = juce::Typeface::createSystemTypefaceFor(bytes, fileSize);
			m_fonts.insert_or_assign(name, juce::Font(typeface));
		}

		// Textures and fonts are in their maps by now, so getImageDrawable and getFont can answer
		// while the components are built.
		m_root->createJuceTree(*this, *this);
		m_root->registerTabGroups(*this);
		m_root->createControllerLinks(*this);

		// A skin cannot ask for more than a few times the size of a screen.
		const auto scale = m_root->getPropertyFloat("scale");
		// The finite test is needed because a NaN would pass through the clamp unchanged. Zero,
		// negative and non-finite scales become 1.
		m_scale = std::isfinite(scale) && scale > 0.0f ? std::clamp(scale, MinScale, MaxScale) : 1.0f;
	}

	std::string Editor::exportToFolder(const std::string& _folder) const
	{
		if (!m_root)
			return "Nothing to export";

		// Drops the extension and everything up to the first underscore: "ab_my_skin.json" gives
		// "my_skin", and "skin.json" gives "skin".
		auto folderName = m_jsonFilename;
		if (const auto dot = folderName.rfind('.'); dot != std::string::npos)
			folderName = folderName.substr(0, dot);
		if (const auto underscore = folderName.find('_'); underscore != std::string::npos)
			folderName = folderName.substr(underscore + 1);

		// No separator is added after _folder, so the caller must end it with one: "out/" gives
		// "out/skin/".
		const auto target = _folder + folderName + "/";

		try
		{
			synthLib::createDirectory(_folder);
			synthLib::createDirectory(target);
		}
		catch (const std::exception& e)
		{
			return std::string("Failed to create folder ") + target + ": " + e.what() + "\n";
		}

		std::vector<std::string> files{m_jsonFilename};
		std::set<std::string> textures, fonts;
		m_root->collectVariants(textures, "texture");
		m_root->collectVariants(fonts, "fontFile");
		for (const auto& t : textures)
			files.push_back(t + ".png");
		for (const auto& f : fonts)
			files.push_back(f + ".ttf");

		// A file that fails adds a line and the loop goes on, so one bad file does not stop the
		// rest. An empty result means success.
		std::string errors;
		for (const auto& file : files)
		{
			// Names come from the skin: none may lead out of the target folder.
			if (file.find_first_of("/\\") != std::string::npos || file.find("..") != std::string::npos)
			{
				LOG("Refused to export file named " << file << ", names must not contain path separators or ..");
				errors += "Refused to export file named " + file + "\n";
				continue;
			}
			uint32_t size = 0;
			const char* data = m_interface.getResourceByFilename(file, size);
			std::ofstream out(target + file, std::ios::binary | std::ios::trunc);
			if (!out.is_open() || !data)
			{
				errors += "Failed to create file " + target + file + "\n";
				continue;
			}
			// A full disk takes the open and refuses the bytes, which only the flush reveals.
			out.write(data, static_cast<std::streamsize>(size));
			out.close();
			if (out.fail())
				errors += "Failed to write file " + target + file + "\n";
		}
		return errors;
	}

	const std::vector<juce::Component*>& Editor::findComponents(const std::string& _name) const
	{
		// Static because the function returns a reference, which must outlive the call.
		static const std::vector<juce::Component*> none;
		const auto it = m_componentsByName.find(_name);
		return it == m_componentsByName.end() ? none : it->second;
	}

	juce::Component* Editor::findComponent(const std::string& _name, const bool _mustExist) const
	{
		const auto& list = findComponents(_name);
		// Several matches throw even when _mustExist is false; that flag only decides what happens
		// when there is none.
		if (list.size() > 1)
			throw std::runtime_error("Failed to find unique component named " + _name + ", found more than one object with that name");
		if (list.empty())
		{
			if (_mustExist)
				throw std::runtime_error("Failed to find component named " + _name);
			return nullptr;
		}
		return list.front();
	}

	void Editor::registerComponent(const std::string& _name, juce::Component* _component)
	{
		// A name may be registered more than once; findComponents returns its components in the
		// order they were added.
		m_componentsByName[_name].push_back(_component);
	}

	void Editor::registerTabGroup(TabGroup* _group)
	{
		const auto& name = _group->getName();
		if (m_tabGroupsByName.find(name) != m_tabGroupsByName.end())
			throw std::runtime_error("tab group " + name + " is already defined");
		m_tabGroupsByName.emplace(name, _group);
	}

	juce::Drawable* Editor::getImageDrawable(const std::string& _texture) const
	{
		const auto it = m_textures.find(_texture);
		return it == m_textures.end() ? nullptr : it->second.get();
	}

	std::unique_ptr<juce::Drawable> Editor::createImageDrawable(const std::string& _texture) const
	{
		const auto* d = getImageDrawable(_texture);
		// The caller owns the copy and can transform it without touching the shared texture.
		return d ? d->createCopy() : nullptr;
	}

	const juce::Font& Editor::getFont(const std::string& _fontFile) const
	{
		const auto it = m_fonts.find(_fontFile);
		if (it == m_fonts.end())
			throw std::runtime_error("Unable to find font named " + _fontFile);
		return it->second;
	}

	void Editor::setEnabled(juce::Component& _component, const bool _enable)
	{
		// The property picks the way of disabling: with a disabledAlpha of 0.3 the component stays
		// visible at that alpha and is disabled; without the property it is hidden.
		const auto& props = _component.getProperties();
		if (props.contains("disabledAlpha"))
		{
			// Read by way of text, so the property may hold a string or a number.
			const auto alpha = static_cast<float>(props["disabledAlpha"].toString().getDoubleValue());
			_component.setAlpha(_enable ? 1.0f : alpha);
			_component.setEnabled(_enable);
		}
		else
		{
			_component.setVisible(_enable);
		}
	}

	void Editor::setCurrentPart(const uint8_t _part)
	{
		if (m_root)
			m_root->setCurrentPart(*this, _part);
	}

	size_t Editor::getConditionCount() const
	{
		return m_root ? m_root->getConditionCount() : 0;
	}

	size_t Editor::getControllerLinkCount() const
	{
		return m_root ? m_root->getControllerLinkCount() : 0;
	}
} // namespace genericUI
