# Third-party libraries, all from Debian (see scripts/setup.sh).

# asmjit: Debian's source package built here as a position-independent static library.
set(ORVEK_ASMJIT_DIR "${ORVEK_CACHE_DIR}/asmjit-src" CACHE PATH "asmjit source tree")
if(EXISTS "${ORVEK_ASMJIT_DIR}/CMakeLists.txt")
  set(ASMJIT_STATIC ON CACHE BOOL "" FORCE)
  set(ASMJIT_NO_INSTALL ON CACHE BOOL "" FORCE)
  set(ASMJIT_TEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${ORVEK_ASMJIT_DIR}" "${CMAKE_BINARY_DIR}/third_party/asmjit" EXCLUDE_FROM_ALL SYSTEM)
  if(EXISTS "${ORVEK_ASMJIT_DIR}/.orvek-version")
    file(READ "${ORVEK_ASMJIT_DIR}/.orvek-version" ORVEK_ASMJIT_VERSION)
    string(STRIP "${ORVEK_ASMJIT_VERSION}" ORVEK_ASMJIT_VERSION)
    message(STATUS "asmjit: Debian source ${ORVEK_ASMJIT_VERSION}")
  endif()
else()
  message(STATUS "asmjit source not found in ${ORVEK_ASMJIT_DIR}: run scripts/setup.sh")
endif()

# libresample: Debian's source package built here as a position-independent static library too,
# so that the plug-in carries it (hardly a desktop has Debian's libresample1 installed).
set(ORVEK_RESAMPLE_DIR "${ORVEK_CACHE_DIR}/libresample-src" CACHE PATH "libresample source tree")
if(EXISTS "${ORVEK_RESAMPLE_DIR}/include/libresample.h" AND NOT TARGET orvek::resample)
  set(resampleConfig "${CMAKE_BINARY_DIR}/third_party/libresample")
  # What its configure script would find on any system with a C99 library.
  file(CONFIGURE OUTPUT "${resampleConfig}/config.h" CONTENT "#define HAVE_INTTYPES_H 1\n")
  add_library(orvekResample STATIC
    "${ORVEK_RESAMPLE_DIR}/src/filterkit.c"
    "${ORVEK_RESAMPLE_DIR}/src/resample.c"
    "${ORVEK_RESAMPLE_DIR}/src/resamplesubs.c")
  target_include_directories(orvekResample SYSTEM PUBLIC "${ORVEK_RESAMPLE_DIR}/include")
  target_include_directories(orvekResample PRIVATE "${ORVEK_RESAMPLE_DIR}/src" "${resampleConfig}")
  # Position-independent whatever the including project sets: it goes into a shared module.
  set_target_properties(orvekResample PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(orvekResample PRIVATE -w)
  target_link_libraries(orvekResample PRIVATE m)
  add_library(orvek::resample ALIAS orvekResample)
  if(EXISTS "${ORVEK_RESAMPLE_DIR}/.orvek-version")
    file(READ "${ORVEK_RESAMPLE_DIR}/.orvek-version" ORVEK_RESAMPLE_VERSION)
    string(STRIP "${ORVEK_RESAMPLE_VERSION}" ORVEK_RESAMPLE_VERSION)
    message(STATUS "libresample: Debian source ${ORVEK_RESAMPLE_VERSION}")
  endif()
elseif(NOT TARGET orvek::resample)
  message(FATAL_ERROR "libresample source not found in ${ORVEK_RESAMPLE_DIR}: run scripts/setup.sh")
endif()

if(ORVEK_BUILD_PLUGIN)
  find_package(JUCE 7.0.5 CONFIG REQUIRED)
  include(OrvekJuce)
endif()

if(ORVEK_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
