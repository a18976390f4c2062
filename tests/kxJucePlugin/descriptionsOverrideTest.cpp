// A parameter-description file beside the plug-in replaces the embedded one completely. This test
// program lives in a folder of its own with such a file beside it.

#include "kxJucePlugin/kxController.h"

#include <gtest/gtest.h>

TEST(ParameterDescriptionsFile, OneBesideThePluginReplacesTheEmbeddedOne)
{
	EXPECT_EQ(Controller::loadParameterDescriptions(), "{\"parameterdescriptions\": [], \"valuelists\": {\"x\": [\"0\"]}}\n");
}
