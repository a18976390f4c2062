# The whole instrument against the wall clock: both chips at the instrument's clocks, a busy
# firmware, a synthesis-like DSP program, 64- and 512-sample blocks. A plain program (not a
# Google Benchmark): it runs its own threads and prints its own figures.
add_executable(benchInstrument instrumentBench.cpp instrumentHost.cpp instrumentScaling.cpp)
orvek_warnings(benchInstrument)
target_link_libraries(benchInstrument PRIVATE kxLib dsp56kJitOps)
add_dependencies(benchInstrument benchPrograms)
target_compile_definitions(benchInstrument PRIVATE FIRMWARE_MIX_PROGRAM="${benchFirmwareMix}"
  INSTRUMENT_DSP_PROGRAM="${benchInstrumentDspOut}")
target_include_directories(benchInstrument PRIVATE ${CMAKE_SOURCE_DIR}/tests/instrument)
