# Fails when a C++ source of the project differs from the repository's
# clang-format style. Run by ctest: cmake -DROOT=... -DCLANG_FORMAT=... -P this.
file(GLOB_RECURSE sources
  ${ROOT}/plugin/*.cpp ${ROOT}/plugin/*.h
  ${ROOT}/output/*.cpp ${ROOT}/output/*.h
  ${ROOT}/monitor/*.cpp ${ROOT}/monitor/*.h
  ${ROOT}/controls/*.cpp ${ROOT}/controls/*.h
  ${ROOT}/protection/*.cpp ${ROOT}/protection/*.h
  ${ROOT}/host/*.cpp ${ROOT}/host/*.h
  ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
  ${ROOT}/bench/*.cpp ${ROOT}/bench/*.h
  ${ROOT}/fuzz/*.cpp ${ROOT}/fuzz/*.h)
execute_process(
  COMMAND ${CLANG_FORMAT} --dry-run -Werror --style=file ${sources}
  WORKING_DIRECTORY ${ROOT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sources differ from .clang-format; run: clang-format -i <file>")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources formatted as .clang-format says")
