#pragma once

// The built-in skins' textures, drawn with JUCE's graphics at build time (no image is kept in the
// repository). Control textures (knob film strips, buttons, LEDs) have fixed tile sizes that the
// skin descriptions repeat in "tileSizeX"/"tileSizeY". Background textures take their size from
// the skin's image node and draw the node's subtree: every descendant with an "art" block (a
// block the skin code ignores) gets the frame, caption or LCD glass that the block asks for, at
// the descendant's place, so the skin description is the one source of the layout.
//
// "art" keys: "frame" (panel title, may be empty), "caption" (text beside the control),
// "captionPos" ("below" default, "above", "left", "right", "inside"), "lcd" (1: LCD glass),
// "well" (1: a recessed area), "title" (large text), "accent" (1: accent colour for the frame).
//
// Single-threaded: the generator runs once per build.

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace genericUI
{
	class UiObject;
}

namespace skinArt
{
	// Tile sizes, in texture pixels. The skins are drawn at twice their on-screen size and carry
	// "scale": "0.5".
	constexpr int KnobTile = 112;
	constexpr int KnobFrames = 101;
	constexpr int EncoderTile = 128;
	constexpr int EncoderFrames = 64;
	constexpr int AlphaDialTile = 240;
	constexpr int ButtonTileW = 104;
	constexpr int ButtonTileH = 64;
	constexpr int LedTile = 36;
	constexpr int ToggleTileW = 130;
	constexpr int ToggleTileH = 56;

	struct Theme
	{
		juce::Colour panelTop;
		juce::Colour panelBottom;
		juce::Colour frame;
		juce::Colour frameFill;
		juce::Colour header;
		juce::Colour caption;
		juce::Colour accent;
		juce::Colour well;
	};

	Theme deviceTheme();
	Theme editorTheme();

	struct Fonts
	{
		juce::Font regular;
		juce::Font bold;
	};

	// Knobs with a value arc from 7 to 5 o'clock; _bipolar draws the arc from 12 o'clock.
	juce::Image makeRangedKnob(juce::Colour _arc, bool _bipolar);
	// A selector knob with _steps dots around it, one lit per frame.
	juce::Image makeLedCircle(int _steps, juce::Colour _lit);
	// Endless encoders: one full turn over the strip, first and last frame alike.
	juce::Image makeEncoder(int _tile, int _frames, bool _large);
	// Tiles stacked top to bottom: normal, over, down.
	juce::Image makeButton();
	// Tiles: off, on.
	juce::Image makeLed(juce::Colour _lit);
	// Tiles: off, off hovered, on, on hovered.
	juce::Image makeToggleWithLed(juce::Colour _lit);

	// A background of the image node's size with the art of its subtree. Captions that do not fit
	// (wider than their place, or reaching past the image) are drawn cut and named in _cutCaptions.
	juce::Image makeBackground(const genericUI::UiObject& _imageNode, const Theme& _theme, const Fonts& _fonts, bool _withBase,
							   juce::StringArray& _cutCaptions);
} // namespace skinArt
