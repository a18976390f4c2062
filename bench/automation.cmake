# The plug-in under host automation and big states: the real processor on the plug-in tests'
# firmware, which must lie beside the program. A plain program (not a Google Benchmark): it runs
# the host's audio thread and message thread itself and prints its own figures.
if(TARGET kxJucePluginLib)
  set(automationDir "${CMAKE_CURRENT_BINARY_DIR}/automation")
  add_custom_command(OUTPUT "${automationDir}/kxTestFirmware.bin"
    COMMAND ${CMAKE_COMMAND} -E copy "${benchKxTestFirmware}" "${automationDir}/kxTestFirmware.bin"
    DEPENDS "${benchKxTestFirmware}"
    VERBATIM)
  add_custom_target(benchAutomationFirmware DEPENDS "${automationDir}/kxTestFirmware.bin")
  add_executable(benchAutomation automationBench.cpp)
  orvek_warnings(benchAutomation)
  target_link_libraries(benchAutomation PRIVATE kxJucePluginLib)
  set_target_properties(benchAutomation PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${automationDir}")
  add_dependencies(benchAutomation benchAutomationFirmware)
endif()
