// The patch browser's file loaders on any file: the input's first byte chooses the kind (.syx,
// .mid, .midi, .vstpreset, .fxb, .fxp), the rest is the file. The instrument's browser cuts it
// into patches, a folder load reads it once as each kind the folder scan takes, and every patch
// found is shown, sorted, painted and chosen, which sends it to the instrument through its
// controller. Besides crashes: a patch is a whole single dump, its name and category have their
// fixed lengths, and what reaches the device is whole messages. Any 392-byte message of a file
// is a patch (its bytes are not examined) and goes out as it is.

#include "fuzzPlugin.h"

#include "kxJucePlugin/patchBrowser.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{
	constexpr const char* g_kinds[] = {".syx", ".mid", ".midi", ".vstpreset", ".fxb", ".fxp"};
	constexpr size_t g_kindCount = sizeof(g_kinds) / sizeof(g_kinds[0]);

	// Patches that one file gives beyond this many are only counted: a large file is no new case.
	constexpr int maxChosenRows = 32;

	// A private folder with one link per kind to the input's in-memory file, removed at exit.
	class InputFolder
	{
	public:
		InputFolder()
		{
			const char* tmp = std::getenv("TMPDIR");
			m_folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvekPatchFilesXXXXXX";
			FUZZ_CHECK(mkdtemp(m_folder.data()) != nullptr, "creating the input folder");
			for (const auto* kind : g_kinds)
				FUZZ_CHECK(symlink(m_file.path().c_str(), path(kind).c_str()) == 0, "linking the input file");
			s_self = this;
			std::atexit([] { s_self->remove(); });
		}

		void set(const uint8_t* _data, size_t _size) { m_file.set(_data, _size); }
		std::string path(const char* _kind) const { return m_folder + "/patch" + _kind; }
		const std::string& folder() const { return m_folder; }

	private:
		void remove() const
		{
			for (const auto* kind : g_kinds)
				::unlink(path(kind).c_str());
			::unlink((m_folder + "/settings").c_str());
			::rmdir(m_folder.c_str());
		}

		orvekFuzz::MemoryFile m_file;
		std::string m_folder;
		inline static InputFolder* s_self = nullptr;
	};

	struct Rig
	{
		InputFolder input;
		orvekFuzz::KxProcessor processor;
		orvekFuzz::SkinFiles files;
		genericUI::Editor editor{files};
		juce::PropertiesFile config{juce::File(juce::String(input.folder()) + "/settings"), []
									{
										juce::PropertiesFile::Options o;
										o.millisecondsBeforeSaving = -1;
										return o;
									}()};
		std::unique_ptr<kxJucePlugin::PatchBrowser> browser;

		Rig()
		{
			files.files["browser.json"] = R"({"root":{"width":"800","height":"600"},"children":[
				{"name":"ContainerFileSelector","component":{"width":"400","height":"600"}},
				{"name":"ContainerPatchListSearchBox","component":{"x":"400","width":"400","height":"40"}},
				{"name":"ContainerPatchList","component":{"x":"400","y":"40","width":"400","height":"560"}}]})";
			editor.create("browser.json");
			browser = std::make_unique<kxJucePlugin::PatchBrowser>(editor, processor.kx(), config);
			orvekFuzz::checkSentToDevice(processor, false);
		}
	};

	void checkPatches(const std::vector<jucePluginEditorLib::PatchPtr>& _patches)
	{
		using Browser = kxJucePlugin::PatchBrowser;
		for (const auto& p : _patches)
		{
			const auto& patch = static_cast<const kxJucePlugin::Patch&>(*p);
			FUZZ_CHECK(patch.sysex.size() == Browser::SingleDumpSize, "a patch is a whole single dump");
			FUZZ_CHECK(patch.sysex.front() == 0xF0 && patch.sysex.back() == 0xF7, "a patch is one framed message");
			FUZZ_CHECK(patch.name.size() == Browser::NameLength && patch.category.size() == Browser::CategoryLength,
					   "names and categories have their fixed lengths");
		}
	}

	void showAndChoose(Rig& _rig)
	{
		auto& browser = *_rig.browser;
		checkPatches(browser.getPatches());

		for (int column = 1; column <= 3; ++column)
			browser.sortOrderChanged(column, column != 2);

		auto& table = browser.getTable();
		juce::Image image(juce::Image::ARGB, 400, 200, true);
		juce::Graphics g(image);
		table.paintEntireComponent(g, false);

		const int rows = std::min(browser.getNumRows(), maxChosenRows);
		for (int row = 0; row < rows; ++row)
		{
			table.selectRow(row);
			for (int column = 1; column <= 3; ++column)
				browser.paintCell(g, row, column, 100, 20, row & 1);
		}
		browser.selectPrevNextPreset(-1);
		orvekFuzz::checkSentToDevice(_rig.processor, false);
	}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	orvekFuzz::startJuce();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	static auto* rig = new Rig();
	if (_size == 0)
		return 0;

	const auto* kind = g_kinds[_data[0] % g_kindCount];
	rig->input.set(_data + 1, _size - 1);
	rig->config.removeValue("tamsor_selected_patch");
	rig->browser->getSearchBox().setText({}, false);

	rig->browser->onFileSelected(juce::File(rig->input.path(kind)));
	showAndChoose(*rig);

	// The remembered patch is shown again, the search filters by name.
	rig->browser->getSearchBox().setText("a", false);
	rig->browser->fillPatchList();

	rig->browser->loadDirectory(rig->input.folder());
	showAndChoose(*rig);

	orvekFuzz::pumpMessages();
	return 0;
}
