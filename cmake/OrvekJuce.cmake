# JUCE for the plug-in layers. JUCE modules are source-level libraries: whatever target links
# one compiles it. The plug-in layers (pluginLib, genericUI, jucePluginEditorLib, kxJucePlugin)
# are static libraries used by the plug-in and by their tests, so the modules are compiled once,
# into orvekJuce, with one set of definitions that every user sees.
#
# Link orvekJuce PUBLIC from a plug-in layer library. The plug-in target links orvekJuce and not
# the module targets themselves: it compiles only the client's wrapper and utilities and takes
# the modules' objects from here. On Linux the module sources read none of the plug-in's own
# definitions (JucePlugin_*) that would make them differ from the plug-in's view.
set(ORVEK_JUCE_DEFINITIONS
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_MODAL_LOOPS_PERMITTED=1)

set(ORVEK_JUCE_MODULES
  juce::juce_audio_utils
  juce::juce_audio_processors
  juce::juce_gui_extra
  juce::juce_cryptography)

add_library(orvekJuce STATIC "${CMAKE_CURRENT_LIST_DIR}/orvekJuce.cpp")
target_link_libraries(orvekJuce
  PRIVATE ${ORVEK_JUCE_MODULES}
  PUBLIC juce::juce_recommended_config_flags juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(orvekJuce
  PUBLIC ${ORVEK_JUCE_DEFINITIONS}
  INTERFACE $<TARGET_PROPERTY:orvekJuce,COMPILE_DEFINITIONS>)
target_include_directories(orvekJuce
  INTERFACE $<TARGET_PROPERTY:orvekJuce,INCLUDE_DIRECTORIES>)
