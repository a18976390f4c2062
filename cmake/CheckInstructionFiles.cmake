# Checks that every instruction's interpreter handler and translator emitter are defined in the
# family files its row of the instruction list names, so that the list stays the place to look
# an instruction up. It reads the definitions from the compiled objects, which sees the handlers
# that macros write as well as the plain ones.
#   cmake -DLIST=<instructionList.h> -DNM=<nm> -DINTERPRETER=<objects> -DTRANSLATOR=<objects>
#         -P CheckInstructionFiles.cmake
# The object lists are separated by "|".

cmake_minimum_required(VERSION 3.25)

# where_<prefix>_<Id>: the object files that define <class>::op_<Id> as a global function.
macro(collect_definitions prefix class objects)
  string(REPLACE "|" ";" objectList "${objects}")
  list(LENGTH objectList count)
  if(count EQUAL 0)
    message(FATAL_ERROR "no object files given for ${class}")
  endif()
  foreach(obj IN LISTS objectList)
    execute_process(COMMAND "${NM}" -C --defined-only "${obj}" RESULT_VARIABLE rc OUTPUT_VARIABLE syms ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${NM} failed on ${obj}: ${err}")
    endif()
    get_filename_component(file "${obj}" NAME)
    string(REGEX REPLACE "\\.o(bj)?$" "" file "${file}")
    string(REGEX MATCHALL " T dsp56k::${class}::op_[A-Za-z0-9_]+\\(" found "${syms}")
    foreach(f IN LISTS found)
      string(REGEX REPLACE "^.*::op_([A-Za-z0-9_]+)\\($" "\\1" id "${f}")
      list(APPEND where_${prefix}_${id} "${file}")
    endforeach()
  endforeach()
endmacro()

collect_definitions(i DSP "${INTERPRETER}")
collect_definitions(t JitOpEmitter "${TRANSLATOR}")

# Only the leading columns are taken: the rows end in line continuations and hold brackets, which
# a CMake list would not keep apart.
file(READ "${LIST}" text)
set(rowStart "\n[ \t]*X\\(")
set(rowPattern "${rowStart}([A-Za-z0-9_]+), *([A-Za-z]+), *([A-Za-z]+), *([A-Za-z]+), *([A-Za-z]+),")
string(REGEX MATCHALL "${rowStart}" starts "${text}")
string(REGEX MATCHALL "${rowPattern}" rows "${text}")
list(LENGTH starts startCount)
list(LENGTH rows rowCount)
set(problems "")
if(NOT startCount EQUAL rowCount)
  string(APPEND problems "${startCount} rows in ${LIST}, ${rowCount} of them readable\n")
endif()
set(checked 0)

# One expectation: the id's op_ is defined in exactly the file named, or nowhere when none.
macro(expect prefix id file what)
  set(expected "${file}")
  set(actual "${where_${prefix}_${id}}")
  if(NOT actual STREQUAL expected)
    if(actual STREQUAL "")
      set(actual "nowhere")
    endif()
    if(expected STREQUAL "")
      set(expected "nowhere")
    endif()
    string(APPEND problems "${id}: the list puts its ${what} in ${expected}, the build defines it in ${actual}\n")
  endif()
  math(EXPR checked "${checked} + 1")
endmacro()

foreach(row IN LISTS rows)
  string(REGEX MATCH "${rowPattern}" row "${row}")
  set(id "${CMAKE_MATCH_1}")
  set(interpreter "${CMAKE_MATCH_2}")
  set(handler "${CMAKE_MATCH_3}")
  set(translator "${CMAKE_MATCH_4}")
  set(state "${CMAKE_MATCH_5}")

  if(interpreter STREQUAL "None" OR handler STREQUAL "Variants")
    # The decode cache's states and the variant-only ids have no base handler in a family file.
    if(NOT interpreter STREQUAL "None")
      expect(i ${id} "" "base handler")
    endif()
  else()
    expect(i ${id} "ops${interpreter}.cpp" "handler")
  endif()

  if(state STREQUAL "Built")
    expect(t ${id} "jitOps${translator}.cpp" "emitter")
  elseif(state STREQUAL "Empty")
    expect(t ${id} "jitOpsTable.cpp" "empty emitter")
  elseif(state STREQUAL "Pending")
    expect(t ${id} "" "emitter")
  endif()
endforeach()

if(rowCount EQUAL 0)
  string(APPEND problems "no rows read from ${LIST}\n")
endif()
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "The instruction list and the family files disagree:\n${problems}")
endif()
message(STATUS "${rowCount} rows, ${checked} definitions where the list puts them")
