#!/usr/bin/env bash
# Proves that check-binary.sh can fail: builds small stand-in libraries with
# the given compiler, one per case, and expects the checker's verdict for each
# (a sound library passes; one extra export, one missing export or, for DLLs,
# a dynamically linked C++ runtime fails).
#   check-binary-selftest.sh elf|pe OBJDUMP NM CXX CHECKER [CXXFLAGS]
set -euo pipefail

format="$1" objdump="$2" nm="$3" cxx="$4" checker="$5" flags="${6:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

all="Load Dispose GetPluginVersion SetVehicleSpec Initialize Elapse SetPower SetBrake SetReverser KeyDown KeyUp HornBlow DoorOpen DoorClose SetSignal SetBeaconData"
fifteen="${all% SetBeaconData}"

# name | exported names | runtime (static or shared) | expected verdict
cases=(
    "sound|$all|static|pass"
    "extra export|$all Extra|static|fail"
    "missing export|$fifteen|static|fail"
)
if [ "$format" = pe ]; then
    cases+=("shared C++ runtime|$all|shared|fail")
fi

failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name names runtime expected <<<"$entry"
    dir="$work/${name// /_}"
    mkdir -p "$dir"
    {
        echo '#include <string>'
        echo 'extern "C" {'
        for n in $names; do echo "int $n() { return static_cast<int>(std::string(\"$n\").size()); }"; done
        echo '}'
    } >"$dir/lib.cpp"
    if [ "$format" = pe ]; then
        { echo EXPORTS; printf '    %s\n' $names; } >"$dir/lib.def"
        out="$dir/lib.dll"
        link=()
        [ "$runtime" = static ] && link=(-static -static-libgcc -static-libstdc++)
        # shellcheck disable=SC2086
        "$cxx" $flags -shared -o "$out" "$dir/lib.cpp" "$dir/lib.def" "${link[@]}"
    else
        { echo '{ global:'; printf '  %s;\n' $names; echo '  local: *; };'; } >"$dir/lib.map"
        out="$dir/lib.so"
        # shellcheck disable=SC2086
        "$cxx" $flags -shared -fPIC -o "$out" "$dir/lib.cpp" -Wl,--version-script="$dir/lib.map"
    fi
    if bash "$checker" exports "$format" "$objdump" "$nm" "$out" >"$dir/verdict" 2>&1; then
        verdict=pass
    else
        verdict=fail
    fi
    if [ "$verdict" = "$expected" ]; then
        echo "ok: $name: checker says $verdict"
    else
        echo "FAIL: $name: checker says $verdict, expected $expected"
        sed 's/^/    /' "$dir/verdict"
        failures=$((failures + 1))
    fi
done
[ "$failures" = 0 ]
