# Runs the scenario host on one malformed scenario and checks that it refuses
# it: a non-zero exit and an error "FILE:LINE: MESSAGE". The scenario's first
# line states what is expected:  # expect LINE: MESSAGE
# Inputs: HOST, EMULATOR (empty for native builds), SCENARIO, WINDOWS.
file(READ "${SCENARIO}" content)
if(NOT content MATCHES "^# expect ([0-9]+): ([^\n]+)")
  message(FATAL_ERROR "${SCENARIO}: the first line must be '# expect LINE: MESSAGE'")
endif()
set(line "${CMAKE_MATCH_1}")
set(text "${CMAKE_MATCH_2}")

set(path "${SCENARIO}")
if(WINDOWS)
  string(REPLACE "/" "\\" path "Z:${SCENARIO}")
endif()
set(command ${HOST} --quiet --out ${CMAKE_CURRENT_BINARY_DIR}/malformed-out "${path}")
if(EMULATOR)
  set(command ${EMULATOR} ${command})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "the host accepted ${SCENARIO}\n${out}${err}")
endif()
set(wanted "${path}:${line}: ${text}")
string(FIND "${err}" "${wanted}" at)
if(at LESS 0)
  message(FATAL_ERROR "expected the error\n  ${wanted}\nbut the host (exit ${status}) said\n  ${err}")
endif()
message(STATUS "refused as expected (exit ${status}): ${wanted}")
