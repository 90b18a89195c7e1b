// The functions the page calls in the module (through cwrap): one live cab
// per module instance. Strings returned stay valid until the next call of
// the same function.
#include <emscripten/emscripten.h>

#include <string>

#include "host/scenario/CabNames.h"
#include "host/web/LiveCab.h"

using lumorax::scenario::LiveCab;
using lumorax::scenario::LiveInput;

namespace {

LiveCab gCab;
std::string gError;
std::string gText;

// Time, location, speed and current of the latest frame, the handles it
// returned, the driver's notches, the host's doors, the next frame's length
// and whether the session has finished.
constexpr int kStateFields = 13;
double gState[kStateFields];

const char* keep(std::string text) {
    gText = std::move(text);
    return gText.c_str();
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int lmx_live_open(const char* path, const char* text, double calendar) {
    gError.clear();
    return gCab.open(path, text, static_cast<int64_t>(calendar), &gError) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* lmx_live_error() {
    return gError.c_str();
}

EMSCRIPTEN_KEEPALIVE int lmx_live_frame() {
    return gCab.frame() ? 1 : 0;
}

// kind: 0 power, 1 brake, 2 reverser, 3 key down, 4 key up, 5 horn.
EMSCRIPTEN_KEEPALIVE void lmx_live_input(int kind, int value) {
    if (kind >= 0 && kind <= static_cast<int>(LiveInput::HornBlow)) {
        gCab.input(static_cast<LiveInput>(kind), value);
    }
}

EMSCRIPTEN_KEEPALIVE void lmx_live_finish() {
    gCab.finish();
}

EMSCRIPTEN_KEEPALIVE const int32_t* lmx_live_panel() {
    return gCab.panel();
}

EMSCRIPTEN_KEEPALIVE const int32_t* lmx_live_sound() {
    return gCab.sound();
}

EMSCRIPTEN_KEEPALIVE const double* lmx_live_state() {
    const auto& s = gCab.state();
    const auto& h = gCab.handles();
    const auto& d = gCab.driver();
    const double values[kStateFields] = {
        static_cast<double>(s.time),     s.location,
        static_cast<double>(s.speed),    static_cast<double>(s.current),
        static_cast<double>(h.brake),    static_cast<double>(h.power),
        static_cast<double>(h.reverser), static_cast<double>(h.constantSpeed),
        static_cast<double>(d.brake),    static_cast<double>(d.power),
        d.doorsOpen ? 1.0 : 0.0,         static_cast<double>(gCab.frameMs()),
        gCab.finished() ? 1.0 : 0.0};
    for (int i = 0; i < kStateFields; ++i) {
        gState[i] = values[i];
    }
    return gState;
}

EMSCRIPTEN_KEEPALIVE const char* lmx_live_take_log() {
    return keep(gCab.takeLog());
}

EMSCRIPTEN_KEEPALIVE const char* lmx_live_take_messages() {
    return keep(gCab.takeMessages());
}

EMSCRIPTEN_KEEPALIVE const char* lmx_live_trace() {
    return keep(gCab.trace());
}

EMSCRIPTEN_KEEPALIVE const char* lmx_live_replay() {
    return keep(gCab.replayScenario());
}

// The cab interface's names of slots, keys and beacons, as the timeline page
// reads them (JSON).
EMSCRIPTEN_KEEPALIVE const char* lmx_cab_names() {
    return keep(lumorax::scenario::cabNamesJson());
}
}
