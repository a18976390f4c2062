#pragma once

// Finding and reading the files that live beside the plug-in, and small platform settings.
// Every function may be called from any thread. Paths are narrow strings (UTF-8 here); a folder
// returned by getModulePath ends in a separator unless it is empty. Sizes are bytes; 0 as a
// bound means no bound. Failures are reported through the result, except createDirectory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace synthLib
{
	// The folder of the module holding this code (the plug-in's shared object, not the host).
	// With _stripBundle the plug-in bundle folders (".vst", ".vst3", ".clap", ".component",
	// ".app") are stepped out of, giving the folder that holds the bundle. "" on failure.
	std::string getModulePath(bool _stripBundle = true);

	// Cuts _path just before the last "<_extension><_separator>" unless that match is a folder
	// named only by the extension.
	void stripBundleSuffix(std::string& _path, const std::string& _extension, char _separator);

	// Appends '/' unless the path is empty or already ends in '/' or '\\'.
	std::string validatePath(std::string _path);

	// Without a trailing separator.
	std::string getCurrentDirectory();

	// Creates the folder and its missing parents; false when it already existed. Throws
	// std::filesystem::filesystem_error on failure.
	bool createDirectory(const std::string& _path);

	// Appends the full path of every entry (files and folders), in listing order. True when
	// _entries is not empty afterwards; a listing error ends the listing and gives false.
	bool getDirectoryEntries(std::vector<std::string>& _entries, const std::string& _folder);

	std::string lowercase(const std::string& _s);
	// From the last '.' of the whole path to its end, dot included; "" without a dot.
	std::string getExtension(const std::string& _path);
	bool hasExtension(const std::string& _path, const std::string& _extension);

	// Appends every entry of _folder with the extension and a size within the inclusive bounds.
	bool findFiles(std::vector<std::string>& _files, const std::string& _folder, const std::string& _extension, size_t _minSize,
				   size_t _maxSize);
	std::string findFileInFolder(const std::string& _folder, const std::string& _extension, size_t _minSize, size_t _maxSize);
	// In the folder that holds the plug-in bundle, or the current directory when that is unknown.
	std::string findFile(const std::string& _extension, size_t _minSize, size_t _maxSize);

	// The first ".bin" within the bounds beside the bundle, else in the module's own folder.
	std::string findROM(size_t _minSize, size_t _maxSize);
	std::string findROM(size_t _expectedSize);

	// _data must be empty; true when the whole file was read.
	bool readFile(std::vector<uint8_t>& _data, const std::string& _filename);
	bool writeFile(const std::string& _filename, const std::vector<uint8_t>& _data);
	bool writeFile(const std::string& _filename, const uint8_t* _data, size_t _size);

	// "" when the text yields no characters. Malformed sequences become U+FFFD.
	std::wstring utf8ToWide(const std::string& _utf8);

	// Flushes denormal operands and results to zero on the calling thread.
	void setFlushDenormalsToZero();
} // namespace synthLib
