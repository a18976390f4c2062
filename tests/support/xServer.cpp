#include "xServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
		if (auto* image = XGetImage(display, DefaultRootWindow(display), _x, _y, static_cast<unsigned>(_width),
									static_cast<unsigned>(_height), AllPlanes, ZPixmap))
		{
			pixels.reserve(static_cast<size_t>(_width) * static_cast<size_t>(_height));
			for (int y = 0; y < _height; ++y)
				for (int x = 0; x < _width; ++x)
					pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xffffff));
			XDestroyImage(image);
		}
		XCloseDisplay(display);
		return pixels;
	}
} // namespace kxTest
