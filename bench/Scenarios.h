// Frames worth measuring, prepared through the plug-in's entry-point
// operations on a FrameDriver: the steady running frame, the busy frame, the
// beacon burst and the demo drive. Shared by the benchmark program, the
// callgrind driver and the allocation test, so all three measure the same work.
// Everything here runs between measured frames; none of it is timed.
#pragma once

#include <cstdint>

#include "plugin/HostRecords.h"
#include "support/FrameDriver.h"

namespace lumorax::bench {

using Driver = lumorax::testing::FrameDriver;

constexpr int32_t kFrameMs = 16;          // one frame of a 60 Hz host
constexpr int32_t kBrakeNotches = 8;      // service notches of the demo vehicle
constexpr int32_t kCars = 6;              // cars of the demo vehicle
constexpr int32_t kSettleMs = 10000;      // long enough for every door lamp, chime and
                                          // car-status transition of a set-up to end
constexpr int32_t kBusyFrameGapMs = 1300; // a host door closing to the frame in which
                                          // its last lamp (<= 198 ms), the pilot lamp
                                          // and the second chime (<= 1296 ms) are due
constexpr float kCruiseKmh = 60.0f;
constexpr float kCruiseCurrentA = 120.0f;

// SetVehicleSpec and Initialize for the demo vehicle, then a fixed seed, so
// the door-lamp delays and car-status draws repeat from run to run.
void setUpVehicle(Driver& d);

// Running at 60 km/h with motor current, default protection table at step 5,
// distance counter driven; after it no Event is pending and no key is down.
void prepareSteady(Driver& d);

// At standstill in the railway's own mode at step 4: the setting menu is open
// with item 3's lamp blinking, the pattern warning blinks in panel 128, and
// one busy cycle has already run so the queues have their working size.
void prepareBusy(Driver& d);

// One busy frame: a host door closing, then the frame kBusyFrameGapMs later in
// which the door lamps, the pilot lamp, both chimes and the repeating blinks
// are all due. Returns the frame's handles.
void doorCloseBetweenFrames(Driver& d);
Handles busyFrame(Driver& d);

// The busy frame with kManyPending Events waiting at its start: besides the
// busy frame's own, door-lamp writes for later times, as many cars' door
// movements would leave. They lie kFarAheadMs and more ahead, so no measured
// frame performs them; the frame performs what the busy frame performs.
constexpr int32_t kManyPending = 500;
constexpr int32_t kFarAheadMs = 1000000000; // about 11.6 days
void prepareManyPending(Driver& d);

// A dozen beacons of every family between two frames; the set ends with a
// door-control beacon that drops what the others scheduled, so the burst can
// repeat without the state growing.
constexpr int32_t kBurstBeaconCount = 12;
void beaconBurst(Driver& d);

// The scripted demo route: four legs between stations 8 and 12 with door
// stops, signals, approach, lamp, limit and pattern beacons, the setting menu
// worked at the first two stops, and a chime key. Returns the frames run.
struct DemoDriveResult {
    int64_t frames;
    int64_t simulatedMs;
};
// `afterFrame`, when given, sees the driver after every frame of the drive.
using FrameObserver = void (*)(const Driver& d, void* context);
DemoDriveResult driveDemoRoute(Driver& d, FrameObserver afterFrame = nullptr,
                               void* context = nullptr);

} // namespace lumorax::bench
