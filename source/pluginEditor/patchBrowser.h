#pragma once

// A patch browser that a skin can hold: a file browser, a table of the patches found in the chosen
// file (or folder) and a search box that filters the table by name. The three components go into
// the skin's containers "ContainerFileSelector", "ContainerPatchList" and
// "ContainerPatchListSearchBox". Selecting a row sends that patch; a right click on a folder loads
// all its patch files without duplicates. The folder, the file and the patch are remembered in
// the settings file ("tamsor_bank_dir", "tamsor_selected_file", "tamsor_selected_patch") and the
// file is opened again a second after a new browser appears, with the remembered patch selected
// but not sent: patches reach the instrument only when the user selects them.
//
// What a patch is and how it reaches the instrument is the subclass's. Message thread only.

#include <juce_cryptography/juce_cryptography.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace genericUI
{
	class Editor;
}

namespace pluginLib
{
	class Controller;
}

namespace jucePluginEditorLib
{
	struct Patch
	{
		virtual ~Patch() = default;

		int program = 0; // position in the list it was loaded into
		std::string name;
		std::vector<uint8_t> sysex; // F0 ... F7
	};

	using PatchPtr = std::shared_ptr<Patch>;

	class PatchBrowser : public juce::FileBrowserListener, public juce::TableListBoxModel
	{
	public:
		enum Column
		{
			ColumnProgram = 1,
			ColumnName = 2,
			ColumnCategory = 3,
		};

		static constexpr const char* FileFilter = "*.syx;*.mid;*.midi;*.vstpreset;*.fxb;*.fxp";
		static constexpr int RestoreDelayMs = 1000;

		// Throws the skin's lookup error when a required container is missing.
		PatchBrowser(genericUI::Editor& _editor, pluginLib::Controller& _controller, juce::PropertiesFile& _config);
		~PatchBrowser() override;

		PatchBrowser(const PatchBrowser&) = delete;
		PatchBrowser& operator=(const PatchBrowser&) = delete;

		// FileBrowserListener
		void selectionChanged() override {}
		void fileClicked(const juce::File& _file, const juce::MouseEvent& _e) override;
		void fileDoubleClicked(const juce::File&) override {}
		void browserRootChanged(const juce::File&) override {}

		// Reads a file of a kind the browser does not know; the default takes every F0 ... F7 of it.
		virtual bool loadUnknownData(std::vector<std::vector<uint8_t>>& _result, const std::string& _filename);
		virtual Patch* createPatch() = 0;
		// Accepts or rejects a patch whose sysex and program are set, filling its other fields.
		virtual bool initializePatch(Patch& _patch) = 0;
		virtual juce::MD5 getChecksum(const Patch& _patch) = 0;
		virtual bool activatePatch(const Patch& _patch) = 0;
		virtual int comparePatches(int _columnId, const Patch& _a, const Patch& _b) const = 0;
		virtual std::string getColumnText(const Patch& _patch, int _columnId) = 0;
		// Moves the selection by _offset rows, without wrapping; false when it cannot.
		virtual bool selectPrevNextPreset(int _offset);

		// TableListBoxModel
		int getNumRows() override { return static_cast<int>(m_filteredPatches.size()); }
		void paintRowBackground(juce::Graphics& _g, int _rowNumber, int _width, int _height, bool _rowIsSelected) override;
		void paintCell(juce::Graphics& _g, int _rowNumber, int _columnId, int _width, int _height, bool _rowIsSelected) override;
		void cellDoubleClicked(int _rowNumber, int _columnId, const juce::MouseEvent&) override;
		void sortOrderChanged(int _newSortColumnId, bool _isForwards) override;
		void selectedRowsChanged(int _lastRowSelected) override;

		// Opens a file as a click on it would.
		void onFileSelected(const juce::File& _file);
		void loadDirectory(const std::string& _folder);
		void fillPatchList();

		const std::vector<PatchPtr>& getPatches() const { return m_patches; }
		const std::vector<PatchPtr>& getShownPatches() const { return m_filteredPatches; }
		juce::TableListBox& getTable() { return m_table; }
		juce::TextEditor& getSearchBox() { return m_search; }
		juce::FileBrowserComponent& getFileBrowser() { return m_fileBrowser; }

	protected:
		pluginLib::Controller& getController() const { return m_controller; }

	private:
		void restoreSelectedFile(const std::string& _folder);
		void loadPatchesFromFile(std::vector<PatchPtr>& _patches, std::set<std::string>* _checksums, const juce::File& _file);
		void addPatches(std::vector<PatchPtr>& _patches, std::set<std::string>* _checksums,
						const std::vector<std::vector<uint8_t>>& _messages);
		void addPatch(std::vector<PatchPtr>& _patches, std::set<std::string>* _checksums, const std::vector<uint8_t>& _message);
		void placeInContainer(juce::Component& _component, const std::string& _container);

		genericUI::Editor& m_editor;
		pluginLib::Controller& m_controller;
		juce::PropertiesFile& m_config;
		juce::WildcardFileFilter m_fileFilter;
		juce::FileBrowserComponent m_fileBrowser;
		juce::TextEditor m_search;
		juce::TableListBox m_table;
		juce::ComboBox* m_romBankSelect = nullptr;
		std::vector<PatchPtr> m_patches;
		std::vector<PatchPtr> m_filteredPatches;
		bool m_sendOnSelect = true;

		JUCE_DECLARE_WEAK_REFERENCEABLE(PatchBrowser)
	};
} // namespace jucePluginEditorLib
