// Skin building from any description: Editor::create with the input as the skin's JSON, over the
// fixture images made at build time (skinFixtures.cpp) and two fonts, one real, one not; then the
// built editor is painted, switched to another part and its parameters moved, which runs its
// conditions and controller links. A bad skin may only end in the skin error (std::runtime_error).

#include "fuzzSkin.h"

#include <stdexcept>

namespace
{
	orvekFuzz::SkinFiles& skinFiles()
	{
		static auto* files = []
		{
			auto* f = new orvekFuzz::SkinFiles();
			for (const auto& entry : juce::RangedDirectoryIterator(juce::File(ORVEK_FUZZ_SKIN_FIXTURES), false, "*", juce::File::findFiles))
			{
				juce::MemoryBlock data;
				FUZZ_CHECK(entry.getFile().loadFileAsData(data), "reading a skin fixture");
				f->files[entry.getFile().getFileName().toStdString()] =
					std::string(static_cast<const char*>(data.getData()), data.getSize());
			}
			FUZZ_CHECK(f->files.count("knob.png") && f->files.count("font.ttf"), "the skin fixtures are there");
			for (const char* name : {"F1Cutoff", "F1Type", "VoiceMode", "Volume"})
				f->addParameter(name);
			return f;
		}();
		return *files;
	}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	orvekFuzz::startJuce();
	skinFiles();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
	auto& files = skinFiles();
	files.files["skin.json"].assign(reinterpret_cast<const char*>(_data), _size);

	try
	{
		genericUI::Editor editor(files);
		editor.create("skin.json");

		juce::Image image(juce::Image::ARGB, 128, 96, true);
		juce::Graphics g(image);
		g.addTransform(juce::AffineTransform::scale(0.25f));
		editor.paintEntireComponent(g, false);

		editor.setCurrentPart(1);
		int v = 0;
		for (auto& [index, value] : files.values())
			value.setValue(++v % 3);
		orvekFuzz::pumpMessages();
		editor.setCurrentPart(0);
		editor.paintEntireComponent(g, false);
	}
	catch (const std::runtime_error&)
	{
		// The skin's author sees this one; nothing else may come out.
	}
	for (auto& [index, value] : files.values())
		value.setValue(0);
	orvekFuzz::pumpMessages();
	return 0;
}
