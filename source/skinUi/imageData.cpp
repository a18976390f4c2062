/*
 * Chooses the decoder by content rather than by file name. Bytes that start with the PNG signature
 * are decoded by libpng into an ARGB image that a new DrawableImage then holds; other bytes go to
 * JUCE as they are. A PNG that fails at any step gives an invalid image, which becomes a null
 * drawable.
 */
#include "skinUi/imageData.h"

#include "dsp/core/logging.h"

#include <png.h>

#include <algorithm>

namespace genericUI
{
	namespace
	{
		// JUCE's ARGB images hold premultiplied pixels.
		juce::Image decodePng(const char* _data, const uint32_t _size)
		{
			png_image image{};
			image.version = PNG_IMAGE_VERSION;
			if (!png_image_begin_read_from_memory(&image, _data, _size))
			{
				LOG("PNG data not decodable: " << image.message);
				return {};
			}
			// A row takes four bytes per pixel and its length must fit an int, hence the tighter
			// limit on the width.
			if (image.width == 0 || image.height == 0 || image.width > 0x7fffffff / 4 || image.height > 0x7fffffff)
			{
				png_image_free(&image);
				return {};
			}

			image.format = PNG_FORMAT_BGRA; // the byte order of JUCE's PixelARGB on this host
			juce::Image result(juce::Image::ARGB, static_cast<int>(image.width), static_cast<int>(image.height), false);
			{
				const juce::Image::BitmapData pixels(result, juce::Image::BitmapData::writeOnly);
				if (pixels.pixelStride != 4 || !png_image_finish_read(&image, nullptr, pixels.data, pixels.lineStride, nullptr))
				{
					LOG("PNG data not decodable: " << image.message);
					png_image_free(&image);
					return {};
				}
				// libpng delivers straight alpha: red 255 at alpha 128 has to become about 128, or
				// translucent edges would be drawn too bright.
				for (int y = 0; y < pixels.height; ++y)
				{
					auto* p = reinterpret_cast<juce::PixelARGB*>(pixels.getLinePointer(y));
					for (int x = 0; x < pixels.width; ++x)
						p[x].premultiply();
				}
			}
			return result;
		}
	} // namespace

	bool isPngData(const char* _data, const uint32_t _size)
	{
		static constexpr uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
		// The size is tested first, so data shorter than the signature is not read.
		return _size >= sizeof(signature) &&
			   std::equal(std::begin(signature), std::end(signature), reinterpret_cast<const uint8_t*>(_data));
	}

	std::unique_ptr<juce::Drawable> createTextureDrawable(const char* _data, const uint32_t _size)
	{
		if (!isPngData(_data, _size))
			return juce::Drawable::createFromImageData(_data, _size);

		auto image = decodePng(_data, _size);
		if (!image.isValid())
			return nullptr;
		auto drawable = std::make_unique<juce::DrawableImage>();
		drawable->setImage(image);
		return drawable;
	}
} // namespace genericUI
