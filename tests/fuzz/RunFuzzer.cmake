# One CTest run of a fuzz target: its seeds, then a fixed number of mutations from a fixed seed.
# New inputs go into a scratch corpus that starts empty each time, never into the seeds.
#   cmake -DFUZZER=<exe> -DOPTIONS=<file> -DSEEDS=<dir> -DWORK=<dir> -DRUNS=<n> -P RunFuzzer.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus")
file(STRINGS "${OPTIONS}" options)

execute_process(
  COMMAND "${FUZZER}" ${options} -seed=1 -runs=${RUNS} -print_final_stats=1 "-artifact_prefix=${WORK}/"
    "${WORK}/corpus" "${SEEDS}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(GLOB artifacts "${WORK}/crash-*" "${WORK}/timeout-*" "${WORK}/oom-*" "${WORK}/leak-*")
  message(FATAL_ERROR "${FUZZER} failed (${rc}); its input: ${artifacts}")
endif()
