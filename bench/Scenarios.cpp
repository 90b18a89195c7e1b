#include "bench/Scenarios.h"

#include <cstddef>

#include "bench/QueueView.h"
#include "plugin/ATSmaster.h"

namespace lumorax::bench {

namespace {
// Keys, by the screen they act on.
constexpr int32_t kKeyHeldSound = 0;
constexpr int32_t kKeyMenuConfirm = 1; // setting menu
constexpr int32_t kKeyMenuClose = 2;   // setting menu
constexpr int32_t kKeyChime = 7;       // normal screen
constexpr int32_t kKeyMenuItem3 = 9;   // setting menu: item 3
constexpr int32_t kKeyMenuItem5 = 11;  // setting menu: item 5
constexpr int32_t kKeyOpenMenu = 13;   // normal screen, at standstill
constexpr int32_t kKeySwitchLamp = 15; // normal screen

// Beacon types.
constexpr int32_t kBeaconApproach = 100;
constexpr int32_t kBeaconOwnMode = 101;
constexpr int32_t kBeaconStopDelay = 103;
constexpr int32_t kBeaconLamp = 105;
constexpr int32_t kBeaconSpeedLimit = 106;
constexpr int32_t kBeaconPattern = 108;
constexpr int32_t kBeaconRouteChange = 131;
constexpr int32_t kBeaconDisplayA = 132;
constexpr int32_t kBeaconDisplayB = 133;
constexpr int32_t kBeaconRouteStation = 134;
constexpr int32_t kBeaconOpenSides = 135;
constexpr int32_t kBeaconCloseSides = 136;
constexpr int32_t kBeaconDoorControl = 137;

// Beacon option values.
constexpr int32_t kLampOff = 0;
constexpr int32_t kLampBlinkWithLimit = 1;
constexpr int32_t kPatternEnd = 0;
constexpr int32_t kDoorControlOn = 1;
constexpr int32_t kOpenSide0ThenSide1 = -2;
constexpr int32_t kLineLimitKmh = 90;  // type 106: step 5 in limit mode
constexpr int32_t kRouteDisplayA = 21; // type 132: panel 152 at the route change
constexpr int32_t kRouteDisplayB = 4;  // type 133: panel 153 at the route change
constexpr int32_t kExpectedItem3 = 3;  // type 108: the route expects menu item 3
constexpr int32_t kExpectedItem5 = 5;  // type 108: the route expects menu item 5
constexpr int32_t kBurstStationA = 12; // type 134: stations of a next route
constexpr int32_t kBurstStationB = 13;
constexpr int32_t kApproachAspect = 2; // type 100: signal aspect, step 4 at any distance
constexpr float kApproachDistanceM = 300.0f;
constexpr int32_t kCloseSide0ThenSide1 = 3;

// Signal aspects.
constexpr int32_t kDefaultAspectClear = 7; // default table: step 5
constexpr int32_t kOwnAspectStep4 = 3;     // own table: step 4

constexpr int32_t kPowerNotch = 4;
constexpr int32_t kBrakeNotch = 4;
constexpr int32_t kDoorsOpenMs = 6000; // past the door sound's 5000 ms start

void beacon(Driver& d, int32_t type, int32_t signal, float distance, int32_t optional) {
    d.master->SetBeaconData(BeaconData{type, signal, distance, optional});
}

void pressKey(Driver& d, int32_t key) {
    d.master->KeyDown(key);
    d.master->KeyUp(key);
}
} // namespace

void setUpVehicle(Driver& d) {
    // Away from location 0, which the door routine would take for "no door
    // movement yet".
    constexpr double kStartLocationM = 600.0;
    d.state.location = kStartLocationM;
    d.setUp(kBrakeNotches, kCars);
    d.master->monitor.rng.seed(kDefaultSeed);
    d.tick(); // arms the event queue
    d.tick(); // the formation reaches the panel
}

void prepareSteady(Driver& d) {
    setUpVehicle(d);
    // One door movement at the start so the distance counter is driven.
    d.master->DoorOpen();
    d.runFor(kDoorsOpenMs);
    d.master->DoorClose();
    d.runFor(kSettleMs);
    d.master->SetSignal(kDefaultAspectClear);
    d.master->SetBrake(0);
    d.master->SetPower(kPowerNotch);
    d.state.speed = kCruiseKmh;
    d.state.current = kCruiseCurrentA;
    d.runFor(kSettleMs);
}

void doorCloseBetweenFrames(Driver& d) {
    d.master->DoorClose();
}

Handles busyFrame(Driver& d) {
    return d.tick(kBusyFrameGapMs);
}

void prepareBusy(Driver& d) {
    setUpVehicle(d);
    // The opening comes first: it drops every clearable Event, the pattern
    // warning's among them.
    d.master->DoorOpen();
    d.runFor(kDoorsOpenMs);
    beacon(d, kBeaconOwnMode, 0, 0.0f, 0);
    d.master->SetSignal(kOwnAspectStep4);
    pressKey(d, kKeyOpenMenu);
    d.tick();
    pressKey(d, kKeyMenuItem3); // cursor on item 3, not confirmed: its lamp blinks
    d.tick();
    beacon(d, kBeaconPattern, 0, 0.0f, kExpectedItem5);
    d.master->SetSignal(kOwnAspectStep4); // mismatch at step 4: the warning blinks
    d.runFor(2 * kBusyFrameGapMs);
    doorCloseBetweenFrames(d);
    busyFrame(d);
}

void prepareManyPending(Driver& d) {
    prepareBusy(d);
    doorCloseBetweenFrames(d);
    // Door-lamp writes, spread over the lamps of both sides and 100 ms apart.
    constexpr int32_t kFirstDoorLamp = 188;
    constexpr int32_t kDoorLamps = 14;
    constexpr int32_t kSpacingMs = 100;
    const int32_t first = d.state.time + kFarAheadMs;
    const int32_t waiting = static_cast<int32_t>(pendingEventList(d.master->eventQueue).size());
    for (int32_t i = 0; i < kManyPending - waiting; ++i) {
        d.master->eventQueue.add(first + i * kSpacingMs, kOnce, kFirstDoorLamp + i % kDoorLamps,
                                 i % 2, true);
    }
    busyFrame(d);
}

void beaconBurst(Driver& d) {
    beacon(d, kBeaconApproach, kApproachAspect, kApproachDistanceM, 0);
    beacon(d, kBeaconOwnMode, 0, 0.0f, 0);
    beacon(d, kBeaconStopDelay, 0, 0.0f, 0);
    beacon(d, kBeaconLamp, 0, 0.0f, kLampBlinkWithLimit);
    beacon(d, kBeaconSpeedLimit, 0, 0.0f, kLineLimitKmh);
    beacon(d, kBeaconPattern, 0, 0.0f, kExpectedItem3);
    beacon(d, kBeaconRouteChange, 0, 0.0f, 0);
    beacon(d, kBeaconDisplayA, 0, 0.0f, kRouteDisplayA);
    beacon(d, kBeaconDisplayB, 0, 0.0f, kRouteDisplayB);
    beacon(d, kBeaconRouteStation, 0, 0.0f, kBurstStationA);
    beacon(d, kBeaconRouteStation, 0, 0.0f, kBurstStationB);
    beacon(d, kBeaconDoorControl, 0, 0.0f, kDoorControlOn);
}

// ---------------------------------------------------------------- demo route

namespace {
struct Stop {
    int32_t station;
    double location; // m, the station's position
};
constexpr Stop kStops[] = {{8, 600.0}, {9, 1600.0}, {10, 2600.0}, {11, 3500.0}, {12, 4500.0}};
constexpr size_t kStopCount = sizeof(kStops) / sizeof(kStops[0]);

constexpr double kAccelMps2 = 0.8; // both when powering and when braking
constexpr double kCruiseMps = kCruiseKmh / 3.6;
constexpr float kPowerCurrentA = 300.0f;
constexpr float kCoastCurrentA = 40.0f;
constexpr float kBrakeCurrentA = -150.0f;

enum class Act { DoorOpen, DoorClose, KeyDown, KeyUp, Depart };
struct DwellAction {
    int32_t atMs; // after the train has come to rest
    Act act;
    int32_t key;
    bool firstTwoStopsOnly; // the setting-menu work
};
// Sorted by time.
constexpr DwellAction kDwell[] = {
    {1000, Act::DoorOpen, 0, false},
    {2000, Act::KeyDown, kKeyOpenMenu, true},
    {2100, Act::KeyUp, kKeyOpenMenu, true},
    {2500, Act::KeyDown, -1, true}, // the stop's menu item, below
    {3000, Act::KeyDown, kKeyMenuConfirm, true},
    {4000, Act::KeyDown, kKeyMenuClose, true},
    {8000, Act::KeyDown, kKeyChime, false},
    {8100, Act::KeyUp, kKeyChime, false},
    {9000, Act::KeyDown, kKeySwitchLamp, false},
    {9100, Act::KeyUp, kKeySwitchLamp, false},
    {10000, Act::KeyDown, kKeyHeldSound, false},
    {11000, Act::KeyUp, kKeyHeldSound, false},
    {20000, Act::DoorClose, 0, false},
    {28000, Act::Depart, 0, false},
};

// Beacons and signals of one leg, at metres past the departure station.
enum class Trackside { Beacon, Signal };
struct LegItem {
    double afterM;
    Trackside kind;
    int32_t type; // beacon type, or the aspect of a signal
    int32_t signal;
    float distance;
    int32_t optional;
    int32_t onlyLeg; // -1: every leg
};
constexpr LegItem kLeg[] = {
    {100.0, Trackside::Beacon, kBeaconPattern, 0, 0.0f, kExpectedItem3, 0},
    {100.0, Trackside::Beacon, kBeaconPattern, 0, 0.0f, kPatternEnd, 1},
    {150.0, Trackside::Beacon, kBeaconLamp, 0, 0.0f, kLampBlinkWithLimit, -1},
    {200.0, Trackside::Beacon, kBeaconSpeedLimit, 0, 0.0f, kLineLimitKmh, -1},
    {400.0, Trackside::Beacon, kBeaconApproach, kApproachAspect, kApproachDistanceM, 0, -1},
    {500.0, Trackside::Signal, kOwnAspectStep4, 0, 0.0f, 0, -1},
    {850.0, Trackside::Beacon, kBeaconLamp, 0, 0.0f, kLampOff, -1},
};

void startOfRoute(Driver& d) {
    beacon(d, kBeaconDoorControl, 0, 0.0f, kDoorControlOn);
    for (const Stop& s : kStops) {
        beacon(d, kBeaconRouteStation, 0, 0.0f, s.station);
    }
    beacon(d, kBeaconRouteChange, 0, 0.0f, 0);
    beacon(d, kBeaconDisplayA, 0, 0.0f, kRouteDisplayA);
    beacon(d, kBeaconDisplayB, 0, 0.0f, kRouteDisplayB);
    beacon(d, kBeaconOpenSides, 0, 0.0f, kOpenSide0ThenSide1);
    beacon(d, kBeaconCloseSides, 0, 0.0f, kCloseSide0ThenSide1);
    beacon(d, kBeaconOwnMode, 0, 0.0f, 0);
    d.master->SetSignal(kOwnAspectStep4);
    d.master->SetBrake(kBrakeNotch);
}

void dwellAction(Driver& d, const DwellAction& a, size_t stop) {
    switch (a.act) {
    case Act::DoorOpen:
        d.master->DoorOpen();
        break;
    case Act::DoorClose:
        d.master->DoorClose();
        break;
    case Act::KeyDown:
        // First stop: confirm item 5 (a mismatch once the route expects 3);
        // second stop: confirm item 3, which ends the warning.
        d.master->KeyDown(a.key >= 0 ? a.key : (stop == 0 ? kKeyMenuItem5 : kKeyMenuItem3));
        break;
    case Act::KeyUp:
        d.master->KeyUp(a.key);
        break;
    case Act::Depart:
        d.master->SetSignal(kOwnAspectStep4);
        d.master->SetBrake(0);
        d.master->SetPower(kPowerNotch);
        break;
    }
}

void legItem(Driver& d, const LegItem& item) {
    if (item.kind == Trackside::Signal) {
        d.master->SetSignal(item.type);
    } else {
        beacon(d, item.type, item.signal, item.distance, item.optional);
    }
}
} // namespace

DemoDriveResult driveDemoRoute(Driver& d, FrameObserver afterFrame, void* context) {
    auto frame = [&](int32_t ms) {
        d.tick(ms);
        if (afterFrame != nullptr) {
            afterFrame(d, context);
        }
    };
    d.moveFactor = 0.0; // the route moves the train itself, to stop at the stations
    d.state.location = kStops[0].location;
    d.state.speed = 0.0f;
    d.state.current = 0.0f;
    const int32_t startMs = d.state.time;
    int64_t frames = 0;
    startOfRoute(d);
    constexpr double dt = kFrameMs / 1000.0; // s

    for (size_t stop = 0; stop < kStopCount; ++stop) {
        const bool last = stop + 1 == kStopCount;
        // Dwell at the station: doors, keys, departure.
        int32_t dwellMs = 0;
        for (const DwellAction& a : kDwell) {
            if (a.firstTwoStopsOnly && stop > 1) {
                continue;
            }
            if (last && a.act == Act::Depart) {
                break;
            }
            while (dwellMs < a.atMs) {
                frame(kFrameMs);
                dwellMs += kFrameMs;
                ++frames;
            }
            dwellAction(d, a, stop);
        }
        if (last) {
            for (int32_t ms = 0; ms < kSettleMs; ms += kFrameMs) {
                frame(kFrameMs);
                ++frames;
            }
            break;
        }
        // The leg: power to cruise speed, coast, brake to rest at the next stop.
        const double from = kStops[stop].location;
        const double to = kStops[stop + 1].location;
        double v = 0.0; // m/s
        double x = from;
        size_t nextItem = 0;
        bool braking = false;
        while (true) {
            if (!braking && (to - x) <= v * v / (2.0 * kAccelMps2)) {
                braking = true;
                d.master->SetPower(0);
                d.master->SetBrake(kBrakeNotch);
            }
            if (braking) {
                v -= kAccelMps2 * dt;
                d.state.current = kBrakeCurrentA;
            } else if (v < kCruiseMps) {
                v += kAccelMps2 * dt;
                if (v > kCruiseMps) {
                    v = kCruiseMps;
                }
                d.state.current = kPowerCurrentA;
            } else {
                d.state.current = kCoastCurrentA;
            }
            const bool atRest = braking && v <= 0.0;
            if (atRest) {
                v = 0.0;
                x = to;
                d.state.current = 0.0f;
            } else {
                x += v * dt;
            }
            d.state.location = x;
            d.state.speed = static_cast<float>(v * 3.6);
            constexpr size_t kLegItems = sizeof(kLeg) / sizeof(kLeg[0]);
            while (nextItem < kLegItems && x - from >= kLeg[nextItem].afterM) {
                const LegItem& item = kLeg[nextItem];
                if (item.onlyLeg < 0 || item.onlyLeg == static_cast<int32_t>(stop)) {
                    legItem(d, item);
                }
                ++nextItem;
            }
            frame(kFrameMs);
            ++frames;
            if (atRest) {
                break;
            }
        }
    }
    return DemoDriveResult{frames, static_cast<int64_t>(d.state.time) - startMs};
}

} // namespace lumorax::bench
