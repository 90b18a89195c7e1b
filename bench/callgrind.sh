#!/usr/bin/env bash
# Instructions per frame under valgrind's callgrind: stable where wall-clock
# timings are not. Counts only inside ATSmaster::Elapse (the frame) or
# FloorFrame::run (its floor), divided by the frames that lumorax_drive ran.
#
#   bench/callgrind.sh [build-dir]              the table of bench/PERFORMANCE.md
#   bench/callgrind.sh before-dir after-dir     two builds side by side, one run
#   bench/callgrind.sh --check ceilings build-dir
#       fails (exit 1) when a case of the ceilings file costs more than 5 %
#       above its ceiling; exit 77 (skipped) without valgrind
#
# The build dir must hold a Release build of a tree with this bench/ folder
# (default: build/bench-release); bench/compare.sh builds an earlier revision
# that way for the before column.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
check=
if [[ ${1:-} == --check ]]; then
  check=$2
  shift 2
fi
builds=("${@:-$here/../build/bench-release}")

command -v valgrind >/dev/null || {
  echo "valgrind is not installed (Debian: valgrind)" >&2
  exit 77
}
for build in "${builds[@]}"; do
  if [[ ! -x $build/bench/lumorax_drive ]]; then
    echo "no $build/bench/lumorax_drive: build it first, e.g." >&2
    echo "  cmake -S $here/.. -B $build -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target lumorax_drive" >&2
    exit 1
  fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Frames per workload: whole cycles of the busy frame's blinks (1.3 s frames
# against 500 ms blinks repeat every 5 frames), so each average is exact.
declare -A frames=([steady]=10000 [busy]=2000 [pending500]=2000)

# Runs one workload of one build under callgrind, collecting only inside $3;
# prints "Ir/frame frames Ir stderr-lines/frame Events-performed/frame" (the
# last -1 where the drive does not count them).
per_frame() {
  local build=$1 mode=$2 fn=$3 n=${4:-}
  local file=$out/$(basename "$build")-$mode.out
  local report
  report=$(valgrind --tool=callgrind --callgrind-out-file="$file" --collect-atstart=no \
             --toggle-collect="$fn" "$build/bench/lumorax_drive" "$mode" $n 2>/dev/null)
  local count performed ir
  count=$(awk '/^frames /{print $2}' <<<"$report")
  performed=$(awk '/^performed /{print $2}' <<<"$report")
  ir=$(awk '/^(summary|totals):/{print $2; exit}' "$file")
  if [[ -z $count || -z $ir || $count -eq 0 ]]; then
    echo "callgrind run for $mode gave no count" >&2
    exit 1
  fi
  # What the one stderr line per performed Event costs inside the frame: the
  # whole of the function that writes it where the build has one (its call
  # set-up included), else the stdio calls themselves (earlier revisions).
  local lines
  lines=$(callgrind_annotate --inclusive=yes --threshold=100 "$file" 2>/dev/null |
          awk '$NF ~ /\]$/ && $(NF-1) ~ /:lumorax::writeDoCalledLine\(\)$/ {
                 gsub(",", "", $1); own += $1 }
               $NF ~ /\]$/ && ($(NF-1) ~ /:fwrite$/ || $(NF-1) ~ /:fflush$/ || $(NF-1) ~ /:fputs$/) {
                 gsub(",", "", $1); stdio += $1 }
               END { print (own > 0 ? own : stdio) + 0 }')
  awk -v ir="$ir" -v n="$count" -v l="$lines" -v p="${performed:--1}" \
    'BEGIN{printf "%.1f %d %d %.1f %s\n", ir / n, n, ir, l / n, p}'
}

frame='lumorax::ATSmaster::Elapse(*'
floor='lumorax::bench::FloorFrame::run(*'

if [[ -n $check ]]; then
  build=${builds[0]}
  status=0
  while read -r name ceiling _; do
    [[ -z $name || $name == \#* ]] && continue
    if [[ -z ${frames[$name]:-} ]]; then
      echo "unknown case '$name' in $check" >&2
      exit 1
    fi
    read -r ir _ < <(per_frame "$build" "$name" "$frame" "${frames[$name]}")
    verdict=$(awk -v ir="$ir" -v c="$ceiling" 'BEGIN{
      printf "%s %+.1f%%", (ir > c * 1.05 ? "OVER" : "ok"), 100 * (ir - c) / c }')
    printf '%-11s %10.1f Ir/frame, ceiling %8d: %s\n' "$name" "$ir" "$ceiling" "$verdict"
    [[ $verdict == OVER* ]] && status=1
  done <"$check"
  exit $status
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2fx", a / b}'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.1f", a - b}'; }
divide() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.1f", a / b}'; }

# One row per workload and build: Ir/frame, x floor, stderr lines, the rest
# against the floor, Events performed and the rest per performed Event.
report() {
  local build=$1 label=$2
  local demo demoFrames demoIr demoLines
  read -r demo demoFrames demoIr demoLines _ < <(per_frame "$build" demo "$frame")
  printf '  %-16s %-10s %9.1f %8s %8.1f %8s %6s %9s\n' 'demo drive' "$label" "$demo" '-' \
    "$demoLines" '-' '-' '-'
  local mode ir lines floorIr performed rest
  for mode in steady busy pending500; do
    read -r ir _ _ lines performed < <(per_frame "$build" "$mode" "$frame" "${frames[$mode]}")
    read -r floorIr _ _ _ _ < <(per_frame "$build" "floor-$mode" "$floor" "${frames[$mode]}")
    rest=$(minus "$ir" "$lines")
    perEvent=-
    if awk -v p="$performed" 'BEGIN{exit !(p > 0)}'; then
      perEvent=$(divide "$rest" "$performed")
    fi
    printf '  %-16s %-10s %9.1f %8s %8.1f %8s %6.1f %9s   (floor %.1f)\n' "$mode" "$label" "$ir" \
      "$(ratio "$ir" "$floorIr")" "$lines" "$(ratio "$rest" "$floorIr")" "$performed" \
      "$perEvent" "$floorIr"
  done
}

printf 'Instructions per frame (callgrind, inside ATSmaster::Elapse; floors inside FloorFrame::run)\n'
printf '  %-16s %-10s %9s %8s %8s %8s %6s %9s\n' workload build 'Ir/frame' 'x floor' \
  'stderr' 'rest x' 'Events' 'rest/Evt'
if [[ ${#builds[@]} -eq 1 ]]; then
  report "${builds[0]}" "$(basename "${builds[0]}")"
else
  report "${builds[0]}" before
  report "${builds[1]}" after
fi
printf '  stderr: Ir of the "Event::Do called." lines (writeDoCalledLine, or fwrite and fflush);\n'
printf '  rest = Ir/frame - stderr;\n'
printf '  Events: performed per frame; rest/Evt: rest per performed Event\n'
