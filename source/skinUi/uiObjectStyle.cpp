/*
 * Copies a node's visual properties into typed fields in apply, then answers JUCE's font queries
 * from those fields. Button, combo box and label fonts go through makeFont, which picks the
 * typeface and passes it on to applyFontProperties for height and weight. The popup menu font
 * takes nothing from the node. Font queries made before apply see the header's defaults, so apply
 * has to come first.
 */
#include "skinUi/uiObjectStyle.h"

#include "skinUi/editor.h"
#include "skinUi/uiObject.h"
#include "skinUi/valueText.h"

namespace genericUI
{
	UiObjectStyle::UiObjectStyle(Editor& _editor) : m_editor(_editor) {}

	void UiObjectStyle::apply(Editor& _editor, const UiObject& _object)
	{
		m_tileSizeX = _object.getPropertyInt("tileSizeX");
		m_tileSizeY = _object.getPropertyInt("tileSizeY");

		const auto texture = _object.getProperty("texture");
		// Without a texture name m_image keeps the drawable it already had.
		if (!texture.empty())
			m_image = _editor.getImageDrawable(texture);

		m_textHeight = _object.getPropertyInt("textHeight");
		m_text = _object.getProperty("text");

		readColor(_object, m_color, "color");
		readColor(_object, m_backgroundColor, "backgroundColor");

		const auto alignH = _object.getProperty("alignH");
		if (!alignH.empty())
		{
			// Only the first letter counts, and in upper case: "Center" centres, while "center"
			// reaches the default and clears the flags.
			switch (alignH[0])
			{
			case 'L':
				m_justification = juce::Justification::left;
				break;
			case 'C':
				m_justification = juce::Justification::horizontallyCentred;
				break;
			case 'R':
				m_justification = juce::Justification::right;
				break;
			default:
				m_justification = juce::Justification(0);
				break;
			}
		}

		const auto alignV = _object.getProperty("alignV");
		if (!alignV.empty())
		{
			int flag = 0;
			switch (alignV[0])
			{
			case 'T':
				flag = juce::Justification::top;
				break;
			case 'C':
				flag = juce::Justification::verticallyCentred;
				break;
			case 'B':
				flag = juce::Justification::bottom;
				break;
			default:
				break;
			}
			// Adds to the horizontal flag rather than replacing it, so this must follow the alignH
			// block, which overwrites m_justification. "L" with "T" ends as left | top.
			m_justification = juce::Justification(m_justification.getFlags() | flag);
		}

		m_fontFile = _object.getProperty("fontFile");
		m_fontName = _object.getProperty("fontName");
		m_bold = _object.getPropertyInt("bold") != 0;
		m_italic = _object.getPropertyInt("italic") != 0;

		m_url = _object.getProperty("url");

		m_offsetL = _object.getPropertyInt("offsetL", 1);
		m_offsetT = _object.getPropertyInt("offsetT", 1);
		m_offsetR = _object.getPropertyInt("offsetR", -30);
		m_offsetB = _object.getPropertyInt("offsetB", -2);
	}

	void UiObjectStyle::readColor(const UiObject& _object, juce::Colour& _target, const std::string& _key)
	{
		// juce::Colour expects alpha in the top byte, the order readColourARGB returns: "FF000080"
		// arrives as 0x80FF0000, a half-transparent red.
		if (const auto argb = readColourARGB(_object.getProperty(_key)))
			_target = juce::Colour(*argb);
	}

	void UiObjectStyle::applyFontProperties(juce::Font& _font) const
	{
		// Zero keeps the height the font came with. Bold and italic have no such neutral value: a
		// bold font passed in turns regular unless the node sets bold.
		if (m_textHeight != 0)
			_font.setHeight(static_cast<float>(m_textHeight));
		_font.setBold(m_bold);
		_font.setItalic(m_italic);
	}

	juce::Font UiObjectStyle::makeFont(const juce::Font& _default) const
	{
		// A file font is built from its typeface alone, so the height of _default is not carried
		// over; textHeight sizes it.
		auto font = m_fontFile.empty() ? _default : juce::Font(m_editor.getFont(m_fontFile).getTypefacePtr());
		applyFontProperties(font);
		return font;
	}

	juce::Font UiObjectStyle::getTextButtonFont(juce::TextButton&, const int _buttonHeight)
	{
		// A 20 pixel high button gives 12; from about 27 pixels on the cap of 16 holds.
		return makeFont(juce::Font(juce::jmin(16.0f, static_cast<float>(_buttonHeight) * 0.6f)));
	}

	juce::Font UiObjectStyle::getPopupMenuFont()
	{
		// Twice the usual popup height, so menus stay readable on skins drawn scaled down.
		juce::Font font(17.0f);
		font.setHeight(font.getHeight() * 2.0f);
		return font;
	}

	bool UiObjectStyle::shouldPopupMenuScaleWithTargetComponent(const juce::PopupMenu::Options&)
	{
		// The menu takes on the scale of the component it opens from, which the doubled font
		// height relies on.
		return true;
	}

	juce::Font UiObjectStyle::getComboBoxFont(juce::ComboBox& _box)
	{
		return makeFont(juce::Font(juce::jmin(16.0f, static_cast<float>(_box.getHeight()) * 0.85f)));
	}

	juce::PopupMenu::Options UiObjectStyle::getOptionsForComboBoxPopupMenu(juce::ComboBox& _box, juce::Label& _label)
	{
		// Height 0 means no fixed row height, so JUCE sizes the rows from getPopupMenuFont.
		return LookAndFeel_V2::getOptionsForComboBoxPopupMenu(_box, _label).withStandardItemHeight(0);
	}

	juce::Font UiObjectStyle::getLabelFont(juce::Label& _label)
	{
		// The label's own font is the fallback, so its typeface survives when the node names no
		// fontFile.
		return makeFont(_label.getFont());
	}
} // namespace genericUI
