// The editor base: skin files from the skin's folder first, then the embedded resources; names
// and values of parameters.

#include "editorFixture.h"

#include "synth/os.h"

#include <unistd.h>

#include <filesystem>

using editorTest::EditorFixture;
using editorTest::embedded;
using editorTest::TestEditor;

namespace
{
	std::string read(jucePluginEditorLib::Editor& _e, const std::string& _name)
	{
		uint32_t size = 0;
		const auto* data = _e.getResourceByFilename(_name, size);
		return std::string(data, size);
	}
} // namespace

TEST_F(EditorFixture, SkinFolderFilesComeFirstAndAreReadOnce)
{
	// A folder beside the module, given relative to it; one of this process's own.
	const auto relative = "editorBaseTest_" + std::to_string(::getpid());
	const auto folder = std::filesystem::path(synthLib::getModulePath(true)) / relative;
	std::filesystem::create_directories(folder);
	juce::File((folder / "k.png").string()).replaceWithText("from disk");
	juce::File((folder / "empty.png").string()).create();
	embedded()["k.png"] = "embedded";
	embedded()["empty.png"] = "embedded too";
	embedded()["only.png"] = "only embedded";

	pluginLib::ParameterBinding binding(processor.getController());
	TestEditor fromFolder(processor, binding, relative);
	EXPECT_EQ(read(fromFolder, "k.png"), "from disk");
	juce::File((folder / "k.png").string()).replaceWithText("changed on disk");
	EXPECT_EQ(read(fromFolder, "k.png"), "from disk");

	uint32_t size = 99;
	fromFolder.getResourceByFilename("empty.png", size);
	EXPECT_EQ(size, 0u);
	EXPECT_EQ(fromFolder.embeddedLookups.count("empty.png"), 0u);
	EXPECT_EQ(fromFolder.embeddedLookups.count("k.png"), 0u);

	EXPECT_EQ(read(fromFolder, "only.png"), "only embedded");

	// An absolute folder that begins with the module's folder is taken as it is.
	TestEditor absolute(processor, binding, folder.string());
	EXPECT_EQ(read(absolute, "k.png"), "changed on disk");

	// A built-in skin never reads the disk.
	TestEditor builtIn(processor, binding, "");
	EXPECT_EQ(read(builtIn, "k.png"), "embedded");

	try
	{
		builtIn.getResourceByFilename("nope.png", size);
		ADD_FAILURE() << "no error";
	}
	catch (const std::runtime_error& e)
	{
		EXPECT_STREQ(e.what(), "Failed to find file named nope.png");
	}
	std::filesystem::remove_all(folder);
}

TEST_F(EditorFixture, ParameterNamesAndValues)
{
	pluginLib::ParameterBinding binding(processor.getController());
	TestEditor e(processor, binding, "");
	EXPECT_EQ(e.getParameterIndexByName("Mode"), 1);
	EXPECT_EQ(e.getParameterIndexByName("Nothing"), -1);
	EXPECT_EQ(e.getParameterValue(1, 15), &processor.getController().getParameter(1, 15)->getValueObject());
	EXPECT_EQ(e.getParameterValue(0, 16), nullptr);
	EXPECT_EQ(e.getParameterValue(0, 255), nullptr);
	EXPECT_EQ(e.getParameterValue(2, 0), nullptr);
}
