#pragma once

// The files the module carries inside itself: the parameter descriptions and the built-in skins
// with their textures and font. A resource's name is its file name with '.' replaced by '_'; a
// second file of the same name gets "2" appended. Constant data: any thread.

#include <cstdint>
#include <string>

namespace embeddedResources
{
	// By resource name (for example "button_png2"); null with _size 0 when there is none.
	const char* getResource(const char* _resourceName, int& _size);
	// The file name of the table entry whose resource-name pointer is _resourceName; null for none.
	const char* getOriginalFilename(const char* _resourceName);
	// The table, in order: resource names and the file names they were made from.
	int getResourceCount();
	const char* getResourceName(int _index);
} // namespace embeddedResources

namespace kxJucePlugin
{
	// The first resource made from a file of exactly this name (case-sensitive); null when there
	// is none. _size is set only on success.
	const char* findEmbeddedResource(const std::string& _filename, uint32_t& _size);
} // namespace kxJucePlugin
