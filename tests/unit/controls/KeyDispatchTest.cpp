#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "unit/controls/ControlsRig.h"

namespace lumorax {
namespace {

using testing::ControlsRig;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kSound236 = 500 + 236;
constexpr int32_t kSound237 = 500 + 237;

// Everything a key could change, to prove that a key did nothing.
auto snapshot(ControlsRig& r) {
    MonitorUnit& m = r.monitor();
    return std::make_tuple(m.screenMode, m.displayStandby, m.alarmAcknowledged, m.speedAlarm,
                           m.switchLampOn, m.chimeCounter, m.doorCut, m.driverDoorControl,
                           m.menuCursor, m.menuOption, m.menuBlinkEventA, m.menuBlinkEventB,
                           r.master().keyPressStart, r.master().eventQueue.events().size(),
                           r.master().outputQueue.empty());
}

// Puts the train on a six-car run from a station at 5000 m towards one at 3000 m.
void runTowardsDecreasing(ControlsRig& r) {
    r.monitor().stationPosition[250] = 5000;
    r.monitor().stationPosition[251] = 3000;
    r.monitor().previousStation = 250;
    r.monitor().nextStation = 251;
}

class NormalScreenIgnoredKey : public ::testing::TestWithParam<int32_t> {};

TEST_P(NormalScreenIgnoredKey, QueuesNothingAndChangesNothing) {
    ControlsRig r;
    r.monitor().brakeHandle = 9; // emergency: key 2 would act, others must not
    const auto before = snapshot(r);
    r.down(GetParam());
    r.up(GetParam());
    EXPECT_EQ(snapshot(r), before);
    EXPECT_TRUE(r.master().outputQueue.empty());
}

INSTANTIATE_TEST_SUITE_P(KeyDispatch, NormalScreenIgnoredKey,
                         ::testing::Values(1, 4, 5, 6, 14, 16, -1, 255, kMin, kMax));

TEST(KeyDispatch, KeyConditionsNotMetDoNothing) {
    struct Case {
        const char* what;
        int32_t key;
        int32_t brake;
        float speed;
        int32_t cars;
        bool decreasing;
    };
    const Case cases[] = {
        {"key 2, brake in the last service notch", 2, 8, 0.0f, 6, true},
        {"key 3, creeping forward", 3, 0, 0.01f, 6, true},
        {"key 3, creeping backward", 3, 0, -0.01f, 6, true},
        {"key 13 at exactly 1 km/h", 13, 0, 1.0f, 6, true},
        {"key 13 at exactly -1 km/h", 13, 0, -1.0f, 6, true},
        {"key 13 with no valid speed", 13, 0, std::nanf(""), 6, true},
        {"key 8 on a four-car train", 8, 0, 0.0f, 4, true},
        {"key 8 running towards higher positions", 8, 0, 0.0f, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsRig r(8, c.cars);
        if (c.decreasing) {
            runTowardsDecreasing(r);
        }
        r.monitor().brakeHandle = c.brake;
        r.standAt(c.speed);
        const auto before = snapshot(r);
        r.down(c.key);
        EXPECT_EQ(snapshot(r), before);
    }
}

TEST(KeyDispatch, KeyTwoFlipsStandbyOnlyInTheEmergencyPosition) {
    ControlsRig r(8, 6);
    r.monitor().brakeHandle = 9;
    r.down(2);
    EXPECT_TRUE(r.monitor().displayStandby);
    r.down(2);
    EXPECT_FALSE(r.monitor().displayStandby);
}

TEST(KeyDispatch, KeyThreeAcknowledgesOnlyAtExactStandstill) {
    const struct {
        float speed;
        bool acknowledged;
    } cases[] = {{0.0f, true}, {-0.0f, true}, {0.01f, false}, {-0.01f, false}, {5.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        ControlsRig r;
        r.standAt(c.speed);
        r.down(3);
        EXPECT_EQ(r.monitor().alarmAcknowledged, c.acknowledged);
    }
}

TEST(KeyDispatch, KeyThirteenOpensTheMenuBelowOneKmh) {
    const struct {
        float speed;
        bool opens;
    } cases[] = {{0.0f, true},  {0.9f, true},   {-0.9f, true}, {0.999f, true},
                 {1.0f, false}, {-1.0f, false}, {1.5f, false}, {-30.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        ControlsRig r;
        r.standAt(c.speed);
        r.down(13);
        EXPECT_EQ(r.monitor().screenMode, c.opens ? 8 : 0);
        EXPECT_EQ(r.lastQueued(140), c.opens ? 1 : -999);
    }
}

TEST(KeyDispatch, KeyTwelveOpensTheDoorScreenAtAnySpeed) {
    ControlsRig r;
    r.standAt(120.0f);
    r.down(12);
    EXPECT_EQ(r.monitor().screenMode, 7);
    EXPECT_EQ(r.lastQueued(212), 1);
}

TEST(KeyDispatch, KeySevenAndFifteenOnTheNormalScreen) {
    ControlsRig r;
    r.down(7);
    EXPECT_EQ(r.queued(), (std::vector<std::pair<int32_t, int32_t>>{{720, 1}}));
    r.driver.tick();
    r.down(15);
    EXPECT_EQ(r.queued(), (std::vector<std::pair<int32_t, int32_t>>{{210, 1}}));
}

TEST(KeyDispatch, HeldKeyZeroSoundsByHoldTime) {
    const struct {
        int32_t heldMs;
        bool shortRelease;
    } cases[] = {{16, true}, {6999, true}, {7000, false}, {20000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heldMs);
        ControlsRig r;
        r.down(0);
        EXPECT_EQ(r.queued(), (std::vector<std::pair<int32_t, int32_t>>{{kSound236, 1}}));
        EXPECT_EQ(r.master().keyPressStart, r.now());
        r.driver.tick(c.heldMs);
        r.up(0);
        if (c.shortRelease) {
            EXPECT_EQ(r.queued(), (std::vector<std::pair<int32_t, int32_t>>{{kSound236, -10000},
                                                                            {kSound237, 1}}));
        } else {
            EXPECT_TRUE(r.queued().empty());
        }
        EXPECT_EQ(r.master().keyPressStart, -1);
        r.driver.tick();
        r.down(0); // a fresh press plays 236 again
        EXPECT_EQ(r.queued(), (std::vector<std::pair<int32_t, int32_t>>{{kSound236, 1}}));
    }
}

TEST(KeyDispatch, SecondPressOfKeyZeroWithoutReleaseQueuesNothing) {
    ControlsRig r;
    r.down(0);
    const int32_t start = r.now();
    r.driver.tick(100);
    r.down(0);
    EXPECT_TRUE(r.queued().empty());
    EXPECT_EQ(r.master().keyPressStart, start);
}

// Pressed before the first frame, at state time 0: the press is recorded at
// 0, so a second press changes nothing and the hold counts from 0.
TEST(KeyDispatch, KeyZeroPressedAtStateTimeZeroIsHeldFromZero) {
    const struct {
        int32_t releaseMs;
        bool shortRelease;
    } cases[] = {{6999, true}, {7000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.releaseMs);
        testing::FrameDriver d;
        d.setUp();
        ATSmaster& a = *d.master;
        a.KeyDown(0);
        EXPECT_EQ(a.keyPressStart, 0);
        d.frameAt(100);
        a.KeyDown(0);
        EXPECT_TRUE(a.outputQueue.empty()) << "the second press is not a new one";
        EXPECT_EQ(a.keyPressStart, 0);
        d.frameAt(c.releaseMs);
        a.KeyUp(0);
        EXPECT_EQ(a.outputQueue.empty(), !c.shortRelease);
        EXPECT_EQ(a.keyPressStart, -1);
    }
}

TEST(KeyDispatch, ReleaseOnAnOpenScreenIsIgnored) {
    ControlsRig r;
    r.down(0);
    const int32_t start = r.now();
    r.driver.tick();
    r.down(13); // setting menu
    r.driver.tick();
    r.up(0);
    EXPECT_EQ(r.master().keyPressStart, start);
    EXPECT_TRUE(r.queued().empty());
    r.down(2); // closes the menu
    r.driver.tick();
    r.down(0);
    EXPECT_TRUE(r.queued().empty()); // still counted as held
    r.up(0);
    EXPECT_EQ(r.master().keyPressStart, -1);
    EXPECT_EQ(r.queued(),
              (std::vector<std::pair<int32_t, int32_t>>{{kSound236, -10000}, {kSound237, 1}}));
}

TEST(KeyDispatch, ReleasesOnTheDoorScreenAreIgnored) {
    ControlsRig r;
    r.down(0);
    r.driver.tick();
    r.down(12);
    r.driver.tick();
    const auto before = snapshot(r);
    for (int32_t key : {0, 9, 1, 2}) {
        r.up(key);
    }
    EXPECT_EQ(snapshot(r), before);
}

TEST(KeyDispatch, HeldTimeAcrossTheWholeClockRangeDoesNotOverflow) {
    ControlsRig r;
    r.driver.frameAt(kMin + 1);
    r.down(0);
    r.driver.frameAt(kMax);
    r.up(0);
    EXPECT_TRUE(r.queued().empty()); // held far longer than 7000 ms
}

TEST(KeyDispatch, DoorScreenTakesEveryKey) {
    // Keys without a meaning there reach neither the doors nor the other screens.
    for (int32_t key : {0, 5, 7, 8, 9, 10, 11, 13, 14, 15, 16, -3, kMin, kMax}) {
        SCOPED_TRACE(key);
        ControlsRig r;
        r.down(12);
        r.driver.tick();
        const auto before = snapshot(r);
        r.down(key);
        EXPECT_EQ(snapshot(r), before);
    }
}

TEST(KeyDispatch, SettingMenuKeyTwoClosesWithoutThePatternCheck) {
    ControlsRig r;
    r.master().patternCheckArmed = true;
    r.master().atsUnit.expectedPattern = 3;
    r.master().speedStep = 4;
    r.openMenu();
    r.down(2);
    EXPECT_EQ(r.monitor().screenMode, 0);
    EXPECT_EQ(r.master().atsUnit.patternWarningEventA, 0);
}

TEST(KeyDispatch, SettingMenuPassesEveryOtherCodeOnAndChecksThePattern) {
    for (int32_t key : {0, 3, 4, 16, -1, kMin, kMax}) {
        SCOPED_TRACE(key);
        ControlsRig r;
        r.master().patternCheckArmed = true;
        r.master().atsUnit.expectedPattern = 3;
        r.master().speedStep = 4;
        r.openMenu();
        r.down(key);
        EXPECT_EQ(r.monitor().screenMode, 8);
        EXPECT_EQ(r.master().keyPressStart, -1); // key 0 is the menu's, not the held sound's
        EXPECT_NE(r.master().atsUnit.patternWarningEventA, 0);
    }
}

// Key 9 down starts the door-key sound 233 and its release stops it, but only
// from the normal screen; keys 10 and 11 have no release action.
TEST(KeyDispatch, DoorKeysReachTheDoorsOnlyFromTheNormalScreen) {
    constexpr int32_t kSound233 = 500 + 233;
    const struct {
        const char* what;
        int32_t openWith; // -1: normal screen, else the key that opens a screen
        int32_t key;
        bool pressed;
        int32_t sound233; // value queued, or -999 for none
    } cases[] = {
        {"key 9 down", -1, 9, true, 0},
        {"key 9 up", -1, 9, false, -10000},
        {"key 10 up", -1, 10, false, -999},
        {"key 11 up", -1, 11, false, -999},
        {"key 9 down on the door screen", 12, 9, true, -999},
        {"key 9 up on the door screen", 12, 9, false, -999},
        {"key 9 down in the menu", 13, 9, true, -999},
        {"key 9 up in the menu", 13, 9, false, -999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsRig r;
        r.monitor().driverDoorControl = 1;
        if (c.openWith >= 0) {
            r.down(c.openWith);
        }
        r.driver.tick();
        if (c.pressed) {
            r.down(c.key);
        } else {
            r.up(c.key);
        }
        EXPECT_EQ(r.lastQueued(kSound233), c.sound233);
    }
}

TEST(KeyDispatch, DoorCutTogglesPanelAndFlag) {
    ControlsRig r(8, 6);
    runTowardsDecreasing(r);
    r.driver.panel[111] = 1;
    r.down(8);
    r.driver.tick();
    EXPECT_EQ(r.driver.panel[111], 2);
    EXPECT_EQ(r.monitor().doorCut, 1);
    r.down(8);
    r.driver.tick();
    EXPECT_EQ(r.driver.panel[111], 1);
    EXPECT_EQ(r.monitor().doorCut, 0);
}

TEST(KeyDispatch, DoorCutFlipsEvenWhenThePictureCannotToggle) {
    ControlsRig r(8, 6);
    runTowardsDecreasing(r);
    r.driver.panel[111] = 0;
    r.down(8);
    r.driver.tick();
    EXPECT_EQ(r.driver.panel[111], 0);
    EXPECT_EQ(r.monitor().doorCut, 1);
}

TEST(KeyDispatch, DoorCutReadsNoStationOutsideTheTable) {
    ControlsRig r(8, 6);
    r.monitor().previousStation = kMin;
    r.monitor().nextStation = 100000;
    r.down(8); // both count as positions 0: not decreasing
    EXPECT_EQ(r.monitor().doorCut, 0);
}

} // namespace
} // namespace lumorax
