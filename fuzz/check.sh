#!/usr/bin/env bash
# Builds the fuzz targets with clang (address, undefined-behaviour and fuzzer
# sanitizers): the plug-in's (lumorax_fuzz, a host session an input), the
# scenario reader's (lumorax_scenario_fuzz, a scenario file an input), the two
# route readers' and the vehicle checker's. Replays every committed input of
# each, then fuzzes each for a bounded time. Exits non-zero on a build failure
# or any finding; prints a few lines only. The limits, the time of the plug-in
# and the reader (LUMORAX_FUZZ_SECONDS) and the number of workers
# (LUMORAX_FUZZ_WORKERS) are set in fuzz/common.sh.
# With --build-only it configures and builds the targets and stops: ./run test
# builds them beside the last tests, so that the check that follows starts
# fuzzing at once (its build is then up to date).
set -u
build_only=0
[ "${1:-}" = "--build-only" ] && build_only=1

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
. "$root/fuzz/common.sh"

command -v clang++ >/dev/null 2>&1 || fail "clang++ not found (Debian package clang)"
mkdir -p "$build"
log="$build/check.log"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root/fuzz" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ \
        >"$log" 2>&1 || { tail -20 "$log"; fail "configure failed"; }
fi
cmake --build "$build" -j"$(nproc)" >"$log" 2>&1 || { tail -30 "$log"; fail "build failed"; }
[ "$build_only" -eq 1 ] && exit 0

# The route readers' and the vehicle checker's times (s), and their limits.
route_seconds="${LUMORAX_ROUTE_FUZZ_SECONDS:-10}"
route_max_len=16384 # bytes: a route's main file and a few included files
vehicle_seconds="${LUMORAX_VEHICLE_FUZZ_SECONDS:-10}"
vehicle_timeout=5     # s: the sample vehicle checks in under 20 ms
vehicle_max_len=16384 # bytes: the sample vehicle's files take 12 KiB
vehicle_rss_mb=512

inputs() { # FOLDER... (under fuzz/): the files in them
    local dir f
    for dir in "$@"; do
        for f in "$root/fuzz/$dir"/*; do
            [ -f "$f" ] && echo "$f"
        done
    done
}
mapfile -t plugin_inputs < <(inputs corpus regressions)
mapfile -t scenario_inputs < <(scenario_seeds)
mapfile -t route_map_inputs < <(inputs route-corpus/map)
mapfile -t route_openbve_inputs < <(inputs route-corpus/openbve)
mapfile -t vehicle_inputs < <(inputs vehicle-corpus vehicle-regressions)
[ "${#plugin_inputs[@]}" -gt 0 ] || fail "no corpus inputs under fuzz/corpus"
[ "${#scenario_inputs[@]}" -gt 0 ] || fail "no scenario files under scenarios/"
[ "${#route_map_inputs[@]}" -gt 0 ] || fail "no seeds under fuzz/route-corpus/map"
[ "${#route_openbve_inputs[@]}" -gt 0 ] || fail "no seeds under fuzz/route-corpus/openbve"
[ "${#vehicle_inputs[@]}" -gt 0 ] || fail "no seeds under fuzz/vehicle-corpus"

# The vehicle checker's target writes each input as a small vehicle into a
# folder of its process's own under TMPDIR, removed after the run.
vehicle_tmp="$build/vehicle-tmp"
rm -rf "$vehicle_tmp"
mkdir -p "$vehicle_tmp"

# 1. Replay: every committed input once, each in a process of its own.
replay "$build/lumorax_fuzz" "$plugin_timeout" "$plugin_rss_mb" "${plugin_inputs[@]}"
replay "$build/lumorax_scenario_fuzz" "$scenario_timeout" "$scenario_rss_mb" "${scenario_inputs[@]}"
replay "$build/lumorax_fuzz_route_map" "$plugin_timeout" "$scenario_rss_mb" "${route_map_inputs[@]}"
replay "$build/lumorax_fuzz_route_openbve" "$plugin_timeout" "$scenario_rss_mb" \
    "${route_openbve_inputs[@]}"
TMPDIR="$vehicle_tmp" replay "$build/lumorax_vehicle_fuzz" "$vehicle_timeout" "$vehicle_rss_mb" \
    "${vehicle_inputs[@]}"

# 2. Fuzz each target in turn, with its dictionary of the format's words.
fuzz plug-in "$build/lumorax_fuzz" "$plugin_seconds" "$plugin_timeout" "$plugin_rss_mb" \
    "$plugin_max_len" -- "${plugin_inputs[@]}" ||
    report_finding plug-in "$build/lumorax_fuzz" regressions
fuzz scenario-reader "$build/lumorax_scenario_fuzz" "$scenario_seconds" "$scenario_timeout" \
    "$scenario_rss_mb" "$scenario_max_len" -dict="$root/fuzz/scenario.dict" -- \
    "${scenario_inputs[@]}" ||
    report_finding scenario-reader "$build/lumorax_scenario_fuzz" scenario-regressions
fuzz route-map "$build/lumorax_fuzz_route_map" "$route_seconds" "$plugin_timeout" \
    "$scenario_rss_mb" "$route_max_len" -dict="$root/fuzz/route-map.dict" -- \
    "${route_map_inputs[@]}" ||
    report_finding route-map "$build/lumorax_fuzz_route_map" route-corpus/map
fuzz route-openbve "$build/lumorax_fuzz_route_openbve" "$route_seconds" "$plugin_timeout" \
    "$scenario_rss_mb" "$route_max_len" -dict="$root/fuzz/route-openbve.dict" -- \
    "${route_openbve_inputs[@]}" ||
    report_finding route-openbve "$build/lumorax_fuzz_route_openbve" route-corpus/openbve
TMPDIR="$vehicle_tmp" fuzz vehicle "$build/lumorax_vehicle_fuzz" "$vehicle_seconds" \
    "$vehicle_timeout" "$vehicle_rss_mb" "$vehicle_max_len" -dict="$root/fuzz/vehicle.dict" -- \
    "${vehicle_inputs[@]}" ||
    report_finding vehicle "$build/lumorax_vehicle_fuzz" vehicle-regressions
rm -rf "$vehicle_tmp"

echo "fuzz: no finding: replayed ${#plugin_inputs[@]} plug-in, ${#scenario_inputs[@]} scenario," \
    "$((${#route_map_inputs[@]} + ${#route_openbve_inputs[@]})) route and ${#vehicle_inputs[@]}" \
    "vehicle inputs;${summary}"
