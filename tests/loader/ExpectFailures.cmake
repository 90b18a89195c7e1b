# Runs the loader check in MODE on PLUGIN (under EMULATOR when set) and passes
# only if the check fails (non-zero exit) and its output holds every text of
# EXPECT ("|"-separated) on a FAIL line. With WINDOWS the path is handed over
# in Windows form on Wine's drive Z:.
set(path "${PLUGIN}")
if(WINDOWS)
  string(REPLACE "/" "\\" path "Z:${path}")
endif()
execute_process(COMMAND ${EMULATOR} "${CHECK}" ${MODE} "${path}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the loader check passed a faulty plug-in")
endif()
string(REPLACE "|" ";" expected "${EXPECT}")
string(REGEX MATCHALL "FAIL: [^\n]*" fail_lines "${out}")
foreach(text IN LISTS expected)
  set(found FALSE)
  foreach(line IN LISTS fail_lines)
    string(FIND "${line}" "${text}" at)
    if(NOT at EQUAL -1)
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "no FAIL line mentions: ${text}")
  endif()
endforeach()
