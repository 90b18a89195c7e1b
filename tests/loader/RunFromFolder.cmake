# Copies the plug-in artifact PLUGIN alone into FOLDER and runs the loader
# check's spine mode on the copy (under EMULATOR when set). With WINDOWS the
# path is handed over in Windows form on Wine's drive Z:.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
get_filename_component(name "${PLUGIN}" NAME)
file(COPY "${PLUGIN}" DESTINATION "${FOLDER}")
set(copy "${FOLDER}/${name}")
if(WINDOWS)
  string(REPLACE "/" "\\" copy "Z:${copy}")
endif()
execute_process(COMMAND ${EMULATOR} "${CHECK}" spine "${copy}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "loader check on ${copy} failed (${rc})")
endif()
