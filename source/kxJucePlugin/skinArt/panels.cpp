/*
 * Paints a skin's static background by walking the tree of skin nodes. makeBackground lays down
 * the base, then drawArt recurses from the image node, each parent before its children, so deeper
 * and later nodes paint over earlier ones. Node positions are relative to the parent, so every
 * level passes its absolute top-left corner down as the next origin. Captions that drawCaption
 * finds cut are still painted, and their names are appended to the caller's list.
 */
#include "skinArt.h"

#include "skinUi/uiObject.h"

namespace skinArt
{
	namespace
	{
		constexpr float CaptionHeight = 24.0f;
		constexpr float HeaderHeight = 25.0f;
		// Default handed to getProperty so that an absent "frame" differs from an empty one; a
		// plain empty default would merge the two cases.
		const std::string NoFrame = "\x01";

		// Turns parent-relative coordinates into image pixels: x = 10 under a parent at 100 gives
		// 110.
		juce::Rectangle<float> boundsOf(const genericUI::UiObject& _node, juce::Point<int> _origin)
		{
			return juce::Rectangle<int>(_origin.x + _node.getPropertyInt("x"), _origin.y + _node.getPropertyInt("y"),
										_node.getPropertyInt("width"), _node.getPropertyInt("height"))
				.toFloat();
		}

		juce::String text(const genericUI::UiObject& _node, const std::string& _key)
		{
			return juce::String::fromUTF8(_node.getProperty(_key).c_str());
		}

		void drawFrame(juce::Graphics& _g, juce::Rectangle<float> _r, const juce::String& _title, bool _accent, const Theme& _t,
					   const Fonts& _f)
		{
			// The shadow goes first and 3 pixels lower, so an opaque frameFill leaves only its
			// bottom edge visible. With deviceTheme's fully transparent frameFill nothing covers
			// it, and it tints the whole panel.
			_g.setColour(juce::Colours::black.withAlpha(0.35f));
			_g.fillRoundedRectangle(_r.translated(0.0f, 3.0f), 10.0f);
			_g.setColour(_t.frameFill);
			_g.fillRoundedRectangle(_r, 10.0f);
			_g.setColour(_accent ? _t.accent.withAlpha(0.8f) : _t.frame);
			// The 2-pixel stroke is centred on its path, so insetting by 1 keeps its outer edge on
			// the panel's edge; radius 9 is the fill's 10 less that inset.
			_g.drawRoundedRectangle(_r.reduced(1.0f), 9.0f, 2.0f);
			if (_title.isEmpty())
				return;
			const auto header = _r.reduced(16.0f, 0.0f).withTrimmedTop(10.0f).withHeight(HeaderHeight + 4.0f);
			_g.setColour(_accent ? _t.accent : _t.header);
			_g.setFont(_f.bold.withHeight(HeaderHeight));
			_g.drawText(_title.toUpperCase(), header, juce::Justification::centredLeft, false);
			// Must measure the same upper-case text and font as drawn above, or the rule would run
			// into the title. In a 300-wide panel the header is 268 wide; a 100-wide title starts
			// the rule 114 in and leaves it 154 long.
			const float textW = _f.bold.withHeight(HeaderHeight).getStringWidthFloat(_title.toUpperCase());
			const float lineX = header.getX() + textW + 14.0f;
			// A title that fills the header gets no rule, as its width would be zero or negative.
			if (lineX < header.getRight())
			{
				_g.setColour(_t.frame.withAlpha(0.7f));
				_g.fillRect(juce::Rectangle<float>(lineX, header.getCentreY(), header.getRight() - lineX, 2.0f));
			}
		}

		// False when the caption is cut: wider than its area, or reaching past the image it is drawn
		// into (the whole image is the clip region).
		bool drawCaption(juce::Graphics& _g, juce::Rectangle<float> _r, const juce::String& _caption, const std::string& _pos,
						 const Theme& _t, const Fonts& _f)
		{
			const auto font = (_pos == "inside" ? _f.bold : _f.regular).withHeight(CaptionHeight);
			const float textWidth = font.getStringWidthFloat(_caption);
			// Captions above or below may overhang the control, and the area grows with the text:
			// a 56-wide control gives 116 for a 100-wide caption and 148 for a 140-wide one. For
			// these two positions only the image edge can therefore cut the caption.
			const float wide = std::max(_r.getWidth() + 60.0f, textWidth + 8.0f);
			juce::Rectangle<float> area;
			auto just = juce::Justification::centred;
			if (_pos == "above")
				area = {_r.getCentreX() - wide * 0.5f, _r.getY() - CaptionHeight - 8.0f, wide, CaptionHeight + 4.0f};
			else if (_pos == "left")
			{
				// Side captions get a fixed 400-pixel strip ending 10 pixels from the control, so
				// longer text counts as cut.
				area = {_r.getX() - 400.0f - 10.0f, _r.getY(), 400.0f, _r.getHeight()};
				just = juce::Justification::centredRight;
			}
			else if (_pos == "right")
			{
				area = {_r.getRight() + 10.0f, _r.getY(), 400.0f, _r.getHeight()};
				just = juce::Justification::centredLeft;
			}
			else if (_pos == "inside")
				area = _r;
			else
				area = {_r.getCentreX() - wide * 0.5f, _r.getBottom() + 2.0f, wide, CaptionHeight + 4.0f};
			_g.setColour(_t.caption);
			_g.setFont(font);
			_g.drawText(_caption, area, just, false);

			// The space the glyphs take, not the whole area: an area may reach past the image
			// while its text still fits. Centring is right for the default case; the side
			// positions then shift it to the edge the text is aligned to.
			auto text = area.withSizeKeepingCentre(textWidth, font.getHeight());
			if (just == juce::Justification::centredLeft)
				text.setX(area.getX());
			else if (just == juce::Justification::centredRight)
				text.setX(area.getRight() - textWidth);
			return textWidth <= area.getWidth() && _g.getClipBounds().toFloat().contains(text);
		}

		void drawLcd(juce::Graphics& _g, juce::Rectangle<float> _r)
		{
			_g.setColour(juce::Colour(0xff0b0c0d));
			// The bezel reaches 14 pixels beyond the node on every side, so the node's size
			// describes the glass alone and neighbours need that margin.
			_g.fillRoundedRectangle(_r.expanded(14.0f), 12.0f);
			_g.setColour(juce::Colours::white.withAlpha(0.08f));
			_g.drawRoundedRectangle(_r.expanded(14.0f), 12.0f, 2.0f);
			juce::ColourGradient glass(juce::Colour(0xffa4d15a), _r.getX(), _r.getY(), juce::Colour(0xff76a638), _r.getX(), _r.getBottom(),
									   false);
			_g.setGradientFill(glass);
			_g.fillRoundedRectangle(_r, 4.0f);
			// Inner shadow along the top and left edges of the glass.
			_g.setColour(juce::Colours::black.withAlpha(0.25f));
			_g.fillRect(_r.withHeight(6.0f));
			_g.fillRect(_r.withWidth(6.0f));
		}

		void drawWell(juce::Graphics& _g, juce::Rectangle<float> _r, const Theme& _t)
		{
			_g.setColour(_t.well);
			_g.fillRoundedRectangle(_r, 6.0f);
			_g.setColour(juce::Colours::black.withAlpha(0.6f));
			_g.drawRoundedRectangle(_r, 6.0f, 2.0f);
		}

		bool isOwnTexture(const genericUI::UiObject& _node)
		{
			return _node.hasComponent("image") && !_node.getProperty("texture").empty();
		}

		void drawArt(juce::Graphics& _g, const genericUI::UiObject& _node, juce::Point<int> _origin, const Theme& _t, const Fonts& _f,
					 juce::StringArray& _cutCaptions)
		{
			for (const auto& child : _node.getChildren())
			{
				// Skips the node's whole subtree, not just its own art. Only children are tested,
				// so the image node that makeBackground starts from may carry a texture itself.
				if (isOwnTexture(*child))
					continue;
				const auto r = boundsOf(*child, _origin);
				if (child->hasComponent("art"))
				{
					if (child->getPropertyInt("lcd"))
						drawLcd(_g, r);
					if (child->getPropertyInt("well"))
						drawWell(_g, r, _t);
					// "frame" present, even empty, draws a frame; its text is the title.
					if (const auto frame = child->getProperty("frame", NoFrame); frame != NoFrame)
						drawFrame(_g, r, juce::String::fromUTF8(frame.c_str()), child->getPropertyInt("accent") != 0, _t, _f);
					if (const auto title = text(*child, "title"); title.isNotEmpty())
					{
						_g.setColour(_t.header);
						// Title size follows the node's height: 50 pixels high gives 36-pixel
						// text.
						_g.setFont(_f.bold.withHeight(r.getHeight() * 0.72f));
						_g.drawText(title, r, juce::Justification::centredLeft, false);
					}
					// An empty caption stops at the first test, so it is neither drawn nor
					// reported.
					if (const auto caption = text(*child, "caption");
						caption.isNotEmpty() && !drawCaption(_g, r, caption, child->getProperty("captionPos", "below"), _t, _f))
						_cutCaptions.add(juce::String::fromUTF8(child->getName().c_str()) + " \"" + caption + "\"");
				}
				// Runs for nodes without "art" too, since their descendants may have it and need
				// the accumulated origin. The bounds came from integers, so converting back loses
				// nothing.
				drawArt(_g, *child, r.getTopLeft().toInt(), _t, _f, _cutCaptions);
			}
		}
	} // namespace

	Theme deviceTheme()
	{
		// The initialisers are positional and must follow the member order of Theme. The fourth,
		// frameFill, has zero alpha here, which drawFrame and makeBackground both depend on.
		return {juce::Colour(0xff34373b), juce::Colour(0xff222427), juce::Colour(0xff5c6168), juce::Colour(0x00000000),
				juce::Colour(0xffe9e6df), juce::Colour(0xffd8d5ce), juce::Colour(0xffe0453a), juce::Colour(0xff141517)};
	}

	Theme editorTheme()
	{
		return {juce::Colour(0xff262b31), juce::Colour(0xff1b1f23), juce::Colour(0xff3c444d), juce::Colour(0xff2b3138),
				juce::Colour(0xffe6eaee), juce::Colour(0xffb9c2cb), juce::Colour(0xff49c1c9), juce::Colour(0xff14171a)};
	}

	juce::Image makeBackground(const genericUI::UiObject& _imageNode, const Theme& _theme, const Fonts& _fonts, const bool _withBase,
							   juce::StringArray& _cutCaptions)
	{
		const int w = _imageNode.getPropertyInt("width");
		const int h = _imageNode.getPropertyInt("height");
		juce::Image img(juce::Image::RGB, w, h, true);
		juce::Graphics g(img);

		if (_withBase)
		{
			juce::ColourGradient base(_theme.panelTop, 0.0f, 0.0f, _theme.panelBottom, 0.0f, float(h), false);
			g.setGradientFill(base);
			g.fillAll();
			// A fine horizontal grain, the same on every build.
			juce::Random rnd(0x5eed);
			for (int y = 0; y < h; y += 2)
			{
				g.setColour(juce::Colours::white.withAlpha(rnd.nextFloat() * 0.025f));
				g.fillRect(0, y, w, 1);
			}
		}
		else
		{
			// A transparent fill would leave the cleared image black, so deviceTheme falls back to
			// panelBottom while editorTheme uses its opaque frameFill.
			g.fillAll(_theme.frameFill.isTransparent() ? _theme.panelBottom : _theme.frameFill);
		}

		// The origin is zero because the image node's own x and y do not matter inside its
		// texture.
		drawArt(g, _imageNode, {0, 0}, _theme, _fonts, _cutCaptions);
		return img;
	}
} // namespace skinArt
