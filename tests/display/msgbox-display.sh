#!/usr/bin/env bash
# The plug-in DLL's message box on a real X display: starts Xvfb on a free
# display, runs lumorax_msgboxcheck under Wine on it, finds the host's box and
# checks its caption and what the host read from it, proves that the host
# waits inside the plug-in call while the box is open, keeps a screenshot,
# presses OK and checks that the host then goes on with its frames and ends
# normally.
#   msgbox-display.sh WINE_RUN HOST MODE PLUGIN CAPTION TEXT LAST_FRAME SHOTS [GLYPHCHECK]
# WINE_RUN is cmake/wine-run, HOST the Windows test host, MODE and PLUGIN its
# arguments, CAPTION and TEXT what the box must show (with one OK button, the
# error icon, and kept above other windows), LAST_FRAME the number of
# the host's last frame, SHOTS the folder for the screenshot. With GLYPHCHECK
# (tests/display/glyphs.sh) the box's text must be drawn in glyphs, not in
# empty boxes. Exit 0 on success, 77 when the X tools are not installed.
set -uo pipefail
wine_run="$1" host="$2" mode="$3" plugin="$4" caption="$5" text="$6" last_frame="$7" shots="$8"
glyphcheck="${9:-}"

hold_ms=1500        # how long the box is left open before OK, ms
window_wait_s=90    # longest wait for the box to appear, s (a cold Wine start)
exit_wait_s=30      # longest wait for the host to end after OK, s

for tool in Xvfb xdotool xwd convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (packages xvfb, xdotool, x11-apps, imagemagick)"
        exit 77
    fi
done

work="$(mktemp -d)"
xvfb_pid="" host_pid=""
# The host's output so far, without the carriage returns of Windows text mode.
out() {
    tr -d '\r' <"$work/out"
}
fail() {
    echo "FAIL: $*"
    if [ -s "$work/out" ]; then
        echo "--- host output"
        out
    fi
    if [ -s "$work/err" ]; then
        echo "--- host errors"
        cat "$work/err"
    fi
    exit 1
}
cleanup() {
    if [ -n "$host_pid" ] && kill -0 "$host_pid" 2>/dev/null; then
        kill "$host_pid" 2>/dev/null
    fi
    # Let the prefix's Wine processes end while their display still exists.
    timeout 20 wineserver -w >/dev/null 2>&1 || wineserver -k >/dev/null 2>&1
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$repo/build/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
mkdir -p "$shots"

# Wine picks its display driver when its server starts, so the host must be
# the first Wine program of a new server: wait until the prefix's server from
# earlier tests has ended. The prefix is created first, with no display.
"$(dirname "$wine_run")/wine-prefix" || fail "cannot create the Wine prefix $WINEPREFIX"
timeout 30 wineserver -w >/dev/null 2>&1 || wineserver -k >/dev/null 2>&1

# Xvfb chooses a free display number itself and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=":$(tr -d '[:space:]' <"$work/display")"
export DISPLAY="$display"

LUMORAX_WINE_DISPLAY="$display" "$wine_run" "$host" "$mode" "$plugin" >"$work/out" 2>"$work/err" </dev/null &
host_pid=$!

# The box: a visible window of the host's Windows process (Wine runs the
# program in a process of its own, so it is known by its command line). Found
# by process rather than by caption, so a box with another caption is
# reported as such.
host_name="$(basename "$host")"
box_window() {
    local w pid
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        pid="$(xdotool getwindowpid "$w" 2>/dev/null)" || continue
        if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF "$host_name"; then
            echo "$w"
            return
        fi
    done
}
window=""
deadline=$((SECONDS + window_wait_s))
while [ -z "$window" ]; do
    window="$(box_window)"
    [ -n "$window" ] && break
    kill -0 "$host_pid" 2>/dev/null || fail "the host ended without showing a message box (no wait)"
    [ "$SECONDS" -lt "$deadline" ] || fail "no message box appeared within $window_wait_s s"
    sleep 0.2
done
shown="$(xdotool getwindowname "$window" 2>/dev/null)"
[ "$shown" = "$caption" ] || fail "the box's caption is \"$shown\", not \"$caption\""
echo "ok: a box captioned \"$shown\" on display $display"
# The host's own look at the box through the window system.
expected="box: caption=$caption text=$text buttons=OK topmost=yes icon=error"
for _ in $(seq 100); do
    out | grep -q '^box: ' && break
    sleep 0.1
done
seen="$(out | grep '^box: ')" || fail "the host did not see its box"
[ "$seen" = "$expected" ] || fail "the box is not as it should be: \"$seen\", expected \"$expected\""
echo "ok: $seen"

# The host must be inside the plug-in call for as long as the box is open.
out | grep -q '^waiting: ' || fail "a box appeared before the host's call"
sleep "$(awk "BEGIN { print $hold_ms / 1000 }")"
kill -0 "$host_pid" 2>/dev/null || fail "the host ended while the box was open (no wait)"
if out | grep -q '^returned'; then
    fail "the plug-in call returned while the box was open (no wait)"
fi
echo "ok: the host waits in \"$(out | sed -n 's/^waiting: //p')\" while the box is open"

shot="$shots/msgbox-$mode.png"
xwd -silent -id "$window" | convert xwd:- "$shot" || fail "no screenshot of the box"
echo "ok: screenshot $shot"
if [ -n "$glyphcheck" ]; then
    bash "$glyphcheck" "$shot" || fail "the box's text shows no glyphs (screenshot $shot)"
fi

# OK: the box's default button takes Return once the box has the focus.
xdotool windowfocus --sync "$window" key Return 2>/dev/null
deadline=$((SECONDS + exit_wait_s))
while kill -0 "$host_pid" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
        fail "the host did not go on within $exit_wait_s s after OK"
    fi
    sleep 0.2
done
wait "$host_pid"
status=$?
host_pid=""
[ "$status" -eq 0 ] || fail "the host ended with status $status"
waited="$(out | sed -n 's/^returned after \([0-9]*\) ms$/\1/p')"
[ -n "$waited" ] || fail "the plug-in call never returned"
[ "$waited" -ge "$hold_ms" ] || fail "the plug-in call returned after $waited ms, before OK"
out | grep -q "^frame $last_frame\$" || fail "the host's frames stopped before frame $last_frame"
out | grep -q '^done$' || fail "the host did not end normally"
echo "ok: after OK (call returned after $waited ms) the host ran to frame $last_frame and ended"
