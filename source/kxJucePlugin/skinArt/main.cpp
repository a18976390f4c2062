// Draws every texture of the two built-in skins into a folder.
//   kxSkinArt <out folder> <regular.ttf> <bold.ttf> <device skin.json> <editor skin.json>
// Exit code 1 with a message on stderr when an input is missing, a background texture has no
// image node in its skin, or a caption does not fit where the skin puts it.

#include "skinArt.h"

#include "skinUi/uiObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace
{
	// The result is false in each case, so a caller can print the reason and give up in one return
	// statement.
	bool fail(const juce::String& _message)
	{
		std::cerr << "kxSkinArt: " << _message << std::endl;
		return false;
	}

	bool write(const juce::File& _folder, const juce::String& _name, const juce::Image& _image)
	{
		const auto file = _folder.getChildFile(_name + ".png");
		// FileOutputStream opens an existing file at its end, so without the delete a new picture
		// would be appended to the old one.
		file.deleteFile();
		juce::FileOutputStream out(file);
		if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(_image, out))
			return fail("cannot write " + file.getFullPathName());
		return true;
	}

	juce::Font loadFont(const juce::File& _file)
	{
		juce::MemoryBlock data;
		if (!_file.loadFileAsData(data) || data.getSize() == 0)
			return {};
		return juce::Font(juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize()));
	}

	// Null stands for an unreadable file, a root that is not an object, or a std::runtime_error
	// from parsing or building the tree; other exceptions pass through.
	std::unique_ptr<genericUI::UiObject> loadSkin(const juce::File& _file)
	{
		juce::MemoryBlock data;
		if (!_file.loadFileAsData(data))
			return nullptr;
		try
		{
			const auto json = genericUI::readSkinJson(static_cast<const char*>(data.getData()), static_cast<uint32_t>(data.getSize()));
			if (!json.isObject())
				return nullptr;
			return std::make_unique<genericUI::UiObject>(json);
		}
		catch (const std::runtime_error&)
		{
			return nullptr;
		}
	}

	// Searches depth first, a node before its children, and returns the first match, so a texture
	// named by several nodes is drawn from the first one. The pointer belongs to the skin tree and
	// is valid only as long as that lives.
	const genericUI::UiObject* findImage(const genericUI::UiObject& _node, const std::string& _texture)
	{
		if (_node.hasComponent("image") && _node.getProperty("texture") == _texture)
			return &_node;
		for (const auto& c : _node.getChildren())
			if (const auto* found = findImage(*c, _texture))
				return found;
		return nullptr;
	}

	bool run(const juce::StringArray& _args)
	{
		// main has already removed the program name, so exactly the five arguments count here.
		if (_args.size() != 5)
			return fail("usage: kxSkinArt <out folder> <regular.ttf> <bold.ttf> <device skin.json> <editor skin.json>");
		const juce::File out(_args[0]);
		// A folder that already exists counts as success.
		if (!out.createDirectory())
			return fail("cannot create " + out.getFullPathName());

		const skinArt::Fonts fonts{loadFont(juce::File(_args[1])), loadFont(juce::File(_args[2]))};
		if (fonts.regular.getTypefacePtr() == nullptr || fonts.bold.getTypefacePtr() == nullptr)
			return fail("cannot read the fonts");

		const auto device = loadSkin(juce::File(_args[3]));
		const auto editor = loadSkin(juce::File(_args[4]));
		if (!device || !editor)
			return fail("cannot read the skin descriptions");

		// One texture to draw: the skin tree to search, which is not owned, the texture's name,
		// which is also its file name, and the flag handed to makeBackground. device and editor
		// must outlive the table.
		struct Background
		{
			const genericUI::UiObject* skin;
			const char* texture;
			// True for the two main backgrounds and the seven pages, false for the effect panels.
			bool base;
		};
		const Background backgrounds[] = {
			{device.get(), "bakedBG", true},
			{editor.get(), "kxDefaultBG", true},
			{editor.get(), "pageOsc", true},
			{editor.get(), "pageFilters", true},
			{editor.get(), "pageLfo", true},
			{editor.get(), "pageFx", true},
			{editor.get(), "pageMulti", true},
			{editor.get(), "pageDrum", true},
			{editor.get(), "pagePatchBrowser", true},
			{editor.get(), "fx1Chorus", false},
			{editor.get(), "fx1FiveFX", false},
			{editor.get(), "fx1Flanger", false},
			{editor.get(), "fx1Overdrive", false},
			{editor.get(), "fx1Phaser", false},
			{editor.get(), "fx1Vocoder", false},
			{editor.get(), "fx251Delay", false},
			{editor.get(), "fx2Delay", false},
			{editor.get(), "fx2DelayClocked", false},
			{editor.get(), "fx2DelayNotClocked", false},
			{editor.get(), "fx2Reverb", false},
		};
		for (const auto& b : backgrounds)
		{
			const auto* node = findImage(*b.skin, b.texture);
			if (!node)
				return fail(juce::String("no image node shows the texture ") + b.texture);
			// The theme follows from which tree the entry points to, so the table needs no field
			// for it.
			const auto theme = b.skin == device.get() ? skinArt::deviceTheme() : skinArt::editorTheme();
			juce::StringArray cut;
			// The picture is written before its captions are checked, so a failure for cut
			// captions leaves this file on disk and the later ones undrawn.
			if (!write(out, b.texture, skinArt::makeBackground(*node, theme, fonts, b.base, cut)))
				return false;
			if (!cut.isEmpty())
				return fail(juce::String("captions cut on the texture ") + b.texture + ": " + cut.joinIntoString(", "));
		}

		const auto teal = skinArt::editorTheme().accent;
		const auto red = juce::Colour(0xffe0453a);
		// Each entry holds a function, so a picture is drawn only when the loop below reaches it.
		// The lambdas refer to teal and red by reference and must not outlive this call.
		const std::pair<const char*, std::function<juce::Image()>> controls[] = {
			{"encoder_ranged", [&] { return skinArt::makeRangedKnob(teal, false); }},
			{"encoder_ranged_red", [&] { return skinArt::makeRangedKnob(juce::Colour(0xffef6a4c), true); }},
			{"ledcircle_5", [&] { return skinArt::makeLedCircle(5, teal); }},
			{"ledcircle_6", [&] { return skinArt::makeLedCircle(6, teal); }},
			{"ledcircle_7", [&] { return skinArt::makeLedCircle(7, teal); }},
			{"ledcircle_9", [&] { return skinArt::makeLedCircle(9, teal); }},
			{"ledcircle_11", [&] { return skinArt::makeLedCircle(11, teal); }},
			{"encoder", [] { return skinArt::makeEncoder(skinArt::EncoderTile, skinArt::EncoderFrames, false); }},
			{"alphadial", [] { return skinArt::makeEncoder(skinArt::AlphaDialTile, skinArt::EncoderFrames, true); }},
			{"button", [] { return skinArt::makeButton(); }},
			{"led", [&] { return skinArt::makeLed(red); }},
			{"toggleWithLED", [&] { return skinArt::makeToggleWithLed(teal); }},
		};
		for (const auto& [name, make] : controls)
			if (!write(out, name, make()))
				return false;
		return true;
	}
} // namespace

int main(int _argc, char** _argv)
{
	juce::StringArray args;
	// Starts at 1 to leave out the program name, so _args[0] in run is the output folder.
	for (int i = 1; i < _argc; ++i)
		args.add(juce::String::fromUTF8(_argv[i]));
	return run(args) ? 0 : 1;
}
