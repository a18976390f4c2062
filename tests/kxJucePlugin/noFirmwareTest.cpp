// The plug-in where no firmware lies beside it: this test program lives in a folder of its own
// without one. The editor must tell the user what is missing and where it goes, on every skin.

#include "kxJucePlugin/editor.h"
#include "kxJucePlugin/firmwareNotice.h"
#include "kxJucePlugin/pluginEditorState.h"
#include "kxJucePlugin/pluginProcessor.h"

#include "synth/os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

TEST(NoFirmware, TheEditorSaysWhatIsMissingAndWhereItGoes)
{
	const juce::TemporaryFile config;
	config.getFile().createDirectory();
	setenv("XDG_CONFIG_HOME", config.getFile().getFullPathName().toRawUTF8(), 1);

	AudioPluginAudioProcessor processor;
	ASSERT_FALSE(processor.getDevice().isValid());
	std::unique_ptr<juce::AudioProcessorEditor> window(processor.createEditor());
	window->setVisible(true);

	for (const auto& skin : PluginEditorState::getBuiltInSkins())
	{
		SCOPED_TRACE(skin.displayName);
		processor.getEditorState()->loadSkin(skin);
		auto* editor = dynamic_cast<kxJucePlugin::Editor*>(window->getChildComponent(0));
		ASSERT_NE(editor, nullptr);
		const auto* notice = editor->getFirmwareNotice();
		ASSERT_NE(notice, nullptr);
		EXPECT_TRUE(notice->isVisible());
		EXPECT_EQ(editor->getChildComponent(editor->getNumChildComponents() - 1), notice) << "drawn over the skin";
		EXPECT_TRUE(editor->getLocalBounds().contains(notice->getBounds()));

		const auto text = notice->getText().toStdString();
		for (const auto& part : {std::string("No firmware found"), synthLib::getModulePath(true),
								 std::string(".bin file of exactly 524288 bytes"), std::string(".mid file of 307200 to 409600 bytes")})
			EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
	}
	window.reset();
	config.getFile().deleteRecursively();
}
