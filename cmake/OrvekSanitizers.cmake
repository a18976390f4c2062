# ASan covers every compiled file. UBSan is added per source for our own code only (see
# orvek_warnings): JUCE's own sources trip checks we cannot mend, such as memcpy from null with
# size 0.
set(ORVEK_OWN_SOURCE_OPTIONS "")
if(ORVEK_SANITIZE STREQUAL "address")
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
