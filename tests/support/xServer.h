#pragma once

// The X server under the editor tests, reached without Xlib's macros in the tests' own sources.

#include <cstdint>
#include <string>
#include <vector>

namespace kxTest
{
	// JUCE provokes BadAtom errors on a bare X server without a window manager; Xlib's default
	// handler would end the process. Call before the first window.
	void ignoreXErrors();

	// The screen's pixels of an area as 0xRRGGBB, row by row, black where the area leaves the
	// screen; empty when there is no display or it has fewer than 24 bits per pixel.
	std::vector<uint32_t> grabScreen(int _x, int _y, int _width, int _height);

	// The pixels of one window with everything inside it (an embedded plug-in window too), as
	// above; _width and _height receive its size. Only what the window shows on screen is read,
	// so nothing else may cover it: use it on a display of the test's own.
	std::vector<uint32_t> grabWindow(unsigned long _window, int& _width, int& _height);

	// An X server of this process alone (Xvfb with a cookie of its own), so that the windows of
	// other tests running at the same time on a shared display can neither cover nor reach the
	// windows of this one. While it lives, DISPLAY and XAUTHORITY name it; the display the
	// process was started with is kept in getInheritedDisplay. Start it before the first
	// connection (before the toolkit starts), on the main thread.
	class PrivateXServer
	{
	public:
		PrivateXServer(int _width, int _height);
		~PrivateXServer();
		PrivateXServer(const PrivateXServer&) = delete;
		PrivateXServer& operator=(const PrivateXServer&) = delete;

		bool isRunning() const { return m_pid > 0; }
		// Why it did not start; empty when it runs.
		const std::string& getError() const { return m_error; }
		// DISPLAY as it was before, empty when there was none.
		const std::string& getInheritedDisplay() const { return m_inheritedDisplay; }

	private:
		int m_pid = -1;
		std::string m_error;
		std::string m_authFile;
		std::string m_inheritedDisplay;
		std::string m_inheritedAuthority;
		bool m_hadAuthority = false;
	};

	// A window of one colour on top of everything on another display: what a test running at
	// the same time would put there. Closed when it goes.
	class ForeignWindow
	{
	public:
		ForeignWindow(const std::string& _display, int _x, int _y, int _width, int _height, uint32_t _rgb);
		~ForeignWindow();
		ForeignWindow(const ForeignWindow&) = delete;
		ForeignWindow& operator=(const ForeignWindow&) = delete;

		bool isOpen() const { return m_display != nullptr; }

	private:
		void* m_display = nullptr;
		unsigned long m_window = 0;
	};
} // namespace kxTest
