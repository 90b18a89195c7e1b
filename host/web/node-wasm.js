// Put at the start of the module's factory in the ES-module build: node's
// fetch() cannot read the .wasm beside the module by its path, so the module
// reads it itself unless the caller has handed it over as wasmBinary.
if (typeof process === "object" && !Module["wasmBinary"]) {
  Module["wasmBinary"] = require("fs").readFileSync(__dirname + "/lumorax.wasm");
}
