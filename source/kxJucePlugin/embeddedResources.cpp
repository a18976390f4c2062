/*
 * Finds a built-in file by name in two steps: the name is matched against the table's file names,
 * then the resource name at the same index goes to the table's lookup function. This relies on the
 * two arrays running in parallel.
 */
#include "kxJucePlugin/embeddedResources.h"

#include "kxEmbeddedResources.h"

namespace embeddedResources
{
	const char* getResource(const char* _resourceName, int& _size)
	{
		_size = 0;
		if (!_resourceName || !*_resourceName)
			return nullptr;
		return getNamedResource(_resourceName, _size);
	}

	const char* getOriginalFilename(const char* _resourceName)
	{
		for (int i = 0; i < namedResourceListSize; ++i)
		{
			if (namedResourceList[i] == _resourceName)
				return originalFilenames[i];
		}
		return nullptr;
	}
} // namespace embeddedResources

namespace kxJucePlugin
{
	const ResourceTable& getEmbeddedResources()
	{
		// Built on the first call and shared afterwards; the language makes this initialisation
		// safe between threads.
		static const ResourceTable table{embeddedResources::namedResourceListSize, embeddedResources::namedResourceList,
										 embeddedResources::originalFilenames, &embeddedResources::getResource};
		return table;
	}

	const char* findResourceByFilename(const ResourceTable& _table, const std::string& _filename, uint32_t& _size)
	{
		for (int i = 0; i < _table.count; ++i)
		{
			if (_filename != _table.filenames[i])
				continue;
			// A local size keeps the caller's _size untouched when the lookup yields null.
			int size = 0;
			const auto* data = _table.getByName(_table.resourceNames[i], size);
			if (data)
				_size = static_cast<uint32_t>(size);
			return data;
		}
		return nullptr;
	}

	const char* findEmbeddedResource(const std::string& _filename, uint32_t& _size)
	{
		return findResourceByFilename(getEmbeddedResources(), _filename, _size);
	}
} // namespace kxJucePlugin
