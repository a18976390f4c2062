/*
 * Reads a skin description into a tree of nodes and answers questions about it. Constructing a
 * node parses its JSON object and constructs its children the same way, so one constructor call
 * reads a whole subtree, and an error in any node ends the entire read. Property values are kept
 * as text inside named blocks and turned into numbers only when asked for. Names in tab groups and
 * controller links are merely stored here; they are looked up after the components exist.
 */
#include "skinUi/uiObject.h"

#include "skinUi/condition.h"
#include "skinUi/controllerlink.h"
#include "skinUi/uiObjectStyle.h"
#include "skinUi/valueText.h"

#include "dsp/core/logging.h"
#include "pluginParams/jsonText.h"

#include <stdexcept>

namespace genericUI
{
	namespace
	{
		std::string toText(const juce::var& _value)
		{
			// Nested arrays and objects keep their JSON form, so nothing of them is lost.
			if (_value.isArray() || _value.isObject())
				return juce::JSON::toString(_value, true).toStdString();
			return _value.toString().toStdString();
		}
	} // namespace

	juce::var readSkinJson(const char* _data, const uint32_t _size)
	{
		juce::var json;
		// The parser's detail goes to the log, while the exception carries a fixed text.
		if (const auto error = pluginLib::parseJson(_data, _size, json); !error.empty())
		{
			LOG("Skin json: " << error);
			throw std::runtime_error("Failed to load json");
		}
		return json;
	}

	UiObject::UiObject(const juce::var& _json)
	{
		parse(_json.getDynamicObject());
	}

	// Child nodes are freed after this body, when this node's component is already gone. That
	// works because a JUCE component detaches its child components on deletion and does not delete
	// them.
	UiObject::~UiObject()
	{
		// Components first and then their look-and-feel, so no component outlives its style.
		m_juceObjects.clear();
		m_style.reset();
		m_controllerLinks.clear();
		m_condition.reset();
	}

	bool UiObject::parse(juce::DynamicObject* _obj)
	{
		if (!_obj)
			return false;

		// Reserved keys are handled first, so a block cannot be called "children", for instance.
		// Any other member counts as a block if it is an object and is ignored otherwise.
		for (const auto& member : _obj->getProperties())
		{
			const auto key = member.name.toString().toStdString();
			const auto& value = member.value;

			if (key == "name")
			{
				m_name = toText(value);
			}
			else if (key == "children")
			{
				if (const auto* children = value.getArray())
				{
					for (const auto& child : *children)
						m_children.push_back(std::make_unique<UiObject>(child));
				}
			}
			else if (key == "tabgroup")
			{
				readTabGroup(value);
			}
			else if (key == "controllerlinks")
			{
				readControllerLinks(value);
			}
			else if (auto* blockObj = value.getDynamicObject())
			{
				// Matters when parse() runs again on the same node: a block already held keeps its
				// contents, whereas children are appended.
				if (m_blocks.find(key) != m_blocks.end())
					continue;
				Block block;
				for (const auto& prop : blockObj->getProperties())
					block[prop.name.toString().toStdString()] = toText(prop.value);
				m_blocks.emplace(key, std::move(block));
			}
		}
		return true;
	}

	void UiObject::readTabGroup(const juce::var& _value)
	{
		// A missing member reads as a null var, whose text is empty, so the checks below catch
		// absent and empty names alike.
		const auto name = toText(_value["name"]);
		const auto& buttons = _value["buttons"];
		const auto& pages = _value["pages"];

		if (name.empty())
			throw std::runtime_error("tab group needs to have a name");
		if (!buttons.isArray())
			throw std::runtime_error("tab group needs to define at least one button but 'buttons' array not found");
		if (!pages.isArray())
			throw std::runtime_error("tab group needs to define at least one page but 'pages' array not found");

		std::vector<std::string> buttonNames;
		for (const auto& b : *buttons.getArray())
		{
			buttonNames.push_back(toText(b));
			if (buttonNames.back().empty())
				throw std::runtime_error("tab group button name must not be empty");
		}

		std::vector<std::string> pageNames;
		for (const auto& p : *pages.getArray())
		{
			pageNames.push_back(toText(p));
			if (pageNames.back().empty())
				throw std::runtime_error("tab group page name must not be empty");
		}

		if (pageNames.size() != buttonNames.size())
			throw std::runtime_error("tab group page count must match tap group button count");

		// Assigned only after all checks, so a rejected description leaves the group as it was.
		m_tabGroup = TabGroup(name, std::move(pageNames), std::move(buttonNames));
	}

	void UiObject::readControllerLinks(const juce::var& _value)
	{
		const auto* links = _value.getArray();
		if (!links)
			return;

		for (const auto& link : *links)
		{
			auto source = toText(link["source"]);
			auto dest = toText(link["dest"]);
			auto condition = toText(link["condition"]);

			if (source.empty())
				throw std::runtime_error("source for controller link needs to have a name");
			if (dest.empty())
				throw std::runtime_error("destination for controller link needs to have a name");
			if (condition.empty())
				throw std::runtime_error("condition for controller link needs to have a name");

			m_controllerLinks.push_back(std::make_unique<ControllerLink>(std::move(source), std::move(dest), std::move(condition)));
		}
	}

	const std::string* UiObject::findProperty(const std::string& _key) const
	{
		// The map sorts the block names, so an "x" in "componentProperties" hides an "x" in
		// "rotary", whatever their order in the file. The returned pointer leads into m_blocks and
		// holds while that block stays unchanged.
		for (const auto& [blockName, block] : m_blocks)
		{
			const auto it = block.find(_key);
			if (it != block.end())
				return &it->second;
		}
		return nullptr;
	}

	std::string UiObject::getProperty(const std::string& _key, const std::string& _default) const
	{
		// A key present with empty text gives that empty text and not the default, unlike in the
		// numeric getters.
		const auto* value = findProperty(_key);
		return value ? *value : _default;
	}

	int UiObject::getPropertyInt(const std::string& _key, const int _default) const
	{
		const auto* value = findProperty(_key);
		if (!value || value->empty())
			return _default;
		return readLeadingInt(*value);
	}

	float UiObject::getPropertyFloat(const std::string& _key) const
	{
		const auto* value = findProperty(_key);
		if (!value || value->empty())
			return 1.0f;
		return static_cast<float>(readLeadingNumber(*value));
	}

	bool UiObject::hasComponent(const std::string& _block) const
	{
		return m_blocks.find(_block) != m_blocks.end();
	}

	void UiObject::collectVariants(std::set<std::string>& _dst, const std::string& _key) const
	{
		const auto value = getProperty(_key);
		if (!value.empty())
			_dst.insert(value);
		for (const auto& child : m_children)
			child->collectVariants(_dst, _key);
	}

	// Conditions are made while components are built, so this is 0 on a tree that has only been
	// read. Controller links, in contrast, count from parsing on.
	size_t UiObject::getConditionCount() const
	{
		size_t count = m_condition ? 1 : 0;
		for (const auto& child : m_children)
			count += child->getConditionCount();
		return count;
	}

	size_t UiObject::getControllerLinkCount() const
	{
		size_t count = m_controllerLinks.size();
		for (const auto& child : m_children)
			count += child->getControllerLinkCount();
		return count;
	}
} // namespace genericUI
