#include "xServer.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Editors open windows; the parameters' value objects notify asynchronously on the message
// thread: this thread.
int main(int _argc, char** _argv)
{
	kxTest::ignoreXErrors();
	testing::InitGoogleTest(&_argc, _argv);
	const juce::ScopedJuceInitialiser_GUI juce;
	return RUN_ALL_TESTS();
}
