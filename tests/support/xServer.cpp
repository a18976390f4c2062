#include "xServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace kxTest
{
	void ignoreXErrors()
	{
		XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
	}

	std::vector<uint32_t> grabScreen(const int _x, const int _y, const int _width, const int _height)
	{
		std::vector<uint32_t> pixels;
		auto* display = XOpenDisplay(nullptr);
		if (!display)
			return pixels;
		XSync(display, False);
		// Only what lies on the screen can be read; the rest stays black.
		XWindowAttributes root{};
		XGetWindowAttributes(display, DefaultRootWindow(display), &root);
		const int w = std::min(_width, root.width - _x);
		const int h = std::min(_height, root.height - _y);
		if (w > 0 && h > 0 && root.depth >= 24)
		{
			if (auto* image = XGetImage(display, DefaultRootWindow(display), _x, _y, static_cast<unsigned>(w), static_cast<unsigned>(h),
										AllPlanes, ZPixmap))
			{
				pixels.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height), 0);
				for (int y = 0; y < h; ++y)
					for (int x = 0; x < w; ++x)
						pixels[static_cast<size_t>(y * _width + x)] = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xffffff);
				XDestroyImage(image);
			}
		}
		XCloseDisplay(display);
		return pixels;
	}
} // namespace kxTest
