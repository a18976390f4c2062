# The soak: the plug-in core with the instrument device and the plug-in tests' firmware, driven
# by random host input for as long as asked, one or several instances in one process. Built with
# the benchmarks, run by hand (see the program's header); valid messages come from the shipped
# packet layouts, so it needs the parameter layer.
if(TARGET pluginLib)
  set(soakFirmware "${benchKxTestFirmware}")
  add_custom_target(soakFirmware DEPENDS "${soakFirmware}")
  add_executable(benchSoak soak/soakMain.cpp soak/soakInstance.cpp soak/soakInput.cpp soak/soakWatchdog.cpp)
  orvek_warnings(benchSoak)
  target_link_libraries(benchSoak PRIVATE kxLib pluginLib)
  add_dependencies(benchSoak soakFirmware)
  target_compile_definitions(benchSoak PRIVATE SOAK_FIRMWARE="${soakFirmware}"
    SOAK_DESCRIPTIONS="${CMAKE_SOURCE_DIR}/resources/parameterDescriptions_kx.json")
endif()
