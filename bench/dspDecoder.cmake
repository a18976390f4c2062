# The DSP instruction decoder: nanoseconds per word, random words and program words.
orvek_add_benchmark(benchDspDecoder SOURCES dspDecoderBench.cpp LIBS dsp56kCore)
add_dependencies(benchDspDecoder benchPrograms)
target_compile_definitions(benchDspDecoder PRIVATE ORVEK_BENCH_DSP_KERNEL="${benchDspKernelOut}"
  ORVEK_BENCH_INSTRUMENT_DSP="${benchInstrumentDspOut}")
target_include_directories(benchDspDecoder PRIVATE ${CMAKE_SOURCE_DIR}/tests/instrument)
