#!/usr/bin/env bash
# Builds the fuzz target with clang (address, undefined-behaviour and fuzzer
# sanitizers), replays the seed corpus and every regression input, then fuzzes
# for a bounded time. Exits non-zero on a build failure or any finding; prints
# a few lines only. LUMORAX_FUZZ_SECONDS overrides the fuzzing time (60 s);
# LUMORAX_FUZZ_WORKERS the number of fuzzing processes (one per core). The
# workers run side by side for the same wall time, so more cores fuzz more
# inputs without making the check take longer.
set -u

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
seconds="${LUMORAX_FUZZ_SECONDS:-60}"
workers="${LUMORAX_FUZZ_WORKERS:-$(nproc)}"
per_input_timeout=10 # s; a hang shows as a timeout finding
max_len=4096         # bytes of one fuzzed input: a few hundred host calls
rss_limit_mb=2048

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
target="$build/lumorax_fuzz"

# Shows a finding: replays the input with stderr open, without the plug-in's
# per-Event stderr lines.
show() {
    "$target" -timeout="$per_input_timeout" "$1" 2>&1 | grep -v '^Event::Do called\.$' |
        grep -E 'lumorax fuzz finding|ERROR: [A-Za-z]*Sanitizer|runtime error|#[0-9]+ .* in lumorax' |
        awk '!seen[$0]++' | head -20
}

# 1. Replay: every committed input once.
inputs=()
for dir in corpus regressions; do
    for f in "$root/fuzz/$dir"/*; do
        [ -f "$f" ] && inputs+=("$f")
    done
done
[ "${#inputs[@]}" -gt 0 ] || fail "no corpus inputs under fuzz/corpus"
for f in "${inputs[@]}"; do
    if ! "$target" -timeout="$per_input_timeout" -rss_limit_mb="$rss_limit_mb" "$f" \
        >"$build/replay.log" 2>&1; then
        show "$f"
        fail "finding on replay of ${f#"$root"/}"
    fi
done

# 2. Fuzz with one libFuzzer worker per core. The workers share a fresh folder
#    for what they find (each reloads it, so they build on one another) and
#    read the work corpus besides; afterwards the finds that add coverage are
#    merged into the work corpus, which persists across runs in build/fuzz.
#    Findings land in build/fuzz/findings.
work="$build/work-corpus"
fresh="$build/new-inputs"
findings="$build/findings"
logs="$build/worker-logs"
rm -rf "$fresh" "$logs"
mkdir -p "$work" "$fresh" "$findings" "$logs"
cp "${inputs[@]}" "$work/"
# -jobs writes each worker's log as fuzz-<n>.log into the current folder.
(cd "$logs" && "$target" "$fresh" "$work" -jobs="$workers" -workers="$workers" \
    -max_total_time="$seconds" -timeout="$per_input_timeout" -rss_limit_mb="$rss_limit_mb" \
    -max_len="$max_len" -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$build/fuzz.log" 2>&1)
status=$?
# Totals over the workers: executions and the executions per second summed.
stats="$(cat "$logs"/fuzz-*.log 2>/dev/null | awk -v workers="$workers" '
    /^stat::number_of_executed_units:/ { runs += $2; done++ }
    /^stat::average_exec_per_sec:/ { rate += $2 }
    END { printf "%d workers (%d reported): %d executions, %d exec/s summed", workers, done, runs, rate }')"
if [ "$status" -ne 0 ]; then
    artifact="$(ls -t "$findings"/* 2>/dev/null | head -1)"
    grep -h -E 'lumorax fuzz finding' "$logs"/fuzz-*.log | head -1
    if [ -n "$artifact" ]; then
        show "$artifact"
        echo "fuzz: input kept at ${artifact#"$root"/}; add it to fuzz/regressions once fixed"
    fi
    fail "finding while fuzzing ($stats)"
fi
before="$(find "$work" -type f | wc -l)"
"$target" -merge=1 "$work" "$fresh" -timeout="$per_input_timeout" -rss_limit_mb="$rss_limit_mb" \
    -close_fd_mask=2 >"$build/merge.log" 2>&1 || { tail -5 "$build/merge.log"; fail "merge failed"; }
after="$(find "$work" -type f | wc -l)"
echo "fuzz: no finding: replayed ${#inputs[@]} inputs; fuzzed ${seconds} s with $stats;" \
    "merged $((after - before)) new inputs into build/fuzz/work-corpus ($after inputs)"
