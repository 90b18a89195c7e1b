#!/usr/bin/env bash
# Instructions per frame under valgrind's callgrind: stable where wall-clock
# timings are not. Counts only inside ATSmaster::Elapse (the frame) or
# FloorFrame::run (its floor), divided by the frames that lumorax_drive ran.
#   bench/callgrind.sh [build-dir]     (default: build/bench-release)
# The build dir must hold a build of this tree; Release gives the figures of
# bench/PERFORMANCE.md.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/bench-release}
drive=$build/bench/lumorax_drive
if [[ ! -x $drive ]]; then
  echo "no $drive: build it first, e.g." >&2
  echo "  cmake -S $here/.. -B $build -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target lumorax_drive" >&2
  exit 1
fi
command -v valgrind >/dev/null || { echo "valgrind is not installed (Debian: valgrind)" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Runs one workload under callgrind, collecting only inside $2; prints the
# instruction count per frame.
per_frame() {
  local mode=$1 fn=$2 frames=${3:-}
  local file=$out/$mode.out
  local n
  n=$(valgrind --tool=callgrind --callgrind-out-file="$file" --collect-atstart=no \
        --toggle-collect="$fn" "$drive" "$mode" $frames 2>/dev/null | awk '/^frames /{print $2}')
  local ir
  ir=$(awk '/^(summary|totals):/{print $2; exit}' "$file")
  if [[ -z $n || -z $ir || $n -eq 0 ]]; then
    echo "callgrind run for $mode gave no count" >&2
    exit 1
  fi
  # What the one stderr line per performed Event (Event::Do) costs inside it.
  local lines
  lines=$(callgrind_annotate --inclusive=yes --threshold=100 "$file" 2>/dev/null |
          awk '$NF ~ /\]$/ && ($(NF-1) ~ /:fwrite$/ || $(NF-1) ~ /:fflush$/ || $(NF-1) ~ /:fputs$/) {
                 gsub(",", "", $1); sum += $1 } END { print sum + 0 }')
  awk -v ir="$ir" -v n="$n" -v l="$lines" 'BEGIN{printf "%.1f %d %d %.1f\n", ir / n, n, ir, l / n}'
}

frame='lumorax::ATSmaster::Elapse(*'
floor='lumorax::bench::FloorFrame::run(*'

read -r demo demoFrames demoIr demoLines < <(per_frame demo "$frame")
read -r steady steadyFrames _ steadyLines < <(per_frame steady "$frame" 10000)
read -r steadyFloor _ _ _ < <(per_frame floor-steady "$floor" 10000)
read -r busy busyFrames _ busyLines < <(per_frame busy "$frame" 2000)
read -r busyFloor _ _ _ < <(per_frame floor-busy "$floor" 2000)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2fx", a / b}'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.1f", a - b}'; }

printf 'Instructions per frame (callgrind, inside ATSmaster::Elapse)\n'
printf '  %-11s %8s %10s %10s %14s %12s\n' workload frames 'Ir/frame' 'x floor' 'stderr lines' 'rest x floor'
printf '  %-11s %8d %10.1f %10s %14.1f %12s\n' 'demo drive' "$demoFrames" "$demo" '-' "$demoLines" '-'
printf '  %-11s %8d %10.1f %10s %14.1f %12s\n' steady "$steadyFrames" "$steady" \
  "$(ratio "$steady" "$steadyFloor")" "$steadyLines" "$(ratio "$(minus "$steady" "$steadyLines")" "$steadyFloor")"
printf '  %-11s %8d %10.1f %10s %14.1f %12s\n' busy "$busyFrames" "$busy" \
  "$(ratio "$busy" "$busyFloor")" "$busyLines" "$(ratio "$(minus "$busy" "$busyLines")" "$busyFloor")"
printf '  floors (FloorFrame::run): steady %.1f, busy %.1f Ir/frame\n' "$steadyFloor" "$busyFloor"
printf '  demo drive: %d Ir in %d frames\n' "$demoIr" "$demoFrames"
