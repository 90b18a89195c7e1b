# WebAssembly build with Debian's emscripten package (em++ on clang 14,
# libc++). Debian ships emscripten's system libraries prebuilt in a frozen
# cache (/usr/share/emscripten/cache), so a fresh machine links without
# building any of them first, and nothing is written outside build/.
#
# Every emcc call reads the configuration written here into the build folder:
# the Debian settings, the prebuilt cache, and a module path for emcc's own
# JavaScript tools (they need acorn, which Debian installs under
# /usr/share/nodejs; a node that does not come from Debian does not search
# there by itself).
set(LUMORAX_EMSCRIPTEN_ROOT /usr/share/emscripten)
set(LUMORAX_EM_CONFIG "${CMAKE_BINARY_DIR}/emscripten.config")
file(WRITE "${LUMORAX_EM_CONFIG}" "import os
os.environ['NODE_PATH'] = os.pathsep.join(filter(None, [os.environ.get('NODE_PATH'), '/usr/share/nodejs']))
EMSCRIPTEN_ROOT = '${LUMORAX_EMSCRIPTEN_ROOT}'
LLVM_ROOT = '/usr/bin'
BINARYEN_ROOT = '/usr'
NODE_JS = '/usr/bin/node'
CACHE = '${LUMORAX_EMSCRIPTEN_ROOT}/cache'
FROZEN_CACHE = True
LLVM_ADD_VERSION = '14'
CLANG_ADD_VERSION = '14'
")
set(ENV{EM_CONFIG} "${LUMORAX_EM_CONFIG}")
set(CMAKE_C_FLAGS_INIT "--em-config ${LUMORAX_EM_CONFIG}")
# The compile flags are on the link line too, so the links read it as well.
set(CMAKE_CXX_FLAGS_INIT "--em-config ${LUMORAX_EM_CONFIG}")
include(${LUMORAX_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
