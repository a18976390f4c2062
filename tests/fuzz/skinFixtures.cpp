// Writes the images the skin-building target offers its fuzzed skins, into the folder given:
// a sprite sheet of 8 frames (knob), a two-state button, a background, a one-pixel image, a PNG
// cut in half (broken), the header of one too large to decode (giant), and a JPEG under a PNG's
// name, whole (photo) and cut in half (brokenPhoto).
//   skinFixtures FOLDER

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
	juce::Image draw(int _w, int _h, uint32_t _seed)
	{
		juce::Image img(juce::Image::ARGB, _w, _h, true);
		for (int y = 0; y < _h; ++y)
			for (int x = 0; x < _w; ++x)
				img.setPixelAt(x, y, juce::Colour(static_cast<uint32_t>(x * 37 + y * 91 + _seed) * 0x9e3779b1u | 0x40000000u));
		return img;
	}

	juce::MemoryBlock png(const juce::Image& _image)
	{
		juce::MemoryOutputStream out;
		juce::PNGImageFormat().writeImageToStream(_image, out);
		return out.getMemoryBlock();
	}

	bool write(const juce::File& _folder, const char* _name, const void* _data, size_t _size)
	{
		if (_folder.getChildFile(_name).replaceWithData(_data, _size))
			return true;
		std::fprintf(stderr, "skinFixtures: cannot write %s\n", _name);
		return false;
	}

	bool write(const juce::File& _folder, const char* _name, const juce::MemoryBlock& _data)
	{
		return write(_folder, _name, _data.getData(), _data.getSize());
	}
} // namespace

int main(int _argc, char** _argv)
{
	if (_argc != 2)
	{
		std::fprintf(stderr, "usage: skinFixtures FOLDER\n");
		return 2;
	}
	const juce::File folder(juce::String::fromUTF8(_argv[1]));
	if (!folder.createDirectory())
		return 1;

	const auto knob = png(draw(16, 16 * 8, 1));
	auto broken = knob;
	broken.setSize(knob.getSize() / 2);

	// A valid signature and header chunk claiming 100000 x 100000 pixels, then nothing.
	const uint8_t giant[] = {0x89, 'P', 'N',  'G',	0x0d, 0x0a, 0x1a, 0x0a, 0,	  0, 0, 13, 'I', 'H', 'D',
							 'R',  0,	0x01, 0x86, 0xa0, 0,	0x01, 0x86, 0xa0, 8, 6, 0,	0,	 0};

	juce::MemoryOutputStream jpeg;
	juce::JPEGImageFormat().writeImageToStream(draw(24, 24, 5), jpeg);
	auto photo = jpeg.getMemoryBlock();
	auto brokenPhoto = photo;
	brokenPhoto.setSize(photo.getSize() / 2);

	const bool ok = write(folder, "photo.png", photo) && write(folder, "brokenPhoto.png", brokenPhoto) && write(folder, "knob.png", knob) &&
					write(folder, "button.png", png(draw(20, 40, 2))) && write(folder, "bg.png", png(draw(64, 48, 3))) &&
					write(folder, "dot.png", png(draw(1, 1, 4))) && write(folder, "broken.png", broken) &&
					write(folder, "giant.png", giant, sizeof(giant));
	return ok ? 0 : 1;
}
