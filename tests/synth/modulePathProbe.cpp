// Built as a shared object inside a fake plug-in bundle: what the file helpers find from in here
// is what a plug-in would find.

#include "synth/os.h"

#include <cstring>
#include <string>

namespace
{
	int copyOut(const std::string& _s, char* _buf, int _size)
	{
		if (_size <= 0)
			return -1;
		std::strncpy(_buf, _s.c_str(), static_cast<size_t>(_size) - 1);
		_buf[_size - 1] = 0;
		return static_cast<int>(_s.size());
	}
} // namespace

extern "C" __attribute__((visibility("default"))) int orvekProbeModulePath(int _strip, char* _buf, int _size)
{
	return copyOut(synthLib::getModulePath(_strip != 0), _buf, _size);
}

extern "C" __attribute__((visibility("default"))) int orvekProbeFindRom(unsigned long _min, unsigned long _max, char* _buf, int _size)
{
	return copyOut(synthLib::findROM(_min, _max), _buf, _size);
}

extern "C" __attribute__((visibility("default"))) int orvekProbeFindFile(const char* _ext, unsigned long _min, unsigned long _max,
																		 char* _buf, int _size)
{
	return copyOut(synthLib::findFile(_ext, _min, _max), _buf, _size);
}
