#!/usr/bin/env bash
# Builds the fuzz targets with clang (address, undefined-behaviour and fuzzer
# sanitizers): the plug-in's (lumorax_fuzz, a host session a input) and the
# scenario reader's (lumorax_scenario_fuzz, a scenario file a input), then
# the two route readers' and the vehicle checker's (blocks at the end). Replays
# every committed input of each, then fuzzes each for a bounded time. Exits
# non-zero on a build failure or any finding; prints a few lines only.
# LUMORAX_FUZZ_SECONDS overrides the fuzzing time of the whole step (60 s):
# three quarters for the plug-in, one quarter for the scenario reader;
# LUMORAX_FUZZ_WORKERS the number of fuzzing processes (one per core). The
# workers run side by side for the same wall time, so more cores fuzz more
# inputs without making the check take longer.
# With --build-only it configures and builds the targets and stops: ./run test
# builds them beside the last tests, so that the check that follows starts
# fuzzing at once (its build is then up to date).
set -u
build_only=0
[ "${1:-}" = "--build-only" ] && build_only=1

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
seconds="${LUMORAX_FUZZ_SECONDS:-60}"
workers="${LUMORAX_FUZZ_WORKERS:-$(nproc)}"
scenario_seconds=$((seconds / 4 > 0 ? seconds / 4 : 1))
plugin_seconds=$((seconds - scenario_seconds > 0 ? seconds - scenario_seconds : 1))

# Per target: the time one input may take (s; a hang shows as a timeout
# finding), the longest fuzzed input (bytes) and the memory of a process (MB).
plugin_timeout=10
plugin_max_len=4096 # a few hundred host calls
plugin_rss_mb=2048
scenario_timeout=5   # a 4 KiB scenario reads in well under a millisecond
scenario_max_len=4096 # the largest scenario of the tree has 3.7 KiB
scenario_rss_mb=512

fail() {
    echo "fuzz: $*"
    exit 1
}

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
plugin_target="$build/lumorax_fuzz"
scenario_target="$build/lumorax_scenario_fuzz"

# Shows a finding: replays the input with stderr open, without the plug-in's
# per-Event stderr lines.
show() { # TARGET INPUT
    "$1" -timeout=10 "$2" 2>&1 | grep -v '^Event::Do called\.$' |
        grep -E 'lumorax fuzz finding|ERROR: [A-Za-z]*Sanitizer|runtime error|#[0-9]+ .* in lumorax' |
        awk '!seen[$0]++' | head -20
}

# 1. Replay: every committed input once, each in a process of its own.
replay() { # TARGET TIMEOUT RSS_MB INPUT...
    local target="$1" timeout="$2" rss="$3" f
    shift 3
    for f in "$@"; do
        if ! "$target" -timeout="$timeout" -rss_limit_mb="$rss" "$f" >"$build/replay.log" 2>&1; then
            show "$target" "$f"
            fail "finding on replay of ${f#"$root"/}"
        fi
    done
}

plugin_inputs=()
for dir in corpus regressions; do
    for f in "$root/fuzz/$dir"/*; do
        [ -f "$f" ] && plugin_inputs+=("$f")
    done
done
[ "${#plugin_inputs[@]}" -gt 0 ] || fail "no corpus inputs under fuzz/corpus"
# The reader's seeds are the tree's own scenario files, as they are now, and
# fuzz/scenario-corpus: small files that give each kind of line with every
# field, which mutate faster than whole scenarios.
scenario_inputs=()
while IFS= read -r f; do
    scenario_inputs+=("$f")
done < <(find "$root/scenarios" "$root/tests/scenario" -name '*.scn' -type f | sort)
for dir in scenario-corpus scenario-regressions; do
    for f in "$root/fuzz/$dir"/*; do
        [ -f "$f" ] && scenario_inputs+=("$f")
    done
done
[ "${#scenario_inputs[@]}" -gt 0 ] || fail "no scenario files under scenarios/"
replay "$plugin_target" "$plugin_timeout" "$plugin_rss_mb" "${plugin_inputs[@]}"
replay "$scenario_target" "$scenario_timeout" "$scenario_rss_mb" "${scenario_inputs[@]}"

# 2. Fuzz with one libFuzzer worker per core (-fork): each worker is a fuzzing
#    process of its own, started on a part of the corpus; whatever it finds
#    that adds coverage is merged into the work corpus as soon as it ends, so
#    the next workers start from it. The work corpora persist across runs in
#    build/fuzz; findings land in build/fuzz/findings. The fuzzing time is
#    the wall time of the whole step, however many workers run.
summary=""
fuzz() { # NAME TARGET SECONDS TIMEOUT RSS_MB MAX_LEN REGRESSIONS_DIR EXTRA_OPTION... -- INPUT...
    local name="$1" target="$2" time="$3" timeout="$4" rss="$5" max_len="$6" regressions="$7"
    shift 7
    local options=()
    while [ "$1" != "--" ]; do
        options+=("$1")
        shift
    done
    shift
    local work="$build/work-corpus"
    [ "$name" = "plug-in" ] || work="$build/work-corpus-$name"
    local findings="$build/findings" out="$build/fuzz-$name.log"
    mkdir -p "$work" "$findings"
    cp "$@" "$work/"
    local before after status stats artifact
    before="$(find "$work" -type f | wc -l)"
    "$target" "$work" -fork="$workers" -max_total_time="$time" -timeout="$timeout" \
        -rss_limit_mb="$rss" -max_len="$max_len" -close_fd_mask=2 "${options[@]}" \
        -artifact_prefix="$findings/" >"$out" 2>&1
    status=$?
    after="$(find "$work" -type f | wc -l)"
    # Totals over the workers: the parent's last status line counts the
    # executions of every finished worker ("#N: cov: ..."), its exit line the
    # wall time.
    stats="$(grep -a -E '^#[0-9]+: cov:|^INFO: exiting: ' "$out" | awk -v workers="$workers" '
        /^#[0-9]+: cov:/ { runs = substr($1, 2) + 0 }
        /^INFO: exiting: / { for (i = 1; i < NF; i++) if ($i == "time:") wall = $(i + 1) + 0 }
        END {
            rate = wall > 0 ? runs / wall : 0
            printf "%d workers: %d executions in %d s, %d exec/s summed", workers, runs, wall, rate
        }')"
    if [ "$status" -ne 0 ]; then
        artifact="$(ls -t "$findings"/* 2>/dev/null | head -1)"
        grep -a -E 'lumorax fuzz finding' "$out" | head -1
        if [ -n "$artifact" ]; then
            show "$target" "$artifact"
            echo "fuzz: input kept at ${artifact#"$root"/}; add it to fuzz/$regressions once fixed"
        fi
        fail "finding while fuzzing the $name ($stats)"
    fi
    summary="$summary
fuzz: $name: fuzzed $time s with $stats; merged $((after - before)) new inputs into ${work#"$root"/} ($after inputs)"
}

fuzz plug-in "$plugin_target" "$plugin_seconds" "$plugin_timeout" "$plugin_rss_mb" \
    "$plugin_max_len" regressions -- "${plugin_inputs[@]}"
fuzz scenario-reader "$scenario_target" "$scenario_seconds" "$scenario_timeout" \
    "$scenario_rss_mb" "$scenario_max_len" scenario-regressions \
    -dict="$root/fuzz/scenario.dict" -- "${scenario_inputs[@]}"
echo "fuzz: no finding: replayed ${#plugin_inputs[@]} plug-in and ${#scenario_inputs[@]} scenario" \
    "inputs;${summary}"

# ---- Route readers ------------------------------------------------------------
# Each route reader's target (built above with the rest): its seeds replayed,
# then fuzzed with its dictionary for LUMORAX_ROUTE_FUZZ_SECONDS (10 s) with
# the same workers. Work corpora and findings in build/fuzz/route-<reader>/.
route_seconds="${LUMORAX_ROUTE_FUZZ_SECONDS:-10}"
route_max_len=16384 # bytes: a route's main file and a few included files
for reader in map openbve; do
    route_target="$build/lumorax_fuzz_route_$reader"
    route_dir="$build/route-$reader"
    mkdir -p "$route_dir/work" "$route_dir/findings"
    route_inputs=("$root/fuzz/route-corpus/$reader"/*)
    [ -f "${route_inputs[0]}" ] || fail "no seeds under fuzz/route-corpus/$reader"
    for f in "${route_inputs[@]}"; do
        if ! "$route_target" -timeout="$plugin_timeout" -rss_limit_mb="$scenario_rss_mb" "$f" \
            >"$route_dir/replay.log" 2>&1; then
            grep -a -E 'lumorax fuzz finding|ERROR: [A-Za-z]*Sanitizer|runtime error' \
                "$route_dir/replay.log" | head -5
            fail "route-$reader: finding on replay of ${f#"$root"/}"
        fi
    done
    cp "${route_inputs[@]}" "$route_dir/work/"
    "$route_target" "$route_dir/work" -dict="$root/fuzz/route-$reader.dict" -fork="$workers" \
        -max_total_time="$route_seconds" -timeout="$plugin_timeout" \
        -rss_limit_mb="$scenario_rss_mb" -max_len="$route_max_len" \
        -artifact_prefix="$route_dir/findings/" >"$route_dir/fuzz.log" 2>&1
    route_status=$?
    route_runs="$(grep -a -E '^#[0-9]+: cov:' "$route_dir/fuzz.log" | tail -1 | sed -E 's/^#([0-9]+):.*/\1/')"
    if [ "$route_status" -ne 0 ]; then
        grep -a -E 'lumorax fuzz finding|ERROR: [A-Za-z]*Sanitizer|runtime error' \
            "$route_dir/fuzz.log" | head -5
        artifact="$(ls -t "$route_dir/findings"/* 2>/dev/null | head -1)"
        [ -n "$artifact" ] && echo "fuzz: input kept at ${artifact#"$root"/}"
        fail "route-$reader: finding while fuzzing (${route_runs:-0} executions)"
    fi
    echo "fuzz route-$reader: no finding: replayed ${#route_inputs[@]} seeds; fuzzed" \
        "${route_seconds} s with $workers workers: ${route_runs:-0} executions"
done
# ---- end of the route readers -------------------------------------------------

# ---- Vehicle checker ------------------------------------------------------------
# The vehicle checker's target (VehicleFuzzTarget.cpp: each input a small
# vehicle written to a folder of the process's own): its seeds and
# regressions replayed, then fuzzed with its dictionary for
# LUMORAX_VEHICLE_FUZZ_SECONDS (10 s) with the same workers. Work corpus and
# findings in build/fuzz/vehicle/.
vehicle_seconds="${LUMORAX_VEHICLE_FUZZ_SECONDS:-10}"
vehicle_timeout=5     # s: the sample vehicle checks in under 20 ms
vehicle_max_len=16384 # bytes: the sample vehicle's files take 12 KiB
vehicle_rss_mb=512
vehicle_target="$build/lumorax_vehicle_fuzz"
vehicle_dir="$build/vehicle"
# The target's vehicle folders (one a process), removed after the run.
vehicle_tmp="$vehicle_dir/tmp"
rm -rf "$vehicle_tmp"
mkdir -p "$vehicle_dir/work" "$vehicle_dir/findings" "$vehicle_tmp"
vehicle_inputs=()
for dir in vehicle-corpus vehicle-regressions; do
    for f in "$root/fuzz/$dir"/*; do
        [ -f "$f" ] && vehicle_inputs+=("$f")
    done
done
[ "${#vehicle_inputs[@]}" -gt 0 ] || fail "no seeds under fuzz/vehicle-corpus"
for f in "${vehicle_inputs[@]}"; do
    if ! TMPDIR="$vehicle_tmp" "$vehicle_target" -timeout="$vehicle_timeout" \
        -rss_limit_mb="$vehicle_rss_mb" "$f" \
        >"$vehicle_dir/replay.log" 2>&1; then
        grep -a -E 'lumorax fuzz finding|ERROR: [A-Za-z]*Sanitizer|runtime error' \
            "$vehicle_dir/replay.log" | head -5
        fail "vehicle: finding on replay of ${f#"$root"/}"
    fi
done
cp "${vehicle_inputs[@]}" "$vehicle_dir/work/"
TMPDIR="$vehicle_tmp" "$vehicle_target" "$vehicle_dir/work" -dict="$root/fuzz/vehicle.dict" \
    -fork="$workers" \
    -max_total_time="$vehicle_seconds" -timeout="$vehicle_timeout" \
    -rss_limit_mb="$vehicle_rss_mb" -max_len="$vehicle_max_len" \
    -artifact_prefix="$vehicle_dir/findings/" >"$vehicle_dir/fuzz.log" 2>&1
vehicle_status=$?
rm -rf "$vehicle_tmp"
vehicle_runs="$(grep -a -E '^#[0-9]+: cov:' "$vehicle_dir/fuzz.log" | tail -1 | sed -E 's/^#([0-9]+):.*/\1/')"
if [ "$vehicle_status" -ne 0 ]; then
    grep -a -E 'lumorax fuzz finding|ERROR: [A-Za-z]*Sanitizer|runtime error' \
        "$vehicle_dir/fuzz.log" | head -5
    artifact="$(ls -t "$vehicle_dir/findings"/* 2>/dev/null | head -1)"
    [ -n "$artifact" ] && echo "fuzz: input kept at ${artifact#"$root"/}; add it to fuzz/vehicle-regressions once fixed"
    fail "vehicle: finding while fuzzing (${vehicle_runs:-0} executions)"
fi
echo "fuzz vehicle: no finding: replayed ${#vehicle_inputs[@]} seeds and regressions; fuzzed" \
    "${vehicle_seconds} s with $workers workers: ${vehicle_runs:-0} executions"
# ---- end of the vehicle checker -------------------------------------------------
