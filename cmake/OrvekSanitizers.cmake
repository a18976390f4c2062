# ASan covers every compiled file. UBSan is added per source for our own code only (see
# orvek_warnings): JUCE's own sources trip checks we cannot mend, such as memcpy from null with
# size 0.
set(ORVEK_OWN_SOURCE_OPTIONS "")
if(ORVEK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVEK_FUZZ needs clang: configure a build tree of its own with "
      "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ (scripts/fuzz.sh does)")
  endif()
  if(NOT ORVEK_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ORVEK_FUZZ brings its own ASan+UBSan: leave ORVEK_SANITIZE empty")
  endif()
  # Coverage feedback from every compiled file, JUCE's included; the fuzz targets themselves
  # link the libFuzzer runtime (tests/fuzz).
  add_compile_options(-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  set(ORVEK_OWN_SOURCE_OPTIONS -fsanitize=undefined -fno-sanitize-recover=undefined)
  # The tables built at compile time take more evaluation steps than clang allows by default;
  # this is GCC's default limit.
  add_compile_options(-fconstexpr-steps=33554432)
elseif(ORVEK_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # ASan's instrumentation makes GCC 12 report libstdc++'s own std::regex and std::function
  # internals as maybe-uninitialized; the plain build keeps that warning.
  set(ORVEK_OWN_SOURCE_OPTIONS -fsanitize=undefined -fno-sanitize-recover=undefined -Wno-maybe-uninitialized)
elseif(ORVEK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ORVEK_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ORVEK_SANITIZE must be '', 'address' or 'thread', not '${ORVEK_SANITIZE}'")
endif()
