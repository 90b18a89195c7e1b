#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <vector>

#include "DoorTestSupport.h"

namespace lumorax {
namespace {

using testing::DoorRig;
using testing::kSentinel;
using testing::kStop;

// A rig with the train at the given speed (km/h), standing still on the map.
void setSpeed(DoorRig& rig, float kmh) {
    rig.driver.moveFactor = 0.0;
    rig.driver.state.speed = kmh;
    rig.driver.tick();
}

struct HoldCase {
    const char* name;
    uint8_t control;
    float speed; // km/h
    bool pressed;
    int32_t expected; // sound 233 after the next frame
};

void PrintTo(const HoldCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorKeysHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(DoorKeysHold, Key9LoopsOnlyWithControlAtRestAndAlwaysStopsOnRelease) {
    const HoldCase& c = GetParam();
    DoorRig rig;
    setSpeed(rig, c.speed);
    rig.monitor().driverDoorControl = c.control;
    rig.driver.sound[233] = kSentinel;
    rig.master().doorKey(9, c.pressed);
    rig.driver.tick();
    EXPECT_EQ(rig.driver.sound[233], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorKeysHold,
    ::testing::Values(HoldCase{"PressedAtRest", 1, 0.0f, true, 0},
                      HoldCase{"PressedWithoutControl", 0, 0.0f, true, kSentinel},
                      HoldCase{"PressedMoving", 1, 0.5f, true, kSentinel},
                      HoldCase{"ReleasedAtRest", 1, 0.0f, false, kStop},
                      HoldCase{"ReleasedWithoutControl", 0, 0.0f, false, kStop},
                      HoldCase{"ReleasedMoving", 1, 30.0f, false, kStop}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return info.param.name; });

struct RefusedCase {
    const char* name;
    int32_t key;
    bool pressed;
    uint8_t control;
    float speed; // km/h
    bool swapped;
    int32_t closedBits;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorKeysRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DoorKeysRefused, DoNothingAtAll) {
    const RefusedCase& c = GetParam();
    DoorRig rig;
    setSpeed(rig, c.speed);
    MonitorUnit& m = rig.monitor();
    m.driverDoorControl = c.control;
    m.sidesSwapped = c.swapped;
    m.doorsClosedBits = c.closedBits;
    m.openSideCode = 3;
    m.closeSideCode = -3;
    const std::vector<Event> before = rig.master().eventQueue.events();
    rig.master().doorKey(c.key, c.pressed);
    EXPECT_TRUE(rig.master().outputQueue.empty());
    EXPECT_EQ(rig.master().eventQueue.events().size(), before.size());
    EXPECT_EQ(m.doorsClosedBits, c.closedBits);
    EXPECT_EQ(m.openSideCode, 3);
    EXPECT_EQ(m.closeSideCode, -3);
    EXPECT_DOUBLE_EQ(m.distanceOrigin, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorKeysRefused,
    ::testing::Values(RefusedCase{"CloseWithoutControl", 10, true, 0, 0.0f, false, 0},
                      RefusedCase{"CloseMoving", 10, true, 1, 0.5f, false, 0},
                      RefusedCase{"CloseSideAlreadyClosed", 10, true, 1, 0.0f, false, 1},
                      RefusedCase{"CloseSwappedSideAlreadyClosed", 10, true, 1, 0.0f, true, 2},
                      RefusedCase{"OpenWithoutControl", 11, true, 0, 0.0f, false, 3},
                      RefusedCase{"OpenMoving", 11, true, 1, 0.5f, false, 3},
                      RefusedCase{"OpenSideAlreadyOpen", 11, true, 1, 0.0f, false, 2},
                      RefusedCase{"OpenSwappedSideAlreadyOpen", 11, true, 1, 0.0f, true, 1},
                      // Releases of keys 10 and 11 and other keys are not door keys.
                      RefusedCase{"CloseReleased", 10, false, 1, 0.0f, false, 0},
                      RefusedCase{"OpenReleased", 11, false, 1, 0.0f, false, 3},
                      RefusedCase{"OtherKey", 12, true, 1, 0.0f, false, 0}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

struct AcceptedCase {
    const char* name;
    bool swapped;
    int32_t side;       // the side the keys work
    int32_t codeBefore; // side code used for the movement
    int32_t codeAfter;  // side code left for the host
};

void PrintTo(const AcceptedCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorKeysAccepted : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(DoorKeysAccepted, Key10ClosesTheDriversSide3500MsLaterWithoutChimes) {
    const AcceptedCase& c = GetParam();
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.driverDoorControl = 1;
    m.sidesSwapped = c.swapped;
    m.doorsClosedBits = 0;
    m.closeSideCode = 2;
    rig.master().atsUnit.limitMode = true;
    rig.driver.sound[234] = kSentinel;
    rig.driver.sound[235] = kSentinel;
    const int32_t chimes = m.chimeCounter;
    const int32_t t = rig.now();

    rig.master().doorKey(10, true);

    EXPECT_EQ(m.doorsClosedBits, 1 << c.side);
    EXPECT_EQ(m.closeSideCode, c.codeAfter);
    EXPECT_FALSE(rig.master().atsUnit.limitMode);
    EXPECT_EQ(m.chimeCounter, chimes);
    for (int32_t car = 0; car < 6; ++car) {
        const std::vector<Event> on = rig.eventsOn(188 + 6 * c.side + car);
        ASSERT_EQ(on.size(), 1u);
        EXPECT_GE(on[0].time, t + 3500);
        EXPECT_LE(on[0].time, t + 3698);
        EXPECT_EQ(on[0].value, 0);
        EXPECT_TRUE(rig.eventsOn(188 + 6 * (1 - c.side) + car).empty());
    }
    EXPECT_TRUE(rig.eventsOn(106).empty()) << "the other side is still open";
    rig.driver.tick();
    EXPECT_EQ(rig.driver.sound[235], kStop);
    EXPECT_EQ(rig.driver.sound[234], 1);
}

TEST_P(DoorKeysAccepted, Key11OpensTheDriversSideAtOnce) {
    const AcceptedCase& c = GetParam();
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.driverDoorControl = 1;
    m.sidesSwapped = c.swapped;
    m.openSideCode = 2;
    const int32_t pending = rig.master().eventQueue.add(rig.now() + 9000, kOnce, 60, 1, true);
    rig.driver.sound[234] = kSentinel;
    rig.driver.sound[235] = kSentinel;
    const int32_t t = rig.now();

    rig.master().doorKey(11, true);

    EXPECT_EQ(m.doorsClosedBits, 3 & ~(1 << c.side));
    EXPECT_EQ(m.openSideCode, c.codeAfter);
    EXPECT_FALSE(rig.master().eventQueue.remove(pending)) << "a full opening clears";
    for (int32_t car = 0; car < 6; ++car) {
        const std::vector<Event> on = rig.eventsOn(188 + 6 * c.side + car);
        ASSERT_EQ(on.size(), 1u);
        EXPECT_LE(on[0].time, t + 198);
        EXPECT_EQ(on[0].value, 1);
    }
    EXPECT_EQ(rig.eventsOn(-232).size(), 1u);
    rig.driver.tick();
    EXPECT_EQ(rig.driver.sound[234], kStop);
    EXPECT_EQ(rig.driver.sound[235], 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, DoorKeysAccepted,
                         ::testing::Values(AcceptedCase{"Side0", false, 0, -1, 1},
                                           AcceptedCase{"Side1Swapped", true, 1, 1, -1}),
                         [](const ::testing::TestParamInfo<AcceptedCase>& info) {
                             return info.param.name;
                         });

// The host opens side 1; the driver opens and closes side 0 with the keys;
// the host's closing then closes side 1 and the pilot lamp and chimes follow.
TEST(DoorKeysSequence, HostAndDriverDoorsMixed) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.driverDoorControl = 1;
    m.openSideCode = 1;
    rig.master().DoorOpen();
    EXPECT_EQ(m.doorsClosedBits, 1);
    rig.driver.runFor(1000);

    rig.driver.sound[235] = kSentinel;
    rig.master().doorKey(11, true);
    EXPECT_EQ(m.doorsClosedBits, 0);
    rig.driver.runFor(1000);
    EXPECT_EQ(rig.driver.sound[235], 1);
    for (int32_t slot = 188; slot <= 199; ++slot) {
        EXPECT_EQ(rig.driver.panel[slot], 1) << "slot " << slot;
    }

    rig.driver.panel[106] = kSentinel;
    const int32_t chimes = m.chimeCounter;
    const int32_t keyTime = rig.now();
    rig.master().doorKey(10, true);
    EXPECT_EQ(m.doorsClosedBits, 1);
    rig.driver.runFor(3490);
    EXPECT_EQ(rig.driver.panel[188], 1) << "still lit until 3500 ms after the key";
    rig.driver.runFor(1000);
    for (int32_t slot = 188; slot <= 193; ++slot) {
        EXPECT_EQ(rig.driver.panel[slot], 0) << "slot " << slot;
    }
    EXPECT_EQ(rig.driver.panel[106], kSentinel) << "side 1 still open: no pilot lamp";
    EXPECT_EQ(m.chimeCounter, chimes);
    EXPECT_GT(rig.now(), keyTime + 3698);

    rig.master().DoorClose();
    EXPECT_EQ(m.doorsClosedBits, 3);
    rig.driver.runFor(1500);
    for (int32_t slot = 188; slot <= 199; ++slot) {
        EXPECT_EQ(rig.driver.panel[slot], 0) << "slot " << slot;
    }
    EXPECT_EQ(rig.driver.panel[106], 1);
    EXPECT_EQ(m.chimeCounter, chimes + 2);
    EXPECT_EQ(rig.driver.sound[220 + chimes % 8], 1);
    EXPECT_EQ(rig.driver.sound[220 + (chimes + 1) % 8], 1);
    EXPECT_EQ(rig.driver.sound[232], kStop);
    EXPECT_EQ(m.openSideCode, 1);
    EXPECT_EQ(m.closeSideCode, 1);
}

// Key 10 with the other side already closed: both bits are set at the press,
// so sound 232 stops in the next frame; the lamps go out from 3500 ms after
// the press and the pilot lamp lights with the last of them, without chimes.
TEST(DoorKeysSequence, Key10WithTheOtherSideClosedLightsThePilotLampLater) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.driverDoorControl = 1;
    m.openSideCode = -1;
    rig.master().DoorOpen();
    rig.driver.runFor(6000);
    ASSERT_EQ(rig.driver.sound[232], 0);
    rig.driver.panel[106] = kSentinel;
    const int32_t chimes = m.chimeCounter;
    const int32_t t = rig.now();

    rig.master().doorKey(10, true);

    EXPECT_EQ(m.doorsClosedBits, 3);
    const std::vector<Event> pilot = rig.eventsOn(106);
    ASSERT_EQ(pilot.size(), 1u);
    int32_t last = 0;
    for (int32_t slot = 188; slot <= 193; ++slot) {
        last = std::max(last, rig.eventsOn(slot).at(0).time);
    }
    EXPECT_EQ(pilot[0].time, last);
    EXPECT_GE(last, t + 3500);
    rig.driver.tick(1);
    EXPECT_EQ(rig.driver.sound[232], kStop);
    rig.driver.runFor(last - rig.now(), 1); // up to the frame at `last`
    EXPECT_EQ(rig.driver.panel[106], kSentinel);
    rig.driver.tick(1);
    EXPECT_EQ(rig.driver.panel[106], 1);
    rig.driver.runFor(2000);
    EXPECT_EQ(m.chimeCounter, chimes);
}

// Key 11 within 3500 ms of key 10: the side already counts as closed, so the
// key opens it again and the closing's pending lamp changes are dropped.
TEST(DoorKeysSequence, Key11AcceptedWithin3500MsAfterKey10) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.driverDoorControl = 1;
    m.openSideCode = -1;
    rig.master().DoorOpen();
    rig.driver.runFor(1000);
    rig.master().doorKey(10, true);
    rig.driver.runFor(2000);
    ASSERT_EQ(rig.driver.panel[188], 1);
    rig.master().doorKey(11, true);
    EXPECT_EQ(m.doorsClosedBits, 2);
    for (int32_t slot = 188; slot <= 193; ++slot) {
        const std::vector<Event> on = rig.eventsOn(slot);
        ASSERT_EQ(on.size(), 1u) << "slot " << slot;
        EXPECT_EQ(on[0].value, 1);
    }
    rig.driver.runFor(4000);
    for (int32_t slot = 188; slot <= 193; ++slot) {
        EXPECT_EQ(rig.driver.panel[slot], 1) << "slot " << slot;
    }
}

struct RouteKeyCase {
    const char* name;
    int32_t openSides;   // type-135 optional before the first opening
    bool hostOpensFirst; // host DoorOpen at state time 0, another route change, a frame
    int32_t key;         // pressed after that frame, or at state time 0 without it
    bool swappedAfter;
    int32_t codeAfter; // openSideCode after key 11, closeSideCode after key 10
    int32_t movedSlot; // first car's lamp on the side the host's next movement works
    int32_t keptSlot;  // the first car's lamp on the other side
};

void PrintTo(const RouteKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorKeysRouteChange : public ::testing::TestWithParam<RouteKeyCase> {};

// The side code a door key leaves for the host follows the sides as the key's
// own movement leaves them. Two cars; a route 0, 0, 77 (station 0 lies above
// station 77, so a route change before the first frame swaps the sides).
TEST_P(DoorKeysRouteChange, TheCodeLeftForTheHostFollowsTheSidesAfterTheKey) {
    const RouteKeyCase& c = GetParam();
    testing::FrameDriver d;
    d.setUp(8, 2);
    ATSmaster& a = *d.master;
    const auto beacon = [&a](int32_t type, int32_t optional) {
        a.SetBeaconData(BeaconData{type, 0, 0.0f, optional});
    };
    beacon(137, 1);
    beacon(135, c.openSides);
    beacon(134, 0);
    beacon(134, 0);
    beacon(134, 77);
    beacon(131, 0);
    if (c.hostOpensFirst) {
        a.DoorOpen();
        ASSERT_TRUE(a.monitor.sidesSwapped);
        beacon(131, 0);
        d.frameAt(23130);
    }
    a.KeyDown(c.key);
    EXPECT_EQ(a.monitor.sidesSwapped, c.swappedAfter);
    EXPECT_EQ(c.key == 11 ? a.monitor.openSideCode : a.monitor.closeSideCode, c.codeAfter);

    d.runFor(1000);
    d.panel[c.movedSlot] = kSentinel;
    d.panel[c.keptSlot] = kSentinel;
    if (c.key == 11) {
        a.DoorOpen();
    } else {
        a.DoorClose();
    }
    d.runFor(1000);
    EXPECT_EQ(d.panel[c.movedSlot], c.key == 11 ? 1 : 0);
    EXPECT_EQ(d.panel[c.keptSlot], kSentinel);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorKeysRouteChange,
    ::testing::Values(
        // Key 11 opens side 1; its route change (state time not 0) clears the
        // swap, so the host's next opening works side 1.
        RouteKeyCase{"Key11RouteChangeClearsTheSwap", -1, true, 11, false, 1, 194, 188},
        // Key 11 before the first frame opens side 0; its route change swaps
        // the sides, so the host's next opening works side 0.
        RouteKeyCase{"Key11RouteChangeSetsTheSwap", -1, false, 11, true, -1, 188, 194},
        // A closing applies no route change: key 10 closes side 1 and leaves
        // side 0 for the host.
        RouteKeyCase{"Key10LeavesTheRouteChangePending", 2, true, 10, true, -1, 188, 194}),
    [](const ::testing::TestParamInfo<RouteKeyCase>& info) { return info.param.name; });

struct OwnModeCase {
    const char* name;
    int32_t mode; // atsMode
    int32_t lastAspect;
    int32_t stepAfter; // speedStep from the first frame after the opening
};

void PrintTo(const OwnModeCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorOwnModeStop : public ::testing::TestWithParam<OwnModeCase> {};

// End to end: an opening in the railway's own mode at step 3 or below gives
// step 0 and full service brake from the next frame; above 3 it does not.
TEST_P(DoorOwnModeStop, OpeningDropsTheStepInTheNextFrame) {
    const OwnModeCase& c = GetParam();
    DoorRig rig;
    ATSmaster& a = rig.master();
    a.SetPower(3);
    a.atsMode = c.mode;
    a.atsUnit.lastAspect = c.lastAspect;
    a.speedStep = 5;
    rig.driver.tick();
    ASSERT_EQ(rig.driver.handles.power, 3);

    a.DoorOpen();
    Handles h = rig.driver.tick();
    EXPECT_EQ(a.speedStep, c.stepAfter);
    EXPECT_EQ(h.brake, c.stepAfter == 0 ? 8 : 0);
    EXPECT_EQ(h.power, c.stepAfter == 0 ? 0 : 3);
    h = rig.driver.runFor(2000);
    EXPECT_EQ(a.speedStep, c.stepAfter);
    EXPECT_EQ(h.brake, c.stepAfter == 0 ? 8 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DoorOwnModeStop,
                         ::testing::Values(OwnModeCase{"OwnAspect1Step2", 6, 1, 0},
                                           OwnModeCase{"OwnAspect2Step3", 6, 2, 0},
                                           OwnModeCase{"OwnAspect3Step4", 6, 3, 4},
                                           OwnModeCase{"OwnAspect9Step5", 6, 9, 5},
                                           // The default table leaves the step alone at an opening.
                                           OwnModeCase{"DefaultMode", 3, 2, 5}),
                         [](const ::testing::TestParamInfo<OwnModeCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace lumorax
