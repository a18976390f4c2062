/*
 * Lists the patches found in a chosen file or folder, filters them by the search text and
 * activates the one the user selects. A file is split into sysex messages, and each message that
 * initializePatch accepts becomes an entry of m_patches. fillPatchList copies the matching entries
 * to m_filteredPatches, and table row numbers index that second list. A selection change activates
 * its patch unless m_sendOnSelect is off, as it is during refills and the delayed restore. The
 * settings keep the folder, the file name and the patch name, so that a later browser can show
 * them again.
 */
#include "pluginEditor/patchBrowser.h"

#include "skinUi/editor.h"

#include "synth/midiToSysex.h"
#include "synth/os.h"

#include <algorithm>

namespace jucePluginEditorLib
{
	namespace
	{
		// The browser most recently built with a remembered folder; only compared, never followed.
		const PatchBrowser* g_currentBrowser = nullptr;

		constexpr int FileBrowserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

		std::string toHex(const juce::MD5& _md5)
		{
			return _md5.toHexString().toLowerCase().toStdString();
		}

		// Runs the table's selection change without sending the patch it selects.
		class ScopedNoSend
		{
		public:
			// The old value is put back rather than true because guards nest: restoreSelectedFile
			// holds one while fillPatchList creates another, and the inner one must leave the flag
			// off.
			explicit ScopedNoSend(bool& _flag) : m_flag(_flag), m_old(_flag) { _flag = false; }
			~ScopedNoSend() { m_flag = m_old; }

		private:
			bool& m_flag;
			const bool m_old;
		};
	} // namespace

	PatchBrowser::PatchBrowser(genericUI::Editor& _editor, pluginLib::Controller& _controller, juce::PropertiesFile& _config)
		: m_editor(_editor), m_controller(_controller), m_config(_config), m_fileFilter(FileFilter, "*", "Patch Dumps"),
		  m_fileBrowser(FileBrowserFlags, juce::File::getSpecialLocation(juce::File::currentApplicationFile), &m_fileFilter, nullptr),
		  m_search("Search Box"), m_table("Patch Browser", this)
	{
		auto& header = m_table.getHeader();
		header.addColumn("#", ColumnProgram, 32, 30, -1);
		header.addColumn("Name", ColumnName, 150, 30, -1);
		header.addColumn("Category", ColumnCategory, 70, 30, -1);

		const auto bankDir = m_config.getValue("tamsor_bank_dir", "");
		// The setting may be empty or name a folder that has gone; the browser then keeps its
		// default root and nothing is restored.
		if (bankDir.isNotEmpty() && juce::File::isAbsolutePath(bankDir) && juce::File(bankDir).isDirectory())
		{
			m_fileBrowser.setRoot(juce::File(bankDir));
			g_currentBrowser = this;
			// The browser can be deleted before the delay ends, so the callback holds a weak
			// reference and its own copy of the folder path.
			juce::Timer::callAfterDelay(RestoreDelayMs,
										[self = juce::WeakReference<PatchBrowser>(this), folder = bankDir.toStdString()]
										{
											if (auto* browser = self.get())
												browser->restoreSelectedFile(folder);
										});
		}

		placeInContainer(m_fileBrowser, "ContainerFileSelector");
		placeInContainer(m_table, "ContainerPatchList");

		m_search.setColour(juce::TextEditor::textColourId, juce::Colour(0xffffffff));
		m_search.onTextChange = [this] { fillPatchList(); };
		m_search.setTextToShowWhenEmpty("Search...", juce::Colour(0xff808080));
		placeInContainer(m_search, "ContainerPatchListSearchBox");

		m_fileBrowser.addListener(this);

		// May be null, for a skin without this combo box; onFileSelected checks for it.
		m_romBankSelect = dynamic_cast<juce::ComboBox*>(m_editor.findComponent("RomBankSelect", false));
	}

	PatchBrowser::~PatchBrowser()
	{
		// Both callbacks point at this object, so they are detached before the members are
		// destroyed.
		m_fileBrowser.removeListener(this);
		m_table.setModel(nullptr);
		if (g_currentBrowser == this)
			g_currentBrowser = nullptr;
	}

	void PatchBrowser::placeInContainer(juce::Component& _component, const std::string& _container)
	{
		auto* container = m_editor.findComponent(_container);
		// Laid out at half the container's size and drawn at twice that: the skins are drawn at
		// twice their on-screen size.
		_component.setTransform(juce::AffineTransform::scale(2.0f, 2.0f));
		// A container of 600 x 400 gives bounds of 300 x 200, which the transform draws at 600 x
		// 400 again.
		_component.setBounds(0, 0, container->getWidth() >> 1, container->getHeight() >> 1);
		_component.setVisible(true);
		container->addAndMakeVisible(_component);
	}

	void PatchBrowser::restoreSelectedFile(const std::string& _folder)
	{
		// When a second browser has been built during the delay, only that one restores the file.
		if (g_currentBrowser != this)
			return;

		const auto file = juce::File(juce::String::fromUTF8(_folder.c_str())).getChildFile(m_config.getValue("tamsor_selected_file", ""));
		if (!file.existsAsFile())
			return;

		m_fileBrowser.setFileName(file.getFileName());

		const ScopedNoSend noSend(m_sendOnSelect);
		onFileSelected(file);
	}

	void PatchBrowser::fileClicked(const juce::File& _file, const juce::MouseEvent& _e)
	{
		if (_file.isDirectory() && _e.mods.isRightButtonDown())
		{
			juce::PopupMenu menu;
			// The menu is asynchronous and may outlive the browser, so self is tested before this
			// is used.
			menu.addItem("Add directory contents to patch list",
						 [this, self = juce::WeakReference<PatchBrowser>(this), folder = _file.getFullPathName().toStdString()]
						 {
							 if (self.get())
								 loadDirectory(folder);
						 });
			menu.showMenuAsync(juce::PopupMenu::Options().withMousePosition());
			return;
		}

		// The parent folder is what the constructor later takes as root; the file name is saved
		// separately in onFileSelected.
		m_config.setValue("tamsor_bank_dir", _file.getParentDirectory().getFullPathName());
		onFileSelected(_file);
	}

	void PatchBrowser::onFileSelected(const juce::File& _file)
	{
		const auto ext = _file.getFileExtension().toLowerCase();
		const bool accepted = (ext == ".syx" && _file.existsAsFile()) || ext == ".midi" || ext == ".mid" || ext == ".fxb" ||
							  ext == ".fxp" || ext == ".vstpreset";

		// An accepted file replaces the list even when it yields no patches, which leaves the list
		// empty. Any other extension leaves the list alone.
		if (accepted)
		{
			m_config.setValue("tamsor_selected_file", _file.getFileName());
			std::vector<PatchPtr> patches;
			// Without a checksum set, duplicates within a single file stay in the list;
			// loadDirectory passes a set and drops them.
			loadPatchesFromFile(patches, nullptr, _file);
			m_patches = std::move(patches);
			fillPatchList();
		}

		if (m_romBankSelect && m_romBankSelect->getNumItems() > 0)
			m_romBankSelect->setSelectedId(m_romBankSelect->getItemId(0));
	}

	void PatchBrowser::loadPatchesFromFile(std::vector<PatchPtr>& _patches, std::set<std::string>* _checksums, const juce::File& _file)
	{
		const auto path = _file.getFullPathName().toStdString();
		const auto ext = _file.getFileExtension().toLowerCase();
		std::vector<std::vector<uint8_t>> messages;

		if (ext == ".syx")
		{
			if (!_file.existsAsFile())
				return;
			std::vector<uint8_t> data;
			if (!synthLib::readFile(data, path))
				return;
			synthLib::MidiToSysex::splitMultipleSysex(messages, data);
		}
		else if (ext == ".mid" || ext == ".midi")
		{
			std::vector<uint8_t> data;
			synthLib::MidiToSysex::readFile(data, path);
			if (data.empty())
				return;
			synthLib::MidiToSysex::splitMultipleSysex(messages, data);
		}
		else if (!loadUnknownData(messages, path))
		{
			return;
		}

		addPatches(_patches, _checksums, messages);
	}

	// Handles every extension that loadPatchesFromFile does not name, such as .fxb or .vstpreset.
	// The container format is not parsed: the raw bytes go straight to the sysex splitter, and the
	// result is false when the file is unreadable, empty or holds no message.
	bool PatchBrowser::loadUnknownData(std::vector<std::vector<uint8_t>>& _result, const std::string& _filename)
	{
		std::vector<uint8_t> data;
		if (!synthLib::readFile(data, _filename) || data.empty())
			return false;
		synthLib::MidiToSysex::splitMultipleSysex(_result, data);
		return !_result.empty();
	}

	void PatchBrowser::addPatches(std::vector<PatchPtr>& _patches, std::set<std::string>* _checksums,
								  const std::vector<std::vector<uint8_t>>& _messages)
	{
		for (const auto& m : _messages)
			addPatch(_patches, _checksums, m);
	}

	void PatchBrowser::addPatch(std::vector<PatchPtr>& _patches, std::set<std::string>* _checksums, const std::vector<uint8_t>& _message)
	{
		const PatchPtr patch(createPatch());
		patch->sysex = _message;
		// The number is the index the patch will get if it is kept, so rejected messages leave no
		// gap: with two patches kept and the third message refused, the fourth gets 2. In a folder
		// load the count runs on across files.
		patch->program = static_cast<int>(_patches.size());

		if (!initializePatch(*patch))
			return;

		if (_checksums)
		{
			// Taken after initializePatch has filled in the patch. insert reports false for a key
			// already present, so the first copy found is the one kept.
			const auto key = toHex(getChecksum(*patch));
			if (!_checksums->insert(key).second)
				return;
		}
		_patches.push_back(patch);
	}

	void PatchBrowser::loadDirectory(const std::string& _folder)
	{
		m_patches.clear();

		// One set serves the whole folder, so a patch repeated in another file is dropped as well.
		// Subfolders are not searched.
		std::set<std::string> checksums;
		std::vector<PatchPtr> patches;
		const juce::File folder(juce::String::fromUTF8(_folder.c_str()));
		// A wildcard would match the case it is written in on Linux: BANK.SYX is a patch file too.
		for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles))
		{
			const auto ext = entry.getFile().getFileExtension().toLowerCase();
			if (ext == ".syx" || ext == ".mid" || ext == ".midi")
				loadPatchesFromFile(patches, &checksums, entry.getFile());
		}

		m_patches = std::move(patches);
		fillPatchList();
	}

	void PatchBrowser::fillPatchList()
	{
		const auto search = m_search.getText();
		const auto remembered = m_config.getValue("tamsor_selected_patch", "").toStdString();

		m_filteredPatches.clear();
		int rememberedRow = -1;
		for (const auto& patch : m_patches)
		{
			const auto name = juce::String::fromUTF8(patch->name.c_str(), static_cast<int>(patch->name.size()));
			if (search.isNotEmpty() && !name.containsIgnoreCase(search))
				continue;
			// The row is read before push_back, when the size equals the index this patch is about
			// to get. If several patches share the name, the last one is selected.
			if (!remembered.empty() && patch->name == remembered)
				rememberedRow = static_cast<int>(m_filteredPatches.size());
			m_filteredPatches.push_back(patch);
		}

		// Created before updateContent because the table can report a selection change from any of
		// the calls below; it lasts until the function returns.
		const ScopedNoSend noSend(m_sendOnSelect);
		m_table.updateContent();
		// Row numbers mean other patches after a refill, so an old selection must not carry over.
		m_table.deselectAllRows();
		m_table.repaint();

		// Showing the remembered patch again must not send it: a refill is no choice of the user.
		if (rememberedRow >= 0)
			m_table.selectRow(rememberedRow);
	}

	// Called by the table on a selection change and by cellDoubleClicked. The patch name is saved
	// only if activatePatch succeeds, so the remembered patch is the last one that was really
	// activated.
	void PatchBrowser::selectedRowsChanged(const int)
	{
		if (!m_sendOnSelect)
			return;
		const auto row = m_table.getSelectedRow();
		if (row < 0 || row >= getNumRows())
			return;
		const auto& patch = m_filteredPatches[static_cast<size_t>(row)];
		if (activatePatch(*patch))
			m_config.setValue("tamsor_selected_patch", juce::String::fromUTF8(patch->name.c_str(), static_cast<int>(patch->name.size())));
	}

	void PatchBrowser::cellDoubleClicked(const int _rowNumber, int, const juce::MouseEvent&)
	{
		// Clicking a row that is already selected causes no selection change, so a double click
		// activates its patch again.
		if (_rowNumber == m_table.getSelectedRow())
			selectedRowsChanged(_rowNumber);
	}

	// Steps through the filtered rows without wrapping: at row 0 an offset of -1 gives -1 and
	// returns false. With no row selected there is no starting point, so that returns false too.
	// Selecting the new row activates its patch through selectedRowsChanged.
	bool PatchBrowser::selectPrevNextPreset(const int _offset)
	{
		if (m_filteredPatches.empty())
			return false;
		const auto row = m_table.getSelectedRow();
		if (row < 0)
			return false;
		const auto next = row + _offset;
		if (next < 0 || next >= getNumRows())
			return false;
		m_table.selectRow(next, false, true);
		return true;
	}

	void PatchBrowser::sortOrderChanged(const int _newSortColumnId, const bool _isForwards)
	{
		// Column id 0 means that the header has no sort column.
		if (_newSortColumnId == 0)
			return;
		// Both directions use a strict comparison, as the sort requires; negating r < 0 would make
		// equal patches compare true. Equal patches keep their current order either way.
		std::stable_sort(m_filteredPatches.begin(), m_filteredPatches.end(),
						 [&](const PatchPtr& _a, const PatchPtr& _b)
						 {
							 const auto r = comparePatches(_newSortColumnId, *_a, *_b);
							 return _isForwards ? r < 0 : r > 0;
						 });
		m_table.updateContent();
	}

	void PatchBrowser::paintRowBackground(juce::Graphics& _g, const int _rowNumber, int, int, const bool _rowIsSelected)
	{
		const auto& lf = m_table.getLookAndFeel();
		if (_rowIsSelected)
			_g.fillAll(juce::Colour(0xffadd8e6));
		else if (_rowNumber & 1)
			_g.fillAll(
				lf.findColour(juce::ListBox::backgroundColourId).interpolatedWith(lf.findColour(juce::ListBox::textColourId), 0.03f));
	}

	void PatchBrowser::paintCell(juce::Graphics& _g, const int _rowNumber, const int _columnId, const int _width, const int _height,
								 const bool _rowIsSelected)
	{
		// The table may ask to paint a row beyond the current list, which must not be used as an
		// index.
		if (_rowNumber >= getNumRows())
			return;
		const auto& lf = m_table.getLookAndFeel();
		_g.setColour(_rowIsSelected ? juce::Colour(0xff00008b) : lf.findColour(juce::ListBox::textColourId));
		const auto text = getColumnText(*m_filteredPatches[static_cast<size_t>(_rowNumber)], _columnId);
		_g.drawText(juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size())), 2, 0, _width - 4, _height,
					juce::Justification::centredLeft, true);
		// A one-pixel line on the right edge separates the columns; the text stops two pixels
		// short of the cell's edge.
		_g.setColour(lf.findColour(juce::ListBox::backgroundColourId));
		_g.fillRect(_width - 1, 0, 1, _height);
	}
} // namespace jucePluginEditorLib
