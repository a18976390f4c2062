#include "kxJucePlugin/embeddedResources.h"

#include "kxEmbeddedResources.h"

#include <cstring>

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

	int getResourceCount()
	{
		return namedResourceListSize;
	}

	const char* getResourceName(const int _index)
	{
		return _index >= 0 && _index < namedResourceListSize ? namedResourceList[_index] : nullptr;
	}
} // namespace embeddedResources

namespace kxJucePlugin
{
	const char* findEmbeddedResource(const std::string& _filename, uint32_t& _size)
	{
		for (int i = 0; i < embeddedResources::namedResourceListSize; ++i)
		{
			if (_filename != embeddedResources::originalFilenames[i])
				continue;
			int size = 0;
			const auto* data = embeddedResources::getResource(embeddedResources::namedResourceList[i], size);
			if (data)
				_size = static_cast<uint32_t>(size);
			return data;
		}
		return nullptr;
	}
} // namespace kxJucePlugin
