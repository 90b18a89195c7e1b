/*
 * Checks how scheduleDoorLamps turns the movement of one door side into Events on panel lamps,
 * from the slot range and drawn delays to the stops at slot 255 and at the int32 time limit. The
 * tests call the function directly on a DoorRig and read the pending Events back slot by slot; one
 * of them also runs frames to see a lamp change. Where exact delays are expected, they come from a
 * copy of the rig's random engine, which has to be taken before the call because the call moves
 * the real engine on.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "DoorTestSupport.h"

namespace lumorax {
namespace {

using testing::DoorRig;

struct LampCase {
    const char* name;
    int32_t cars;
    uint8_t doorCut;
    int32_t side;
    // 1 closes the side and 0 opens it, so the expected lamp value is 1 - closing.
    int32_t closing;
    int32_t firstSlot;
    int32_t lamps; // slots firstSlot .. firstSlot + lamps - 1
};

void PrintTo(const LampCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorLamps : public ::testing::TestWithParam<LampCase> {};

// Each car's lamp is one clearable one-shot Event, at the start time plus the
// car's own even delay drawn in car order; the side's bit changes at once.
TEST_P(DoorLamps, OneEventPerCarAtItsDrawnDelay) {
    const LampCase& c = GetParam();
    DoorRig rig(c.cars);
    MonitorUnit& m = rig.monitor();
    m.doorCut = c.doorCut;
    // The bits start opposite to the movement, so a side's bit that did not change would show.
    // Opening side 0 from 3 has to leave 2: its own bit cleared, the other still set.
    m.doorsClosedBits = c.closing == 1 ? 0 : 3;
    const int32_t start = 10000;
    std::mt19937 engine = m.rng;
    const std::vector<int32_t> delays = testing::drawLampDelays(engine, c.lamps);

    const int32_t last = m.scheduleDoorLamps(c.closing, c.side, start);

    // Equal engine states also rule out extra draws for cars that get no lamp, such as the cut car
    // or those past slot 255.
    EXPECT_TRUE(m.rng == engine) << "one rand100 draw per lamp";
    int32_t latest = 0;
    for (int32_t i = 0; i < c.lamps; ++i) {
        const std::vector<Event> on = rig.eventsOn(c.firstSlot + i);
        ASSERT_EQ(on.size(), 1u) << "slot " << c.firstSlot + i;
        EXPECT_EQ(on[0].time, start + delays[i]) << "slot " << c.firstSlot + i;
        EXPECT_EQ(on[0].value, 1 - c.closing);
        EXPECT_EQ(on[0].interval, kOnce);
        EXPECT_TRUE(on[0].clearable);
        latest = std::max(latest, delays[i]);
    }
    // The slots just outside the range catch an off-by-one at either end. With no lamps expected,
    // the second check looks at firstSlot itself.
    EXPECT_TRUE(rig.eventsOn(c.firstSlot - 1).empty());
    EXPECT_TRUE(rig.eventsOn(c.firstSlot + c.lamps).empty());
    // With no lamps, latest stays 0 and the function has to return the start time unchanged.
    EXPECT_EQ(last, start + latest);
    const int32_t closedBit = (m.doorsClosedBits >> c.side) & 1;
    EXPECT_EQ(closedBit, c.closing);
    EXPECT_EQ((m.doorsClosedBits >> (1 - c.side)) & 1, c.closing == 1 ? 0 : 1)
        << "the other side's bit stays";
}

// The lamp count is cars less the door cut, held between 0 and the room left on the panel. Seventy
// cars would need slots 188 to 257 on side 0, so 255 - 188 + 1 = 68 remain; side 1 starts at 194
// and keeps 62. One car with the door cut gives 0 lamps, yet the side's bit must still change.
INSTANTIATE_TEST_SUITE_P(Cases, DoorLamps,
                         ::testing::Values(LampCase{"SixCarsSide0Open", 6, 0, 0, 0, 188, 6},
                                           LampCase{"SixCarsSide1Open", 6, 0, 1, 0, 194, 6},
                                           LampCase{"SixCarsSide1Close", 6, 0, 1, 1, 194, 6},
                                           // Door cut: the last car's lamp is left alone.
                                           LampCase{"DoorCutSide0", 6, 1, 0, 0, 188, 5},
                                           LampCase{"DoorCutSide1Close", 6, 1, 1, 1, 194, 5},
                                           LampCase{"ThreeCars", 3, 0, 1, 0, 194, 3},
                                           LampCase{"FourCarsDoorCut", 4, 1, 0, 1, 188, 3},
                                           LampCase{"OneCarDoorCut", 1, 1, 0, 0, 188, 0},
                                           LampCase{"NoCars", 0, 0, 1, 0, 194, 0},
                                           LampCase{"NegativeCars", -5, 0, 0, 0, 188, 0},
                                           // Many cars: lamps stop at the panel's last slot, 255.
                                           LampCase{"SeventyCarsSide0", 70, 0, 0, 0, 188, 68},
                                           LampCase{"SeventyCarsSide1", 70, 0, 1, 1, 194, 62}),
                         [](const ::testing::TestParamInfo<LampCase>& info) {
                             return info.param.name;
                         });

// With eight cars side 0 takes slots 188 to 195 while side 1 still starts at 194 and runs to 201,
// so the ranges overlap in two slots and neither write may replace the other.
TEST(DoorLampsEightCars, Slots194And195ServeBothSides) {
    DoorRig rig(8);
    MonitorUnit& m = rig.monitor();
    m.scheduleDoorLamps(0, 0, 10000);
    // The starts lie 10000 ms apart, far more than the longest delay of 198 ms, so an Event's time
    // tells which side wrote it.
    m.scheduleDoorLamps(0, 1, 20000);
    for (int32_t slot = 188; slot <= 201; ++slot) {
        const std::vector<Event> on = rig.eventsOn(slot);
        const size_t expected = (slot == 194 || slot == 195) ? 2u : 1u;
        ASSERT_EQ(on.size(), expected) << "slot " << slot;
        for (const Event& e : on) {
            EXPECT_EQ(e.value, 1);
        }
    }
    // The side-0 write of the seventh and eighth cars, the side-1 write of
    // the first and second.
    EXPECT_LT(rig.eventsOn(194)[0].time, 20000);
    EXPECT_GE(rig.eventsOn(194)[1].time, 20000);
    EXPECT_EQ(m.doorsClosedBits, 0);
}

TEST(DoorLampsManyCars, NothingIsEverWrittenPastTheLastPanelSlot) {
    // The counts sit on both sides of each limit: 62 cars fill side 1 up to 194 + 61 = 255, and 68
    // cars fill side 0 up to 188 + 67 = 255. The largest int32 would overflow a plain sum of first
    // slot and car count.
    const int32_t carCounts[] = {62, 63, 68, 69, 255, 100000, std::numeric_limits<int32_t>::max()};
    for (int32_t cars : carCounts) {
        DoorRig rig(6);
        MonitorUnit& m = rig.monitor();
        m.cars = cars;
        for (int32_t side = 0; side <= 1; ++side) {
            m.scheduleDoorLamps(0, side, rig.now());
        }
        for (const Event& e : rig.master().eventQueue.events()) {
            EXPECT_LE(e.slot, 255) << cars << " cars";
        }
        // The lamps inside the panel are still scheduled.
        EXPECT_EQ(rig.eventsOn(188).size(), 1u) << cars << " cars";
        EXPECT_EQ(rig.eventsOn(255).size(), cars >= 68 ? 2u : (cars >= 62 ? 1u : 0u))
            << cars << " cars";
        EXPECT_EQ(m.doorsClosedBits, 0);
        // In the frames the lamps really change, inside the panel only.
        rig.driver.runFor(400);
        // Both sides start at the current time with delays of at most 198 ms, so 400 ms of frames
        // is enough for the lamp to light.
        EXPECT_EQ(rig.driver.panel[194], 1);
    }
}

struct TimeCase {
    const char* name;
    int32_t start; // ms
};

void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorLampsTimeLimits : public ::testing::TestWithParam<TimeCase> {};

// Start times at the top of the int32 range saturate instead of wrapping to
// the far past, where the lamps would change at once.
TEST_P(DoorLampsTimeLimits, DelaysSaturateAtTheInt32Limit) {
    const TimeCase& c = GetParam();
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    // From 50 ms below the limit, a delay above 50 has to be held at the limit. A wrapped sum
    // would be negative and fail the comparisons with c.start.
    const int32_t last = m.scheduleDoorLamps(0, 0, c.start);
    EXPECT_GE(last, c.start);
    for (int32_t slot = 188; slot <= 193; ++slot) {
        const std::vector<Event> on = rig.eventsOn(slot);
        ASSERT_EQ(on.size(), 1u);
        EXPECT_GE(on[0].time, c.start);
        EXPECT_LE(on[0].time, last);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorLampsTimeLimits,
    ::testing::Values(TimeCase{"AtTheLimit", std::numeric_limits<int32_t>::max()},
                      TimeCase{"JustBelow", std::numeric_limits<int32_t>::max() - 50}),
    [](const ::testing::TestParamInfo<TimeCase>& info) { return info.param.name; });

// The 200 rounds of six lamps give 1200 draws from 100 possible values, so missing either end is
// very unlikely, and the rig's fixed seed makes the result repeatable.
TEST(DoorLampsDelays, AreEvenAndSpanTheWholeRange) {
    DoorRig rig(6);
    MonitorUnit& m = rig.monitor();
    bool sawZero = false;
    bool sawTop = false;
    for (int32_t round = 0; round < 200; ++round) {
        // Without the clear, at(0) could return an Event left from an earlier round.
        rig.master().eventQueue.clear();
        m.scheduleDoorLamps(0, 0, 1000);
        for (int32_t slot = 188; slot <= 193; ++slot) {
            const int32_t d = rig.eventsOn(slot).at(0).time - 1000;
            ASSERT_GE(d, 0);
            ASSERT_LE(d, 198);
            ASSERT_EQ(d % 2, 0);
            sawZero = sawZero || d == 0;
            sawTop = sawTop || d == 198;
        }
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawTop);
}

} // namespace
} // namespace lumorax
