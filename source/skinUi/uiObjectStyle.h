#pragma once

// The look-and-feel made for one skin node: the node's visual properties (texture, tiles,
// colours, text, font, alignment, offsets) and the fonts drawn from the skin's font files. It
// refers to the editor's shared textures and fonts and must not outlive the editor. Made, read and
// drawn on the message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace genericUI
{
	class Editor;
	class UiObject;

	class UiObjectStyle : public juce::LookAndFeel_V4
	{
	public:
		explicit UiObjectStyle(Editor& _editor);

		// Reads the node's properties into the style.
		virtual void apply(Editor& _editor, const UiObject& _object);

		juce::Font getTextButtonFont(juce::TextButton& _button, int _buttonHeight) override;
		juce::Font getPopupMenuFont() override;
		bool shouldPopupMenuScaleWithTargetComponent(const juce::PopupMenu::Options& _options) override;
		juce::Font getComboBoxFont(juce::ComboBox& _box) override;
		juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& _box, juce::Label& _label) override;
		juce::Font getLabelFont(juce::Label& _label) override;

		// Sets _target from the "RRGGBBAA" value of _key; absent or malformed leaves it alone.
		static void readColor(const UiObject& _object, juce::Colour& _target, const std::string& _key);

		// textHeight (when not 0), bold and italic.
		void applyFontProperties(juce::Font& _font) const;

		juce::Drawable* getImage() const { return m_image; }
		int getTileSizeX() const { return m_tileSizeX; }
		int getTileSizeY() const { return m_tileSizeY; }
		const std::string& getText() const { return m_text; }
		juce::Colour getColor() const { return m_color; }
		juce::Justification getJustification() const { return m_justification; }

	protected:
		// The font of fontFile, or _default without one; then the font properties.
		juce::Font makeFont(const juce::Font& _default) const;

		Editor& m_editor;
		int m_tileSizeX = 0;
		int m_tileSizeY = 0;
		juce::Drawable* m_image = nullptr;
		std::string m_fontFile;
		std::string m_fontName;
		int m_textHeight = 0;
		std::string m_text;
		juce::Colour m_color = juce::Colour(0xffffffffu);
		juce::Colour m_backgroundColor = juce::Colour(0x00000000u);
		juce::Justification m_justification = juce::Justification(0);
		bool m_bold = false;
		bool m_italic = false;
		int m_offsetL = 0;
		int m_offsetT = 0;
		int m_offsetR = 0;
		int m_offsetB = 0;
		std::string m_url;
	};
} // namespace genericUI
