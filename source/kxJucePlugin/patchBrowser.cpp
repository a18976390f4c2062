/*
 * Reads, identifies, compares and prints stored sound dumps for the browser's list.
 * initializePatch has to accept a dump first: it checks the size, and the name and category it
 * cuts out are what comparePatches and getColumnText use later, while getChecksum reads the raw
 * bytes with no size check of its own. The casts to Patch rely on createPatch, which makes that
 * type.
 */
#include "kxJucePlugin/patchBrowser.h"

#include "kxJucePlugin/kxController.h"

#include <algorithm>

namespace kxJucePlugin
{
	namespace
	{
		// Bytes as unsigned values up to the shorter length, then the shorter first.
		int compareBytes(const std::string& _a, const std::string& _b)
		{
			const auto n = std::min(_a.size(), _b.size());
			for (size_t i = 0; i < n; ++i)
			{
				// Plain char may be signed, so byte 0x80 could compare as -128 and sort before
				// 'A'; as uint8_t it is 128 and sorts after it.
				const auto a = static_cast<uint8_t>(_a[i]);
				const auto b = static_cast<uint8_t>(_b[i]);
				if (a != b)
					return a < b ? -1 : 1;
			}
			return _a.size() == _b.size() ? 0 : (_a.size() < _b.size() ? -1 : 1);
		}
	} // namespace

	PatchBrowser::PatchBrowser(genericUI::Editor& _editor, Controller& _controller, juce::PropertiesFile& _config)
		: jucePluginEditorLib::PatchBrowser(_editor, _controller, _config), m_kxController(_controller)
	{
	}

	bool PatchBrowser::initializePatch(jucePluginEditorLib::Patch& _patch)
	{
		if (_patch.sysex.size() != SingleDumpSize)
			return false;
		auto& patch = static_cast<Patch&>(_patch);
		const auto* d = reinterpret_cast<const char*>(_patch.sysex.data());
		// Both fields have a fixed width, so padding is kept and a zero byte does not end the
		// string.
		patch.name.assign(d + NameOffset, NameLength);
		patch.category.assign(d + CategoryOffset, CategoryLength);
		return true;
	}

	juce::MD5 PatchBrowser::getChecksum(const jucePluginEditorLib::Patch& _patch)
	{
		// Covers 390 - 7 = 383 bytes, name and category included, so a renamed copy of a sound
		// counts as another patch.
		return juce::MD5(_patch.sysex.data() + ParametersBegin, ParametersEnd - ParametersBegin);
	}

	bool PatchBrowser::activatePatch(const jucePluginEditorLib::Patch& _patch)
	{
		m_kxController.sendSingle(_patch.sysex);
		return true;
	}

	int PatchBrowser::comparePatches(const int _columnId, const jucePluginEditorLib::Patch& _a, const jucePluginEditorLib::Patch& _b) const
	{
		const auto& a = static_cast<const Patch&>(_a);
		const auto& b = static_cast<const Patch&>(_b);
		switch (_columnId)
		{
		case ColumnProgram:
			return a.program - b.program;
		case ColumnName:
			return compareBytes(a.name, b.name);
		case ColumnCategory:
			return compareBytes(a.category, b.category);
		default:
			return 0;
		}
	}

	std::string PatchBrowser::getColumnText(const jucePluginEditorLib::Patch& _patch, const int _columnId)
	{
		const auto& p = static_cast<const Patch&>(_patch);
		switch (_columnId)
		{
		case ColumnProgram:
			return std::to_string(p.program);
		case ColumnName:
			return p.name;
		case ColumnCategory:
			return p.category;
		default:
			return "?";
		}
	}
} // namespace kxJucePlugin
