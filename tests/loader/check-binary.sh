#!/usr/bin/env bash
# Reads a built binary's export or import table.
#   check-binary.sh exports elf|pe OBJDUMP NM FILE
#       FILE exports exactly the sixteen entry points (and, for a DLL, imports
#       only system DLLs).
#   check-binary.sh imports pe OBJDUMP NM FILE
#       FILE (a Windows program) imports only system DLLs.
# Prints one FAIL line per fault and exits 1 if there was any.
set -euo pipefail

what="$1" format="$2" objdump="$3" nm="$4" file="$5"

expected="Dispose DoorClose DoorOpen Elapse GetPluginVersion HornBlow Initialize KeyDown KeyUp Load SetBeaconData SetBrake SetPower SetReverser SetSignal SetVehicleSpec"
failures=0
fail() { echo "FAIL: $file: $*"; failures=$((failures + 1)); }

[ -f "$file" ] || { echo "FAIL: $file does not exist"; exit 1; }

compare_exports() { # $1: newline-separated exported names
    local actual extra missing
    actual="$(printf '%s\n' "$1" | sed '/^$/d' | sort -u)"
    extra="$(comm -13 <(printf '%s\n' $expected | sort) <(printf '%s\n' "$actual"))"
    missing="$(comm -23 <(printf '%s\n' $expected | sort) <(printf '%s\n' "$actual"))"
    [ -z "$extra" ] || fail "exports names beyond the sixteen entry points:" $extra
    [ -z "$missing" ] || fail "does not export:" $missing
}

pe_exports() {
    # Names listed in the export name table: lines "[   3] Elapse".
    "$objdump" -p "$file" |
        sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
        sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]\{1,\}\([^[:space:]]\{1,\}\)$/\1/p'
}

pe_export_count() {
    # Every exported address, named or by ordinal only.
    "$objdump" -p "$file" |
        sed -n '/^Export Address Table -- Ordinal Base/,/^$/p' | grep -c 'Export RVA' || true
}

check_pe_imports() {
    local dll lower
    local found=0
    while read -r dll; do
        found=1
        lower="$(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]')"
        case "$lower" in
            kernel32.dll | user32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
            *) fail "imports non-system DLL $dll" ;;
        esac
    done < <("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p')
    [ "$found" = 1 ] || fail "has no import table (not a PE image?)"
}

case "$what:$format" in
    exports:elf)
        names="$("$nm" -D --defined-only "$file" | awk 'NF >= 3 { print $3 }' | sed 's/@.*//')"
        [ -n "$names" ] || fail "has no dynamic symbols (not a shared object?)"
        compare_exports "$names"
        ;;
    exports:pe)
        compare_exports "$(pe_exports)"
        count="$(pe_export_count)"
        [ "$count" = 16 ] || fail "export address table holds $count entries, not 16"
        check_pe_imports
        ;;
    imports:pe)
        check_pe_imports
        ;;
    *)
        echo "usage: check-binary.sh exports elf|pe OBJDUMP NM FILE | imports pe OBJDUMP NM FILE"
        exit 2
        ;;
esac

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "ok: $file ($what)"
