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
	// The file name of the table entry whose resource-name pointer is _resourceName (the pointer,
	// not the text, is compared); null for none.
	const char* getOriginalFilename(const char* _resourceName);
} // namespace embeddedResources

namespace kxJucePlugin
{
	// A table of resources as the toolkit's resource compiler writes it.
	struct ResourceTable
	{
		int count;
		const char* const* resourceNames;
		const char* const* filenames;
		const char* (*getByName)(const char* _resourceName, int& _size);
	};

	const ResourceTable& getEmbeddedResources();

	// The first resource of the table made from a file of exactly this name (case-sensitive);
	// null when there is none. _size is set only on success.
	const char* findResourceByFilename(const ResourceTable& _table, const std::string& _filename, uint32_t& _size);
	const char* findEmbeddedResource(const std::string& _filename, uint32_t& _size);
} // namespace kxJucePlugin
