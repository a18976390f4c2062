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

# libresample: its pkg-config file lacks -lresample, and only the shared library is PIC.
find_path(RESAMPLE_INCLUDE_DIR libresample.h)
find_library(RESAMPLE_LIBRARY NAMES libresample.so.1 resample)
if(RESAMPLE_INCLUDE_DIR AND RESAMPLE_LIBRARY AND NOT TARGET orvek::resample)
  add_library(orvek::resample UNKNOWN IMPORTED)
  set_target_properties(orvek::resample PROPERTIES
    IMPORTED_LOCATION "${RESAMPLE_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${RESAMPLE_INCLUDE_DIR}")
endif()

if(ORVEK_BUILD_PLUGIN)
  find_package(JUCE 7.0.5 CONFIG REQUIRED)
  include(OrvekJuce)
endif()

if(ORVEK_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
