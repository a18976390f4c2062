# The 68k core stepped one instruction per exec call, as the microcontroller drives it.
orvek_m68k_program(CPU68K_BENCH_PROGRAM SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/programs/cpu68kBench.s ORIGIN 0 FLAGS -m68020)
add_custom_target(cpu68kBenchProgram DEPENDS ${CPU68K_BENCH_PROGRAM})
orvek_add_benchmark(benchCpu68k SOURCES cpu68kBench.cpp LIBS mc68k cpu68k)
add_dependencies(benchCpu68k cpu68kBenchProgram)
target_include_directories(benchCpu68k PRIVATE ${CMAKE_SOURCE_DIR}/tests/mcu/cpu)
target_compile_definitions(benchCpu68k PRIVATE CPU68K_BENCH_PROGRAM="${CPU68K_BENCH_PROGRAM}")
