// The speed step the train protection derives from aspects, approach and limit
// beacons, the re-evaluation past a signal, and the stop after an own-mode
// door opening.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "protection/BeaconHandling.h"
#include "unit/protection/ProtectionRig.h"

namespace lumorax {
namespace {

using testing::ProtectionRig;

constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kFloatNaN = std::numeric_limits<float>::quiet_NaN();

// A step no table gives, so a case sees whether the operation wrote one.
constexpr int32_t kUnwritten = 99;

// --- the two aspect tables ---------------------------------------------------

struct DefaultCase {
    int32_t aspect;
    int32_t step;
};

TEST(ProtectionDefaultAspect, TableIgnoresOwnModeRules) {
    const DefaultCase cases[] = {{kMinInt, 0}, {-1, 0}, {0, 0},  {1, 0},      {2, 2},
                                 {3, 3},       {4, 3},  {5, 4},  {6, 4},      {7, 5},
                                 {8, 5},       {9, 5},  {10, 0}, {kMaxInt, 0}};
    for (const bool ownRulesSet : {false, true}) {
        for (const DefaultCase& c : cases) {
            ProtectionRig r;
            r.unit().forcedStop = ownRulesSet;
            r.unit().limitMode = ownRulesSet;
            r.unit().speedLimit = 5.0;
            r.unit().patternMismatch = ownRulesSet;
            r.m().speedStep = kUnwritten;
            r.m().SetSignal(c.aspect);
            EXPECT_EQ(r.m().speedStep, c.step) << "aspect " << c.aspect << " rules " << ownRulesSet;
            EXPECT_EQ(r.unit().lastAspect, c.aspect);
        }
    }
}

struct OwnCase {
    const char* name;
    bool forcedStop;
    bool limitMode;
    double speedLimit; // km/h
    bool mismatch;
    int32_t aspect;
    int32_t step;
};

TEST(ProtectionOwnAspect, TableWithForcedStopLimitAndPatternHold) {
    const OwnCase cases[] = {
        {"aspect 0 as aspect 1", false, false, 130.0, false, 0, 2},
        {"aspect 1", false, false, 130.0, false, 1, 2},
        {"aspect 2", false, false, 130.0, false, 2, 3},
        {"aspect 3", false, false, 130.0, false, 3, 4},
        {"aspect 4", false, false, 130.0, false, 4, 5},
        {"aspect 7", false, false, 130.0, false, 7, 5},
        {"aspect -2", false, false, 130.0, false, -2, 5},
        {"lowest aspect", false, false, 130.0, false, kMinInt, 5},
        {"highest aspect", false, false, 130.0, false, kMaxInt, 5},
        // the limit table replaces the aspect's step
        {"limit 50 at aspect 0", false, true, 50.0, false, 0, 3},
        {"limit 50 at aspect 3", false, true, 50.0, false, 3, 3},
        {"limit 50 at aspect 7", false, true, 50.0, false, 7, 3},
        {"limit 130", false, true, 130.0, false, 1, 5},
        {"limit 71", false, true, 71.0, false, 1, 5},
        {"limit 70.9", false, true, 70.9, false, 7, 4},
        {"limit 51", false, true, 51.0, false, 7, 4},
        {"limit 50.9", false, true, 50.9, false, 7, 3},
        {"limit 31", false, true, 31.0, false, 7, 3},
        {"limit 30.9", false, true, 30.9, false, 7, 2},
        {"limit 21", false, true, 21.0, false, 7, 2},
        {"limit 20.9", false, true, 20.9, false, 7, 1},
        {"limit 6", false, true, 6.0, false, 7, 1},
        {"limit 5.9", false, true, 5.9, false, 7, 0},
        {"limit 5", false, true, 5.0, false, 7, 0},
        {"limit 0", false, true, 0.0, false, 7, 0},
        {"limit negative", false, true, -2147483648.0, false, 7, 0},
        {"limit NaN", false, true, kNaN, false, 7, 0},
        {"limit stored but off", false, false, 5.0, false, 3, 4},
        // the forced stop, overridden by the limit table
        {"forced stop aspect 0", true, false, 130.0, false, 0, 0},
        {"forced stop aspect 1", true, false, 130.0, false, 1, 0},
        {"forced stop aspect 3", true, false, 130.0, false, 3, 0},
        {"forced stop aspect 9", true, false, 130.0, false, 9, 0},
        {"forced stop with limit 50", true, true, 50.0, false, 1, 3},
        {"forced stop with limit 130", true, true, 130.0, false, 1, 5},
        // the pattern hold wins over everything
        {"mismatch aspect 1", false, false, 130.0, true, 1, 3},
        {"mismatch aspect 7", false, false, 130.0, true, 7, 3},
        {"mismatch with limit 5", false, true, 5.0, true, 7, 3},
        {"mismatch with limit 130", false, true, 130.0, true, 7, 3},
        {"mismatch with forced stop", true, false, 130.0, true, 7, 3},
    };
    for (const OwnCase& c : cases) {
        ProtectionRig r;
        r.beacon(beaconType::kOwnLast, 0); // switches to the own table only
        r.unit().forcedStop = c.forcedStop;
        r.unit().limitMode = c.limitMode;
        r.unit().speedLimit = c.speedLimit;
        r.unit().patternMismatch = c.mismatch;
        r.m().speedStep = kUnwritten;
        r.m().SetSignal(c.aspect);
        EXPECT_EQ(r.m().speedStep, c.step) << c.name;
        EXPECT_EQ(r.unit().lastAspect, c.aspect) << c.name;
    }
}

struct ModeCase {
    int32_t atsMode;
    int32_t stepAtAspect1; // own table 2, default table 0
};

TEST(ProtectionSignal, OnlyModeSixSelectsTheOwnTable) {
    const ModeCase cases[] = {{6, 2}, {3, 0}, {0, 0}, {5, 0}, {7, 0}, {-6, 0}, {kMinInt, 0}};
    for (const ModeCase& c : cases) {
        ProtectionRig r;
        r.m().atsMode = c.atsMode;
        r.m().SetSignal(1);
        EXPECT_EQ(r.m().speedStep, c.stepAtAspect1) << "atsMode " << c.atsMode;
    }
}

// --- approach beacons (type 100) ---------------------------------------------

struct ApproachCase {
    int32_t signal;
    float distance; // m
    int32_t optional;
    int32_t step; // kUnwritten where the table gives no change
};

TEST(ProtectionApproach, StepByAspectAndKind) {
    const ApproachCase cases[] = {
        // kind from the distance
        {0, 120.0f, 0, 2},
        {0, 80.0f, 0, 1},
        {0, 30.0f, 0, 0},
        {0, 45.0f, 0, 1},
        {0, 44.99f, 0, 0},
        {0, 100.0f, 0, 2},
        {0, 99.99f, 0, 1},
        {0, 0.0f, 0, 0},
        {0, 30.0f, 4, 0},
        {0, 30.0f, -1, 0},
        {0, 120.0f, kMinInt, 2},
        // the beacon's own kind wins over the distance
        {0, 30.0f, 1, 2},
        {0, 120.0f, 2, 1},
        {0, 120.0f, 3, 0},
        {1, 120.0f, 0, 3},
        {1, 30.0f, 1, 3},
        {1, 80.0f, 0, kUnwritten},
        {1, 30.0f, 0, kUnwritten},
        {1, 120.0f, 3, kUnwritten},
        {2, 120.0f, 0, 4},
        {2, 80.0f, 0, 4},
        {2, 30.0f, 0, 4},
        {2, 120.0f, 3, 4},
        {3, 30.0f, 0, kUnwritten},
        {-1, 30.0f, 0, kUnwritten},
        {kMaxInt, 120.0f, 1, kUnwritten},
    };
    for (const bool ownRulesSet : {false, true}) {
        for (const ApproachCase& c : cases) {
            ProtectionRig r;
            r.unit().forcedStop = ownRulesSet;
            r.unit().limitMode = ownRulesSet;
            r.unit().speedLimit = 5.0;
            r.unit().patternMismatch = ownRulesSet;
            r.unit().lastAspect = 7;
            r.m().speedStep = kUnwritten;
            r.beacon(beaconType::kSignalApproach, c.signal, c.distance, c.optional);
            const std::string what = "signal " + std::to_string(c.signal) + " distance " +
                                     std::to_string(c.distance) + " optional " +
                                     std::to_string(c.optional);
            EXPECT_EQ(r.m().speedStep, c.step) << what;
            EXPECT_DOUBLE_EQ(r.unit().reevaluateLocation,
                             testing::kStartLocationM + static_cast<double>(c.distance))
                << what;
            EXPECT_EQ(r.unit().lastAspect, 7) << what;
            EXPECT_EQ(r.m().atsMode, kOwnProtectionMode) << what;
        }
    }
}

struct OddDistanceCase {
    const char* name;
    float distance;
    int32_t step;      // signal 0, kind left to the distance
    double pointAfter; // m; 0.0 = nothing pending
    bool firesAtStart; // in a frame at the beacon's location
    bool firesFarOn;   // in a frame 1e12 m further on
};

// A distance that is not a finite number leaves nothing pending; a NaN counts
// as far. A negative one names a point behind the train: re-evaluated at once.
TEST(ProtectionApproach, DistancesThatAreNoRealPosition) {
    const float huge = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const double start = testing::kStartLocationM;
    const OddDistanceCase cases[] = {
        {"NaN", kFloatNaN, 2, 0.0, false, false},
        {"+inf", kInf, 2, 0.0, false, false},
        {"-inf", -kInf, 0, 0.0, false, false},
        {"largest float", huge, 2, start + static_cast<double>(huge), false, false},
        {"lowest float", -huge, 0, start - static_cast<double>(huge), false, false},
        {"tiny", tiny, 0, start + static_cast<double>(tiny), false, true},
        {"behind the train", -10.0f, 0, start - 10.0, true, true},
    };
    for (const OddDistanceCase& c : cases) {
        ProtectionRig r;
        r.m().SetSignal(3); // lastAspect 3: the own table gives 4 once re-evaluated
        r.beacon(beaconType::kSignalApproach, 0, c.distance, 0);
        EXPECT_EQ(r.m().speedStep, c.step) << c.name;
        EXPECT_DOUBLE_EQ(r.unit().reevaluateLocation, c.pointAfter) << c.name;
        r.frameAtLocation(start);
        EXPECT_EQ(r.m().speedStep, c.firesAtStart ? 4 : c.step) << c.name;
        r.frameAtLocation(start + 1.0e12);
        EXPECT_EQ(r.m().speedStep, c.firesFarOn ? 4 : c.step) << c.name;
    }
}

// --- limit beacons (type 121) --------------------------------------------------

struct CapCase {
    int32_t kind;
    int32_t signal;
    int32_t stepBefore;
    int32_t stepAfter;
};

TEST(ProtectionLimitBeacon, CapsByKindAndAspect) {
    const CapCase cases[] = {
        {1, 3, 5, 4}, {1, 3, 2, 2},  {1, 2, 5, 4},       {1, 4, 4, 4},       {1, 1, 5, 2},
        {1, 0, 3, 2}, {1, 1, 1, 1},  {1, -1, 5, 2},      {1, kMinInt, 5, 2}, {1, 5, 5, 5},
        {1, 9, 5, 5}, {2, 1, 5, 1},  {2, 0, 1, 1},       {2, 1, 0, 0},       {2, 2, 5, 5},
        {3, 1, 4, 0}, {3, 0, 1, 0},  {3, 2, 4, 4},       {3, kMaxInt, 4, 4}, {0, 0, 5, 5},
        {4, 0, 5, 5}, {-1, 0, 5, 5}, {kMinInt, 0, 5, 5},
    };
    for (const CapCase& c : cases) {
        ProtectionRig r;
        r.m().speedStep = c.stepBefore;
        // kind 0 at step 0 is the brake row, not a cap
        r.beacon(beaconType::kLimitAtSignal, c.signal, 250.0f, c.kind);
        const std::string what = "kind " + std::to_string(c.kind) + " signal " +
                                 std::to_string(c.signal) + " step " + std::to_string(c.stepBefore);
        EXPECT_EQ(r.m().speedStep, c.stepAfter) << what;
        EXPECT_DOUBLE_EQ(r.unit().reevaluateLocation, testing::kStartLocationM + 250.0) << what;
        EXPECT_EQ(r.m().atsMode, kDefaultProtectionMode) << what;
    }
}

struct BrakeRowCase {
    int32_t driverNotch;
    int32_t recorded; // brakeHandle after the beacon
};

TEST(ProtectionLimitBeacon, KindZeroAtStopRecordsFullServiceBrake) {
    // 8 service notches: a lower notch is raised, the emergency position (9)
    // and above stay where the driver put them
    const BrakeRowCase cases[] = {{0, 8}, {2, 8}, {8, 8}, {9, 9}, {kMaxInt, kMaxInt}, {-3, 8}};
    for (const BrakeRowCase& c : cases) {
        ProtectionRig r;
        r.m().monitor.brakeHandle = c.driverNotch;
        r.m().speedStep = 0;
        r.beacon(beaconType::kLimitAtSignal, 0, 250.0f, 0);
        EXPECT_EQ(r.m().monitor.brakeHandle, c.recorded) << "driver notch " << c.driverNotch;
        EXPECT_EQ(r.unit().reevaluateLocation, 0.0);
        EXPECT_EQ(r.m().speedStep, 0);
        const Handles h = r.d.tick();
        EXPECT_EQ(h.brake, c.recorded) << "driver notch " << c.driverNotch;
    }

    // the same beacon at step 2 is a kind-0 limit: it only moves the point
    ProtectionRig moving;
    moving.m().monitor.brakeHandle = 2;
    moving.m().speedStep = 2;
    moving.beacon(beaconType::kLimitAtSignal, 0, 250.0f, 0);
    EXPECT_EQ(moving.m().monitor.brakeHandle, 2);
    EXPECT_EQ(moving.m().speedStep, 2);
    EXPECT_DOUBLE_EQ(moving.unit().reevaluateLocation, testing::kStartLocationM + 250.0);

    // at step 0 a non-zero kind still reaches the limit
    ProtectionRig stopped;
    stopped.m().monitor.brakeHandle = 2;
    stopped.beacon(beaconType::kLimitAtSignal, 0, 250.0f, 3);
    EXPECT_EQ(stopped.m().monitor.brakeHandle, 2);
    EXPECT_DOUBLE_EQ(stopped.unit().reevaluateLocation, testing::kStartLocationM + 250.0);
}

// --- re-evaluation past the signal ----------------------------------------------

struct ReevaluationCase {
    const char* name;
    bool ownBeacon;      // type 100 in the own mode, else type 121 in the default mode
    int32_t modeAtFrame; // atsMode when the train passes the point
    int32_t aspect;
    int32_t stepPast;
};

TEST(ProtectionReevaluation, FiresOnceStrictlyPastThePoint) {
    const ReevaluationCase cases[] = {
        {"own table aspect 3", true, 6, 3, 4},
        {"own table aspect 1", true, 6, 1, 2},
        {"default table aspect 9", false, 3, 9, 5},
        {"default table aspect 3", false, 3, 3, 3},
        {"table of the mode at the frame: default", true, 3, 5, 4},
        {"table of the mode at the frame: own", false, 6, 5, 5},
    };
    constexpr double kDistanceM = 50.0;
    const double point = testing::kStartLocationM + kDistanceM;
    for (const ReevaluationCase& c : cases) {
        ProtectionRig r;
        if (c.ownBeacon) {
            r.beacon(beaconType::kOwnLast, 0);
            r.m().SetSignal(c.aspect);
            r.beacon(beaconType::kSignalApproach, 0, static_cast<float>(kDistanceM), 3);
        } else {
            r.m().SetSignal(c.aspect);
            r.beacon(beaconType::kLimitAtSignal, 0, static_cast<float>(kDistanceM), 3);
        }
        ASSERT_EQ(r.m().speedStep, 0) << c.name;
        r.m().atsMode = c.modeAtFrame;

        r.frameAtLocation(point - 0.1);
        EXPECT_EQ(r.m().speedStep, 0) << c.name << ": before the point";
        r.frameAtLocation(point);
        EXPECT_EQ(r.m().speedStep, 0) << c.name << ": exactly at the point";
        r.frameAtLocation(std::nextafter(point, 2.0 * point));
        EXPECT_EQ(r.m().speedStep, c.stepPast) << c.name << ": just past the point";
        EXPECT_EQ(r.unit().reevaluateLocation, 0.0) << c.name;

        r.m().speedStep = 1;
        r.frameAtLocation(point + 500.0);
        EXPECT_EQ(r.m().speedStep, 1) << c.name << ": a second pass";
    }
}

TEST(ProtectionReevaluation, PointAtOrBelowZeroIsNothingPending) {
    ProtectionRig r;
    r.m().SetSignal(9);
    r.d.state.location = -500.0;
    r.d.tick();
    r.beacon(beaconType::kLimitAtSignal, 0, 100.0f, 3); // point at -400 m
    EXPECT_EQ(r.m().speedStep, 0);
    r.frameAtLocation(0.0);
    r.frameAtLocation(5000.0);
    EXPECT_EQ(r.m().speedStep, 0);
}

TEST(ProtectionReevaluation, SignalInBetweenKeepsThePoint) {
    ProtectionRig r;
    r.beacon(beaconType::kOwnLast, 0);
    r.m().SetSignal(3);
    r.beacon(beaconType::kSignalApproach, 0, 50.0f, 3);
    r.m().SetSignal(1);
    EXPECT_EQ(r.m().speedStep, 2);
    EXPECT_DOUBLE_EQ(r.unit().reevaluateLocation, testing::kStartLocationM + 50.0);
    r.m().speedStep = 0;
    r.frameAtLocation(testing::kStartLocationM + 51.0);
    EXPECT_EQ(r.m().speedStep, 2); // from the newer aspect
}

// --- the stop after an own-mode door opening -------------------------------------

struct DoorStopCase {
    const char* name;
    int32_t aspect;
    bool limitMode;
    double speedLimit; // km/h before the opening
    bool delayBeacon;  // a type-103 beacon before the opening
    int32_t delayValue;
    bool scheduled;
    int32_t stepAfterFrame;
};

TEST(ProtectionDoorStop, StopEventPerformedInTheNextFrame) {
    const DoorStopCase cases[] = {
        {"aspect 1, step 2", 1, false, 130.0, false, 0, true, 0},
        {"aspect 2, step 3", 2, false, 130.0, false, 0, true, 0},
        {"aspect 0, step 2", 0, false, 130.0, false, 0, true, 0},
        {"aspect 3, step 4", 3, false, 130.0, false, 0, false, 4},
        {"aspect 7, step 5", 7, false, 130.0, false, 0, false, 5},
        {"limit lifted before the evaluation", 7, true, 20.0, false, 0, false, 5},
        {"suppressed by a type-103 beacon", 2, false, 130.0, true, 0, false, 3},
        {"type-103 beacon with a large value", 1, false, 130.0, true, kMaxInt, false, 2},
        {"type-103 beacon with -1 suppresses nothing", 2, false, 130.0, true, -1, true, 0},
        {"type-103 beacon used up at step 4", 3, false, 130.0, true, 0, false, 4},
    };
    for (const DoorStopCase& c : cases) {
        ProtectionRig r;
        r.beacon(beaconType::kOwnLast, 0);
        r.m().SetSignal(c.aspect);
        r.unit().limitMode = c.limitMode;
        r.unit().speedLimit = c.speedLimit;
        if (c.delayBeacon) {
            r.beacon(beaconType::kStopDelay, c.delayValue);
        }
        r.m().monitor.powerCommand = 3; // the driver's notch, passed while not stopped
        const int32_t stepBefore = r.m().speedStep;
        const int32_t idsBefore = r.m().eventQueue.lastId;

        r.unit().doorOpenedOwnMode();
        EXPECT_EQ(r.unit().speedLimit, 130.0) << c.name;
        EXPECT_EQ(r.unit().stopDelay, -1) << c.name;
        if (c.scheduled) {
            const Event* stop = r.find(r.unit().stopEventId);
            ASSERT_NE(stop, nullptr) << c.name;
            EXPECT_EQ(stop->target, &r.m().speedStep) << c.name;
            EXPECT_EQ(stop->value, 0) << c.name;
            EXPECT_EQ(stop->interval, kOnce) << c.name;
            EXPECT_TRUE(stop->clearable) << c.name;
            // due before the latest frame's time, so even a frame that repeats
            // that time performs it
            EXPECT_EQ(stop->time, r.d.state.time - 1) << c.name;
            EXPECT_EQ(r.m().speedStep, stepBefore) << c.name << ": not before the frame";
        } else {
            EXPECT_EQ(r.m().eventQueue.lastId, idsBefore) << c.name << ": nothing scheduled";
        }

        const Handles h = r.d.tick();
        EXPECT_EQ(r.m().speedStep, c.stepAfterFrame) << c.name;
        if (c.scheduled) {
            EXPECT_EQ(h.brake, testing::kTestBrakeNotches) << c.name << ": full service brake";
            EXPECT_EQ(h.power, 0) << c.name;
        } else {
            EXPECT_EQ(h.brake, 0) << c.name;
            EXPECT_EQ(h.power, 3) << c.name;
        }
        r.d.runFor(2000);
        EXPECT_EQ(r.m().speedStep, c.stepAfterFrame) << c.name << ": stays";
    }
}

struct HostDoorCase {
    const char* name;
    bool ownMode;
    int32_t aspect;
    int32_t stepAfterFrame;
};

// The host's DoorOpen reaches the unit after the door routine.
TEST(ProtectionDoorStop, HostDoorOpening) {
    const HostDoorCase cases[] = {
        {"own mode, step 3", true, 2, 0},
        {"own mode, step 4", true, 3, 4},
        {"default mode, step 3", false, 3, 3},
    };
    for (const HostDoorCase& c : cases) {
        ProtectionRig r;
        if (c.ownMode) {
            r.beacon(beaconType::kOwnLast, 0);
        }
        r.m().SetSignal(c.aspect);
        r.unit().speedLimit = 20.0;
        r.m().DoorOpen();
        EXPECT_EQ(r.unit().speedLimit, 130.0) << c.name;
        r.d.tick();
        EXPECT_EQ(r.m().speedStep, c.stepAfterFrame) << c.name;
    }
}

TEST(ProtectionDoorStop, TypeOneHundredThreeSuppressesOneOpeningOnly) {
    ProtectionRig r;
    r.beacon(beaconType::kOwnLast, 0);
    r.m().SetSignal(2);
    r.beacon(beaconType::kStopDelay, 0);
    r.unit().doorOpenedOwnMode();
    r.d.tick();
    EXPECT_EQ(r.m().speedStep, 3);

    r.unit().doorOpenedOwnMode();
    r.d.tick();
    EXPECT_EQ(r.m().speedStep, 0);
}

struct CancelCase {
    const char* name;
    std::function<void(ProtectionRig&)> between; // between the opening and the frame
    double metresInFrame;
    int32_t stepAfterFrame;
};

// The door opening happens at aspect 1 in the own mode (step 2).
TEST(ProtectionDoorStop, WhatCancelsThePendingStop) {
    const CancelCase cases[] = {
        {"nothing", [](ProtectionRig&) {}, 0.0, 0},
        {"SetSignal", [](ProtectionRig& r) { r.m().SetSignal(2); }, 0.0, 3},
        {"type-106 beacon", [](ProtectionRig& r) { r.beacon(beaconType::kSpeedLimit, 45); }, 0.0,
         2},
        {"re-evaluation in that frame",
         [](ProtectionRig& r) { r.beacon(beaconType::kLimitAtSignal, 0, 0.5f, 0); }, 1.0, 2},
        {"type-137 beacon drops it",
         [](ProtectionRig& r) { r.beacon(beaconType::kDoorControl, 1); }, 0.0, 2},
        {"approach beacon leaves it",
         [](ProtectionRig& r) { r.beacon(beaconType::kSignalApproach, 2, 120.0f, 0); }, 0.0, 0},
        {"limit beacon leaves it",
         [](ProtectionRig& r) { r.beacon(beaconType::kLimitAtSignal, 5, 120.0f, 1); }, 0.0, 0},
        {"default table leaves it",
         [](ProtectionRig& r) {
             r.beacon(beaconType::kProtectionMode, 3);
             r.m().SetSignal(7);
         },
         0.0, 0},
    };
    for (const CancelCase& c : cases) {
        ProtectionRig r;
        r.beacon(beaconType::kOwnLast, 0);
        r.m().SetSignal(1);
        r.unit().doorOpenedOwnMode();
        ASSERT_NE(r.find(r.unit().stopEventId), nullptr) << c.name;
        c.between(r);
        r.frameAtLocation(testing::kStartLocationM + c.metresInFrame);
        EXPECT_EQ(r.m().speedStep, c.stepAfterFrame) << c.name;
    }
}

TEST(ProtectionDoorStop, DefaultModeOpeningOnlyResetsTheLimit) {
    ProtectionRig r;
    r.m().SetSignal(3);
    r.unit().speedLimit = 20.0;
    r.unit().stopDelay = 0;
    const int32_t idsBefore = r.m().eventQueue.lastId;
    r.unit().resetLimit();
    EXPECT_EQ(r.unit().speedLimit, 130.0);
    EXPECT_EQ(r.unit().stopDelay, -1);
    r.d.tick();
    EXPECT_EQ(r.m().speedStep, 3);
    EXPECT_EQ(r.m().eventQueue.lastId, idsBefore);
}

// The clock may stand at the bottom of its range: the stop is due at the
// earliest time there is, not at a wrapped-around one.
TEST(ProtectionDoorStop, StopTimeHeldAtTheClockLimit) {
    ProtectionRig r;
    r.d.frameAt(kMinInt);
    r.beacon(beaconType::kOwnLast, 0);
    r.m().SetSignal(1);
    r.unit().doorOpenedOwnMode();
    const Event* stop = r.find(r.unit().stopEventId);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->time, kMinInt);
    r.d.frameAt(kMinInt + 16);
    EXPECT_EQ(r.m().speedStep, 0);
}

// --- construction and vehicle set-up ----------------------------------------------

struct SetUpCase {
    const char* name;
    std::function<void(ProtectionRig&)> before; // in the own mode, before the set-up
    bool setUpAgain;                            // a second SetVehicleSpec
    std::function<void(ProtectionRig&)> probe;  // evaluates the step afterwards
    int32_t step;
};

// The unit starts without a line limit; a set-up lifts the pattern hold and
// a type-103 suppression, and keeps everything else the beacons stored.
TEST(ProtectionSetUp, WhatTheUnitStartsWithAndWhatASetUpResets) {
    const auto openAtAspect2 = [](ProtectionRig& r) {
        r.m().SetSignal(2);
        r.unit().doorOpenedOwnMode();
        r.d.tick();
    };
    const auto signal3 = [](ProtectionRig& r) { r.m().SetSignal(3); };
    const auto mismatch = [](ProtectionRig& r) {
        r.beacon(beaconType::kPatternCheck, 3);
        r.m().monitor.menuCursor = 2;
        r.beacon(beaconType::kPatternCheck, 0);
    };
    const SetUpCase cases[] = {
        {"limit mode before any type-106 beacon", [](ProtectionRig&) {}, false,
         [](ProtectionRig& r) {
             r.beacon(beaconType::kBeaconLamp, 1);
             r.m().SetSignal(3);
         },
         5},
        {"pattern hold without a set-up", mismatch, false, signal3, 3},
        {"pattern hold lifted", mismatch, true, signal3, 4},
        {"type-103 suppression without a set-up",
         [](ProtectionRig& r) { r.beacon(beaconType::kStopDelay, 0); }, false, openAtAspect2, 3},
        {"type-103 suppression lifted",
         [](ProtectionRig& r) { r.beacon(beaconType::kStopDelay, 0); }, true, openAtAspect2, 0},
        {"forced stop kept", [](ProtectionRig& r) { r.beacon(beaconType::kForcedStop, 0); }, true,
         signal3, 0},
        {"line limit and limit mode kept",
         [](ProtectionRig& r) {
             r.beacon(beaconType::kBeaconLamp, 1);
             r.beacon(beaconType::kSpeedLimit, 40);
         },
         true, signal3, 3},
    };
    for (const SetUpCase& c : cases) {
        ProtectionRig r;
        r.beacon(beaconType::kOwnLast, 0);
        c.before(r);
        if (c.setUpAgain) {
            r.d.setUp(testing::kTestBrakeNotches, 6);
        }
        c.probe(r);
        EXPECT_EQ(r.m().speedStep, c.step) << c.name;
    }
}

} // namespace
} // namespace lumorax
