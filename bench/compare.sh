#!/usr/bin/env bash
# Before and after in one run: builds an earlier revision of the plug-in with
# this tree's bench/ folder (the same workloads and floors), then counts both
# builds side by side with bench/callgrind.sh.
#   bench/compare.sh base-revision [after-build-dir]
# The after build defaults to build/bench-release (a Release build of this
# tree); both use the same compiler and flags.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
rev=${1:?usage: bench/compare.sh base-revision [after-build-dir]}
after=${2:-$root/build/bench-release}

base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
git -C "$root" archive "$rev" | tar -x -C "$base"
rm -rf "$base/bench"
cp -r "$here" "$base/bench"
cmake -S "$base" -B "$base/build" -DCMAKE_BUILD_TYPE=Release -DLUMORAX_TESTS=OFF >/dev/null
cmake --build "$base/build" -j "${JOBS:-4}" --target lumorax_drive >/dev/null
echo "before: $(git -C "$root" rev-parse --short "$rev"), after: $after"
"$here/callgrind.sh" "$base/build" "$after"
