/*
 * Draws knobs, LED rings, encoders, buttons, LEDs and toggles as film strips: one state per tile,
 * stacked from top to bottom in an image that starts out transparent. The knob makers turn a frame
 * number into an angle and leave the body to drawKnobBody, adding a ring, lamps or a dimple of
 * their own. The tile order is the contract with whatever shows a strip, so reordering tiles would
 * show the wrong state.
 */
#include "skinArt.h"

#include <cmath>

namespace skinArt
{
	namespace
	{
		constexpr float Pi = juce::MathConstants<float>::pi;
		// Knob travel: 7 o'clock to 5 o'clock, in JUCE's angles (0 at 12 o'clock, clockwise).
		constexpr float StartAngle = -0.75f * Pi;
		constexpr float EndAngle = 0.75f * Pi;

		juce::Point<float> onCircle(juce::Point<float> _c, float _r, float _angle)
		{
			// y grows downwards, hence the minus: angle 0 gives the point straight above _c, and
			// Pi / 2 the one to its right.
			return {_c.x + _r * std::sin(_angle), _c.y - _r * std::cos(_angle)};
		}

		// A round knob body with a soft shadow, a knurled rim and a pointer at _angle.
		void drawKnobBody(juce::Graphics& _g, juce::Rectangle<float> _area, float _angle, juce::Colour _pointer, bool _knurl)
		{
			const auto c = _area.getCentre();
			const auto r = _area.getWidth() * 0.5f;

			// Painted from back to front: shadow, rim, ridges, cap, pointer. Later shapes lie on
			// top of earlier ones, so the order must stay.
			_g.setColour(juce::Colours::black.withAlpha(0.45f));
			_g.fillEllipse(_area.translated(0.0f, r * 0.08f).expanded(r * 0.04f));

			juce::ColourGradient rim(juce::Colour(0xff5a5f66), c.x, c.y - r, juce::Colour(0xff1a1c1f), c.x, c.y + r, false);
			_g.setGradientFill(rim);
			_g.fillEllipse(_area);

			if (_knurl)
			{
				_g.setColour(juce::Colours::black.withAlpha(0.35f));
				for (int i = 0; i < 36; ++i)
				{
					// The 36 ridges, 10 degrees apart, start from _angle so that the rim turns
					// with the pointer. They lie between 0.82 and 0.98 of the radius, just outside
					// the cap, whose own radius is 0.82.
					const float a = _angle + float(i) * 2.0f * Pi / 36.0f;
					_g.drawLine(juce::Line<float>(onCircle(c, r * 0.82f, a), onCircle(c, r * 0.98f, a)), r * 0.05f);
				}
			}

			const auto cap = _area.reduced(r * 0.18f);
			juce::ColourGradient top(juce::Colour(0xff4a4f56), c.x, cap.getY(), juce::Colour(0xff24272b), c.x, cap.getBottom(), false);
			_g.setGradientFill(top);
			_g.fillEllipse(cap);
			_g.setColour(juce::Colours::white.withAlpha(0.10f));
			_g.drawEllipse(cap.reduced(1.0f), 1.5f);

			_g.setColour(_pointer);
			_g.drawLine(juce::Line<float>(onCircle(c, r * 0.25f, _angle), onCircle(c, r * 0.76f, _angle)), r * 0.10f);
		}

		juce::Image strip(int _w, int _h, int _frames)
		{
			return juce::Image(juce::Image::ARGB, _w, _h * _frames, true);
		}
	} // namespace

	juce::Image makeRangedKnob(const juce::Colour _arc, const bool _bipolar)
	{
		auto img = strip(KnobTile, KnobTile, KnobFrames);
		juce::Graphics g(img);
		for (int f = 0; f < KnobFrames; ++f)
		{
			// Runs from 0 on the first frame to 1 on the last, so KnobFrames must be at least 2.
			// Position 0.5 gives -0.75 Pi + 0.5 * 1.5 Pi = 0, straight up.
			const float pos = float(f) / float(KnobFrames - 1);
			const float angle = StartAngle + pos * (EndAngle - StartAngle);
			const juce::Rectangle<float> tile(0.0f, float(f * KnobTile), float(KnobTile), float(KnobTile));
			const auto c = tile.getCentre();
			const float ringR = KnobTile * 0.44f;

			juce::Path track;
			track.addCentredArc(c.x, c.y, ringR, ringR, 0.0f, StartAngle, EndAngle, true);
			g.setColour(juce::Colour(0xff0c0d0f));
			// The ring reaches 0.44 + 0.035 = 0.475 of the tile from the centre, short of the edge
			// at 0.5, so it does not run into the neighbouring frame.
			g.strokePath(track, juce::PathStrokeType(KnobTile * 0.07f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

			// A bipolar knob fills from 12 o'clock towards either side; the other kind fills from
			// the left stop.
			const float from = _bipolar ? 0.0f : StartAngle;
			// Leaves out an arc of almost no length, as on the first frame of a knob that is not
			// bipolar, which then shows only the empty track.
			if (std::abs(angle - from) > 0.01f)
			{
				juce::Path value;
				value.addCentredArc(c.x, c.y, ringR, ringR, 0.0f, from, angle, true);
				g.setColour(_arc);
				g.strokePath(value, juce::PathStrokeType(KnobTile * 0.05f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
			}

			drawKnobBody(g, tile.reduced(KnobTile * 0.16f), angle, juce::Colours::white.withAlpha(0.92f), false);
		}
		return img;
	}

	juce::Image makeLedCircle(const int _steps, const juce::Colour _lit)
	{
		auto img = strip(KnobTile, KnobTile, _steps);
		juce::Graphics g(img);
		for (int f = 0; f < _steps; ++f)
		{
			const juce::Rectangle<float> tile(0.0f, float(f * KnobTile), float(KnobTile), float(KnobTile));
			const auto c = tile.getCentre();
			// Frames and lamps share one spacing, so lamp f sits where the pointer of frame f
			// aims. With 5 steps it is 270 / 4 = 67.5 degrees; _steps must be at least 2, or this
			// divides by zero.
			const float angleOf = (EndAngle - StartAngle) / float(_steps - 1);
			const float angle = StartAngle + float(f) * angleOf;
			for (int d = 0; d < _steps; ++d)
			{
				const auto p = onCircle(c, KnobTile * 0.43f, StartAngle + float(d) * angleOf);
				const float dr = KnobTile * 0.04f;
				if (d == f)
				{
					g.setColour(_lit.withAlpha(0.35f));
					g.fillEllipse(p.x - dr * 2.2f, p.y - dr * 2.2f, dr * 4.4f, dr * 4.4f);
					g.setColour(_lit);
				}
				else
				{
					g.setColour(juce::Colour(0xff3a3f45));
				}
				g.fillEllipse(p.x - dr, p.y - dr, dr * 2.0f, dr * 2.0f);
			}
			drawKnobBody(g, tile.reduced(KnobTile * 0.2f), angle, _lit.brighter(0.4f), true);
		}
		return img;
	}

	juce::Image makeEncoder(const int _tile, const int _frames, const bool _large)
	{
		auto img = strip(_tile, _tile, _frames);
		juce::Graphics g(img);
		for (int f = 0; f < _frames; ++f)
		{
			// One full turn over the strip: with 5 frames the steps are 90 degrees, and the last
			// frame, at 360, looks the same as the first.
			const float angle = 2.0f * Pi * float(f) / float(_frames - 1);
			const juce::Rectangle<float> tile(0.0f, float(f * _tile), float(_tile), float(_tile));
			drawKnobBody(g, tile.reduced(_tile * 0.06f), angle, juce::Colour(0xffe8e8e8), true);
			if (_large)
			{
				// A finger dimple that turns with the dial.
				const auto c = tile.getCentre();
				// The body's radius is 0.44 of the tile and its cap reaches 0.82 * 0.44 = 0.36. A
				// dimple of radius 0.07 centred at 0.27 ends at 0.34 and so stays on the cap.
				const auto p = onCircle(c, _tile * 0.27f, angle);
				const float dr = _tile * 0.07f;
				juce::ColourGradient dimple(juce::Colour(0xff15171a), p.x, p.y - dr, juce::Colour(0xff4a4f56), p.x, p.y + dr, false);
				g.setGradientFill(dimple);
				g.fillEllipse(p.x - dr, p.y - dr, dr * 2.0f, dr * 2.0f);
			}
		}
		return img;
	}

	juce::Image makeButton()
	{
		juce::Image img(juce::Image::ARGB, ButtonTileW, ButtonTileH * 3, true);
		juce::Graphics g(img);
		const juce::Colour faces[] = {juce::Colour(0xff3b4047), juce::Colour(0xff4a5058), juce::Colour(0xff23262a)};
		// Tile 2 is the pressed one: its face sits 2 pixels lower and its shadow offset shrinks
		// from 3 to 1. The 4 pixel margin keeps these shifts inside the tile.
		for (int t = 0; t < 3; ++t)
		{
			const auto tile = juce::Rectangle<float>(0.0f, float(t * ButtonTileH), float(ButtonTileW), float(ButtonTileH)).reduced(4.0f);
			const bool down = t == 2;
			g.setColour(juce::Colours::black.withAlpha(0.5f));
			g.fillRoundedRectangle(tile.translated(0.0f, down ? 1.0f : 3.0f), 8.0f);
			const auto face = tile.translated(0.0f, down ? 2.0f : 0.0f);
			juce::ColourGradient grad(faces[t].brighter(0.15f), 0.0f, face.getY(), faces[t].darker(0.25f), 0.0f, face.getBottom(), false);
			g.setGradientFill(grad);
			g.fillRoundedRectangle(face, 8.0f);
			g.setColour(juce::Colours::white.withAlpha(down ? 0.05f : 0.16f));
			g.drawRoundedRectangle(face.reduced(1.0f), 7.0f, 1.5f);
		}
		return img;
	}

	juce::Image makeLed(const juce::Colour _lit)
	{
		juce::Image img(juce::Image::ARGB, LedTile, LedTile * 2, true);
		juce::Graphics g(img);
		for (int t = 0; t < 2; ++t)
		{
			const auto tile = juce::Rectangle<float>(0.0f, float(t * LedTile), float(LedTile), float(LedTile));
			const auto c = tile.getCentre();
			const float r = LedTile * 0.26f;
			// Tile 0 is dark and tile 1 lit. The glow fades to nothing half a tile from the
			// centre, at the tile's edge, so no hard border shows.
			if (t == 1)
			{
				juce::ColourGradient glow(_lit.withAlpha(0.55f), c.x, c.y, _lit.withAlpha(0.0f), c.x + LedTile * 0.5f, c.y, true);
				g.setGradientFill(glow);
				g.fillEllipse(tile);
			}
			g.setColour(juce::Colours::black.withAlpha(0.6f));
			g.fillEllipse(c.x - r - 2.0f, c.y - r - 2.0f, 2.0f * r + 4.0f, 2.0f * r + 4.0f);
			const auto body = t == 1 ? _lit : _lit.withMultipliedBrightness(0.22f).withMultipliedSaturation(0.6f);
			juce::ColourGradient lens(body.brighter(0.6f), c.x - r * 0.4f, c.y - r * 0.5f, body.darker(0.3f), c.x + r, c.y + r, true);
			g.setGradientFill(lens);
			g.fillEllipse(c.x - r, c.y - r, 2.0f * r, 2.0f * r);
		}
		return img;
	}

	juce::Image makeToggleWithLed(const juce::Colour _lit)
	{
		juce::Image img(juce::Image::ARGB, ToggleTileW, ToggleTileH * 4, true);
		juce::Graphics g(img);
		for (int t = 0; t < 4; ++t)
		{
			// The tile number is 2 * on + over, so tile 3 is switched on with the pointer over it.
			const bool on = t >= 2;
			const bool over = (t & 1) != 0;
			const auto tile = juce::Rectangle<float>(0.0f, float(t * ToggleTileH), float(ToggleTileW), float(ToggleTileH)).reduced(4.0f);
			// A translucent face: the caption printed on the background shows through.
			const auto face = juce::Colour(on ? 0xff4a525c : 0xff3b4148).withAlpha(over ? 0.55f : 0.35f);
			juce::ColourGradient grad(face.brighter(0.2f), 0.0f, tile.getY(), face.darker(0.2f), 0.0f, tile.getBottom(), false);
			g.setGradientFill(grad);
			g.fillRoundedRectangle(tile, 7.0f);
			g.setColour(on ? _lit.withAlpha(0.8f) : juce::Colours::white.withAlpha(0.12f));
			g.drawRoundedRectangle(tile.reduced(1.0f), 6.0f, on ? 2.0f : 1.5f);

			// The LED strip along the bottom edge.
			const auto strip = juce::Rectangle<float>(tile.getX() + 16.0f, tile.getBottom() - 12.0f, tile.getWidth() - 32.0f, 5.0f);
			g.setColour(on ? _lit : juce::Colour(0xff1b1e22));
			g.fillRoundedRectangle(strip, 2.5f);
			if (on)
			{
				g.setColour(_lit.withAlpha(0.3f));
				g.fillRoundedRectangle(strip.expanded(3.0f), 5.0f);
			}
		}
		return img;
	}
} // namespace skinArt
