# Runs the scenario host on one scenario whose own expectation lines
#
#   # expect t=MS: brake=N power=N rev=N pSLOT=V sSLOT=V ...
#
# name the handles and slot values given frames must show. The host checks
# them itself; the run must pass and say that every line held.
# Inputs: HOST, EMULATOR (empty for native builds), SCENARIO, OUT, WINDOWS.
get_filename_component(name "${SCENARIO}" NAME_WE)
set(dir "${OUT}/${name}")
file(REMOVE_RECURSE "${dir}")
file(MAKE_DIRECTORY "${dir}")
set(scenario_arg "${SCENARIO}")
set(dir_arg "${dir}")
if(WINDOWS)
  string(REPLACE "/" "\\" scenario_arg "Z:${SCENARIO}")
  string(REPLACE "/" "\\" dir_arg "Z:${dir}")
endif()
set(command ${HOST} --quiet --out "${dir_arg}" "${scenario_arg}")
if(EMULATOR)
  set(command ${EMULATOR} ${command})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the run of ${SCENARIO} failed (exit ${status}):\n${out}${err}")
endif()
if(NOT err MATCHES "expect: [1-9][0-9]* expect lines \\([0-9]+ items\\): all hold")
  message(FATAL_ERROR "the host did not check the expectation lines of ${SCENARIO}:\n${out}${err}")
endif()
message(STATUS "every expected frame holds: ${dir}/${name}.trace")
