# Emulated DSP speed through the interpreter-backed engine on a synthesis-like kernel.
orvek_a56_program(benchDspKernelOut SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/dspKernel.asm)
add_custom_target(benchDspKernelProgram DEPENDS "${benchDspKernelOut}")
orvek_add_benchmark(benchDspInterpreter SOURCES dspInterpreterBench.cpp LIBS dsp56kPeripherals dsp56kInterpreter)
add_dependencies(benchDspInterpreter benchDspKernelProgram)
target_compile_definitions(benchDspInterpreter PRIVATE ORVEK_BENCH_DSP_KERNEL="${benchDspKernelOut}")
