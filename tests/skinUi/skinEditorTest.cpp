/*
 * Runs the whole editor on skins held in memory: building components, looking them up by name,
 * loading textures, limiting sizes and exporting a skin to disk. The fixture's build() stores the
 * JSON in the fake interface and has a new editor read it from there, so textures and fonts a skin
 * uses must be added first. A faulty skin makes create() throw a runtime_error, whereas
 * exportToFolder() returns its problems as text, empty on success. Export tests write below a
 * TempDir that is removed when the test ends.
 */
#include "skinTestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using skinTest::SkinFixture;

namespace
{
	std::string readFile(const std::filesystem::path& _p)
	{
		// Binary mode keeps the bytes as they are on disk, since the results are compared with PNG
		// data.
		std::ifstream in(_p, std::ios::binary);
		std::stringstream ss;
		ss << in.rdbuf();
		return ss.str();
	}

	// Owns a unique path for one test: the process id separates parallel runs and the object's
	// address separates instances. The constructor clears leftovers but does not create the
	// folder, so a test can see whether the export made it.
	struct TempDir
	{
		std::filesystem::path path;
		TempDir()
		{
			path = std::filesystem::temp_directory_path() /
				   ("skinUiTest_" + std::to_string(::getpid()) + "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
			std::filesystem::remove_all(path);
		}
		~TempDir() { std::filesystem::remove_all(path); }
		// The slash belongs to the prefix, because the export puts the skin's folder directly
		// behind it.
		std::string prefix() const { return path.string() + "/"; }
	};
} // namespace

using SkinEditor = SkinFixture;

TEST_F(SkinEditor, BuildsComponentsFromTheTree)
{
	iface.addParameter("Cutoff", 7);
	// Skins name a texture without its extension: "film" is looked up as film.png.
	iface.addFile("film.png", skinTest::makePng(8, 16));
	build(R"({"name":"root","root":{"x":"3","y":"4","width":"300","height":"200","scale":"0.5"},"children":[
		{"name":"knob","rotary":{"x":"11"},"spritesheet":{"x":"99","y":"20","width":"40","height":"30","texture":"film",
			"tileSizeX":"8","tileSizeY":"8"},"parameterAttachment":{"parameter":"Cutoff"},"tip":{"tooltip":"turn me"}},
		{"name":"free","rotary":{"x":"109.15","width":"10","height":"10"}},
		{"name":"pic","image":{"width":"8","height":"16","texture":"film"},"button":{}},
		{"name":"panel","component":{"width":"50","height":"50"},"componentProperties":{"a":"x\u00e9"},
			"children":[{"name":"inner","label":{"x":"1","width":"5","height":"5"}}]}]})");

	EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(3, 4, 300, 200));
	EXPECT_FLOAT_EQ(editor->getScale(), 0.5f);
	EXPECT_TRUE(editor->findComponents("root").empty()) << "the root is the editor and is not registered";

	auto& knob = find<juce::Slider>("knob");
	// x is 11 from the rotary block, which sorts before spritesheet and its 99. The other three
	// numbers exist in the spritesheet block alone.
	EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(11, 20, 40, 30));
	EXPECT_EQ(knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
	EXPECT_EQ(knob.getTextBoxPosition(), juce::Slider::NoTextBox);
	EXPECT_EQ(knob.getTooltip(), "turn me");
	EXPECT_EQ(knob.getParentComponent(), editor.get());
	EXPECT_TRUE(knob.isVisible());
	EXPECT_EQ(static_cast<int>(knob.getProperties()["parameter"]), 7);
	// One entry means the knob "free", which names no parameter, was not bound.
	ASSERT_EQ(iface.bound.size(), 1u);
	EXPECT_EQ(iface.bound[0], std::make_pair(static_cast<juce::Component*>(&knob), 7));

	auto& free = find<juce::Slider>("free");
	EXPECT_EQ(free.getX(), 109);
	EXPECT_FALSE(free.getProperties().contains("parameter"));

	auto* pic = editor->findComponent("pic");
	EXPECT_EQ(dynamic_cast<juce::Button*>(pic), nullptr) << "image comes before button";
	ASSERT_EQ(pic->getNumChildComponents(), 1);
	EXPECT_NE(dynamic_cast<juce::Drawable*>(pic->getChildComponent(0)), nullptr);
	// A JUCE component has one parent at a time, so showing the shared drawable itself would take
	// it away from any other node using the same texture.
	EXPECT_NE(pic->getChildComponent(0), editor->getImageDrawable("film")) << "the image shows a copy";

	auto* panel = editor->findComponent("panel");
	// The JSON escape stands for one character whose UTF-8 form is the bytes c3 a9. Taken one by
	// one they become two characters, which written as UTF-8 again are c3 83 and c2 a9.
	EXPECT_EQ(panel->getProperties()["a"].toString(), juce::String::fromUTF8("x\xc3\x83\xc2\xa9"))
		<< "component properties take each byte as one character";
	// A nested component hangs below its own parent but is still found by name through the editor.
	EXPECT_EQ(editor->findComponent("inner")->getParentComponent(), panel);
	EXPECT_EQ(editor->getChildComponent(editor->getNumChildComponents() - 1), panel) << "children are added frontmost in order";
}

TEST_F(SkinEditor, NameLookupIsUniqueOrFails)
{
	build(R"({"root":{"width":"10","height":"10"},"children":[
		{"name":"knob","component":{"width":"1","height":"1"}},{"name":"knob","component":{"width":"2","height":"2"}}]})");
	const auto& both = editor->findComponents("knob");
	ASSERT_EQ(both.size(), 2u);
	// Components sharing a name are kept in the order in which they were built.
	EXPECT_EQ(both[0]->getWidth(), 1);
	EXPECT_EQ(both[1]->getWidth(), 2);

	const std::string unique = "Failed to find unique component named knob, found more than one object with that name";
	// mustExist decides what happens when nothing is found. More than one match is an error either
	// way.
	for (const bool mustExist : {true, false})
	{
		try
		{
			editor->findComponent("knob", mustExist);
			ADD_FAILURE() << "no error";
		}
		catch (const std::runtime_error& e)
		{
			EXPECT_EQ(e.what(), unique);
		}
	}
	EXPECT_EQ(editor->findComponent("nothing", false), nullptr);
	EXPECT_TRUE(editor->findComponents("nothing").empty());
	try
	{
		editor->findComponent("nothing");
		ADD_FAILURE() << "no error";
	}
	catch (const std::runtime_error& e)
	{
		EXPECT_STREQ(e.what(), "Failed to find component named nothing");
	}
}

TEST_F(SkinEditor, BuildErrorsCarryTheirMessages)
{
	// A valid root block without the outer braces, so that a case can add further entries beside
	// it and fail for its own reason.
	const std::string box = R"("root":{"width":"10","height":"10"})";
	struct Case
	{
		std::string json;
		std::string message;
	};
	// Blank text and an array as root count as an empty description, so they fail on the size 0x0
	// and not on loading. A width of "abc" reads as 0, hence 0x5. In the first tab group case
	// neither b nor p exists, and the message names p because pages are looked up before buttons.
	const std::vector<Case> cases = {
		{"{\"root\":{\"width\":", "Failed to load json"},
		// Not UTF-8: a six-byte lead with a five-byte one after it once made the text reader run
		// past the end of its buffer.
		{"\xfc\x6d\x41\x22\xfd", "Failed to load json"},
		// A million levels of nesting once exhausted the stack of JUCE's recursive JSON parser.
		{std::string(1000000, '['), "Failed to load json"},
		{"", "Size 0x0 for object named  is invalid, each side must be > 0"},
		{"  \n", "Size 0x0 for object named  is invalid, each side must be > 0"},
		{"[{\"root\":{}}]", "Size 0x0 for object named  is invalid, each side must be > 0"},
		{R"({"name":"main","root":{"height":"10"}})", "Size 0x10 for object named main is invalid, each side must be > 0"},
		{"{" + box + R"(,"children":[{"name":"w","component":{"width":"abc","height":"5"}}]})",
		 "Size 0x5 for object named w is invalid, each side must be > 0"},
		{"{" + box + R"(,"children":[{"name":"l","label":{"width":"5","height":"5","texture":"nope"}}]})",
		 "Failed to find image named nope.png"},
		{"{" + box + R"(,"children":[{"name":"l","label":{"width":"5","height":"5","fontFile":"nofont"}}]})",
		 "Failed to find font named nofont.ttf"},
		{"{" + box + R"(,"children":[{"name":"odd","odd":{"width":"5","height":"5"}}]})",
		 "Failed to determine object type for object named odd"},
		{"{" + box + R"(,"children":["text"]})", "Failed to determine object type for object named "},
		{"{" + box + R"(,"children":[{"name":"k","rotary":{"width":"5","height":"5","parameter":"Nope"}}]})",
		 "Parameter named Nope not found"},
		{"{" + box + R"(,"children":[{"name":"k","rotary":{"width":"5","height":"5","style":"rotary"}}]})",
		 "Unknown slider style type rotary"},
		{"{" + box + R"(,"children":[{"tabgroup":{"name":"g","buttons":["b"],"pages":["p"]},"component":{"width":"1","height":"1"}}]})",
		 "Failed to find component named p"},
		{"{" + box + R"(,"tabgroup":{"name":"g","buttons":["b"],"pages":["b"]},"children":[
			{"name":"b","textbutton":{"width":"1","height":"1"}},
			{"tabgroup":{"name":"g","buttons":["b"],"pages":["b"]},"component":{"width":"1","height":"1"}}]})",
		 "tab group g is already defined"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.json);
		// Leaves the skin text as the sole file, so a texture or font from another case cannot
		// turn a missing one into a hit.
		iface.files.clear();
		EXPECT_EQ(buildError(c.json), c.message);
	}

	iface.files.clear();
	// Made by hand because build() would add the file whose absence is being tested. A missing
	// description gives the same message as a malformed one.
	editor = std::make_unique<genericUI::Editor>(iface);
	try
	{
		editor->create("absent.json");
		ADD_FAILURE() << "no error";
	}
	catch (const std::runtime_error& e)
	{
		EXPECT_STREQ(e.what(), "Failed to load json");
	}
}

TEST_F(SkinEditor, UndecodableTextureIsNoError)
{
	// The file is found but cannot be decoded. That leaves an empty image, while a file that is
	// not there at all makes the build fail.
	iface.addFile("junk.png", "not a png");
	build(R"({"root":{"width":"10","height":"10"},"children":[{"name":"i","image":{"width":"5","height":"5","texture":"junk"}},
		{"name":"k","rotary":{"width":"5","height":"5","texture":"junk","tileSizeX":"5","tileSizeY":"5"}}]})");
	EXPECT_EQ(editor->getImageDrawable("junk"), nullptr);
	EXPECT_EQ(editor->createImageDrawable("junk"), nullptr);
	EXPECT_EQ(editor->findComponent("i")->getNumChildComponents(), 0);
	// A knob without an image draws nothing rather than failing.
	auto& k = find<juce::Slider>("k");
	// The image starts fully transparent, so alpha 0 in the middle after painting means that
	// nothing was drawn.
	juce::Image img(juce::Image::ARGB, 5, 5, true);
	juce::Graphics g(img);
	k.paintEntireComponent(g, false);
	EXPECT_EQ(img.getPixelAt(2, 2).getAlpha(), 0);
}

TEST_F(SkinEditor, DamagedPngTexturesAreNotShown)
{
	// Cut short, or with a wrong checksum over its image data: either used to take the host down.
	const auto png =
		skinTest::makePng(8, 8, [](int x, int y) { return juce::Colour::fromRGBA(uint8_t(x * 30), uint8_t(y * 30), 200, 128); });
	// Half the bytes keep the start of the file intact, so the damage shows only once the reader
	// runs out of data.
	iface.addFile("short.png", png.substr(0, png.size() / 2));
	auto badCrc = png;
	// The closing IEND chunk takes 12 bytes, four each for length, type and checksum, so the byte
	// before it is at size - 13. Flipping one bit there leaves the pixel data itself untouched.
	badCrc[badCrc.size() - 13] ^= 1; // the last byte of the checksum before the closing chunk
	iface.addFile("crc.png", badCrc);
	iface.addFile("good.png", png);
	build(R"({"root":{"width":"10","height":"10"},"children":[{"name":"a","image":{"width":"5","height":"5","texture":"short"}},
		{"name":"b","image":{"width":"5","height":"5","texture":"crc"}},{"name":"c","image":{"width":"5","height":"5","texture":"good"}}]})");
	EXPECT_EQ(editor->getImageDrawable("short"), nullptr);
	EXPECT_EQ(editor->getImageDrawable("crc"), nullptr);

	// A sound one gives the pixels JUCE's own reader gives it.
	auto* good = dynamic_cast<juce::DrawableImage*>(editor->getImageDrawable("good"));
	ASSERT_NE(good, nullptr);
	// The reference comes from the same bytes, so any loss from writing the PNG affects both sides
	// alike.
	const auto expected = juce::ImageFileFormat::loadFrom(png.data(), png.size());
	ASSERT_TRUE(expected.isValid());
	for (int y = 0; y < 8; ++y)
		for (int x = 0; x < 8; ++x)
			EXPECT_EQ(good->getImage().getPixelAt(x, y).getARGB(), expected.getPixelAt(x, y).getARGB()) << x << "," << y;
}

TEST_F(SkinEditor, ExportWritesDescriptionTexturesAndFonts)
{
	const std::string json = R"({"root":{"width":"10","height":"10"},"children":[
		{"name":"i","image":{"width":"5","height":"5","texture":"b"}},{"name":"j","image":{"width":"5","height":"5","texture":"a"}},
		{"name":"l","label":{"width":"5","height":"5","fontFile":"f"}}]})";
	// The two images differ in size and therefore in bytes, so a mix-up between a.png and b.png
	// would be noticed.
	iface.addFile("a.png", skinTest::makePng(2, 2));
	iface.addFile("b.png", skinTest::makePng(3, 3));
	iface.addFile("f.ttf", "font bytes");

	// This editor never had create() called, so it has no description; the export must say so
	// without leaving a folder behind.
	genericUI::Editor empty(iface);
	TempDir tmp;
	EXPECT_EQ(empty.exportToFolder(tmp.prefix()), "Nothing to export");
	EXPECT_FALSE(std::filesystem::exists(tmp.path));

	build(json, "kxDefault.json");
	ASSERT_EQ(editor->exportToFolder(tmp.prefix()), "");
	const auto folder = tmp.path / "kxDefault";
	// The description is written as the text that was loaded, not as JSON formatted anew.
	EXPECT_EQ(readFile(folder / "kxDefault.json"), json);
	EXPECT_EQ(readFile(folder / "a.png"), iface.files["a.png"]);
	EXPECT_EQ(readFile(folder / "b.png"), iface.files["b.png"]);
	EXPECT_EQ(readFile(folder / "f.ttf"), "font bytes");

	// Existing files are replaced.
	{
		// The unnamed stream closes at the end of this statement, so the old content is on disk
		// before the next export.
		std::ofstream(folder / "a.png", std::ios::binary) << "old and longer than the image";
	}
	ASSERT_EQ(editor->exportToFolder(tmp.prefix()), "");
	EXPECT_EQ(readFile(folder / "a.png"), iface.files["a.png"]);

	// A file that cannot be created is reported and the export goes on.
	std::filesystem::remove(folder / "b.png");
	// A folder with the file's name makes opening fail whatever rights the user has, which
	// removing write permission would not do for root.
	std::filesystem::create_directories(folder / "b.png");
	// Removed so that finding it again afterwards proves the export went on past b.png.
	std::filesystem::remove(folder / "f.ttf");
	EXPECT_EQ(editor->exportToFolder(tmp.prefix()), "Failed to create file " + folder.string() + "/b.png\n");
	EXPECT_EQ(readFile(folder / "f.ttf"), "font bytes");

	// A file that opens but cannot take its bytes (a full disk) is reported as well.
	std::filesystem::remove_all(folder / "b.png");
	// On Linux, /dev/full opens normally but fails writes with "no space left". Buffered output
	// may meet that error only on flushing or closing, so the result has to be checked after that
	// as well.
	std::filesystem::create_symlink("/dev/full", folder / "b.png");
	EXPECT_EQ(editor->exportToFolder(tmp.prefix()), "Failed to write file " + folder.string() + "/b.png\n");
}

TEST_F(SkinEditor, ExportFolderNameDropsExtensionAndPrefix)
{
	TempDir tmp;
	build(R"({"root":{"width":"10","height":"10"}})", "my_skin.v2.json");
	ASSERT_EQ(editor->exportToFolder(tmp.prefix()), "");
	// The folder name loses the last extension, giving my_skin.v2, and then the part up to the
	// underscore, giving skin.v2. The file inside keeps its full name.
	EXPECT_TRUE(std::filesystem::exists(tmp.path / "skin.v2" / "my_skin.v2.json"));

	// A folder that cannot be created is reported, not thrown.
	std::filesystem::create_directories(tmp.path);
	// A regular file stands where the export needs a folder, so nothing can be created below it.
	std::ofstream(tmp.path / "blocker") << "x";
	const auto err = editor->exportToFolder(tmp.prefix() + "blocker/");
	// rfind with position 0 tests whether the text starts with this; what follows is left open.
	EXPECT_EQ(err.rfind("Failed to create folder ", 0), 0u) << err;
}

TEST_F(SkinEditor, ExportRefusesNamesThatLeaveTheFolder)
{
	TempDir tmp;
	// All three textures load normally from the interface; the names matter only once they become
	// paths on disk.
	iface.addFile("../evil.png", skinTest::makePng(2, 2));
	iface.addFile("sub/x.png", skinTest::makePng(2, 2));
	iface.addFile("ok.png", skinTest::makePng(2, 2));
	build(R"({"root":{"width":"10","height":"10"},"children":[
		{"name":"a","image":{"width":"5","height":"5","texture":"../evil"}},
		{"name":"b","image":{"width":"5","height":"5","texture":"sub/x"}},
		{"name":"c","image":{"width":"5","height":"5","texture":"ok"}}]})",
		  "skin.json");
	const auto err = editor->exportToFolder(tmp.prefix() + "out/");
	// One line per refused file, and no exception. The file ok.png is still written, as the next
	// check shows.
	EXPECT_EQ(err, "Refused to export file named ../evil.png\nRefused to export file named sub/x.png\n");
	EXPECT_TRUE(std::filesystem::exists(tmp.path / "out" / "skin" / "ok.png"));
	// From out/skin, the name ../evil.png would have led to this path.
	EXPECT_FALSE(std::filesystem::exists(tmp.path / "out" / "evil.png"));
	EXPECT_FALSE(std::filesystem::exists(tmp.path / "out" / "skin" / "sub"));
}

TEST_F(SkinEditor, ScaleSizesAndImagesAreBounded)
{
	// Zero and negative scales fall back to 1, while a positive scale outside the limits is moved
	// to the nearer one: 1000 to MaxScale and 0.0001 to MinScale.
	const std::pair<const char*, float> scales[] = {
		{"1000", genericUI::Editor::MaxScale}, {"0.5", 0.5f}, {"0", 1.0f}, {"-3", 1.0f}, {"0.0001", genericUI::Editor::MinScale}};
	for (const auto& [text, expected] : scales)
	{
		build(std::string(R"({"root":{"width":"10","height":"10","scale":")") + text + R"("}})");
		EXPECT_FLOAT_EQ(editor->getScale(), expected) << text;
	}

	build(
		R"({"root":{"width":"99999999","height":"20"},"children":[{"name":"c","component":{"x":"99999999","width":"5","height":"99999999"}}]})");
	// Oversized sides are cut down to the limit without an error, for the editor as well as for
	// its children, and so is a far-off x position.
	EXPECT_EQ(editor->getWidth(), genericUI::Editor::MaxComponentSide);
	const auto* c = editor->findComponent("c");
	EXPECT_EQ(c->getHeight(), genericUI::Editor::MaxComponentSide);
	EXPECT_EQ(c->getX(), genericUI::Editor::MaxComponentSide);

	// A PNG whose header claims 100000 x 100000 pixels is not decoded.
	auto huge = skinTest::makePng(2, 2);
	// A PNG begins with an 8-byte signature, then 4 bytes of chunk length and 4 of chunk type, so
	// the width is at 16 and the height at 20. Both are big-endian: 00 01 86 a0 is 65536 + 34304 +
	// 160 = 100000.
	for (const int offset : {16, 20})
	{
		huge[size_t(offset)] = 0;
		huge[size_t(offset) + 1] = 0x01;
		huge[size_t(offset) + 2] = char(0x86);
		huge[size_t(offset) + 3] = char(0xa0);
	}
	iface.addFile("huge.png", huge);
	build(R"({"root":{"width":"10","height":"10"},"children":[{"name":"i","image":{"width":"5","height":"5","texture":"huge"}}]})");
	// Like an undecodable texture, the oversized one ends as a null drawable and the build still
	// succeeds.
	EXPECT_EQ(editor->getImageDrawable("huge"), nullptr);
}
