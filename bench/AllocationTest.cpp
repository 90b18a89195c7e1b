// The plug-in runs inside the host's frame and must not touch the heap while
// driving. This binary replaces the global operator new and delete with
// counting versions; counting is on only inside a CountingWindow, so the test
// framework's own allocations outside it are not seen. Each case first runs
// frames that grow the queues to their working size, then counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <ostream>
#include <random>

#include "bench/Scenarios.h"
#include "plugin/ATSmaster.h"

namespace {

bool gCounting = false;
long gAllocations = 0;
long gReleases = 0;

void* allocate(std::size_t n) {
    if (gCounting) {
        ++gAllocations;
    }
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) {
        std::abort(); // no exceptions in this project: out of memory ends the test
    }
    return p;
}

void* allocateAligned(std::size_t n, std::align_val_t alignment) {
    if (gCounting) {
        ++gAllocations;
    }
    const std::size_t a = static_cast<std::size_t>(alignment);
    const std::size_t size = n == 0 ? a : (n + a - 1) / a * a;
    void* p = std::aligned_alloc(a, size);
    if (p == nullptr) {
        std::abort();
    }
    return p;
}

void release(void* p) {
    if (p != nullptr && gCounting) {
        ++gReleases;
    }
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(n, a);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}

namespace lumorax::bench {
namespace {

constexpr int32_t kSteadyDriveFrames = 10000;
constexpr int32_t kBusyCycles = 100;

// Panel slots the cases check, by display.
constexpr int32_t kPanelPilotLamp = 106;
constexpr int32_t kPanelAlarmLamp = 122;
constexpr int32_t kPanelAcknowledgedLamp = 125;
constexpr int32_t kPanelPatternWarning = 128;
constexpr int32_t kPanelStepIndicator = 165; // speed step + 1
constexpr int32_t kPanelMenuItem3Lamp = 143;
constexpr int32_t kPanelDoorLampSide0 = 188; // first car; one slot per car
// Sound slots the cases check.
constexpr int32_t kSoundAlarm = 31;
constexpr int32_t kSoundDoorsOpen = 232;
constexpr int32_t kSoundFirstChime = 220;
constexpr int32_t kSoundLastChime = 227;
// Sound commands.
constexpr int32_t kLoop = 0;
constexpr int32_t kStop = -10000;
// Beacons and aspects.
constexpr int32_t kBeaconOwnMode = 101;
constexpr int32_t kBeaconPattern = 108;
constexpr int32_t kOwnAspectStep4 = 3;
constexpr int32_t kExpectedItem = 5;

// Counts operator new and delete calls from construction until close().
class CountingWindow {
  public:
    CountingWindow() {
        gAllocations = 0;
        gReleases = 0;
        gCounting = true;
    }
    ~CountingWindow() { gCounting = false; }
    CountingWindow(const CountingWindow&) = delete;
    CountingWindow& operator=(const CountingWindow&) = delete;

    void close() {
        gCounting = false;
        allocations = gAllocations;
        releases = gReleases;
    }

    long allocations = 0;
    long releases = 0;
};

void* volatile gEscape = nullptr; // keeps the probe allocations from being optimised away

TEST(AllocationCounter, CountsOnlyInsideTheWindow) {
    gEscape = ::operator new(16); // before the window: not counted
    void* before = gEscape;
    CountingWindow w;
    gEscape = ::operator new(24);
    void* inside = gEscape;
    gEscape = ::operator new[](8, std::align_val_t{64});
    ::operator delete[](gEscape, std::align_val_t{64});
    ::operator delete(inside);
    w.close();
    ::operator delete(before); // after the window: not counted
    EXPECT_EQ(w.allocations, 2);
    EXPECT_EQ(w.releases, 2);
}

// ------------------------------------------------------------ steady drives

void noChange(Driver&, int32_t) {}

void switchCurrent(Driver& d, int32_t frame) {
    constexpr int32_t kHalfPeriodFrames = 125; // 2 s of 16 ms frames
    d.state.current = (frame / kHalfPeriodFrames) % 2 == 0 ? kCruiseCurrentA : 0.0f;
}

void prepareDoorsOpen(Driver& d) {
    setUpVehicle(d);
    d.master->DoorOpen();
}

void prepareOverspeed(Driver& d) {
    setUpVehicle(d);
    constexpr int32_t kDefaultAspectStep2 = 2; // alarm above 31 km/h
    d.master->SetSignal(kDefaultAspectStep2);
    d.state.speed = 40.0f;
}

void prepareAcknowledged(Driver& d) {
    setUpVehicle(d); // step 0 from load
    constexpr int32_t kKeyAcknowledge = 3;
    d.master->KeyDown(kKeyAcknowledge); // at standstill
    d.master->KeyUp(kKeyAcknowledge);
    d.tick();
    d.state.speed = 20.0f; // allowed while acknowledged, below 31 km/h
}

void preparePatternWarning(Driver& d) {
    prepareSteady(d);
    d.master->SetBeaconData(BeaconData{kBeaconOwnMode, 0, 0.0f, 0}); // own table
    d.master->SetBeaconData(
        BeaconData{kBeaconPattern, 0, 0.0f, kExpectedItem}); // route expects item 5
    d.master->SetSignal(kOwnAspectStep4);                    // step 4, menu cursor 0: mismatch
    d.state.speed = 50.0f;
}

bool cruising(const Driver& d) {
    const MonitorUnit& m = d.master->monitor;
    return m.distanceOrigin != 0.0 && d.master->speedStep == 5 && !m.speedAlarm &&
           d.panel[kPanelStepIndicator] == 6;
}
bool doorsOpen(const Driver& d) {
    return d.sound[kSoundDoorsOpen] == kLoop && d.panel[kPanelPilotLamp] == 0;
}
bool alarmActive(const Driver& d) {
    return d.master->monitor.speedAlarm && d.panel[kPanelAlarmLamp] == 1 &&
           d.sound[kSoundAlarm] == kLoop;
}
bool acknowledged(const Driver& d) {
    return d.master->monitor.alarmAcknowledged && d.panel[kPanelAcknowledgedLamp] == 1 &&
           d.sound[kSoundAlarm] == kStop;
}
bool warningBlinks(const Driver& d) {
    const AtsUnit& a = d.master->atsUnit;
    return a.patternWarningEventA != 0 &&
           d.master->eventQueue.firstOf(a.patternWarningEventA, a.patternWarningEventB) != 0 &&
           (d.panel[kPanelPatternWarning] == 9 || d.panel[kPanelPatternWarning] == 10);
}

struct SteadyCase {
    const char* name;
    void (*prepare)(Driver&);
    void (*eachFrame)(Driver&, int32_t frame);
    bool (*inState)(const Driver&); // the drive really is the case it names
    bool drawsRandom;               // the car-status animation draws from the engine
};

const SteadyCase kSteadyCases[] = {
    {"cruising with current, distance counter driven", prepareSteady, noChange, cruising, false},
    {"cruising, current switched on and off every 2 s", prepareSteady, switchCurrent, cruising,
     true},
    {"standing with the doors open", prepareDoorsOpen, noChange, doorsOpen, false},
    {"overspeed alarm sounding", prepareOverspeed, noChange, alarmActive, false},
    {"acknowledged alarm, creeping at 20 km/h", prepareAcknowledged, noChange, acknowledged, false},
    {"pattern warning blinking in panel 128", preparePatternWarning, noChange, warningBlinks,
     false},
};

void PrintTo(const SteadyCase& c, std::ostream* os) {
    *os << c.name;
}

class SteadyDrive : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(SteadyDrive, TenThousandFramesAllocateNothing) {
    const SteadyCase& c = GetParam();
    Driver d;
    c.prepare(d);
    d.runFor(kSettleMs); // the first frames grow the queues
    const std::mt19937 engineBefore = d.master->monitor.rng;

    CountingWindow w;
    for (int32_t i = 0; i < kSteadyDriveFrames; ++i) {
        c.eachFrame(d, i);
        d.tick(kFrameMs);
    }
    w.close();

    EXPECT_TRUE(c.inState(d)) << c.name;
    EXPECT_EQ(c.drawsRandom, engineBefore != d.master->monitor.rng) << c.name;
    EXPECT_EQ(w.allocations, 0) << c.name;
    EXPECT_EQ(w.releases, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SteadyDrive, ::testing::ValuesIn(kSteadyCases),
                         [](const ::testing::TestParamInfo<SteadyCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// ------------------------------------------------------------- busy frame

int32_t dueIn(const EventQueue& q, int32_t now, int32_t slotLo, int32_t slotHi) {
    int32_t n = 0;
    for (const Event& e : q.events()) {
        if (e.time < now && e.target == nullptr && e.slot >= slotLo && e.slot <= slotHi) {
            ++n;
        }
    }
    return n;
}

TEST(BusyFrame, EventRunAndFlushAllocateNothing) {
    Driver d;
    prepareBusy(d); // includes one busy cycle: the queues have their working size
    ATSmaster& m = *d.master;
    doorCloseBetweenFrames(d);

    // The stages of Elapse before the event run, in its order.
    d.state.time += kBusyFrameGapMs;
    const int32_t now = d.state.time;
    m.vehicleState = d.state;
    m.monitor.elapse(d.panel, d.sound);
    m.atsUnit.elapse();
    m.panelArray = d.panel;
    m.soundArray = d.sound;

    // Everything that makes the frame busy is due in it.
    ASSERT_EQ(dueIn(m.eventQueue, now, kPanelDoorLampSide0, kPanelDoorLampSide0 + kCars - 1), kCars)
        << "door lamps of side 0";
    ASSERT_EQ(dueIn(m.eventQueue, now, kPanelPilotLamp, kPanelPilotLamp), 1) << "pilot lamp";
    ASSERT_EQ(dueIn(m.eventQueue, now, -kSoundLastChime, -kSoundFirstChime), 2) << "two chimes";
    ASSERT_GE(dueIn(m.eventQueue, now, kPanelMenuItem3Lamp, kPanelMenuItem3Lamp), 1)
        << "menu blink of item 3";
    ASSERT_GE(dueIn(m.eventQueue, now, kPanelPatternWarning, kPanelPatternWarning), 1)
        << "pattern warning";
    ASSERT_FALSE(m.outputQueue.empty()) << "the door closing queued the door-sound stop";

    CountingWindow w;
    m.eventQueue.run(now, d.panel, d.sound);
    m.outputQueue.flush(d.panel, d.sound);
    w.close();

    EXPECT_EQ(w.allocations, 0);
    EXPECT_EQ(w.releases, 0);
    EXPECT_EQ(dueIn(m.eventQueue, now, -kHostSlotCount, kHostSlotCount), 0);
    EXPECT_TRUE(m.outputQueue.empty());
    EXPECT_EQ(d.panel[kPanelPilotLamp], 1);
    EXPECT_EQ(d.sound[kSoundDoorsOpen], kStop);
}

struct BusyCase {
    const char* name;
    void (*prepare)(Driver&);
    size_t pendingAtFrame; // Events waiting when the frame starts; 0: not checked
};

const BusyCase kBusyCases[] = {
    {"busy frame", prepareBusy, 0},
    {"busy frame with 500 Events pending", prepareManyPending, kManyPending},
};

void PrintTo(const BusyCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeBusyFrames : public ::testing::TestWithParam<BusyCase> {};

TEST_P(WholeBusyFrames, AllocateNothingOnceTheQueuesHaveGrown) {
    const BusyCase& c = GetParam();
    Driver d;
    c.prepare(d);
    long allocations = 0;
    long releases = 0;
    for (int32_t i = 0; i < kBusyCycles; ++i) {
        doorCloseBetweenFrames(d);
        if (c.pendingAtFrame != 0) {
            ASSERT_EQ(d.master->eventQueue.pendingCount(), c.pendingAtFrame) << "cycle " << i;
        }
        d.panel[kPanelPilotLamp] = 0;
        CountingWindow w;
        busyFrame(d);
        w.close();
        allocations += w.allocations;
        releases += w.releases;
        ASSERT_EQ(d.panel[kPanelPilotLamp], 1) << "cycle " << i << " was not busy";
    }
    EXPECT_EQ(allocations, 0) << c.name;
    EXPECT_EQ(releases, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeBusyFrames, ::testing::ValuesIn(kBusyCases),
                         [](const ::testing::TestParamInfo<BusyCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// ------------------------------------------------------------- demo route

TEST(DemoDrive, SecondDriveAllocatesNothingEntryPointsIncluded) {
    Driver d;
    setUpVehicle(d);
    const DemoDriveResult first = driveDemoRoute(d);

    CountingWindow w;
    const DemoDriveResult second = driveDemoRoute(d);
    w.close();

    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(d.master->monitor.previousStation, 12) << "the drive stopped at its last station";
    EXPECT_EQ(d.master->monitor.nextStation, 0);
    EXPECT_EQ(w.allocations, 0);
    EXPECT_EQ(w.releases, 0);
}

} // namespace
} // namespace lumorax::bench
