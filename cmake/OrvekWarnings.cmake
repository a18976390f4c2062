# Warnings for our own targets only; third-party code (JUCE, asmjit) keeps its own settings.
function(orvek_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
