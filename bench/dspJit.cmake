# The translator against the interpreter-backed engine on three kernels (a plain program: it prints
# its own table). Figures want a tree configured with -DORVEK_ASSERTS=OFF.
orvek_a56_program(benchControlKernelOut SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/programs/controlKernel.asm)
orvek_a56_program(benchVoicesKernelOut SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/programs/voicesKernel.asm)
add_executable(benchDspJit dspJitBench.cpp)
orvek_warnings(benchDspJit)
target_link_libraries(benchDspJit PRIVATE kxLib dsp56kJitOps dsp56kInterpreter dsp56kPeripherals)
target_include_directories(benchDspJit PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(benchDspJit PRIVATE ORVEK_BENCH_DSP_KERNEL="${benchDspKernelOut}"
  ORVEK_BENCH_CONTROL_KERNEL="${benchControlKernelOut}" ORVEK_BENCH_VOICES_KERNEL="${benchVoicesKernelOut}")
add_custom_target(benchDspJitPrograms DEPENDS "${benchDspKernelOut}" "${benchControlKernelOut}" "${benchVoicesKernelOut}")
add_dependencies(benchDspJit benchDspJitPrograms)
