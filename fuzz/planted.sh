#!/usr/bin/env bash
# Shows that the fuzzing step of the test run finds a crash in the scenario
# reader: plants one fault at a time in a copy of host/scenario/Scenario.cpp,
# builds the reader's fuzz target from the copy (build/fuzz-planted) and
# fuzzes it as fuzz/check.sh fuzzes the reader (the same seeds, dictionary,
# limits, time and workers: fuzz/common.sh), from a fresh work corpus as on a
# fresh clone. Prints for each fault whether it was found, in how many
# seconds and by which check; exits 1 if any fault went unfound.
# Run by hand, not by ./run test:
#   bash fuzz/planted.sh [NAME...]       (default: every fault below)
#   LUMORAX_FUZZ_WORKERS=2 bash fuzz/planted.sh   (as on a two-core machine)
set -u

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz-planted"
. "$root/fuzz/common.sh"

# The faults, each a name, the reader's text and what the copy has instead,
# split by '~'. Each is a slip that compiles cleanly and that none of the
# project's seeds shows.
plants=(
    # A wrong shift in the hex escape of a quoted byte reads past the table
    # of digits for any byte from 0x88 on (the address sanitizer).
    'excerpt-hex~digits[c >> 4]~digits[c >> 3]'
    # A guard one word short reads a second word of an "# expect at :"
    # trigger that has only the one (the library's bounds assertion).
    'expect-trigger~words.size() >= 2 && words.size() <= 3 && words[0] == "at"~words.size() >= 1 && words.size() <= 3 && words[0] == "at"'
    # A jump whose location is taken for optional reads a word that a jump
    # without one does not have (the library's bounds assertion).
    'jump-location~{"time", "mode"}) || !argumentCount(r, name, w, 1, 1)~{"time", "mode"}) || !argumentCount(r, name, w, 0, 1)'
)

command -v clang++ >/dev/null 2>&1 || fail "clang++ not found (Debian package clang)"
mkdir -p "$build"
log="$build/build.log"
copy="$build/Scenario.cpp"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
    cp "$root/host/scenario/Scenario.cpp" "$copy"
    cmake -S "$root/fuzz" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ \
        -DLUMORAX_SCENARIO_READER="$copy" >"$log" 2>&1 || { tail -20 "$log"; fail "configure failed"; }
fi
mapfile -t seeds < <(scenario_seeds)

wanted=("$@")
missed=0
for plant in "${plants[@]}"; do
    IFS='~' read -r name from to <<<"$plant"
    if [ "${#wanted[@]}" -gt 0 ] && [[ ! " ${wanted[*]} " == *" $name "* ]]; then
        continue
    fi
    original="$(cat "$root/host/scenario/Scenario.cpp"; echo .)"
    planted="${original/"$from"/"$to"}"
    [ "$planted" != "$original" ] || fail "$name: the reader no longer has '$from'"
    printf '%s' "${planted%.}" >"$copy"
    cmake --build "$build" -j"$(nproc)" --target lumorax_scenario_fuzz >"$log" 2>&1 ||
        { tail -20 "$log"; fail "$name: build failed"; }
    # The workers of the last fuzzing may still be writing as they end.
    while pgrep -f "^$build/lumorax_scenario_fuzz " >/dev/null 2>&1; do sleep 0.2; done
    rm -rf "$build/work-corpus-$name" "$build/findings"
    started="$(date +%s)"
    if fuzz "$name" "$build/lumorax_scenario_fuzz" "$scenario_seconds" "$scenario_timeout" \
        "$scenario_rss_mb" "$scenario_max_len" -dict="$root/fuzz/scenario.dict" -- "${seeds[@]}"; then
        echo "planted $name: NOT found in $scenario_seconds s ($stats)"
        missed=$((missed + 1))
    else
        why="$("$build/lumorax_scenario_fuzz" -timeout=10 "$finding" 2>&1 |
            grep -a -m1 -E 'lumorax fuzz finding|ERROR: [A-Za-z]*Sanitizer|runtime error|Assertion')"
        echo "planted $name: found in $(($(date +%s) - started)) s of $scenario_seconds s" \
            "($workers workers): ${why:-see $build/fuzz-$name.log}"
    fi
done
cp "$root/host/scenario/Scenario.cpp" "$copy"
[ "$missed" -eq 0 ]
