# GoogleTest for the builds whose toolchain has none installed (g++ -m32 and
# both MinGW builds): compiled from the sources of Debian's googletest package
# with this build's own compiler, as part of this build. Defines the targets
# gtest and gtest_main. Included by the unit-test section of the top-level
# CMakeLists.txt.

set(LUMORAX_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest sources (Debian package googletest)")
if(NOT EXISTS ${LUMORAX_GTEST_SOURCE_DIR}/googletest/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${LUMORAX_GTEST_SOURCE_DIR} "
    "(install the googletest package, or set LUMORAX_GTEST_SOURCE_DIR)")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_build_tests OFF CACHE BOOL "" FORCE)
set(gtest_build_samples OFF CACHE BOOL "" FORCE)
# On Windows GoogleTest uses the system's own locks; the pthread emulation of
# the MinGW runtime would only be a second, conflicting choice.
if(WIN32)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
endif()

# Third-party code: GoogleTest's own warning set, not this project's -Werror,
# so a newer googletest package cannot break the build. The project's options
# are restored for everything configured after it.
get_directory_property(lumorax_saved_compile_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${LUMORAX_GTEST_SOURCE_DIR}/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${lumorax_saved_compile_options}")
# Test scaffolding, not code under test: -O1 where the test programs' own
# sources take it (LUMORAX_TEST_OPTIMIZATION, the top-level CMakeLists.txt).
foreach(lumorax_gtest_target gtest gtest_main)
  target_compile_options(${lumorax_gtest_target} PRIVATE ${LUMORAX_TEST_OPTIMIZATION})
endforeach()
unset(lumorax_saved_compile_options)
