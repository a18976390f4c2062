/*
 * Gives the plug-in wrapper a new processor, which the caller then owns.
 */
#include "kxJucePlugin/pluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
	return new AudioPluginAudioProcessor();
}
