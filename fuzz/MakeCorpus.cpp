// Writes the seed corpus of the fuzz target into the folder given as the only
// argument: one input per capability of the host interface, so the fuzzer
// starts from sessions that already reach every beacon family, every screen's
// keys, the doors, the handles, odd floats and time jumps.
#include <cstdio>
#include <limits>
#include <string>

#include "fuzz/Harness.h"

namespace {

using lumorax::BeaconData;
using lumorax::VehicleSpec;
using lumorax::VehicleState;
using lumorax::fuzz::Writer;
namespace f = lumorax::fuzz;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint16_t kFrameMs = 16;

// The host's usual start: 8 service notches, 6 cars, a few frames at rest.
Writer started(uint8_t cars = 6) {
    Writer w;
    w.compactSpec(8, cars);
    for (int i = 0; i < 3; ++i) {
        w.tick(kFrameMs);
    }
    return w;
}

Writer frames(Writer w, int n, int16_t speedTenths = 0, int16_t current = 0,
              uint16_t ms = kFrameMs) {
    for (int i = 0; i < n; ++i) {
        w.tick(ms, speedTenths, current);
    }
    return w;
}

// Long waits (door sequences, held keys) in coarse frames, so the seeds stay
// short enough for the fuzzer's input length.
constexpr uint16_t kCoarseMs = 320;
Writer wait(Writer w, int32_t ms, int16_t speedTenths = 0) {
    return frames(w, ms / kCoarseMs, speedTenths, 0, kCoarseMs);
}

Writer callsBeforeSpec() {
    Writer w;
    w.tick(kFrameMs, 400, 200);
    w.press(0).press(3).press(12).press(1).press(13).press(9);
    w.compactBeacon(100, 0, 80, 0).compactBeacon(121, 0, 50, 0).compactBeacon(137, 0, 0, 1);
    w.signal(2);
    w.op(f::kOpDoorOpen).op(f::kOpDoorClose);
    w.call(f::kOpSetPower, 3).call(f::kOpSetBrake, 2).call(f::kOpSetReverser, 1);
    w.call(f::kOpInitialize, 0);
    return frames(w, 4, 400, 200);
}

Writer repeatedSetUp() {
    Writer w = started();
    w.spec(VehicleSpec{8, 5, 1, 4, 4}).call(f::kOpInitialize, 1).call(f::kOpInitialize, 2);
    w = frames(w, 2);
    w.spec(VehicleSpec{5, 5, 1, 4, 10}).call(f::kOpInitialize, -1);
    w = frames(w, 2);
    w.compactSpec(8, 6).compactSpec(8, 6);
    return frames(w, 2);
}

Writer oddVehicleSpecs() {
    Writer w;
    const VehicleSpec specs[] = {{0, 0, 0, 0, 0},
                                 {-1, -1, -1, -1, -1},
                                 {kMax, kMax, kMax, kMax, kMax},
                                 {kMin, kMin, kMin, kMin, kMin},
                                 {8, 5, 1, 4, 86},
                                 {8, 5, 1, 4, 9}};
    for (const VehicleSpec& s : specs) {
        w.spec(s).call(f::kOpInitialize, 0);
        w = frames(w, 2);
        w.press(8).press(2).call(f::kOpSetPower, 3);
        w.op(f::kOpDoorOpen);
        w = frames(w, 2);
        w.op(f::kOpDoorClose);
        w = frames(w, 2);
    }
    return w;
}

Writer loadDisposeVersion() {
    Writer w = started();
    w.op(f::kOpLoad).op(f::kOpGetPluginVersion).op(f::kOpDispose).op(f::kOpLoad);
    w.call(f::kOpHornBlow, 0).call(f::kOpHornBlow, 1).call(f::kOpHornBlow, kMin);
    return frames(w, 2);
}

Writer ownBeacons() {
    Writer w = started();
    for (int32_t type = 100; type <= 111; ++type) {
        for (int16_t optional : {-1, 0, 1, 2, 3, 45}) {
            w.compactBeacon(type, 0, 80, optional);
            w = frames(w, 1, 300);
        }
    }
    w.compactBeacon(100, 0, 30, 0).compactBeacon(100, 1, 45, 0).compactBeacon(100, 2, 100, 0);
    w.compactBeacon(108, 0, 0, 3).press(13).press(7).press(8).compactBeacon(108, 0, 0, 0);
    w.signal(2);
    return frames(w, 30, 300, 100);
}

Writer protectionBeacons() {
    Writer w = started();
    for (int32_t type = 112; type <= 130; ++type) {
        w.compactBeacon(type, 3, 60, 0);
        w = frames(w, 1, 200);
    }
    // 121 at step 0 with optional 0 raises the recorded brake; other kinds cap.
    w.call(f::kOpSetBrake, 9).compactBeacon(121, 0, 40, 0);
    w = frames(w, 2);
    w.signal(9);
    for (int16_t kind : {0, 1, 2, 3, 4}) {
        for (int8_t signal : {0, 1, 3, 5}) {
            w.signal(9).compactBeacon(121, signal, 40, kind);
            w = frames(w, 1, 500);
        }
    }
    w.compactBeacon(130, 0, 0, 6).signal(1).compactBeacon(130, 0, 0, 3).signal(1);
    return frames(w, 40, 500);
}

Writer monitorBeacons() {
    Writer w = started();
    w.compactBeacon(132, 0, 0, 7).compactBeacon(133, 0, 0, 9);
    for (int16_t station : {12, 13, 14, 0, 255, 256, -1, 300}) {
        w.compactBeacon(134, 0, 0, station);
    }
    w.compactBeacon(131, 0, 0, 0);
    w.compactBeacon(135, 0, 0, 2).compactBeacon(136, 0, 0, -3);
    w.op(f::kOpDoorOpen);
    w = wait(w, 6400);
    w.op(f::kOpDoorClose);
    w = wait(w, 6400, 300);
    w.compactBeacon(137, 0, 0, 0).compactBeacon(137, 0, 0, 1);
    return frames(w, 10);
}

Writer beaconsOutsideTheFamilies() {
    Writer w = started();
    for (int32_t type : {kMin, -1, 0, 1, 99, 138, 139, 140, kMax}) {
        w.beacon(BeaconData{type, 0, 50.0f, 0});
    }
    w.beacon(BeaconData{100, kMin, kNan, kMax}).beacon(BeaconData{121, kMax, kInf, kMin});
    w.beacon(BeaconData{134, 0, -kInf, kMax}).beacon(BeaconData{106, 0, 1e30f, kMin});
    return frames(w, 4, 300);
}

Writer signals() {
    Writer w = started();
    for (int32_t aspect : {kMin, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, kMax}) {
        w.call(f::kOpSetSignal, aspect);
        w = frames(w, 2, 400);
    }
    w.compactBeacon(101, 0, 0, 0);
    for (int32_t aspect : {kMin, -2, -1, 0, 1, 2, 3, 4, kMax}) {
        w.call(f::kOpSetSignal, aspect);
        w = frames(w, 2, 400);
    }
    return w;
}

Writer keysNormalScreen() {
    Writer w = started();
    w.call(f::kOpSetBrake, 9);
    for (uint8_t key = 0; key < 32; ++key) {
        w.press(key);
        w = frames(w, 1);
    }
    for (int32_t key : {-1, 16, kMin, kMax}) {
        w.call(f::kOpKeyDown, key).call(f::kOpKeyUp, key);
    }
    // Key 0 held across 7000 ms, and key 3 at 0.0 km/h after an alarm.
    w.key(0, false);
    w = wait(w, 7040);
    w.key(0, true);
    w.signal(0);
    w = frames(w, 20, 300);
    w = frames(w, 20, 0);
    w.press(3).signal(2);
    return frames(w, 20, 100);
}

Writer keysDoorControlScreen() {
    Writer w = started();
    for (uint8_t key : {1, 2, 3, 4, 9, 12, 13, 15}) {
        w.press(12).press(key);
        w = frames(w, 2);
    }
    w.press(12).press(3).press(1);
    w.call(f::kOpKeyDown, kMax).call(f::kOpKeyDown, -1);
    return frames(w, 4);
}

Writer keysSettingMenu() {
    Writer w = started();
    w.compactBeacon(108, 0, 0, 4);
    w.press(13);
    for (uint8_t key : {1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 3, 4}) {
        w.press(key);
        w = frames(w, 8, 0, 0, 80);
    }
    w.press(2);
    w.press(13).press(5).press(5).call(f::kOpSetPower, 1);
    w.compactBeacon(107, 0, 0, 120).press(13).press(6).press(5).press(5);
    w.compactBeacon(107, 0, 0, -9).press(13).press(6).press(5).press(5);
    return frames(w, 60);
}

Writer hostDoors() {
    Writer w = started();
    for (int16_t code : {-1, 1, 2, -2, 3, -3, 0, 7}) {
        w.compactBeacon(135, 0, 0, code).compactBeacon(136, 0, 0, code);
        w.op(f::kOpDoorOpen);
        w = wait(w, 6400);
        w.call(f::kOpSetPower, 2);
        w.op(f::kOpDoorClose);
        w = wait(w, 6400);
        w.call(f::kOpSetPower, 2);
    }
    w.op(f::kOpDoorOpen).op(f::kOpDoorOpen).op(f::kOpDoorClose).op(f::kOpDoorClose);
    return frames(w, 10);
}

Writer driverDoorKeys() {
    Writer w = started();
    w.compactBeacon(137, 0, 0, 1);
    for (int i = 0; i < 2; ++i) {
        w.press(11);
        w = wait(w, 6400);
        w.key(9, false);
        w = frames(w, 20);
        w.key(9, true);
        w.press(10);
        w = wait(w, 9600);
    }
    w.compactBeacon(137, 0, 0, 0).press(11).press(10);
    return frames(w, 10);
}

Writer oddFloats() {
    Writer w = started();
    const float values[] = {kNan, kInf, -kInf, -0.0f, 1e-45f, 3.4e38f, -3.4e38f};
    int32_t time = 1000;
    for (float v : values) {
        VehicleState s{};
        s.location = static_cast<double>(v);
        s.speed = v;
        s.time = time;
        s.bcPressure = s.mrPressure = s.erPressure = s.bpPressure = s.sapPressure = v;
        s.current = v;
        w.elapse(s);
        w.press(13).press(3).press(8).press(2);
        w.beacon(BeaconData{100, 0, v, 0}).beacon(BeaconData{121, 0, v, 1});
        w.op(f::kOpDoorOpen);
        time += kFrameMs;
        s.time = time;
        w.elapse(s);
        w.op(f::kOpDoorClose);
        time += kFrameMs;
    }
    VehicleState s{};
    s.location = std::numeric_limits<double>::quiet_NaN();
    s.time = time;
    w.elapse(s);
    s.location = std::numeric_limits<double>::infinity();
    w.elapse(s);
    return w;
}

Writer timeJumps() {
    Writer w = started();
    // Repeating lamps, a pending door sound and chimes, then the clock jumps.
    w.compactBeacon(105, 0, 0, 1).press(13).op(f::kOpDoorOpen).op(f::kOpDoorClose);
    w = frames(w, 3);
    const int32_t times[] = {60000,    30000, kMax - 5000, kMax, kMax, kMin,
                             kMin + 1, -1,    0,           kMax, 0,    1000};
    for (int32_t t : times) {
        VehicleState s{};
        s.time = t;
        w.elapse(s);
        w.press(0).op(f::kOpDoorOpen).op(f::kOpDoorClose).press(7);
        w = frames(w, 2);
    }
    return w;
}

Writer handles() {
    Writer w = started(4);
    for (int32_t notch : {0, 1, 2, 3, 5, 8, 9, -1, kMin, kMax}) {
        w.call(f::kOpSetPower, notch).call(f::kOpSetBrake, notch);
        w.call(f::kOpSetReverser, notch);
        w = frames(w, 2);
        w.signal(9);
        w = frames(w, 2, 200);
        w.signal(1);
        w = frames(w, 2, 200);
    }
    return w;
}

Writer overspeedAlarm() {
    Writer w = started();
    w.signal(2);
    w = frames(w, 30, 500, 300);
    w = frames(w, 30, 0, 0);
    w.press(3);
    w = frames(w, 30, 250, 100);
    w.signal(9);
    w = frames(w, 30, 0, 0);
    w.compactBeacon(100, 0, 80, 0);
    return frames(w, 60, 400, -200);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    struct Seed {
        const char* name;
        Writer input;
    };
    const Seed seeds[] = {
        {"calls-before-vehicle-spec", callsBeforeSpec()},
        {"repeated-initialize-and-vehicle-spec", repeatedSetUp()},
        {"odd-vehicle-specs", oddVehicleSpecs()},
        {"load-dispose-version-horn", loadDisposeVersion()},
        {"beacons-own-protection-100-111", ownBeacons()},
        {"beacons-further-protection-112-130", protectionBeacons()},
        {"beacons-monitor-and-doors-131-137", monitorBeacons()},
        {"beacons-outside-the-families", beaconsOutsideTheFamilies()},
        {"signals-both-tables", signals()},
        {"keys-normal-screen", keysNormalScreen()},
        {"keys-door-control-screen", keysDoorControlScreen()},
        {"keys-setting-menu", keysSettingMenu()},
        {"doors-host-every-side-code", hostDoors()},
        {"doors-driver-keys", driverDoorKeys()},
        {"floats-nan-inf", oddFloats()},
        {"time-jumps-forward-backward-limits", timeJumps()},
        {"handles-power-brake-reverser", handles()},
        {"overspeed-alarm-and-acknowledge", overspeedAlarm()},
    };
    for (const Seed& s : seeds) {
        const std::string path = std::string(argv[1]) + "/" + s.name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr || std::fwrite(s.input.bytes.data(), 1, s.input.bytes.size(), out) !=
                                  s.input.bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::fclose(out);
    }
    return 0;
}
