# Emulated DSP speed through the interpreter-backed engine on a synthesis-like kernel.
orvek_add_benchmark(benchDspInterpreter SOURCES dspInterpreterBench.cpp LIBS dsp56kPeripherals dsp56kInterpreter)
add_dependencies(benchDspInterpreter benchPrograms)
target_compile_definitions(benchDspInterpreter PRIVATE ORVEK_BENCH_DSP_KERNEL="${benchDspKernelOut}")
