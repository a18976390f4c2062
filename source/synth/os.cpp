/*
 * Locates the folder that holds the plug-in, searches it for files by extension and size, and
 * reads or writes them whole. The searches share one path: a starting folder comes from
 * getModulePath, getDirectoryEntries lists it, and matches decides entry by entry, so the first
 * hit depends on the unsorted order the file system gives. Path text is handled as plain strings,
 * where '/' and '\\' both count as separators. Beside that stand a UTF-8 decoder and a per-thread
 * floating-point setting. Nothing here keeps state between calls.
 */
#include "synth/os.h"

#include "dsp/core/logging.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <dlfcn.h>
#include <xmmintrin.h>

namespace synthLib
{
	namespace
	{
		// An address that is always this module's own, whatever symbols the host exports.
		const char g_moduleAnchor = 0;

		// Matched together with the separator that follows, so ".vst" does not hit a folder ending
		// in ".vst3".
		const char* const g_bundleExtensions[] = {".vst", ".vst3", ".clap", ".component", ".app"};

		// The size of a file that can be opened for reading; false when it cannot.
		bool getFileSize(const std::string& _file, size_t& _size)
		{
			std::error_code err;
			if (!std::filesystem::is_regular_file(_file, err))
				return false;

			std::ifstream f(_file, std::ios::binary | std::ios::ate);
			if (!f.is_open())
				return false;
			const auto end = f.tellg();
			if (end < 0)
				return false;
			_size = static_cast<size_t>(end);
			return true;
		}

		// The extension is compared first, so files of other types are never opened for their
		// size.
		bool matches(const std::string& _file, const std::string& _extension, const size_t _minSize, const size_t _maxSize)
		{
			if (!hasExtension(_file, _extension))
				return false;

			// Without bounds the extension alone decides; the entry need not be a readable file.
			if (_minSize == 0 && _maxSize == 0)
				return true;

			size_t size = 0;
			if (!getFileSize(_file, size))
				return false;
			if (_minSize && size < _minSize)
				return false;
			if (_maxSize && size > _maxSize)
				return false;
			return true;
		}

		// An unknown current directory leaves the result empty, and listing an empty path then
		// finds nothing.
		std::string folderOrCurrent(std::string _path)
		{
			return _path.empty() ? validatePath(getCurrentDirectory()) : _path;
		}
	} // namespace

	std::string getModulePath(const bool _stripBundle)
	{
		Dl_info info{};
		if (!dladdr(&g_moduleAnchor, &info) || !info.dli_fname)
		{
			LOG("GetModuleHandle failed, error = " << errno);
			return {};
		}

		// Makes the path absolute and follows symbolic links, so the search starts where the
		// module really lies. The buffer is allocated by realpath and must be freed here.
		char* resolved = realpath(info.dli_fname, nullptr);
		if (!resolved)
		{
			LOG("GetModuleFileName failed, error = " << errno);
			return {};
		}
		std::string path(resolved);
		free(resolved);

		if (_stripBundle)
		{
			// Each pass works on the path the previous ones shortened, so nested bundles are left
			// one after another: "/A.app/P/B.vst/b.so" becomes "/A.app/P/B", then "/A", and the
			// cut below gives "/".
			for (const char* ext : g_bundleExtensions)
			{
				stripBundleSuffix(path, ext, '/');
				stripBundleSuffix(path, ext, '\\');
			}
		}

		// Drops the file name or, after stripping, what is left of the bundle's name:
		// "/p/Foo.vst3/x/foo.so" was cut to "/p/Foo" and now becomes "/p/".
		const auto sep = path.find_last_of("/\\");
		if (sep != std::string::npos)
			path.resize(sep + 1);

		return validatePath(path);
	}

	void stripBundleSuffix(std::string& _path, const std::string& _extension, const char _separator)
	{
		const std::string suffix = _extension + _separator;
		const auto d = _path.rfind(suffix);
		if (d == std::string::npos)
			return;

		const std::string prefix = _separator + _extension;
		const auto first = _path.find(prefix);
		// With no match, -1 makes the test below hold for d == 0, a path that starts with the
		// extension itself. In "/p/.vst/x.so" f is 2 and d is 3, so the path stays whole.
		const long long f = first == std::string::npos ? -1 : static_cast<long long>(first);

		// A folder named only by the extension is not a bundle.
		if (static_cast<long long>(d) == f + 1)
			return;

		_path.resize(d);
	}

	std::string validatePath(std::string _path)
	{
		if (_path.empty())
			return _path;
		const char last = _path.back();
		if (last != '/' && last != '\\')
			_path.push_back('/');
		return _path;
	}

	std::string getCurrentDirectory()
	{
		std::error_code err;
		auto cwd = std::filesystem::current_path(err);
		if (err)
			return {};
		std::string path = cwd.string();
		// The size test keeps a lone "/" from being emptied.
		while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
			path.pop_back();
		return path;
	}

	bool createDirectory(const std::string& _path)
	{
		return std::filesystem::create_directories(_path);
	}

	bool getDirectoryEntries(std::vector<std::string>& _entries, const std::string& _folder)
	{
		std::error_code err;
		std::filesystem::directory_iterator it(_folder, err);
		if (err)
			return false;

		for (const std::filesystem::directory_iterator end; it != end; it.increment(err))
		{
			if (err)
				return false;
			_entries.push_back(it->path().string());
		}
		// A failed increment turns the iterator into the end iterator, which leaves the loop, so
		// the error has to be checked again here. Entries appended before it stay.
		if (err)
			return false;
		return !_entries.empty();
	}

	std::string lowercase(const std::string& _s)
	{
		std::string result(_s);
		for (auto& c : result)
			c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
		return result;
	}

	std::string getExtension(const std::string& _path)
	{
		const auto pos = _path.rfind('.');
		if (pos == std::string::npos)
			return {};
		return _path.substr(pos);
	}

	// Ignores case. _extension needs its dot: "bin" matches nothing, while "" matches paths
	// without any dot.
	bool hasExtension(const std::string& _path, const std::string& _extension)
	{
		return lowercase(getExtension(_path)) == lowercase(_extension);
	}

	bool findFiles(std::vector<std::string>& _files, const std::string& _folder, const std::string& _extension, const size_t _minSize,
				   const size_t _maxSize)
	{
		std::vector<std::string> entries;
		// The result is ignored on purpose of the search: entries listed before an error are still
		// tried.
		getDirectoryEntries(entries, _folder);

		for (const auto& e : entries)
		{
			if (matches(e, _extension, _minSize, _maxSize))
				_files.push_back(e);
		}
		// Also true when _files already held entries before the call.
		return !_files.empty();
	}

	std::string findFileInFolder(const std::string& _folder, const std::string& _extension, const size_t _minSize, const size_t _maxSize)
	{
		std::vector<std::string> entries;
		getDirectoryEntries(entries, _folder);

		for (const auto& e : entries)
		{
			if (matches(e, _extension, _minSize, _maxSize))
				return e;
		}
		return {};
	}

	std::string findFile(const std::string& _extension, const size_t _minSize, const size_t _maxSize)
	{
		return findFileInFolder(folderOrCurrent(getModulePath(true)), _extension, _minSize, _maxSize);
	}

	std::string findROM(const size_t _minSize, const size_t _maxSize)
	{
		auto rom = findFileInFolder(folderOrCurrent(getModulePath(true)), ".bin", _minSize, _maxSize);
		if (!rom.empty())
			return rom;

		// Reached when nothing beside the bundle fits; this looks inside it, next to the module.
		// For a module outside any bundle both searches cover the same folder.
		const auto moduleFolder = getModulePath(false);
		if (moduleFolder.empty())
			return {};
		return findFileInFolder(moduleFolder, ".bin", _minSize, _maxSize);
	}

	std::string findROM(const size_t _expectedSize)
	{
		// An expected size of 0 sets no bound and accepts a ".bin" of any size.
		return findROM(_expectedSize, _expectedSize);
	}

	bool readFile(std::vector<uint8_t>& _data, const std::string& _filename)
	{
		// Earlier content is gone even when reading fails.
		_data.clear();

		// Folders open as streams here but report no usable size.
		std::error_code err;
		if (std::filesystem::exists(_filename, err) && !std::filesystem::is_regular_file(_filename, err))
			return false;

		std::ifstream f(_filename, std::ios::binary | std::ios::ate);
		if (!f.is_open())
			return false;

		const auto end = f.tellg();
		// An empty file counts as read, with _data empty; a negative position is a failure.
		if (end <= 0)
			return end == 0;

		f.seekg(0, std::ios::beg);
		_data.resize(static_cast<size_t>(end));
		f.read(reinterpret_cast<char*>(_data.data()), static_cast<std::streamsize>(_data.size()));
		return f.gcount() == static_cast<std::streamsize>(_data.size());
	}

	bool writeFile(const std::string& _filename, const std::vector<uint8_t>& _data)
	{
		return writeFile(_filename, _data.data(), _data.size());
	}

	bool writeFile(const std::string& _filename, const uint8_t* _data, const size_t _size)
	{
		std::ofstream f(_filename, std::ios::binary | std::ios::trunc);
		if (!f.is_open())
			return false;
		// An empty vector may hand over a null pointer; the file is still created, or cut to zero
		// length.
		if (_size)
			f.write(reinterpret_cast<const char*>(_data), static_cast<std::streamsize>(_size));
		// Buffered bytes reach the system here, so that a write error shows in the state returned
		// below.
		f.flush();
		return static_cast<bool>(f);
	}

	std::wstring utf8ToWide(const std::string& _utf8)
	{
		std::wstring result;
		// Each step consumes at least one byte and adds one character, so this room always
		// suffices.
		result.reserve(_utf8.size());

		size_t i = 0;
		const size_t n = _utf8.size();
		while (i < n)
		{
			const auto c = static_cast<uint8_t>(_utf8[i]);
			uint32_t cp = 0;
			size_t len = 0;
			if (c < 0x80)
			{
				cp = c;
				len = 1;
			}
			else if ((c & 0xe0) == 0xc0)
			{
				cp = c & 0x1f;
				len = 2;
			}
			else if ((c & 0xf0) == 0xe0)
			{
				cp = c & 0x0f;
				len = 3;
			}
			else if ((c & 0xf8) == 0xf0)
			{
				cp = c & 0x07;
				len = 4;
			}

			// len stays 0 for a byte that cannot start a sequence; a sequence cut off by the end
			// of the text fails too. E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
			bool ok = len != 0 && i + len <= n;
			for (size_t k = 1; ok && k < len; ++k)
			{
				const auto cc = static_cast<uint8_t>(_utf8[i + k]);
				if ((cc & 0xc0) != 0x80)
					ok = false;
				else
					cp = (cp << 6) | (cc & 0x3f);
			}

			// Overlong forms, surrogates and values beyond Unicode are malformed too.
			static const uint32_t minForLength[] = {0, 0, 0x80, 0x800, 0x10000};
			// C0 80 decodes to 0, below the 0x80 required of two bytes, and is refused.
			if (ok && (cp < minForLength[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)))
				ok = false;

			if (!ok)
			{
				result.push_back(static_cast<wchar_t>(0xfffd));
				// Skips one byte only, so that a valid character right after a broken lead byte is
				// kept; a truncated E2 82 gives two replacements.
				++i;
				continue;
			}

			result.push_back(static_cast<wchar_t>(cp));
			i += len;
		}
		return result;
	}

	// The bits are added to the current register value, which keeps the thread's rounding mode and
	// exception masks.
	void setFlushDenormalsToZero()
	{
		// FTZ (bit 15) and DAZ (bit 6) of MXCSR.
		_mm_setcsr(_mm_getcsr() | 0x8040);
	}
} // namespace synthLib
