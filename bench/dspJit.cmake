# The translator against the interpreter-backed engine on two kernels (a plain program: it prints
# its own table). Figures want a tree configured with -DORVEK_ASSERTS=OFF.
orvek_a56_program(benchControlKernelOut SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/programs/controlKernel.asm)
add_executable(benchDspJit dspJitBench.cpp)
orvek_warnings(benchDspJit)
target_link_libraries(benchDspJit PRIVATE kxLib dsp56kJitOps dsp56kInterpreter dsp56kPeripherals)
target_include_directories(benchDspJit PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(benchDspJit PRIVATE ORVEK_BENCH_DSP_KERNEL="${benchDspKernelOut}"
  ORVEK_BENCH_CONTROL_KERNEL="${benchControlKernelOut}")
add_custom_target(benchDspJitPrograms DEPENDS "${benchDspKernelOut}" "${benchControlKernelOut}")
add_dependencies(benchDspJit benchDspJitPrograms)
