# Runs the scenario host on every scenario (golden, acceptance, the demo
# route, the cookbook, the census's own) into OUT, then the census on the traces written.
# Inputs: HOST, CENSUS, SCENARIOS (the scenarios/ folder), OUT.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
file(GLOB scenarios ${SCENARIOS}/golden/*.scn ${SCENARIOS}/acceptance/*.scn
  ${SCENARIOS}/cookbook/*.scn ${SCENARIOS}/census/*.scn ${SCENARIOS}/demo.scn)
set(traces "")
foreach(scn IN LISTS scenarios)
  get_filename_component(name "${scn}" NAME_WE)
  get_filename_component(group "${scn}" DIRECTORY)
  get_filename_component(group "${group}" NAME)
  set(dir "${OUT}/${group}")
  file(MAKE_DIRECTORY "${dir}")
  execute_process(COMMAND ${HOST} --quiet --out "${dir}" "${scn}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the run of ${scn} failed (exit ${status}):\n${out}${err}")
  endif()
  list(APPEND traces "${dir}/${name}.trace")
endforeach()
execute_process(COMMAND ${CENSUS} ${traces} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the census found the registry out of step with the plug-in")
endif()
