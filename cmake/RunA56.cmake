get_filename_component(dir "${SRC}" DIRECTORY)
execute_process(COMMAND a56 -b -o "${OUT}" "${SRC}"
  WORKING_DIRECTORY "${dir}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR err MATCHES "[Ee]rror" OR out MATCHES "[Ee]rror")
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "a56 failed on ${SRC}:\n${out}\n${err}")
endif()
