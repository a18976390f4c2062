// The patch browser on small .syx, .mid and .fxp fixtures: cutting files into patches, folder
// loads without duplicates, search, the remembered patch, stepping, sorting and the delayed
// restore of the remembered file.

#include "editorFixture.h"

#include "pluginEditor/patchBrowser.h"
#include "slowMachine.h"

#include <filesystem>

using editorTest::EditorFixture;
using editorTest::embedded;
using jucePluginEditorLib::Patch;

namespace
{
	// A patch is any message whose second byte is not 0; its name is the bytes between F0 and F7.
	class TestBrowser : public jucePluginEditorLib::PatchBrowser
	{
	public:
		using PatchBrowser::PatchBrowser;

		Patch* createPatch() override { return new Patch(); }
		bool initializePatch(Patch& _p) override
		{
			// The size test comes first because it guards the index, and it also leaves at least
			// one byte for the name below.
			if (_p.sysex.size() < 3 || _p.sysex[1] == 0)
				return false;
			_p.name.assign(_p.sysex.begin() + 1, _p.sysex.end() - 1);
			return true;
		}
		// Covers the whole message, so two patches count as duplicates only when every byte
		// agrees.
		juce::MD5 getChecksum(const Patch& _p) override { return juce::MD5(_p.sysex.data(), _p.sysex.size()); }
		// Records the name before answering, so a refused patch is in sent as well. Tests set
		// accept to false to play a send that fails.
		bool activatePatch(const Patch& _p) override
		{
			sent.push_back(_p.name);
			return accept;
		}
		// Gives the ascending order only; the direction is left to the caller. Names compare with
		// regard to case.
		int comparePatches(int _column, const Patch& _a, const Patch& _b) const override
		{
			return _column == ColumnName ? _a.name.compare(_b.name) : _a.program - _b.program;
		}
		std::string getColumnText(const Patch& _p, int _column) override
		{
			return _column == ColumnName ? _p.name : std::to_string(_p.program);
		}

		std::vector<std::string> sent;
		bool accept = true;
	};

	// Fills everything with F7 and then overwrites all but the last byte: "Pad" becomes F0 50 61
	// 64 F7. An empty name would give F0 F7, which initializePatch rejects as too short.
	std::vector<uint8_t> msg(const std::string& _name)
	{
		std::vector<uint8_t> m(_name.size() + 2, 0xF7);
		m.front() = 0xF0;
		std::copy(_name.begin(), _name.end(), m.begin() + 1);
		return m;
	}

	std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> _parts)
	{
		std::vector<uint8_t> all;
		for (const auto& p : _parts)
			all.insert(all.end(), p.begin(), p.end());
		return all;
	}

	// A Standard MIDI File of one track with the messages as system-exclusive events.
	std::vector<uint8_t> midiFile(const std::vector<std::vector<uint8_t>>& _messages)
	{
		std::vector<uint8_t> track;
		for (const auto& m : _messages)
		{
			// In a MIDI file the length follows F0 and counts the rest including F7, hence size -
			// 1: msg("One") has 5 bytes and is written with length 4. The length takes a single
			// byte here, so a message may have at most 128 bytes.
			track.insert(track.end(), {0x00, 0xF0, static_cast<uint8_t>(m.size() - 1)});
			track.insert(track.end(), m.begin() + 1, m.end());
		}
		track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
		// Format 0, one track, 96 ticks per quarter note. Only the last byte of the track length
		// is filled in, so the track must stay below 256 bytes; "One" and "Two" give 2 x 7 + 4 =
		// 18.
		std::vector<uint8_t> file{'M', 'T', 'h', 'd', 0,   0,	0,	 6, 0, 0, 0,
								  1,   0,	96,	 'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(track.size())};
		file.insert(file.end(), track.begin(), track.end());
		return file;
	}

	// The search box tells its listeners asynchronously.
	void search(TestBrowser& _b, const char* _text)
	{
		_b.getSearchBox().setText(_text);
		// Lets the listeners run before returning, otherwise the caller would read the list from
		// before the search.
		juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
	}

	std::vector<std::string> names(const std::vector<jucePluginEditorLib::PatchPtr>& _patches)
	{
		std::vector<std::string> n;
		for (const auto& p : _patches)
			n.push_back(p->name);
		return n;
	}

	// Gives the browser an editor of its own, built straight from a skin without an editor state
	// or window. The tests hold their browser in a local variable, so it is gone before the editor
	// it was built on.
	struct BrowserFixture : EditorFixture
	{
		juce::TemporaryFile dir;
		// Declared before the editor, which is constructed with it, so that it is also destroyed
		// after it.
		pluginLib::ParameterBinding binding{processor.getController()};
		std::unique_ptr<editorTest::TestEditor> editor;

		BrowserFixture()
		{
			// TemporaryFile only picks a free name; the folder has to be made.
			dir.getFile().createDirectory();
			// The browser looks these components up by name, and its constructor throws when it
			// misses a container (see MissingContainerFailsTheSkin).
			embedded()["browser.json"] =
				editorTest::skinJson(800, 600, "0.5",
									 R"({"name":"ContainerFileSelector","component":{"width":"400","height":"600"}},
				   {"name":"ContainerPatchListSearchBox","component":{"x":"400","width":"400","height":"40"}},
				   {"name":"ContainerPatchList","component":{"x":"400","y":"40","width":"400","height":"560"}},
				   {"name":"RomBankSelect","combobox":{"width":"10","height":"10"}})");
			editor = std::make_unique<editorTest::TestEditor>(processor, binding, "");
			editor->create("browser.json");
		}
		// Empties the folder before the TemporaryFile member is destroyed, whose own deletion does
		// not remove a folder with files in it.
		~BrowserFixture() override { dir.getFile().deleteRecursively(); }

		// Replaces a file of the same name, which lets the tests reuse one name for several
		// contents.
		juce::File write(const std::string& _name, const std::vector<uint8_t>& _bytes) const
		{
			const auto f = dir.getFile().getChildFile(_name);
			f.replaceWithData(_bytes.data(), _bytes.size());
			return f;
		}

		std::unique_ptr<TestBrowser> browser() { return std::make_unique<TestBrowser>(*editor, processor.getController(), *config); }
	};
} // namespace

TEST_F(BrowserFixture, FilesAreCutIntoPatches)
{
	auto b = browser();
	struct Case
	{
		std::vector<uint8_t> bytes;
		std::vector<size_t> sizes;
	};
	// In turn: a stray byte between messages is skipped; a second F0 inside a message does not
	// start a new one, so all 5 bytes stay together; a message without F7 gives nothing.
	const Case cases[] = {
		{{0xF0, 0x01, 0xF7, 0x00, 0xF0, 0x02, 0xF7}, {3, 3}},
		{{0xF0, 0x01, 0xF0, 0x02, 0xF7}, {5}},
		{{0xF0, 0x01, 0x02}, {}},
		{{0x00, 0xF0, 0x00, 0xF7, 0xF0, 0x05, 0xF7}, {3}}, // the first is rejected and takes no place
	};
	for (const auto& c : cases)
	{
		// The same browser opens each case, so every open must also replace the patches of the one
		// before.
		b->onFileSelected(write("c.syx", c.bytes));
		std::vector<size_t> sizes;
		for (const auto& p : b->getPatches())
			sizes.push_back(p->sysex.size());
		EXPECT_EQ(sizes, c.sizes);
		// Program numbers count accepted patches only: in the last case F0 05 F7 gets 0 although
		// it is the second message in the file.
		for (size_t i = 0; i < b->getPatches().size(); ++i)
			EXPECT_EQ(b->getPatches()[i]->program, static_cast<int>(i));
	}

	b->onFileSelected(write("song.mid", midiFile({msg("One"), msg("Two")})));
	EXPECT_EQ(names(b->getPatches()), (std::vector<std::string>{"One", "Two"}));
	EXPECT_EQ(config->getValue("tamsor_selected_file"), "song.mid");

	// Other accepted kinds are read whole by loadUnknownData.
	b->onFileSelected(write("bank.fxp", cat({{0x11, 0x22}, msg("Fxp"), {0x33}})));
	// The bytes 11 22 before the message and 33 after it are left out.
	EXPECT_EQ(names(b->getPatches()), (std::vector<std::string>{"Fxp"}));

	// The ROM bank box goes back to its first item on every open, accepted or not.
	auto& rom = dynamic_cast<juce::ComboBox&>(*editor->findComponent("RomBankSelect"));
	// The ids start at 7 so that "first item" cannot be mistaken for "id 1".
	rom.addItem("first", 7);
	rom.addItem("second", 8);
	rom.setSelectedId(8);
	// A .txt file is not accepted: the box is reset, yet the patches of the last good file stay.
	b->onFileSelected(write("notes.txt", msg("Nope")));
	EXPECT_EQ(rom.getSelectedId(), 7);
	EXPECT_EQ(names(b->getPatches()), (std::vector<std::string>{"Fxp"}));
}

TEST_F(BrowserFixture, FolderLoadDropsDuplicatesAcrossFiles)
{
	auto b = browser();
	const auto a = write("a.syx", cat({msg("Pad"), msg("Bass")}));
	write("b.syx", cat({msg("Pad"), msg("Lead")}));
	write("c.fxp", msg("Ignored in folders"));
	// Names as the instrument's own tools and other systems write them, on a file system that
	// tells the cases apart.
	write("BANK.SYX", msg("Upper"));
	write("Song.Mid", midiFile({msg("Mixed")}));

	b->loadDirectory(dir.getFile().getFullPathName().toStdString());
	// The order in which a folder's files are read is not fixed, so a sorted copy is compared. Six
	// messages come from the accepted files, and the second "Pad" drops out, leaving five.
	auto n = names(b->getPatches());
	std::sort(n.begin(), n.end());
	ASSERT_EQ(n, (std::vector<std::string>{"Bass", "Lead", "Mixed", "Pad", "Upper"}));
	// Numbering runs on across files and leaves no gap for the dropped duplicate.
	for (size_t i = 0; i < 5; ++i)
		EXPECT_EQ(b->getPatches()[i]->program, static_cast<int>(i));
	// Loading a folder this way does not make it the remembered one; fileClicked on a file does
	// that.
	EXPECT_TRUE(config->getValue("tamsor_bank_dir").isEmpty());

	// "Pad" and "Bass" were already loaded from the folder, so the checksums of that load must not
	// count against this one.
	b->onFileSelected(a);
	EXPECT_EQ(names(b->getPatches()), (std::vector<std::string>{"Pad", "Bass"}));
}

TEST_F(BrowserFixture, SearchAndSortChangeOnlyTheShownList)
{
	auto b = browser();
	b->onFileSelected(write("a.syx", cat({msg("Pad 1"), msg("Bass"), msg("SoftPAD")})));
	// The search finds the text anywhere in the name and ignores case, so "pad" also matches
	// "SoftPAD".
	search(*b, "pad");
	EXPECT_EQ(names(b->getShownPatches()), (std::vector<std::string>{"Pad 1", "SoftPAD"}));
	search(*b, "");
	EXPECT_EQ(b->getShownPatches().size(), 3u);

	// The flag is true for ascending order, so this one runs backwards.
	b->sortOrderChanged(jucePluginEditorLib::PatchBrowser::ColumnName, false);
	EXPECT_EQ(names(b->getShownPatches()), (std::vector<std::string>{"SoftPAD", "Pad 1", "Bass"}));
	b->sortOrderChanged(jucePluginEditorLib::PatchBrowser::ColumnName, true);
	EXPECT_EQ(names(b->getShownPatches()), (std::vector<std::string>{"Bass", "Pad 1", "SoftPAD"}));
	// The full list keeps the order of the file, whatever is searched or sorted.
	EXPECT_EQ(names(b->getPatches()), (std::vector<std::string>{"Pad 1", "Bass", "SoftPAD"}));
	EXPECT_TRUE(b->sent.empty());
}

TEST_F(BrowserFixture, OnlyTheUsersChoiceSendsAPatch)
{
	auto b = browser();
	// Stored before the file is opened, because filling the list is what looks the remembered name
	// up.
	config->setValue("tamsor_selected_patch", "Pad");
	b->onFileSelected(write("a.syx", cat({msg("Pad"), msg("Bass"), msg("Pad")})));
	// The later of two remembered names is shown selected; a refill is no choice, nothing is sent.
	EXPECT_EQ(b->getTable().getSelectedRow(), 2);
	// All three names contain an "a", so both searches refill the table with the same rows and the
	// selection has to survive each time.
	search(*b, "a");
	search(*b, "");
	EXPECT_EQ(b->getTable().getSelectedRow(), 2);
	EXPECT_TRUE(b->sent.empty());

	// Selecting a row in the table counts as the user's choice, unlike the selection made during a
	// refill.
	b->getTable().selectRow(1);
	EXPECT_EQ(b->sent, (std::vector<std::string>{"Bass"}));
	EXPECT_EQ(config->getValue("tamsor_selected_patch"), "Bass");

	// The refused "Pad" is sent, making two entries, but only an accepted patch is remembered, so
	// "Bass" stays.
	b->accept = false;
	b->getTable().selectRow(0);
	EXPECT_EQ(b->sent.size(), 2u);
	EXPECT_EQ(config->getValue("tamsor_selected_patch"), "Bass");
}

TEST_F(BrowserFixture, PreviousAndNextStopAtTheEnds)
{
	auto b = browser();
	// Before any file is open there is nothing to step through.
	EXPECT_FALSE(b->selectPrevNextPreset(1));
	b->onFileSelected(write("a.syx", cat({msg("One"), msg("Two"), msg("Three")})));
	EXPECT_FALSE(b->selectPrevNextPreset(1)); // nothing selected
	b->getTable().selectRow(2);
	EXPECT_FALSE(b->selectPrevNextPreset(1));
	EXPECT_TRUE(b->selectPrevNextPreset(-1));
	EXPECT_EQ(b->getTable().getSelectedRow(), 1);
	// From row 1 a step of -2 would lead to row -1. It is refused as a whole, not shortened to row
	// 0, and sends nothing.
	EXPECT_FALSE(b->selectPrevNextPreset(-2));
	EXPECT_EQ(b->sent, (std::vector<std::string>{"Three", "Two"}));
}

TEST_F(BrowserFixture, ClicksOnFilesAndFolders)
{
	auto b = browser();
	const auto file = write("a.syx", msg("Pad"));
	b->fileClicked(file, editorTest::clickOn(b->getFileBrowser(), juce::ModifierKeys::rightButtonModifier));
	EXPECT_EQ(names(b->getPatches()), (std::vector<std::string>{"Pad"}));
	// Opening a file by click stores the folder it lies in.
	EXPECT_EQ(config->getValue("tamsor_bank_dir"), dir.getFile().getFullPathName());

	const auto sub = dir.getFile().getChildFile("sub");
	sub.createDirectory();
	// A left click on a folder changes neither the remembered folder nor the patches.
	b->fileClicked(sub, editorTest::clickOn(b->getFileBrowser(), juce::ModifierKeys::leftButtonModifier));
	EXPECT_EQ(config->getValue("tamsor_bank_dir"), dir.getFile().getFullPathName());
	EXPECT_EQ(names(b->getPatches()), (std::vector<std::string>{"Pad"}));
}

TEST_F(BrowserFixture, RemembersTheFileAndRestoresItASecondLater)
{
	write("a.syx", cat({msg("Pad"), msg("Bass")}));
	config->setValue("tamsor_bank_dir", dir.getFile().getFullPathName());
	config->setValue("tamsor_selected_file", "a.syx");
	config->setValue("tamsor_selected_patch", "Bass");

	// A browser gone before its restore is due leaves nothing behind that runs.
	browser().reset();

	auto b = browser();
	// The constructor only schedules the restore; nothing is loaded yet.
	EXPECT_TRUE(b->getPatches().empty());
	// The restore's timer fires a second later, or later still on a loaded machine.
	juce::MessageManager::getInstance()->runDispatchLoopUntil(jucePluginEditorLib::PatchBrowser::RestoreDelayMs);
	// The timer is served by the message loop, so the wait itself has to keep dispatching or the
	// restore would never come.
	orvekTest::waitUntil([&] { return !b->getPatches().empty(); }, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); });
	EXPECT_EQ(names(b->getPatches()), (std::vector<std::string>{"Pad", "Bass"}));
	EXPECT_EQ(b->getTable().getSelectedRow(), 1);
	// Restoring selects "Bass" in row 1 but does not send it, as it is no choice of the user.
	EXPECT_TRUE(b->sent.empty());
	EXPECT_EQ(b->getFileBrowser().getRoot(), dir.getFile());
}

TEST_F(BrowserFixture, MissingContainerFailsTheSkin)
{
	embedded()["partial.json"] =
		editorTest::skinJson(100, 100, "1", R"({"name":"ContainerPatchList","component":{"width":"10","height":"10"}})");
	editorTest::TestEditor partial(processor, binding, "");
	partial.create("partial.json");
	// Caught by hand because the text matters too: it has to name the container that was not
	// found. Reaching ADD_FAILURE means the constructor accepted the skin.
	try
	{
		TestBrowser b(partial, processor.getController(), *config);
		ADD_FAILURE() << "no error";
	}
	catch (const std::runtime_error& e)
	{
		EXPECT_STREQ(e.what(), "Failed to find component named ContainerFileSelector");
	}
}
