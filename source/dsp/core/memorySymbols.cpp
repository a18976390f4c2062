/*
 * Keeps symbol names per area letter and address; lookups turn the EMemArea into its letter with
 * memAreaName.
 */
#include "dsp/core/memory.h"

namespace dsp56k
{
	void Memory::setSymbol(const char _area, const TWord _address, const std::string& _name)
	{
		m_symbols[_area][_address].insert(_name);
	}

	const std::string& Memory::getSymbol(const EMemArea _area, const TWord _address) const
	{
		// Static because the result is returned by reference.
		static const std::string none;
		const auto area = m_symbols.find(memAreaName(_area));
		if (area == m_symbols.end())
			return none;
		const auto names = area->second.find(_address);
		return names != area->second.end() && !names->second.empty() ? *names->second.begin() : none;
	}
} // namespace dsp56k
