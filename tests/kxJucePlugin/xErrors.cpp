/*
 * Replaces Xlib's process-wide error handler with one that discards every error.
 */
#include "xErrors.h"

#include <X11/Xlib.h>

namespace kxTest
{
	void ignoreXErrors()
	{
		XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
	}
} // namespace kxTest
