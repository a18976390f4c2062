#pragma once

// Points the opt-in diagnostic files of a test at a cache folder of its own, turned on or off,
// and puts the environment back afterwards.

#include "dsp/core/logging.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace orvekTest
{
	class ScopedDiagnostics
	{
	public:
		// The folder is named after _name below the working directory, so that a death test's
		// child, which runs the test body again, finds the same one.
		explicit ScopedDiagnostics(const std::string& _name, bool _enabled = true)
			: m_cache(std::filesystem::absolute("orvek-diagnostics-" + _name)), m_oldCache(get("XDG_CACHE_HOME")),
			  m_oldEnabled(get(dsp56k::DiagnosticsEnvironmentVariable))
		{
			std::filesystem::remove_all(m_cache);
			std::filesystem::create_directories(m_cache);
			::setenv("XDG_CACHE_HOME", m_cache.c_str(), 1);
			if (_enabled)
				::setenv(dsp56k::DiagnosticsEnvironmentVariable, "1", 1);
			else
				::unsetenv(dsp56k::DiagnosticsEnvironmentVariable);
		}
		~ScopedDiagnostics()
		{
			put("XDG_CACHE_HOME", m_oldCache);
			put(dsp56k::DiagnosticsEnvironmentVariable, m_oldEnabled);
			std::error_code ec;
			std::filesystem::remove_all(m_cache, ec);
		}
		ScopedDiagnostics(const ScopedDiagnostics&) = delete;
		ScopedDiagnostics& operator=(const ScopedDiagnostics&) = delete;

		std::filesystem::path cache() const { return m_cache; }
		std::filesystem::path folder() const { return m_cache / "orvekfx" / "diagnostics"; }

	private:
		static std::optional<std::string> get(const char* _name)
		{
			const char* v = std::getenv(_name);
			return v ? std::optional<std::string>(v) : std::nullopt;
		}
		static void put(const char* _name, const std::optional<std::string>& _value)
		{
			if (_value)
				::setenv(_name, _value->c_str(), 1);
			else
				::unsetenv(_name);
		}

		std::filesystem::path m_cache;
		std::optional<std::string> m_oldCache;
		std::optional<std::string> m_oldEnabled;
	};
} // namespace orvekTest
