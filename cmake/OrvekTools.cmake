# Helpers shared by every subsystem's tests and benchmarks.

# Where the shared test material (68000 single-step vectors) lives; tests skip what is absent.
set(ORVEK_SHARED_DIR "${CMAKE_SOURCE_DIR}/../shared" CACHE PATH "Folder with shared test material")

# orvek_add_gtest(<name> LABEL <labels...> SOURCES <files...> [LIBS <targets...>] [CUSTOM_MAIN])
# One test executable; every test case becomes one CTest test carrying the label.
function(orvek_add_gtest name)
  cmake_parse_arguments(T "CUSTOM_MAIN" "TIMEOUT" "LABEL;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  orvek_warnings(${name})
  if(T_CUSTOM_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${T_LIBS})
  endif()
  target_compile_definitions(${name} PRIVATE ORVEK_SHARED_DIR="${ORVEK_SHARED_DIR}")
  # The driver's limit only ends a test that hangs with every thread asleep (the tests' own
  # watchdogs end the ones that spin): long enough for a sanitizer build on a loaded machine.
  if(NOT T_TIMEOUT)
    if(ORVEK_SANITIZE)
      set(T_TIMEOUT 1200)
    else()
      set(T_TIMEOUT 300)
    endif()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # The discovery script flattens lists, so several labels ("dsp;dspCore") are set by a second
  # script that runs after it, on the test list it leaves behind.
  set(labelScript "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${labelScript}" "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABEL}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labelScript}")
endfunction()

# orvek_m68k_program(<outvar> SOURCE <file.s> ORIGIN <address> [FLAGS <as flags...>] [INCLUDE_DIRS <dirs...>])
# Assembles 68k code with GNU as at build time; <outvar> receives the path of the raw image.
# ".include" finds files beside the source, in INCLUDE_DIRS and in tests/support/m68k (what the
# programs for the instrument board share); editing an included file rebuilds the program.
function(orvek_m68k_program outvar)
  cmake_parse_arguments(P "" "SOURCE;ORIGIN" "FLAGS;INCLUDE_DIRS" ${ARGN})
  if(NOT P_ORIGIN)
    set(P_ORIGIN 0)
  endif()
  if(NOT P_FLAGS)
    set(P_FLAGS -mcpu=cpu32)
  endif()
  get_filename_component(src "${P_SOURCE}" ABSOLUTE)
  get_filename_component(srcDir "${src}" DIRECTORY)
  get_filename_component(stem "${P_SOURCE}" NAME_WE)
  set(includes "")
  foreach(d IN LISTS srcDir P_INCLUDE_DIRS ITEMS "${CMAKE_SOURCE_DIR}/tests/support/m68k")
    get_filename_component(d "${d}" ABSOLUTE)
    list(APPEND includes "-I${d}")
  endforeach()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/m68k")
  set(obj "${dir}/${stem}.o")
  set(elf "${dir}/${stem}.elf")
  set(bin "${dir}/${stem}.bin")
  # The dependency file names the object, so the object is the output that carries it.
  add_custom_command(OUTPUT "${obj}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND m68k-linux-gnu-as ${P_FLAGS} --register-prefix-optional ${includes} --MD "${obj}.d" -o "${obj}" "${src}"
    DEPENDS "${src}"
    DEPFILE "${obj}.d"
    COMMENT "Assembling 68k program ${stem}"
    VERBATIM)
  add_custom_command(OUTPUT "${bin}"
    COMMAND m68k-linux-gnu-ld -Ttext=${P_ORIGIN} -o "${elf}" "${obj}"
    COMMAND m68k-linux-gnu-objcopy -O binary "${elf}" "${bin}"
    DEPENDS "${obj}"
    COMMENT "Linking 68k program ${stem}"
    VERBATIM)
  set(${outvar} "${bin}" PARENT_SCOPE)
endfunction()

# orvek_a56_program(<outvar> SOURCE <file.asm> [TEXT <textvar>])
# Assembles DSP code with a56 at build time; <outvar> receives the path of a56's output
# ("P addr word" lines and "I addr name" symbols), <textvar> the path of the same program as DSP
# program text ("_DATA", "_SYMBOL" sections). a56 writes output even on errors and takes unknown
# mnemonics for labels, so both fail the build here.
function(orvek_a56_program outvar)
  cmake_parse_arguments(P "" "SOURCE;TEXT" "" ${ARGN})
  get_filename_component(src "${P_SOURCE}" ABSOLUTE)
  get_filename_component(stem "${P_SOURCE}" NAME_WE)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/a56")
  set(out "${dir}/${stem}.out")
  set(text "${dir}/${stem}.lod")
  add_custom_command(OUTPUT "${out}" "${text}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${CMAKE_COMMAND} -DSRC=${src} -DOUT=${out} -DTEXT=${text} -P "${CMAKE_SOURCE_DIR}/cmake/RunA56.cmake"
    DEPENDS "${src}" "${CMAKE_SOURCE_DIR}/cmake/RunA56.cmake"
    COMMENT "Assembling DSP program ${stem}"
    VERBATIM)
  set(${outvar} "${out}" PARENT_SCOPE)
  if(P_TEXT)
    set(${P_TEXT} "${text}" PARENT_SCOPE)
  endif()
endfunction()

# orvek_kx_test_firmware(<outvar>)
# The plug-in's test firmware image, built in the calling folder from the 68k and DSP programs in
# tests/kxJucePlugin/programs; <outvar> receives its path. For the plug-in tests and the soak.
function(orvek_kx_test_firmware outvar)
  if(NOT TARGET makeTestImage)
    add_executable(makeTestImage "${CMAKE_SOURCE_DIR}/tests/support/makeTestImage.cpp")
  endif()
  set(programs "${CMAKE_SOURCE_DIR}/tests/kxJucePlugin/programs")
  orvek_m68k_program(firmware SOURCE "${programs}/toneFirmware.s" ORIGIN 0x80130 FLAGS -m68020)
  orvek_a56_program(dsp SOURCE "${programs}/toneDsp.asm")
  set(image "${CMAKE_CURRENT_BINARY_DIR}/kxTestFirmware.bin")
  add_custom_command(OUTPUT "${image}"
    COMMAND makeTestImage "${firmware}" "${dsp}" "${image}"
    DEPENDS makeTestImage "${firmware}" "${dsp}"
    COMMENT "Building the plug-in's test firmware image"
    VERBATIM)
  set(${outvar} "${image}" PARENT_SCOPE)
endfunction()
