# Runs the scenario host with --check on a scenario and a plug-in. With
# EXPECT empty the run must pass; otherwise it must exit 1 and report each
# text of the list EXPECT.
# Inputs: HOST, PLUGIN, SCENARIO, EXPECT.
execute_process(COMMAND ${HOST} --quiet --check --plugin ${PLUGIN}
    --out ${CMAKE_CURRENT_BINARY_DIR}/properties-out ${SCENARIO}
  RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT EXPECT)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "properties broken (exit ${status}):\n${err}")
  endif()
  message(STATUS "every property held")
  return()
endif()
if(NOT status EQUAL 1)
  message(FATAL_ERROR "expected exit 1 for broken properties, got ${status}:\n${err}")
endif()
foreach(text ${EXPECT})
  string(FIND "${err}" "${text}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the check did not report '${text}':\n${err}")
  endif()
endforeach()
message(STATUS "every broken property reported")
