#!/usr/bin/env bash
# The WebAssembly frame against the native frame: bench's steady and busy
# frames timed by one program (FrameTimer.cpp), built natively with g++ -O3
# against the native 64-bit build's core and for WebAssembly by the wasm
# preset, run one after the other on this machine, stderr sent away in both.
#   host/web/frame-ratio.sh        (after the native64 and wasm builds)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$ROOT"
native=build/wasm/frame-timer-native
wasm=build/wasm/host/web/lumorax_frame_timer.js
[ -f build/native64/liblumorax_core.a ] || { echo "build the native64 preset first" >&2; exit 1; }
[ -f "$wasm" ] || { echo "build the wasm preset first" >&2; exit 1; }
g++ -std=c++17 -O3 -DNDEBUG -I. -Itests host/web/FrameTimer.cpp bench/Scenarios.cpp \
    build/native64/liblumorax_core.a -o "$native"
native_out="$("$native" 2>/dev/null)"
wasm_out="$(node "$wasm" 2>/dev/null)"
n_steady="$(awk '/^steady/{print $2}' <<<"$native_out")"
n_busy="$(awk '/^busy/{print $2}' <<<"$native_out")"
w_steady="$(awk '/^steady/{print $2}' <<<"$wasm_out")"
w_busy="$(awk '/^busy/{print $2}' <<<"$wasm_out")"
echo "frame   native ns   wasm (node $(node --version)) ns   wasm/native"
awk -v n="$n_steady" -v w="$w_steady" 'BEGIN{printf "steady  %9.1f   %9.1f   %.2fx\n", n, w, w/n}'
awk -v n="$n_busy" -v w="$w_busy" 'BEGIN{printf "busy    %9.1f   %9.1f   %.2fx\n", n, w, w/n}'
