# Warnings for our own sources only: targets that link JUCE modules compile JUCE's sources too,
# and those keep JUCE's own settings. Call after the target's sources are all added.
function(orvek_warnings target)
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs EXCLUDE REGEX "(^|/)juce_[^/]*$")
  if(srcs)
    set_property(SOURCE ${srcs} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Wall -Wextra)
  endif()
endfunction()
