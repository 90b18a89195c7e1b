# The scenario host's command line: each case a line "STATUS|TEXT|ARGS..."
# (ARGS separated by spaces, @SCN@ a short scenario, @OUT@ a scratch
# folder): the host must end with STATUS and print TEXT. @OUT@/base holds
# the scenario's own trace, and beside it that trace cut to its first line
# (short.trace) and without its last line end (no-end.trace). @ROUTE@ is a
# short route file. A golden update with a plug-in that cannot be loaded
# writes nothing: it shows the update's own folder without touching it.
# Inputs: HOST, SCN, ROUTE, OUT.
cmake_minimum_required(VERSION 3.20) # "@SCN@" and "@OUT@" stay text, not variables
set(cases
  "64|lumorax_host: --time needs whole seconds|--time 12x @SCN@"
  "64|lumorax_host: --time needs whole seconds|--time -5 @SCN@"
  "64|lumorax_host: --time needs whole seconds|--time x @SCN@"
  "0|usage: lumorax_host [options] SCENARIO.scn...|-h"
  "64|lumorax_host: --driver takes auto, not manual|--driver manual --route @SCN@"
  "64|lumorax_host: --cars needs a number of cars from 1 to 15|--cars 0 --route @SCN@"
  "64|lumorax_host: --cars needs a number of cars from 1 to 15|--cars 16 --route @SCN@"
  "64|lumorax_host: --cars needs a number of cars from 1 to 15|--cars 3x --route @SCN@"
  "64|lumorax_host: --cars needs a number of cars from 1 to 15|--cars x --route @SCN@"
  "64|lumorax_host: --route drives the route alone: give no scenario with it|--route @SCN@ @SCN@"
  "64|lumorax_host: --lint needs --route FILE|--lint @SCN@"
  "0|host: SetVehicleSpec(8, 5, 1, 6, 3)|--cars 3 --out @OUT@ --route @ROUTE@"
  "3|result: call-order: not run (plug-in not loadable), no checks: exit 3|--update-golden --plugin @OUT@/no-such-plugin.so"
  "2|result: no-such-route: not run (unreadable route), no checks: exit 2|--route @OUT@/no-such-route.txt"
  "64|lumorax_host: no scenarios in @OUT@/empty|--update-golden @OUT@/empty"
  "64|lumorax_host: no scenarios in @OUT@/no-such-folder|--update-golden @OUT@/no-such-folder"
  "1|@OUT@/none.trace: cannot read the expected trace|--quiet --out @OUT@ --expect @OUT@/none.trace @SCN@"
  "1|  - (no line)|--quiet --out @OUT@ --expect @OUT@/base/short.trace @SCN@"
  "1|the files differ in line endings)|--quiet --out @OUT@ --expect @OUT@/base/no-end.trace @SCN@"
  "1|result: call-order: script completed, checks broken: exit 1|--quiet --check=strict --out @OUT@ @SCN@"
  "64|lumorax_host: --out needs a value|@SCN@ --out"
  "64|lumorax_host: --host takes bve or openbve, not ats|--host ats @SCN@"
  "64|lumorax_host: no scenario given|--quiet"
  "64|lumorax_host: --expect takes one scenario|--expect x.trace @SCN@ @SCN@"
  "3|result: call-order: not run (plug-in not loadable), no checks: exit 3|--plugin @OUT@/no-such-plugin.so @SCN@"
  "3|lumorax_host: cannot write the outputs into @SCN@/out|--quiet --out @SCN@/out @SCN@"
  "0|result: call-order: script completed, no checks asked: exit 0|--quiet --time 86400 --out @OUT@ @SCN@"
)
file(MAKE_DIRECTORY "${OUT}/empty")
execute_process(COMMAND ${HOST} --quiet --out "${OUT}/base" "${SCN}" RESULT_VARIABLE status)
get_filename_component(name "${SCN}" NAME_WE)
file(READ "${OUT}/base/${name}.trace" trace)
string(FIND "${trace}" "\n" first_end)
math(EXPR first_length "${first_end} + 1")
string(SUBSTRING "${trace}" 0 ${first_length} first_line)
file(WRITE "${OUT}/base/short.trace" "${first_line}")
string(LENGTH "${trace}" length)
math(EXPR length "${length} - 1")
string(SUBSTRING "${trace}" 0 ${length} cut)
file(WRITE "${OUT}/base/no-end.trace" "${cut}")
set(failures "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 wanted)
  list(GET parts 1 text)
  list(GET parts 2 words)
  string(REPLACE "@SCN@" "${SCN}" words "${words}")
  string(REPLACE "@OUT@" "${OUT}" words "${words}")
  string(REPLACE "@ROUTE@" "${ROUTE}" words "${words}")
  string(REPLACE "@SCN@" "${SCN}" text "${text}")
  string(REPLACE "@OUT@" "${OUT}" text "${text}")
  separate_arguments(args UNIX_COMMAND "${words}")
  execute_process(COMMAND ${HOST} ${args} RESULT_VARIABLE status OUTPUT_VARIABLE o ERROR_VARIABLE e)
  string(FIND "${e}${o}" "${text}" at)
  if(NOT status EQUAL wanted OR at LESS 0)
    string(APPEND failures "lumorax_host ${words}: exit ${status} (expected ${wanted}), "
      "expected the text\n  ${text}\nin\n${e}${o}\n")
  endif()
endforeach()
# An empty plug-in path (a list cannot carry the empty argument).
execute_process(COMMAND ${HOST} --plugin "" "${SCN}" RESULT_VARIABLE status OUTPUT_VARIABLE o
  ERROR_VARIABLE e)
string(FIND "${e}" "lumorax_host: no plug-in: give --plugin PATH" at)
if(NOT status EQUAL 64 OR at LESS 0)
  string(APPEND failures "lumorax_host --plugin '': exit ${status}\n${e}${o}\n")
endif()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH cases n)
math(EXPR n "${n} + 1")
message(STATUS "${n} command lines answered as expected")
