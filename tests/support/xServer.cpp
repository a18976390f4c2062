/*
 * Reads pixels back from an X screen or window, runs a private Xvfb for the lifetime of an object,
 * and puts a plain window on a display given by name. The grab functions open a fresh connection
 * on each call through DISPLAY, so they follow whatever PrivateXServer has put into the
 * environment. Its constructor switches DISPLAY and XAUTHORITY only once the server has reported
 * its number, and its destructor puts the earlier values back. ForeignWindow takes its display
 * name as an argument and so can still reach the display that was current before.
 */
#include "xServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kxTest
{
	namespace
	{
		// The result has _width * _height entries whatever could be read, and what lies outside
		// the read part stays 0. The read size must not exceed the image or the requested size.
		// With _width 4, _height 2 and a read width of 3, pixel (2, 1) lands at index 6, while 3
		// and 7 stay black.
		std::vector<uint32_t> pixelsOf(XImage* _image, int _width, int _height, int _readWidth, int _readHeight)
		{
			std::vector<uint32_t> pixels(static_cast<size_t>(_width) * static_cast<size_t>(_height), 0);
			for (int y = 0; y < _readHeight; ++y)
				for (int x = 0; x < _readWidth; ++x)
					pixels[static_cast<size_t>(y * _width + x)] = static_cast<uint32_t>(XGetPixel(_image, x, y) & 0xffffff);
			return pixels;
		}

		// One entry of an authority file: any address, any display number, the cookie.
		bool writeAuthority(const std::string& _path, const std::vector<uint8_t>& _cookie)
		{
			// Every number in the entry is 16 bits, high byte first, and each field is its length
			// followed by its bytes. The name has 18 characters, so its field starts with 00 12;
			// with a 16-byte cookie the whole entry is 44 bytes.
			std::vector<uint8_t> entry;
			auto put16 = [&](size_t _v)
			{
				entry.push_back(static_cast<uint8_t>(_v >> 8));
				entry.push_back(static_cast<uint8_t>(_v));
			};
			auto field = [&](const uint8_t* _data, size_t _size)
			{
				put16(_size);
				entry.insert(entry.end(), _data, _data + _size);
			};
			const std::string name = "MIT-MAGIC-COOKIE-1";
			put16(0xffff); // FamilyWild
			field(nullptr, 0);
			field(nullptr, 0);
			field(reinterpret_cast<const uint8_t*>(name.data()), name.size());
			field(_cookie.data(), _cookie.size());
			std::ofstream out(_path, std::ios::binary | std::ios::trunc);
			out.write(reinterpret_cast<const char*>(entry.data()), static_cast<std::streamsize>(entry.size()));
			// A failed open leaves the stream in a failed state, so this check covers the open as
			// well as the write.
			return static_cast<bool>(out);
		}

		// An unset variable is not the same as an empty one: without XAUTHORITY, Xlib looks for
		// the file in the home folder.
		void setOrUnset(const char* _name, bool _set, const std::string& _value)
		{
			if (_set)
				::setenv(_name, _value.c_str(), 1);
			else
				::unsetenv(_name);
		}
	} // namespace

	void ignoreXErrors()
	{
		// The handler applies to the whole process, and Xlib ignores its return value. A failed
		// request then shows only in the result of the call, such as a null image. The loss of the
		// connection goes to a separate handler, which stays as it is.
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
		// XGetImage fails with BadMatch when the rectangle leaves the screen, so the size is cut
		// first. On a screen 1920 wide, _x 1900 and _width 100 leave 20 columns; an area beyond
		// the right edge gives w <= 0 and an empty result.
		const int w = std::min(_width, root.width - _x);
		const int h = std::min(_height, root.height - _y);
		if (w > 0 && h > 0 && root.depth >= 24)
		{
			if (auto* image = XGetImage(display, DefaultRootWindow(display), _x, _y, static_cast<unsigned>(w), static_cast<unsigned>(h),
										AllPlanes, ZPixmap))
			{
				pixels = pixelsOf(image, _width, _height, w, h);
				XDestroyImage(image);
			}
		}
		XCloseDisplay(display);
		return pixels;
	}

	std::vector<uint32_t> grabWindow(const unsigned long _window, int& _width, int& _height)
	{
		std::vector<uint32_t> pixels;
		// Cleared first, so that each early way out reports a size of 0 x 0 with the empty result.
		_width = _height = 0;
		auto* display = XOpenDisplay(nullptr);
		if (!display)
			return pixels;
		XSync(display, False);
		XWindowAttributes attributes{};
		// XGetImage needs a viewable window. An unknown window makes the attribute call return 0,
		// but only if ignoreXErrors was called; otherwise the default handler ends the process
		// first.
		if (XGetWindowAttributes(display, _window, &attributes) && attributes.depth >= 24 && attributes.map_state == IsViewable)
		{
			if (auto* image = XGetImage(display, _window, 0, 0, static_cast<unsigned>(attributes.width),
										static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap))
			{
				_width = attributes.width;
				_height = attributes.height;
				pixels = pixelsOf(image, _width, _height, _width, _height);
				XDestroyImage(image);
			}
		}
		XCloseDisplay(display);
		return pixels;
	}

	// A failure at any step sets m_error and leaves m_pid at -1 and the environment untouched. The
	// constructor does not throw for it, so callers have to ask isRunning.
	PrivateXServer::PrivateXServer(const int _width, const int _height)
	{
		if (const char* d = std::getenv("DISPLAY"))
			m_inheritedDisplay = d;
		if (const char* a = std::getenv("XAUTHORITY"))
		{
			// Kept apart from the value, so that a variable that was set but empty comes back as
			// set. DISPLAY has no such flag: empty counts as unset there.
			m_hadAuthority = true;
			m_inheritedAuthority = a;
		}

		std::vector<uint8_t> cookie(16);
		std::random_device random;
		for (auto& b : cookie)
			b = static_cast<uint8_t>(random());
		// mkstemp writes the final name into this array, so it cannot be a string literal. It
		// creates the file readable by its owner alone, and the later truncating write keeps that
		// mode.
		char authPath[] = "/tmp/orvekXauthXXXXXX";
		const int authFd = ::mkstemp(authPath);
		if (authFd < 0)
		{
			m_error = "cannot create an authority file";
			return;
		}
		::close(authFd);
		// Set only once the file exists: the destructor removes whatever is named here, also after
		// a failed start.
		m_authFile = authPath;
		if (!writeAuthority(m_authFile, cookie))
		{
			m_error = "cannot write " + m_authFile;
			return;
		}

		// The server picks a free display itself and writes its number here: no race with other
		// servers starting at the same time.
		int numberPipe[2];
		if (::pipe(numberPipe) != 0)
		{
			m_error = "no pipe";
			return;
		}
		const std::string fd = std::to_string(numberPipe[1]);
		const std::string screen = std::to_string(_width) + "x" + std::to_string(_height) + "x24";
		// Taken before the fork, for the child to compare with. If the parent dies before prctl
		// takes effect, no death signal follows, but getppid then gives another process and the
		// child leaves by itself.
		const pid_t parent = ::getpid();
		// The death signal is tied to the thread that forks, not to the whole process: if that
		// thread ended early, the server would go with it.
		const pid_t pid = ::fork();
		if (pid == 0)
		{
			// The server goes with the test, also when the test ends by a crash or its watchdog.
			::prctl(PR_SET_PDEATHSIG, SIGTERM);
			if (::getppid() != parent)
				::_exit(1);
			::close(numberPipe[0]);
			// Quiet: its start-up chatter would end up in the test's output.
			const int null = ::open("/dev/null", O_WRONLY);
			if (null >= 0)
			{
				::dup2(null, STDOUT_FILENO);
				::dup2(null, STDERR_FILENO);
			}
			::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-auth",
					 m_authFile.c_str(), static_cast<char*>(nullptr));
			::_exit(127);
		}
		::close(numberPipe[1]);
		if (pid < 0)
		{
			::close(numberPipe[0]);
			m_error = "cannot start Xvfb";
			return;
		}
		m_pid = pid;

		std::string number;
		// Reads the display number byte by byte up to the newline. The parent's write end is
		// already closed, so a child that exits, as with 127 when Xvfb is not found, ends the loop
		// at once with a read of 0. A silent server ends it after 20 seconds.
		for (;;)
		{
			pollfd p{numberPipe[0], POLLIN, 0};
			if (::poll(&p, 1, 20000) != 1)
				break;
			char c;
			const ssize_t n = ::read(numberPipe[0], &c, 1);
			if (n < 0 && errno == EINTR)
				continue;
			if (n != 1 || c == '\n')
				break;
			number.push_back(c);
		}
		::close(numberPipe[0]);
		if (number.empty())
		{
			m_error = "Xvfb did not start (is it installed?)";
			::kill(m_pid, SIGKILL);
			::waitpid(m_pid, nullptr, 0);
			// The child has been killed and reaped; with -1 the destructor neither signals that
			// process id again nor touches the environment.
			m_pid = -1;
			return;
		}
		::setenv("DISPLAY", (":" + number).c_str(), 1);
		::setenv("XAUTHORITY", m_authFile.c_str(), 1);
	}

	PrivateXServer::~PrivateXServer()
	{
		// The environment was changed only if the server came up, so only then is it restored,
		// after the server is gone.
		if (m_pid > 0)
		{
			::kill(m_pid, SIGTERM);
			::waitpid(m_pid, nullptr, 0);
			setOrUnset("DISPLAY", !m_inheritedDisplay.empty(), m_inheritedDisplay);
			setOrUnset("XAUTHORITY", m_hadAuthority, m_inheritedAuthority);
		}
		if (!m_authFile.empty())
			std::remove(m_authFile.c_str());
	}

	ForeignWindow::ForeignWindow(const std::string& _display, const int _x, const int _y, const int _width, const int _height,
								 const uint32_t _rgb)
	{
		// No display of its own: an empty name would open the current one, the test's own.
		if (_display.empty())
			return;
		auto* display = XOpenDisplay(_display.c_str());
		if (!display)
			return;
		XSetWindowAttributes attributes{};
		// Keeps a window manager from moving, framing or restacking the window.
		attributes.override_redirect = True;
		attributes.background_pixel = _rgb;
		const Window window =
			XCreateWindow(display, DefaultRootWindow(display), _x, _y, static_cast<unsigned>(_width), static_cast<unsigned>(_height), 0,
						  CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
		XMapRaised(display, window);
		// Waits until the server has handled the creation and the mapping, so the window is in
		// place when the constructor returns.
		XSync(display, False);
		// The connection stays open with the object, because closing it would take the window
		// away.
		m_display = display;
		m_window = window;
	}

	ForeignWindow::~ForeignWindow()
	{
		if (!m_display)
			return;
		auto* display = static_cast<Display*>(m_display);
		XDestroyWindow(display, m_window);
		XCloseDisplay(display);
	}
} // namespace kxTest
