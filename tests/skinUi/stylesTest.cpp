/*
 * Builds small skins from JSON and generated PNG files held in memory, then checks what the
 * resulting JUCE components report and draw. A test registers its files or parameters with iface
 * first, calls build(), and after that fetches components with find() by the name given in the
 * JSON. Drawing is judged by single pixels: a component is painted whole, or one of its
 * look-and-feel's draw methods is called with hand-picked bounds. The pictures are flat colours,
 * so that one pixel tells which frame or tile is showing, or that nothing was drawn.
 */
#include "skinTestSupport.h"

#include "skinUi/rotaryStyle.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using skinTest::SkinFixture;

namespace
{
	// Frame k of a film strip of w-pixel square tiles is filled with red = k + 1.
	std::string filmStrip(int _tile, int _height)
	{
		// Integer division gives all rows of a tile the same red: with 4-pixel tiles, row 403 is
		// 403 / 4 = 100, so red 101. The value must fit a byte, which allows 255 frames.
		return skinTest::makePng(_tile, _height, [_tile](int, int y) { return juce::Colour(static_cast<uint8_t>(y / _tile + 1), 0, 0); });
	}

	// Undoes the + 1 of filmStrip(): red 101 reads back as frame 100. A transparent pixel gives
	// -1, which keeps "nothing drawn" apart from frame 0.
	int frameAt(const juce::Image& _img, int _x, int _y)
	{
		const auto c = _img.getPixelAt(_x, _y);
		return c.getAlpha() == 0 ? -1 : c.getRed() - 1;
	}

	juce::Image paint(juce::Component& _c)
	{
		// The last argument clears the image, so pixels the component leaves alone keep alpha 0.
		// The tests for "draws nothing" depend on that.
		juce::Image img(juce::Image::ARGB, _c.getWidth(), _c.getHeight(), true);
		juce::Graphics g(img);
		_c.paintEntireComponent(g, false);
		return img;
	}

	// _children is pasted in unescaped, so it must be valid JSON objects separated by commas.
	std::string skinWith(const std::string& _children)
	{
		return R"({"root":{"width":"100","height":"100"},"children":[)" + _children + "]}";
	}
} // namespace

using SkinStyles = SkinFixture;

// A strip of 101 frames has 100 steps between its ends, so position 0 is frame 0, position 1 is
// frame 100, and 0.503 falls at 50.3 and shows frame 50.
TEST_F(SkinStyles, KnobShowsTheFrameOfItsPosition)
{
	iface.addFile("film.png", filmStrip(4, 4 * 101));
	iface.addFile("short.png", filmStrip(4, 10));
	build(skinWith(R"({"name":"k","rotary":{"width":"4","height":"4","texture":"film","tileSizeX":"4","tileSizeY":"4"}},
		{"name":"s","rotary":{"width":"4","height":"4","texture":"short","tileSizeX":"4","tileSizeY":"4"}},
		{"name":"z","rotary":{"width":"4","height":"4","texture":"film","tileSizeX":"0","tileSizeY":"4"}})"));

	auto& k = find<juce::Slider>("k");
	// JUCE's default range is 0 to 10, in which the value 1.0 would be a tenth of the way. Without
	// an interval 0.503 is not snapped either.
	k.setRange(0.0, 1.0);
	for (const auto& [pos, frame] : {std::pair{0.0, 0}, {1.0, 100}, {0.503, 50}})
	{
		k.setValue(pos, juce::dontSendNotification);
		const auto img = paint(k);
		EXPECT_EQ(frameAt(img, 0, 0), frame) << pos;
		// The far corner of the 4-pixel tile must show the same frame as the near one, so a strip
		// shifted by even one row would be noticed.
		EXPECT_EQ(frameAt(img, 3, 3), frame) << pos;
	}

	// 10 / 4 gives two whole frames.
	auto& s = find<juce::Slider>("s");
	s.setRange(0.0, 1.0);
	s.setValue(1.0, juce::dontSendNotification);
	// Rows 8 and 9 are a partial third frame with red 3. Reading 2 here would mean the end
	// position had run into it.
	EXPECT_EQ(frameAt(paint(s), 2, 2), 1);

	// No tile size, no drawing.
	EXPECT_EQ(frameAt(paint(find<juce::Slider>("z")), 2, 2), -1);
}

// Calls the drawing method directly with bounds half the size of the tile. The scale is 2 / 4 =
// 0.5 and applies to the origin as well, so the knob asked for at 2,2 appears at 1,1. Frame 0 then
// covers columns and rows 1 to 2.
TEST_F(SkinStyles, SmallerKnobScalesItsPositionToo)
{
	iface.addFile("film.png", filmStrip(4, 8));
	build(skinWith(R"({"name":"k","rotary":{"width":"4","height":"4","texture":"film","tileSizeX":"4","tileSizeY":"4"}})"));
	auto& k = find<juce::Slider>("k");
	// Larger than the knob, so that pixels beside and below the frame can be examined too.
	juce::Image img(juce::Image::ARGB, 8, 8, true);
	{
		juce::Graphics g(img);
		k.getLookAndFeel().drawRotarySlider(g, 2, 2, 2, 2, 0.0f, 0.0f, 1.0f, k);
	}
	EXPECT_EQ(frameAt(img, 0, 0), -1);
	EXPECT_EQ(frameAt(img, 1, 1), 0) << "x and y are scaled along";
	EXPECT_EQ(frameAt(img, 2, 2), 0);
	EXPECT_EQ(frameAt(img, 1, 3), 1) << "half-size frames: the next one starts two pixels lower";
	EXPECT_EQ(frameAt(img, 3, 1), -1);
}

TEST_F(SkinStyles, LinearSliderDrawsItsThumbWhileEnabled)
{
	iface.addFile("thumb.png", skinTest::makePng(4, 6, juce::Colours::green));
	build(skinWith(R"({"name":"h","rotary":{"width":"40","height":"6","texture":"thumb","style":"LinearHorizontal"}},
		{"name":"v","rotary":{"width":"6","height":"40","texture":"thumb","style":"LinearVertical"}},
		{"name":"p","rotary":{"width":"8","height":"30"}})"));
	auto& h = find<juce::Slider>("h");
	auto& v = find<juce::Slider>("v");
	EXPECT_EQ(h.getSliderStyle(), juce::Slider::LinearHorizontal);
	EXPECT_EQ(v.getSliderStyle(), juce::Slider::LinearVertical);
	// Half the thumb picture along the direction of travel: 4 pixels wide gives 2 for the
	// horizontal slider, 6 pixels high gives 3 for the vertical one.
	EXPECT_EQ(h.getLookAndFeel().getSliderThumbRadius(h), 2);
	EXPECT_EQ(v.getLookAndFeel().getSliderThumbRadius(v), 3);
	auto& p = find<juce::Slider>("p");
	EXPECT_EQ(p.getLookAndFeel().getSliderThumbRadius(p), 4) << "rotary: half the width";
	// Swapping the sides shows that the width counts: 30 / 2 = 15 is capped to 12, while the
	// height of 8 would have given 4 again.
	p.setSize(30, 8);
	EXPECT_EQ(p.getLookAndFeel().getSliderThumbRadius(p), 12) << "at most 12";

	juce::Image img(juce::Image::ARGB, 40, 6, true);
	{
		juce::Graphics g(img);
		// The thumb is centred on the slider position 20. Being 4 pixels wide it covers columns 18
		// to 21, and the checks look at both edges and the pixels just outside.
		h.getLookAndFeel().drawLinearSlider(g, 0, 0, 40, 6, 20.0f, 0.0f, 40.0f, juce::Slider::LinearHorizontal, h);
	}
	EXPECT_EQ(img.getPixelAt(17, 3).getAlpha(), 0);
	EXPECT_EQ(img.getPixelAt(18, 3), juce::Colours::green);
	EXPECT_EQ(img.getPixelAt(21, 3), juce::Colours::green);
	EXPECT_EQ(img.getPixelAt(22, 3).getAlpha(), 0);

	// The slider's own enabled flag stays set. JUCE's isEnabled() also asks the parents, so
	// disabling the editor is enough.
	editor->setEnabled(false);
	// A fresh image, since the first one still holds the thumb drawn above.
	juce::Image off(juce::Image::ARGB, 40, 6, true);
	{
		juce::Graphics g(off);
		h.getLookAndFeel().drawLinearSlider(g, 0, 0, 40, 6, 20.0f, 0.0f, 40.0f, juce::Slider::LinearHorizontal, h);
	}
	EXPECT_EQ(off.getPixelAt(20, 3).getAlpha(), 0) << "a disabled parent hides the thumb";
}

TEST_F(SkinStyles, ButtonTilesAreCutFromTheTexture)
{
	// Stacked: 8 x 16 with 8-pixel tiles (half the height is not less than the tile). Side by side: 16 x 8.
	iface.addFile("stack.png", skinTest::makePng(8, 16, [](int, int y) { return y < 8 ? juce::Colours::red : juce::Colours::blue; }));
	// Half the height, 4, is less than the 8-pixel tile, so the tile number moves to the right
	// here instead of down.
	iface.addFile("row.png", skinTest::makePng(16, 8, [](int x, int) { return x < 8 ? juce::Colours::red : juce::Colours::blue; }));
	build(skinWith(R"(
		{"name":"s","button":{"width":"8","height":"8","texture":"stack","tileSizeX":"8","tileSizeY":"8","normalImage":"0","overImage":"0",
			"downImage":"1","isToggle":"1","radioGroupId":"3"}},
		{"name":"r","button":{"width":"8","height":"8","texture":"row","tileSizeX":"8","tileSizeY":"8","normalImage":"1","normalImageOn":"0"}},
		{"name":"half","button":{"width":"4","height":"4","texture":"row","tileSizeX":"8","tileSizeY":"8","normalImage":"0",
			"downImage":"1"}},
		{"name":"none","button":{"width":"8","height":"8","tileSizeX":"8","tileSizeY":"8","normalImage":"0"}})"));

	auto& s = find<juce::DrawableButton>("s");
	EXPECT_TRUE(s.getClickingTogglesState());
	EXPECT_EQ(s.getRadioGroupId(), 3);
	// DrawableButton fills its area with these colours behind the picture, so both must be fully
	// transparent for the skin to show through.
	EXPECT_EQ(s.findColour(juce::DrawableButton::backgroundColourId), juce::Colour(0x00000000u));
	EXPECT_EQ(s.findColour(juce::DrawableButton::backgroundOnColourId), juce::Colour(0x00000000u));
	// ASSERT rather than EXPECT, because the pointers are dereferenced right below.
	ASSERT_NE(s.getNormalImage(), nullptr);
	ASSERT_NE(s.getOverImage(), nullptr);
	ASSERT_NE(s.getDownImage(), nullptr);
	EXPECT_EQ(skinTest::render(*s.getNormalImage(), 8, 8).getPixelAt(4, 4), juce::Colours::red);
	EXPECT_EQ(skinTest::render(*s.getOverImage(), 8, 8).getPixelAt(4, 4), juce::Colours::red);
	EXPECT_EQ(skinTest::render(*s.getDownImage(), 8, 8).getPixelAt(4, 4), juce::Colours::blue) << "tile 1 is the lower half";

	auto& r = find<juce::DrawableButton>("r");
	EXPECT_FALSE(r.getClickingTogglesState());
	EXPECT_EQ(r.getRadioGroupId(), 0);
	EXPECT_EQ(skinTest::render(*r.getNormalImage(), 8, 8).getPixelAt(4, 4), juce::Colours::blue) << "tile 1 is the right half";
	// getNormalImage() follows the toggle state: once the button is on, it returns the
	// normalImageOn picture, tile 0. Setting the state from code works although clicks do not
	// toggle this button.
	r.setToggleState(true, juce::dontSendNotification);
	EXPECT_EQ(skinTest::render(*r.getNormalImage(), 8, 8).getPixelAt(4, 4), juce::Colours::red);

	auto& half = find<juce::DrawableButton>("half");
	// Rendered at 8 x 8, larger than the 4 x 4 button, to show what lies beyond it. The 16 x 8
	// texture shrinks to 8 x 4, with red in columns 0 to 3 and blue in 4 to 7. For tile 1 the
	// shift of 8 becomes 4, so blue starts at column 0 and nothing is left from column 4 on.
	const auto n = skinTest::render(*half.getNormalImage(), 8, 8);
	EXPECT_EQ(n.getPixelAt(1, 1), juce::Colours::red);
	EXPECT_EQ(n.getPixelAt(5, 1), juce::Colours::blue) << "a half-size tile 0 shows the texture at half size";
	const auto d = skinTest::render(*half.getDownImage(), 8, 8);
	EXPECT_EQ(d.getPixelAt(1, 1), juce::Colours::blue);
	EXPECT_EQ(d.getPixelAt(5, 1).getAlpha(), 0) << "the shift is scaled too";

	EXPECT_EQ(find<juce::DrawableButton>("none").getNormalImage(), nullptr);
}

// A right-click opens the editor's menu wherever it lands: on a skin's button it neither
// presses nor toggles it. A left click still does both.
TEST_F(SkinStyles, RightClickLeavesButtonsAlone)
{
	build(skinWith(R"(
		{"name":"t","button":{"width":"8","height":"8","tileSizeX":"8","tileSizeY":"8","normalImage":"0","isToggle":"1"}},
		{"name":"p","button":{"width":"8","height":"8","tileSizeX":"8","tileSizeY":"8","normalImage":"0"}})"));
	// Sends a press and a release straight to the component's handlers, with no window or message
	// loop. The position 2,2 lies inside the 8 x 8 buttons. Returns whether the button was down in
	// between, which has to be read before mouseUp() releases it.
	auto click = [](juce::Component& _c, juce::ModifierKeys::Flags _button)
	{
		const auto now = juce::Time::getCurrentTime();
		const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {2.0f, 2.0f}, juce::ModifierKeys(_button), 0.0f, 0.0f,
								 0.0f, 0.0f, 0.0f, &_c, &_c, now, {2.0f, 2.0f}, now, 1, false);
		_c.mouseDown(e);
		const bool down = dynamic_cast<juce::Button&>(_c).isDown();
		_c.mouseUp(e);
		return down;
	};
	for (const char* name : {"t", "p"})
	{
		SCOPED_TRACE(name);
		auto& b = find<juce::DrawableButton>(name);
		int clicks = 0;
		b.onClick = [&] { ++clicks; };
		EXPECT_FALSE(click(b, juce::ModifierKeys::rightButtonModifier));
		EXPECT_FALSE(b.getToggleState());
		EXPECT_EQ(clicks, 0);
		EXPECT_TRUE(click(b, juce::ModifierKeys::leftButtonModifier));
		// Covers both buttons with one line: after one left click "t" must be on and "p", which
		// does not toggle, must still be off.
		EXPECT_EQ(b.getToggleState(), b.getClickingTogglesState());
		EXPECT_EQ(clicks, 1);
		// Repeated after the left click, so that a toggle already switched on is shown to survive
		// a right click as well.
		EXPECT_FALSE(click(b, juce::ModifierKeys::rightButtonModifier));
		EXPECT_EQ(b.getToggleState(), b.getClickingTogglesState());
		EXPECT_EQ(clicks, 1);
	}
}

TEST_F(SkinStyles, LabelTakesTextColoursAndAlignment)
{
	build(skinWith(R"(
		{"name":"a","label":{"width":"10","height":"10","text":"Hi","color":"11223344","backgroundColor":"55667788","alignH":"Centre",
			"alignV":"B"}},
		{"name":"b","label":{"width":"10","height":"10","alignH":"left","alignV":"T","color":"1122334","backgroundColor":"00000000"}},
		{"name":"c","label":{"width":"10","height":"10","color":"112233445","alignV":"x"}})"));

	auto& a = find<juce::Label>("a");
	EXPECT_EQ(a.getText(), "Hi");
	// Skin colours are written RRGGBBAA while juce::Colour takes AARRGGBB, so the last pair, 44,
	// moves to the front.
	EXPECT_EQ(a.findColour(juce::Label::textColourId), juce::Colour(0x44112233u));
	EXPECT_EQ(a.findColour(juce::Label::backgroundColourId), juce::Colour(0x88556677u));
	EXPECT_EQ(a.getJustificationType().getFlags(), juce::Justification::horizontallyCentred | juce::Justification::bottom);

	auto& b = find<juce::Label>("b");
	// Seven digits here, and nine for "c" below, are not a colour, and the text reads back white.
	EXPECT_EQ(b.findColour(juce::Label::textColourId), juce::Colours::white);
	// An all-zero background colour is left unset on the label, just as when the skin gives none.
	EXPECT_FALSE(b.isColourSpecified(juce::Label::backgroundColourId));
	// The lower-case "left" adds no horizontal flag, whereas "Centre" with its capital did for
	// "a". What remains is top alone.
	EXPECT_EQ(b.getJustificationType().getFlags(), juce::Justification::top) << "only the first letter counts";

	auto& c = find<juce::Label>("c");
	EXPECT_EQ(c.findColour(juce::Label::textColourId), juce::Colours::white);
	EXPECT_FALSE(c.isColourSpecified(juce::Label::backgroundColourId));
	EXPECT_EQ(c.getJustificationType().getFlags(), 0);
}

TEST_F(SkinStyles, ComboBoxShowsOnlyItsPlacedText)
{
	// Registered before build(), so that the box naming "Mode" can carry the number 4 in its
	// "parameter" property.
	iface.addParameter("Mode", 4);
	build(skinWith(R"({"name":"plain","combobox":{"width":"100","height":"20","color":"00FF00FF","parameter":"Mode"}},
		{"name":"moved","combobox":{"width":"100","height":"20","offsetL":"5","offsetT":"3","offsetR":"-10","offsetB":"-6"}})"));

	auto textLabel = [](juce::ComboBox& _box) -> juce::Label&
	{
		// Places the label anew through the look-and-feel, so its bounds are current when the
		// caller reads them.
		_box.resized();
		for (auto* c : _box.getChildren())
			if (auto* l = dynamic_cast<juce::Label*>(c))
				return *l;
		throw std::runtime_error("combo box without label");
	};

	auto& plain = find<juce::ComboBox>("plain");
	// Without offsets this is JUCE's own placement: one pixel in from the corner, 30 less than the
	// box's width and 2 less than its height.
	EXPECT_EQ(textLabel(plain).getBounds(), juce::Rectangle<int>(1, 1, 70, 18));
	EXPECT_EQ(plain.findColour(juce::ComboBox::textColourId), juce::Colour(0xff00ff00u));
	EXPECT_EQ(static_cast<int>(plain.getProperties()["parameter"]), 4);
	EXPECT_FLOAT_EQ(textLabel(plain).getFont().getHeight(), 16.0f) << "min(20 * 0.85, 16)";

	auto& moved = find<juce::ComboBox>("moved");
	// offsetR and offsetB change the size and not the far edge: the width is 100 - 10 = 90 and the
	// height 20 - 6 = 14, wherever the label starts.
	EXPECT_EQ(textLabel(moved).getBounds(), juce::Rectangle<int>(5, 3, 90, 14));

	auto& lf = plain.getLookAndFeel();
	EXPECT_FLOAT_EQ(lf.getPopupMenuFont().getHeight(), 34.0f);
	EXPECT_TRUE(lf.shouldPopupMenuScaleWithTargetComponent({}));
	// With 0, JUCE derives the row height from the menu font. A positive height could shrink that
	// font to fit.
	EXPECT_EQ(lf.getOptionsForComboBoxPopupMenu(plain, textLabel(plain)).getStandardItemHeight(), 0);
}

TEST_F(SkinStyles, TextAndLinkButtons)
{
	build(skinWith(R"({"name":"t","textbutton":{"width":"40","height":"10","text":"Go","color":"FF0000FF","textHeight":"12"}},
		{"name":"u","hyperlinkbutton":{"width":"40","height":"10","text":"site","color":"0000FFFF","url":"https://example.org/x"}})"));
	auto& t = find<juce::TextButton>("t");
	EXPECT_EQ(t.getButtonText(), "Go");
	EXPECT_EQ(t.findColour(juce::TextButton::textColourOffId), juce::Colours::red);
	EXPECT_EQ(t.findColour(juce::TextButton::textColourOnId), juce::Colours::red);
	// The skin's textHeight wins over the button height of 10 passed in.
	EXPECT_FLOAT_EQ(t.getLookAndFeel().getTextButtonFont(t, 10).getHeight(), 12.0f);
	// No background: an unpressed text button without text draws nothing at all.
	t.setButtonText("");
	EXPECT_EQ(paint(t).getPixelAt(20, 5).getAlpha(), 0);

	auto& u = find<juce::HyperlinkButton>("u");
	EXPECT_EQ(u.getButtonText(), "site");
	EXPECT_EQ(u.getURL().toString(false), "https://example.org/x");
	EXPECT_EQ(u.findColour(juce::HyperlinkButton::textColourId), juce::Colours::blue);
}

TEST_F(SkinStyles, LinksOpenOnlyWebAddresses)
{
	// Pairs of the skin's url and the URL the button ends up with. http and https pass in either
	// case of letters and keep their spelling. Other schemes and plain paths leave the URL empty,
	// and the skin still builds.
	const std::pair<const char*, const char*> cases[] = {
		{"https://example.org/x", "https://example.org/x"},
		{"HTTP://example.org", "HTTP://example.org"},
		{"file:///etc/passwd", ""},
		{"javascript:alert(1)", ""},
		{"/usr/bin/xterm", ""},
		{"ftp://example.org", ""},
	};
	for (const auto& [url, expected] : cases)
	{
		// The url goes into the JSON unescaped, so a new case must not contain quotes or
		// backslashes.
		build(skinWith(std::string(R"({"name":"u","hyperlinkbutton":{"width":"40","height":"10","url":")") + url + R"("}})"));
		EXPECT_EQ(find<juce::HyperlinkButton>("u").getURL().toString(false), expected) << url;
	}
}

TEST_F(SkinStyles, FontsComeFromFontFiles)
{
	const std::filesystem::path ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
	if (!std::filesystem::exists(ttf))
		GTEST_SKIP() << "no system font to load at " << ttf;
	std::ifstream in(ttf, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	iface.addFile("sans.ttf", ss.str());
	iface.addFile("junk.ttf", "not a font");

	build(skinWith(R"({"name":"a","label":{"width":"10","height":"10","fontFile":"sans","textHeight":"20","bold":"1"}},
		{"name":"b","label":{"width":"10","height":"10"}},
		{"name":"c","textbutton":{"width":"10","height":"50","fontFile":"sans","italic":"1"}},
		{"name":"j","label":{"width":"10","height":"10","fontFile":"junk"}})"));

	// A font is asked for by its file name without the extension, while the typeface name comes
	// from inside the file. The height is 14 unless the skin sets textHeight.
	EXPECT_EQ(editor->getFont("sans").getTypefaceName(), "DejaVu Sans");
	EXPECT_FLOAT_EQ(editor->getFont("sans").getHeight(), 14.0f);

	auto& a = find<juce::Label>("a");
	const auto fa = a.getLookAndFeel().getLabelFont(a);
	EXPECT_EQ(fa.getTypefaceName(), "DejaVu Sans");
	EXPECT_FLOAT_EQ(fa.getHeight(), 20.0f);
	EXPECT_TRUE(fa.isBold());
	EXPECT_FALSE(fa.isItalic());

	auto& b = find<juce::Label>("b");
	// Height and italic are set on the label itself to show which of them survives: the height is
	// kept, the style flag is overruled by the skin.
	b.setFont(juce::Font(9.0f, juce::Font::italic));
	const auto fb = b.getLookAndFeel().getLabelFont(b);
	EXPECT_FLOAT_EQ(fb.getHeight(), 9.0f) << "without a font file the label's own font";
	EXPECT_FALSE(fb.isItalic()) << "the italic flag is cleared when not set";

	auto& c = find<juce::TextButton>("c");
	// The button height of 50 has no influence on a font from a file: without textHeight it stays
	// at 14.
	const auto fc = c.getLookAndFeel().getTextButtonFont(c, 50);
	EXPECT_EQ(fc.getTypefaceName(), "DejaVu Sans");
	EXPECT_FLOAT_EQ(fc.getHeight(), 14.0f);
	EXPECT_TRUE(fc.isItalic());

	// Bytes that are no font do not fail the skin; the default font stands in.
	auto& j = find<juce::Label>("j");
	EXPECT_NO_THROW(j.getLookAndFeel().getLabelFont(j));

	// Unlike a font file with unusable contents, an unknown name throws. The exception is caught
	// by hand because its text is checked too.
	try
	{
		editor->getFont("other");
		ADD_FAILURE() << "no error";
	}
	catch (const std::runtime_error& e)
	{
		EXPECT_STREQ(e.what(), "Unable to find font named other");
	}
}
