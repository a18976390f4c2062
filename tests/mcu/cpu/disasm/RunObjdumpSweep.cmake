# Runs the external disassembler over the sweep image and condenses its listing to one line per slot.
# Inputs: OBJDUMP, ARCH, IMAGE, TOOL, OUT.
execute_process(
  COMMAND ${OBJDUMP} -z -D -b binary -m ${ARCH} ${IMAGE}
  COMMAND ${TOOL} condense ${OUT}
  RESULTS_VARIABLE results)
foreach(r IN LISTS results)
  if(NOT r EQUAL 0)
    file(REMOVE ${OUT})
    message(FATAL_ERROR "objdump sweep for ${ARCH} failed: ${results}")
  endif()
endforeach()
