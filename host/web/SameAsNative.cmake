# Runs one scenario on the WebAssembly build (under node) and on the native
# 64-bit host with its artifact, and compares the two traces byte for byte.
# Inputs: NODE, REPLAY (replay.mjs), MODULE (lumorax.mjs), NATIVE_HOST,
# NATIVE_PLUGIN, SCENARIO, OUT.
if(NOT EXISTS "${NATIVE_HOST}" OR NOT EXISTS "${NATIVE_PLUGIN}")
  message("no native 64-bit build: build the native64 preset first")
  return()
endif()
get_filename_component(name "${SCENARIO}" NAME_WE)
set(wasm_dir "${OUT}/wasm")
set(native_dir "${OUT}/native64")
file(REMOVE "${wasm_dir}/${name}.trace" "${native_dir}/${name}.trace")
execute_process(COMMAND "${NODE}" "${REPLAY}" --module "${MODULE}" --quiet --out "${wasm_dir}" "${SCENARIO}"
  RESULT_VARIABLE wasm_status OUTPUT_VARIABLE wasm_out ERROR_VARIABLE wasm_err)
execute_process(COMMAND "${NATIVE_HOST}" --plugin "${NATIVE_PLUGIN}" --quiet --out "${native_dir}" "${SCENARIO}"
  RESULT_VARIABLE native_status OUTPUT_VARIABLE native_out ERROR_VARIABLE native_err)
if(NOT wasm_status EQUAL native_status)
  message(FATAL_ERROR "${name}: exit ${wasm_status} in the WebAssembly build, ${native_status} natively\n"
    "wasm: ${wasm_out}${wasm_err}\nnative: ${native_out}${native_err}")
endif()
foreach(dir "${wasm_dir}" "${native_dir}")
  if(NOT EXISTS "${dir}/${name}.trace")
    message(FATAL_ERROR "${name}: no trace in ${dir}\nwasm: ${wasm_err}\nnative: ${native_err}")
  endif()
endforeach()
file(READ "${wasm_dir}/${name}.trace" wasm_trace)
file(READ "${native_dir}/${name}.trace" native_trace)
if(NOT wasm_trace STREQUAL native_trace)
  execute_process(COMMAND diff "${native_dir}/${name}.trace" "${wasm_dir}/${name}.trace"
    OUTPUT_VARIABLE difference)
  string(SUBSTRING "${difference}" 0 3000 difference)
  message(FATAL_ERROR "${name}: the WebAssembly trace differs from the native 64-bit one "
    "(< native, > wasm):\n${difference}")
endif()
string(LENGTH "${wasm_trace}" bytes)
message(STATUS "${name}: ${bytes} bytes, identical")
