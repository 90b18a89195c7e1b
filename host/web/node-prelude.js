// Put before the module's ES-module build: the emitted loader uses the
// CommonJS names of node, which an ES module does not have.
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { dirname } from "node:path";
const require = createRequire(import.meta.url);
const __dirname = dirname(fileURLToPath(import.meta.url));
