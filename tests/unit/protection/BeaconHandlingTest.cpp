// Routing of beacons by type, what each row stores, the unimplemented types,
// the pattern check after SetSignal, and beacons carrying arbitrary values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "protection/BeaconHandling.h"
#include "support/MessageRecorder.h"
#include "unit/protection/ProtectionRig.h"

namespace lumorax {
namespace {

using testing::MessageRecorder;
using testing::ProtectionRig;

// The two ends of the int32 range are used as beacon types, optionals, signals and modes. Negating
// kMinInt overflows, so it also exercises any code that flips the sign of an optional.
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// Types 121, 123 and 130 are the gaps in this range and must not report. Both the routing tests
// and the arbitrary-value test take their expectation from here, so a type that becomes
// implemented has to be removed from this condition.
bool isUnimplemented(int32_t type) {
    return (type >= 112 && type <= 120) || type == 122 || (type >= 124 && type <= 129);
}

// --- routing -----------------------------------------------------------------

struct ModeCase {
    // One beacon sent to a fresh rig whose mode was written directly beforehand.
    int32_t type;
    int32_t optional;
    int32_t modeBefore;
    int32_t modeAfter;
};

// Types 100 to 111 force mode 6 whatever the optional, type 130 copies its optional into the mode
// unchecked (-77 gives -77), and the other rows keep the old mode. Most of those keeping rows
// carry optional 6 against mode 3, so an optional that leaked into the mode would show.
TEST(ProtectionBeaconRouting, WhichTypesSetTheMode) {
    const ModeCase cases[] = {
        {99, 0, 3, 3},        {kMinInt, 0, 3, 3},
        {0, 6, 3, 3},         {100, 0, 3, 6},
        {101, 0, 3, 6},       {102, 0, 0, 6},
        {103, 0, 3, 6},       {104, 0, 3, 6},
        {105, 0, 3, 6},       {106, 0, 3, 6},
        {107, 0, 3, 6},       {108, 0, 3, 6},
        {109, 0, 3, 6},       {110, 0, 3, 6},
        {111, 0, kMinInt, 6}, {112, 6, 3, 3},
        {121, 6, 3, 3},       {123, 6, 3, 3},
        {130, 6, 3, 6},       {130, 3, 6, 3},
        {130, -77, 6, -77},   {130, kMaxInt, 3, kMaxInt},
        {131, 6, 3, 3},       {137, 6, 3, 3},
        {138, 6, 3, 3},       {140, 6, 6, 6},
        {kMaxInt, 6, 3, 3},
    };
    // The type 112 row raises the unimplemented message. The recorder collects it here, and its
    // content is checked in UnimplementedTypesOnlyReport.
    MessageRecorder quiet;
    for (const ModeCase& c : cases) {
        ProtectionRig r;
        r.m().atsMode = c.modeBefore;
        r.beacon(c.type, c.optional);
        EXPECT_EQ(r.m().atsMode, c.modeAfter) << "type " << c.type << " optional " << c.optional;
    }
}

// The mode is 6 when the handler runs: a type-106 beacon in the default mode
// evaluates the own table, not the default one.
TEST(ProtectionBeaconRouting, SpeedLimitBeaconInDefaultModeSwitchesToOwnTable) {
    ProtectionRig r;
    r.m().SetSignal(9); // default table: step 5, lastAspect 9
    // The beacon stores the limit but does not turn limit mode on. Without this line the 45 would
    // be kept and have no influence on the step.
    r.unit().limitMode = true;
    r.beacon(beaconType::kSpeedLimit, 45);
    EXPECT_EQ(r.m().speedStep, 3);
    r.m().SetSignal(1);
    EXPECT_EQ(r.m().speedStep, 3); // the own table's limit, not the default table's 0
}

// Types that must leave every part of the plug-in as it was.
TEST(ProtectionBeaconRouting, TypesWithoutEffect) {
    const int32_t types[] = {kMinInt, -1, 0, 1, 98, 99, 123, 138, 139, 140, 1000, kMaxInt};
    const int32_t optionals[] = {0, 1, 6, -1, kMaxInt};
    MessageRecorder messages;
    for (const int32_t type : types) {
        for (const int32_t o : optionals) {
            // A new rig for each pair keeps one combination's change from being hidden in the next
            // one's starting snapshot.
            ProtectionRig r;
            r.m().SetSignal(5);
            const std::string before = r.snapshot();
            // The four-argument form takes type, signal, distance and optional; the two-argument
            // form used elsewhere takes type and optional.
            r.beacon(type, 1, 30.0f, o);
            EXPECT_EQ(r.snapshot(), before) << "type " << type << " optional " << o;
        }
    }
    // The recorder lives outside both loops, so this one check covers all 60 combinations.
    EXPECT_TRUE(messages.messages.empty());
}

TEST(ProtectionBeaconRouting, ModeOnlyTypes) {
    for (const int32_t type : {101, 102, 109, 110, 111}) {
        ProtectionRig r;
        r.m().SetSignal(5);
        // The mode is preset to the value these beacons write, so their one effect becomes
        // invisible and equal snapshots prove that nothing else changed. SetSignal runs before
        // this, so the stored step still belongs to the starting mode and is not evaluated again
        // here.
        r.m().atsMode = kOwnProtectionMode;
        const std::string before = r.snapshot();
        r.beacon(type, 0, 30.0f, 3);
        EXPECT_EQ(r.snapshot(), before) << "type " << type;
    }
}

TEST(ProtectionBeaconRouting, UnimplementedTypesOnlyReport) {
    for (int32_t type = 112; type <= 130; ++type) {
        if (!isUnimplemented(type)) {
            continue;
        }
        ProtectionRig r;
        r.m().SetSignal(5);
        const std::string before = r.snapshot();
        // Created for each type, so the count below belongs to a single beacon.
        MessageRecorder messages;
        r.beacon(type, 0, 30.0f, 1);
        // This has to be an ASSERT: with no message recorded, reading messages[0] below would be
        // out of range.
        ASSERT_EQ(messages.messages.size(), 1u) << "type " << type;
        // The caption means "error message" and the text "tried to use an unimplemented function".
        // Both are compared exactly, so any rewording in the handler must be repeated here.
        EXPECT_EQ(messages.messages[0].caption, "エラーメッセージ") << "type " << type;
        EXPECT_EQ(messages.messages[0].text, "未実装の機能を使用しようとしました")
            << "type " << type;
        EXPECT_EQ(r.snapshot(), before) << "type " << type;
    }
}

TEST(ProtectionBeaconRouting, ImplementedTypesShowNoMessage) {
    const int32_t types[] = {99,  100, 101, 103, 104, 105, 106, 107, 108, 111, 121,
                             123, 130, 131, 132, 133, 134, 135, 136, 137, 140};
    for (const int32_t type : types) {
        ProtectionRig r;
        MessageRecorder messages;
        r.beacon(type, 0, 30.0f, 1);
        EXPECT_TRUE(messages.messages.empty()) << "type " << type;
    }
}

// --- the rows that store ---------------------------------------------------------

TEST(ProtectionBeaconRows, StopDelayForcedStopAndLimit) {
    for (const int32_t o : {0, 1, -1, kMinInt, kMaxInt}) {
        ProtectionRig r;
        r.beacon(beaconType::kStopDelay, o);
        EXPECT_EQ(r.unit().stopDelay, o);
    }
    // The optional plays no part in a forced stop: 0 and -1 set it just as 1 does. The beacon only
    // raises the flag; the step stays at the 5 from aspect 9 until the next SetSignal brings it to
    // 0.
    for (const int32_t o : {0, 1, -1, kMaxInt}) {
        ProtectionRig r;
        r.m().SetSignal(9);
        r.beacon(beaconType::kForcedStop, o);
        EXPECT_TRUE(r.unit().forcedStop) << o;
        EXPECT_EQ(r.m().speedStep, 5) << o << ": waits for the next evaluation";
        r.m().SetSignal(3);
        EXPECT_EQ(r.m().speedStep, 0) << o;
        // Neither a second beacon with 0 nor one with 1 clears the flag, so it is not a toggle.
        r.beacon(beaconType::kForcedStop, 0);
        r.beacon(beaconType::kForcedStop, 1);
        EXPECT_TRUE(r.unit().forcedStop) << o << ": never lifted";
    }
}

TEST(ProtectionBeaconRows, LimitModeWaitsForTheNextEvaluation) {
    ProtectionRig r;
    // Used to select the own table, where aspect 3 gives step 4 as long as no limit applies.
    r.beacon(beaconType::kOwnLast, 0);
    r.m().SetSignal(3);
    ASSERT_EQ(r.m().speedStep, 4);
    // Written directly rather than through a kSpeedLimit beacon, because that beacon would
    // evaluate the step at once and hide the delay tested here.
    r.unit().speedLimit = 40.0;
    r.beacon(beaconType::kBeaconLamp, 1);
    EXPECT_TRUE(r.unit().limitMode);
    EXPECT_EQ(r.m().speedStep, 4);
    r.m().SetSignal(3);
    EXPECT_EQ(r.m().speedStep, 3);
}

struct SpeedLimitCase {
    bool limitMode;
    int32_t optional; // km/h
    int32_t step;     // at aspect 3 in the own table
};

// In limit mode the limit alone picks the step and does not merely cap it: 80 gives 5 although
// aspect 3 alone gives 4, and 5 gives 0. With limit mode off the value is still stored, but 45 and
// 5 both leave step 4.
TEST(ProtectionBeaconRows, SpeedLimitAppliesTheOwnTableAtOnce) {
    const SpeedLimitCase cases[] = {{true, 45, 3},      {true, 80, 5},      {true, 5, 0},
                                    {true, kMinInt, 0}, {true, kMaxInt, 5}, {false, 45, 4},
                                    {false, 5, 4}};
    for (const SpeedLimitCase& c : cases) {
        ProtectionRig r;
        r.beacon(beaconType::kOwnLast, 0);
        r.m().SetSignal(3);
        r.unit().limitMode = c.limitMode;
        // No row expects step 1, so every expected value proves that the beacon itself ran the
        // evaluation.
        r.m().speedStep = 1;
        r.beacon(beaconType::kSpeedLimit, c.optional);
        // A double holds every int32 exactly, so comparing for equality is sound even at kMinInt
        // and kMaxInt.
        EXPECT_EQ(r.unit().speedLimit, static_cast<double>(c.optional));
        EXPECT_EQ(r.m().speedStep, c.step) << c.optional << " limit mode " << c.limitMode;
    }
}

// The cursor is neither clamped nor stripped of its sign. The sign matters: the pattern check
// treats -3 as different from 3.
TEST(ProtectionBeaconRows, MenuCursorStoredAsItComes) {
    for (const int32_t o : {3, -3, 0, 200, kMinInt, kMaxInt}) {
        ProtectionRig r;
        r.beacon(beaconType::kMenuCursor, o);
        EXPECT_EQ(r.m().monitor.menuCursor, o);
    }
}

struct PatternCase {
    const char* name;
    int32_t expected; // optional of the opening type-108 beacon
    int32_t cursor;   // menuCursor when the check closes
    int32_t closing;  // optional of the closing beacon
    bool mismatch;
};

// A positive optional opens the check and becomes the expected item; zero or a negative one closes
// it and compares the cursor with that item. With 3 expected, cursor 3 matches, while 2 and -3 are
// mismatches.
TEST(ProtectionBeaconRows, PatternCheckOpensAndCloses) {
    const PatternCase cases[] = {
        {"confirmed the expected item", 3, 3, 0, false},
        {"confirmed another item", 3, 2, 0, true},
        {"still blinking", 3, -3, 0, true},
        {"closed by a negative optional", 5, 5, -4, false},
        {"closed by the lowest optional", 5, 4, kMinInt, true},
    };
    for (const PatternCase& c : cases) {
        ProtectionRig r;
        // Starts as true so that the check after the opening beacon shows the old result being
        // cleared.
        r.unit().patternMismatch = true;
        r.beacon(beaconType::kPatternCheck, c.expected);
        EXPECT_TRUE(r.m().patternCheckArmed) << c.name;
        EXPECT_EQ(r.unit().expectedPattern, c.expected) << c.name;
        EXPECT_FALSE(r.unit().patternMismatch) << c.name;
        // The cursor is read when the check closes, so it must be set before the closing beacon.
        r.m().monitor.menuCursor = c.cursor;
        r.beacon(beaconType::kPatternCheck, c.closing);
        EXPECT_FALSE(r.m().patternCheckArmed) << c.name;
        // Closing must not overwrite the expected item: after a closing -4 it is still 5.
        EXPECT_EQ(r.unit().expectedPattern, c.expected) << c.name;
        EXPECT_EQ(r.unit().patternMismatch, c.mismatch) << c.name;
        // The mismatch outlasts the check and affects the next evaluation: aspect 7 gives step 3
        // instead of 5.
        r.m().SetSignal(7);
        EXPECT_EQ(r.m().speedStep, c.mismatch ? 3 : 5) << c.name;
    }
}

TEST(ProtectionBeaconRows, MonitorAndDoorData) {
    ProtectionRig r;
    r.beacon(beaconType::kDisplayA, 17);
    r.beacon(beaconType::kDisplayB, -4);
    r.beacon(beaconType::kOpenSides, 2);
    r.beacon(beaconType::kCloseSides, kMaxInt);
    // Station numbers are appended in order of arrival without a range check, so 300 and -5 enter
    // the route as well. Collecting them does not announce a change; the kRouteChange beacon does
    // that, and a station arriving afterwards is still appended.
    for (const int32_t station : {12, 13, 300, -5}) {
        r.beacon(beaconType::kRouteStation, station);
    }
    EXPECT_FALSE(r.m().monitor.routeChangePending);
    r.beacon(beaconType::kRouteChange, 0);
    r.beacon(beaconType::kRouteStation, 14);
    EXPECT_TRUE(r.m().monitor.routeChangePending);
    EXPECT_EQ(r.m().monitor.pendingDisplayA, 17);
    EXPECT_EQ(r.m().monitor.pendingDisplayB, -4);
    EXPECT_EQ(r.m().monitor.openSideCode, 2);
    EXPECT_EQ(r.m().monitor.closeSideCode, kMaxInt);
    EXPECT_EQ(r.m().monitor.pendingRoute, (std::vector<int32_t>{12, 13, 300, -5, 14}));
    EXPECT_EQ(r.m().atsMode, kDefaultProtectionMode);
    // numbers outside the table read as no station
    EXPECT_EQ(r.m().monitor.stationAt(300), 0);
    EXPECT_EQ(r.m().monitor.stationAt(-5), 0);
}

struct DoorControlCase {
    int32_t optional;
    int32_t control; // driverDoorControl afterwards
    int32_t panel151;
    int32_t panel152;
};

// Any nonzero optional, negative ones included, counts as 1. The beacon also empties the pending
// route, resets the screen mode and removes the clearable events.
TEST(ProtectionBeaconRows, DoorControlBeacon) {
    const DoorControlCase cases[] = {
        {0, 0, 0, 3}, {5, 1, 1, 4}, {1, 1, 1, 4}, {-1, 1, 1, 4}, {kMinInt, 1, 1, 4}};
    for (const DoorControlCase& c : cases) {
        ProtectionRig r;
        // Starts at the opposite of the expected value, so a beacon that left the field alone
        // would fail.
        r.m().monitor.driverDoorControl = c.control == 0 ? 1 : 0;
        r.m().monitor.screenMode = 8;
        r.m().monitor.pendingRoute = {12, 13};
        r.beacon(beaconType::kBeaconLamp, 1);                                // clearable
        const int32_t kept = r.m().eventQueue.add(5000, 500, 146, 1, false); // not clearable
        r.beacon(beaconType::kDoorControl, c.optional);
        EXPECT_EQ(r.eventsOnPanel(127), 0) << c.optional;
        EXPECT_NE(r.find(kept), nullptr) << c.optional;
        EXPECT_TRUE(r.m().monitor.pendingRoute.empty()) << c.optional;
        EXPECT_EQ(int(r.m().monitor.driverDoorControl), c.control) << c.optional;
        EXPECT_EQ(r.m().monitor.screenMode, 0) << c.optional;
        // A leftover value, so that the 0 after the tick must have been written by the frame
        // itself.
        r.d.panel[212] = 9;
        r.d.tick();
        EXPECT_EQ(r.d.panel[212], 0) << c.optional;
        EXPECT_EQ(r.d.panel[151], c.panel151) << c.optional;
        EXPECT_EQ(r.d.panel[152], c.panel152) << c.optional;
    }
}

// --- the pattern check after SetSignal --------------------------------------------

struct SignalCheckCase {
    const char* name;
    bool armed;
    int32_t cursor;
    int32_t aspect; // own table
    bool warning;
};

// A warning starts only if the check is armed, the cursor differs from the expected item 3, and
// the new step is high enough: aspects 3 and 2 warn with a wrong cursor, aspect 1 does not.
TEST(ProtectionSignal, PatternCheckRunsAfterTheStep) {
    const SignalCheckCase cases[] = {
        {"blinking cursor at step 4", true, -3, 3, true},
        {"other item at step 3", true, 2, 2, true},
        {"expected item confirmed", true, 3, 3, false},
        {"step 2", true, -3, 1, false},
        {"check not armed", false, -3, 3, false},
    };
    for (const SignalCheckCase& c : cases) {
        ProtectionRig r;
        if (c.armed) {
            r.beacon(beaconType::kPatternCheck, 3);
        } else {
            // Selects the own table without arming the check, so this row differs from the first
            // one only in the missing check.
            r.beacon(beaconType::kOwnLast, 0);
        }
        r.m().monitor.menuCursor = c.cursor;
        r.m().SetSignal(c.aspect);
        // The field holds the warning's event, and 0 means that none is running.
        EXPECT_EQ(r.unit().patternWarningEventA != 0, c.warning) << c.name;
    }
    // a later signal at step 2 stops a running warning
    ProtectionRig r;
    r.beacon(beaconType::kPatternCheck, 3);
    r.m().monitor.menuCursor = -3;
    r.m().SetSignal(3);
    ASSERT_NE(r.unit().patternWarningEventA, 0);
    r.m().SetSignal(1);
    EXPECT_EQ(r.unit().patternWarningEventA, 0);
    r.d.tick();
    EXPECT_EQ(r.d.panel[128], 0);
}

// --- beacons with arbitrary values -----------------------------------------------

// Every combination of awkward values, each followed by a frame: the step
// stays a step, the re-evaluation point stays a number, the Event queue does
// not grow without bound, and only the unimplemented types report.
TEST(ProtectionBadInput, ArbitraryBeaconValues) {
    // The order matters because state carries over: the last type 130 beacon leaves kMaxInt as the
    // mode, and the types after it start from there.
    std::vector<int32_t> types = {kMinInt, -1, 0, 99, 138, 140, kMaxInt};
    for (int32_t t = 100; t <= 137; ++t) {
        types.push_back(t);
    }
    const int32_t signals[] = {kMinInt, -1, 0, 1, 2, 5, kMaxInt};
    const int32_t optionals[] = {kMinInt, -1, 0, 1, 2, 3, 6, 256, kMaxInt};
    const float inf = std::numeric_limits<float>::infinity();
    const float distances[] = {std::numeric_limits<float>::quiet_NaN(),
                               inf,
                               -inf,
                               -1.0f,
                               0.0f,
                               45.0f,
                               std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::denorm_min()};
    // One rig serves all 25515 combinations (45 types, 7 signals, 9 optionals, 9 distances). This
    // is what gives the queue limit below its meaning, since events that were never removed would
    // pile up.
    ProtectionRig r;
    r.d.moveFactor = 1.0;
    r.d.state.speed = 40.0f;
    MessageRecorder messages;
    for (const int32_t type : types) {
        for (const int32_t signal : signals) {
            for (const int32_t o : optionals) {
                for (const float distance : distances) {
                    messages.messages.clear();
                    r.beacon(type, signal, distance, o);
                    // Counted before SetSignal and the tick, so only messages raised by the beacon
                    // itself are included.
                    const size_t reports = messages.messages.size();
                    ASSERT_EQ(reports, isUnimplemented(type) ? 1u : 0u)
                        << "type " << type << " signal " << signal << " optional " << o;
                    r.m().SetSignal(signal);
                    r.d.tick();
                    ASSERT_GE(r.m().speedStep, 0) << "type " << type;
                    ASSERT_LE(r.m().speedStep, 5) << "type " << type;
                    // A NaN or infinite distance that reached this location would persist through
                    // later arithmetic, so it is checked after every frame.
                    ASSERT_TRUE(std::isfinite(r.unit().reevaluateLocation)) << "type " << type;
                    ASSERT_LT(r.m().eventQueue.events().size(), 64u) << "type " << type;
                }
            }
        }
    }
}

} // namespace
} // namespace lumorax
