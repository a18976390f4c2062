# The instrument's microcontroller board stepped one instruction per exec call, as the board's
# thread drives it, on a firmware-shaped mix running from the flash.
orvek_add_benchmark(benchKxMc SOURCES kxMcBench.cpp LIBS kxLib)
add_dependencies(benchKxMc benchPrograms)
target_compile_definitions(benchKxMc PRIVATE FIRMWARE_MIX_PROGRAM="${benchFirmwareMix}")
target_include_directories(benchKxMc PRIVATE ${CMAKE_SOURCE_DIR}/tests/instrument)
