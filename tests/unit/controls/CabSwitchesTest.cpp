#include <gtest/gtest.h>

#include <limits>

#include "support/MessageRecorder.h"
#include "unit/controls/ControlsRig.h"

namespace lumorax {
namespace {

using testing::ControlsRig;
using Writes = std::vector<std::pair<int32_t, int32_t>>;

void placeStations(ControlsRig& r, int32_t previousM, int32_t nextM) {
    r.monitor().stationPosition[250] = previousM;
    r.monitor().stationPosition[251] = nextM;
    r.monitor().previousStation = 250;
    r.monitor().nextStation = 251;
}

TEST(CabSwitches, EndCarPictogramsFollowTheDirectionOfTravel) {
    const struct {
        const char* what;
        int32_t cars;
        int32_t previousM;
        int32_t nextM;
        bool standby;
        int32_t first;
        int32_t last;
    } cases[] = {
        {"towards decreasing positions", 6, 5000, 3000, false, 8, 6},
        {"towards increasing positions", 6, 5000, 7000, false, 1, 9},
        {"equal positions mark the last car", 6, 5000, 5000, false, 1, 9},
        {"standby, decreasing", 6, 5000, 3000, true, 1, 6},
        {"standby, increasing", 6, 5000, 7000, true, 1, 6},
        {"four cars, decreasing", 4, 5000, 3000, false, 8, 6},
        {"four cars, increasing", 4, 3000, 5000, false, 1, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsRig r(8, c.cars);
        placeStations(r, c.previousM, c.nextM);
        r.monitor().setDisplayStandby(c.standby);
        EXPECT_EQ(r.queued(), (Writes{{171, c.first}, {170 + c.cars, c.last}}));
        EXPECT_EQ(r.monitor().displayStandby, c.standby);
        r.driver.tick();
        EXPECT_EQ(r.driver.panel[171], c.first);
        EXPECT_EQ(r.driver.panel[170 + c.cars], c.last);
    }
}

// The standby redraw puts the last car's picture where the formation display
// does, and refuses the same car counts with the output queue's report.
TEST(CabSwitches, StandbyRedrawUsesTheFormationsLastCarSlot) {
    constexpr int32_t kRefused = -1;
    constexpr int32_t kUntouched = -7;
    const struct {
        int32_t cars;
        int32_t lastSlot; // kRefused: no slot written
    } cases[] = {{0, 170},
                 {85, 255},
                 {86, kRefused},
                 {-1, kRefused},
                 {std::numeric_limits<int32_t>::min(), kRefused},
                 {std::numeric_limits<int32_t>::max(), kRefused}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cars);
        ControlsRig r(8, c.cars);
        for (int32_t s = 0; s < kHostSlotCount; ++s) {
            r.driver.panel[s] = kUntouched;
        }
        testing::MessageRecorder messages;
        r.master().SetBrake(9);
        r.down(2);
        r.driver.tick();
        ASSERT_TRUE(r.monitor().displayStandby);
        EXPECT_EQ(r.driver.panel[171], 1);
        if (c.lastSlot == kRefused) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, "assertion error.");
            // Not the slot before the formation (169 for -1 car), nor 170.
            for (int32_t s = 166; s <= 170; ++s) {
                EXPECT_EQ(r.driver.panel[s], kUntouched) << "panel " << s;
            }
        } else {
            EXPECT_TRUE(messages.messages.empty());
            EXPECT_EQ(r.driver.panel[c.lastSlot], 6);
        }
    }
}

TEST(CabSwitches, BrakeHandleEndsTheStandbyAndRedrawsTheEndCars) {
    ControlsRig r(8, 6);
    placeStations(r, 5000, 3000);
    r.master().SetBrake(9);
    r.down(2);
    r.driver.tick();
    EXPECT_TRUE(r.monitor().displayStandby);
    EXPECT_EQ(r.driver.panel[171], 1);
    EXPECT_EQ(r.driver.panel[176], 6);
    r.master().SetBrake(9); // the same emergency notch still ends it
    EXPECT_FALSE(r.monitor().displayStandby);
    EXPECT_EQ(r.monitor().brakeHandle, 9);
    r.driver.tick();
    EXPECT_EQ(r.driver.panel[171], 8);
    EXPECT_EQ(r.driver.panel[176], 6);
}

TEST(CabSwitches, BrakeHandleWithoutStandbyOnlyStoresTheNotch) {
    for (int32_t notch : {0, 3, 8, 9, -1}) {
        ControlsRig r;
        r.master().SetBrake(notch);
        EXPECT_EQ(r.monitor().brakeHandle, notch);
        EXPECT_TRUE(r.queued().empty());
    }
}

TEST(CabSwitches, CarCountBeyondThePanelIsRefusedNotOverflowed) {
    ControlsRig r(8, std::numeric_limits<int32_t>::max());
    r.monitor().setDisplayStandby(true);
    EXPECT_EQ(r.queued().size(), 2u);
    EXPECT_EQ(r.queued()[0], (std::pair<int32_t, int32_t>{171, 1}));
    EXPECT_TRUE(r.queued()[1].first < 0 || r.queued()[1].first > 755);
}

TEST(CabSwitches, AcknowledgementActsWithOrWithoutAnAlarm) {
    for (bool alarm : {false, true}) {
        SCOPED_TRACE(alarm);
        ControlsRig r;
        r.monitor().speedAlarm = alarm;
        r.down(3);
        EXPECT_EQ(r.queued(), (Writes{{125, 1}, {122, 0}}));
        EXPECT_TRUE(r.monitor().alarmAcknowledged);
        EXPECT_FALSE(r.monitor().speedAlarm);
    }
}

TEST(CabSwitches, SwitchLampFlipsEachPress) {
    ControlsRig r;
    for (int32_t expected : {1, 0, 1}) {
        r.down(15);
        r.driver.tick();
        EXPECT_EQ(r.driver.panel[210], expected);
        EXPECT_EQ(r.monitor().switchLampOn, expected == 1);
    }
}

TEST(CabSwitches, ChimesCycleThroughEightSoundSlots) {
    const struct {
        int32_t startCount;
        std::vector<int32_t> slots;
    } cases[] = {
        {0, {220, 221, 222, 223, 224, 225, 226, 227, 220}},
        {5, {225, 226, 227, 220}},
        {std::numeric_limits<int32_t>::max() - 1, {226, 227, 220, 221}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startCount);
        ControlsRig r;
        r.monitor().chimeCounter = c.startCount;
        for (int32_t slot : c.slots) {
            r.down(7);
            EXPECT_EQ(r.queued(), (Writes{{500 + slot, 1}}));
            r.driver.tick();
            EXPECT_EQ(r.driver.sound[slot], 1);
            r.driver.sound[slot] = 0;
        }
    }
}

TEST(CabSwitches, TimedChimeIsAClearableOneShot) {
    for (bool cleared : {false, true}) {
        SCOPED_TRACE(cleared);
        ControlsRig r;
        r.monitor().chimeCounter = 3;
        const int32_t at = r.now() + 5000;
        r.monitor().chime(at);
        EXPECT_TRUE(r.queued().empty());
        EXPECT_EQ(r.monitor().chimeCounter, 4);
        if (cleared) {
            r.master().eventQueue.clear(); // a door opening before it is due
        }
        r.driver.frameAt(at);
        EXPECT_EQ(r.driver.sound[223], 0); // due at `at`, so not yet
        r.driver.frameAt(at + 16);
        EXPECT_EQ(r.driver.sound[223], cleared ? 0 : 1);
        r.driver.sound[223] = 0;
        r.driver.frameAt(at + 5000);
        EXPECT_EQ(r.driver.sound[223], 0); // played once only
    }
}

TEST(CabSwitches, FourCarTrainShiftsNotchesAboveTwo) {
    const struct {
        int32_t cars;
        int32_t notch;
        int32_t command;
    } cases[] = {
        {4, 0, 0}, {4, 1, 1},
        {4, 2, 2}, {4, 3, 5},
        {4, 5, 7}, {4, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
        {6, 3, 3}, {6, 5, 5},
        {8, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cars << " cars, notch " << c.notch);
        ControlsRig r(8, c.cars);
        r.master().SetPower(c.notch);
        EXPECT_EQ(r.monitor().powerCommand, c.command);
    }
}

TEST(CabSwitches, NotchIsRefusedWhileEitherDoorSideIsOpen) {
    const struct {
        int32_t closedBits;
        bool taken;
    } cases[] = {{3, true}, {2, false}, {1, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closedBits);
        ControlsRig r(8, 4);
        r.monitor().doorsClosedBits = c.closedBits;
        r.master().SetPower(4);
        EXPECT_EQ(r.monitor().powerCommand, c.taken ? 6 : 0);
        // Closing the doors does not pick up the refused notch.
        r.monitor().doorsClosedBits = 3;
        r.driver.tick();
        EXPECT_EQ(r.monitor().powerCommand, c.taken ? 6 : 0);
        r.master().SetPower(4);
        EXPECT_EQ(r.monitor().powerCommand, 6);
    }
}

} // namespace
} // namespace lumorax
