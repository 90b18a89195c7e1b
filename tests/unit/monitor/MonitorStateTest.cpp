/*
 * Checks the monitor's stored state rather than its displays: the values after construction, the
 * effect of Initialize and the helpers that pack flags into an int32. The Initialize tests go
 * through the frame driver, because the lamps it sets are queued and reach the panel only when a
 * frame runs. The bit helpers are static and are tested directly with tables, including bit
 * numbers outside the valid range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/FrameDriver.h"

namespace lumorax {
namespace {

constexpr int32_t kLampA = 100;
// The direct write is what makes this lamp useful here: it shows that the queued value is applied
// after it within the same frame.
constexpr int32_t kLampB = 120; // also written directly by the monitor every frame
constexpr int32_t kAlarmLamp = 122;
// Marks a lamp as not written, since the expected lamp values are 0 and 1.
constexpr int32_t kUntouched = -7;

TEST(MonitorConstruction, StartsWithDoorsClosedNoSidesAndAnEmptyStationTable) {
    ATSmaster master;
    const MonitorUnit& m = master.monitor;
    // Both low bits set, which is what packBits gives for two closed doors.
    EXPECT_EQ(m.doorsClosedBits, 3);
    EXPECT_EQ(m.openSideCode, -1);
    EXPECT_EQ(m.closeSideCode, -1);
    EXPECT_EQ(m.route, (std::vector<int32_t>{0, 0}));
    EXPECT_TRUE(m.pendingRoute.empty());
    // Comparing engines compares their whole state, so this also proves that no number has been
    // drawn yet.
    EXPECT_TRUE(m.rng == std::mt19937(kDefaultSeed));
    for (int32_t n = 0; n < kStationCount; ++n) {
        // ASSERT stops at the first wrong entry instead of reporting the rest of the table one by
        // one.
        ASSERT_EQ(m.stationPosition[n], 0) << "station " << n;
    }
    EXPECT_FALSE(m.speedAlarm);
    EXPECT_FALSE(m.alarmAcknowledged);
    EXPECT_EQ(m.screenMode, 0);
    EXPECT_EQ(m.announceLocation, 0.0);
    EXPECT_EQ(m.distanceOrigin, 0.0);
}

struct InitializeCase {
    const char* name;
    bool speedAlarm;
    int32_t alarmLamp; // panel 122 after the frame
};

class MonitorInitialize : public ::testing::TestWithParam<InitializeCase> {};

// Initialize between frames queues the three lamps for the end of the next
// frame; the queued lamp 120 wins over the monitor's direct 0 of step 0 in
// that frame only.
TEST_P(MonitorInitialize, QueuesTheThreeLamps) {
    const InitializeCase c = GetParam();
    testing::FrameDriver d;
    d.master->SetVehicleSpec(VehicleSpec{8, 5, 1, 4, 6});
    d.moveFactor = 0.0;
    d.tick();
    // Set after the first frame has performed the earlier queued writes, so a change seen later
    // can only come from the second Initialize.
    d.panel[kLampA] = kUntouched;
    d.panel[kAlarmLamp] = kUntouched;
    d.master->monitor.speedAlarm = c.speedAlarm;
    d.master->Initialize(0);
    EXPECT_EQ(d.panel[kLampA], kUntouched); // nothing between frames
    d.tick();
    EXPECT_EQ(d.panel[kLampA], 1);
    EXPECT_EQ(d.panel[kLampB], 1);
    EXPECT_EQ(d.panel[kAlarmLamp], c.alarmLamp);
    // The queue no longer holds a write for lamp 120, so the direct 0 stays visible.
    d.tick();
    EXPECT_EQ(d.panel[kLampB], 0);
}

INSTANTIATE_TEST_SUITE_P(Alarm, MonitorInitialize,
                         ::testing::Values(InitializeCase{"AlarmOff", false, 0},
                                           InitializeCase{"AlarmOn", true, 1}),
                         [](const ::testing::TestParamInfo<InitializeCase>& i) {
                             return std::string(i.param.name);
                         });

// A repeated Initialize reseeds the engine with the calendar time and leaves
// the route, the stations, the alarm and the door state as they were.
TEST(MonitorInitializeAgain, ReseedsAndKeepsEverythingElse) {
    testing::FrameDriver d;
    d.setUp(8, 6);
    d.tick();
    MonitorUnit& m = d.master->monitor;
    // The values from here on differ from those after construction, so a reset of one of them
    // would show.
    m.route = {12, 13, 14};
    m.nextStation = 12;
    m.previousStation = 11;
    m.speedAlarm = true;
    m.alarmReleaseSpeed = 50.0;
    m.alarmAcknowledged = true;
    m.doorsClosedBits = 1;
    m.announceLocation = 4000.0;
    // Moves the engine away from a freshly seeded state, so that it can match a new seed
    // afterwards only if it was reseeded.
    m.rng.discard(10);

    // The second may turn over while Initialize runs, so the time is read before and after it and
    // either seed is accepted. The casts cut the time to 32 bits, as wide as the seed compared
    // below.
    const auto before = static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)));
    d.master->Initialize(0);
    const auto after = static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)));
    EXPECT_TRUE(m.rng == std::mt19937(before) || m.rng == std::mt19937(after));

    EXPECT_EQ(m.route, (std::vector<int32_t>{12, 13, 14}));
    // Initialize reserves room for at least 64 entries in both routes; reserving changes the
    // capacity but not the contents checked above.
    EXPECT_GE(m.route.capacity(), 64u);
    EXPECT_GE(m.pendingRoute.capacity(), 64u);
    EXPECT_EQ(m.nextStation, 12);
    EXPECT_EQ(m.previousStation, 11);
    EXPECT_TRUE(m.speedAlarm);
    EXPECT_EQ(m.alarmReleaseSpeed, 50.0);
    EXPECT_TRUE(m.alarmAcknowledged);
    EXPECT_EQ(m.doorsClosedBits, 1);
    EXPECT_EQ(m.announceLocation, 4000.0);
    EXPECT_EQ(m.stationPosition[147], 64427);
}

// The bit argument is the new value, 0 or 1, for bit number n.
struct SetBitCase {
    int32_t value;
    int32_t n;
    int32_t bit;
    int32_t result;
};

TEST(MonitorBitSets, SetBitReplacesOneBitAndKeepsTheOther) {
    // Clearing bit 0 of 3 (binary 11) leaves 2 (binary 10). Bit 31 is the sign bit, so setting it
    // in 0 gives the int32 minimum and clearing it in -1 gives the maximum. Numbers outside 0 to
    // 31 must return the value unchanged.
    const SetBitCase cases[] = {{3, 0, 0, 2},
                                {2, 0, 1, 3},
                                {3, 1, 0, 1},
                                {1, 1, 1, 3},
                                {0, 1, 1, 2},
                                {2, 1, 1, 2},
                                {0, 0, 0, 0},
                                {1, 0, 1, 1},
                                // The top bits, and the first numbers that name no bit.
                                {0, 30, 1, 1 << 30},
                                {-1, 30, 0, ~(1 << 30)},
                                {0, 31, 1, std::numeric_limits<int32_t>::min()},
                                {-1, 31, 0, std::numeric_limits<int32_t>::max()},
                                {4, 32, 1, 4},
                                {-1, 32, 0, -1},
                                {4, -1, 1, 4},
                                {-1, -1, 0, -1}};
    for (const SetBitCase& c : cases) {
        EXPECT_EQ(MonitorUnit::setBit(c.value, c.n, c.bit), c.result)
            << "setBit(" << c.value << ", " << c.n << ", " << c.bit << ")";
    }
}

struct TestBitCase {
    int32_t value;
    int32_t n;
    bool set;
};

TEST(MonitorBitSets, TestBitReadsOneBit) {
    // For a number that names no bit the answer is false even when the value is -1, which has all
    // its bits set.
    const TestBitCase cases[] = {{2, 1, true},
                                 {2, 0, false},
                                 {1, 0, true},
                                 {1, 1, false},
                                 {3, 0, true},
                                 {3, 1, true},
                                 {0, 0, false},
                                 {0, 1, false},
                                 {1 << 30, 30, true},
                                 {~(1 << 30), 30, false},
                                 {std::numeric_limits<int32_t>::min(), 31, true},
                                 {std::numeric_limits<int32_t>::max(), 31, false},
                                 {-1, 32, false},
                                 {-1, -1, false}};
    for (const TestBitCase& c : cases) {
        EXPECT_EQ(MonitorUnit::testBit(c.value, c.n), c.set)
            << "testBit(" << c.value << ", " << c.n << ")";
    }
}

// A bit that setBit sets is one that testBit reads back, and the other way round.
TEST(MonitorBitSets, SetBitAndTestBitAcceptTheSameBits) {
    // Takes both ends of the valid range with the first number outside each, -1 and 32.
    for (int32_t n : {-1, 0, 1, 30, 31, 32}) {
        const bool bit = n >= 0 && n <= 31;
        EXPECT_EQ(MonitorUnit::testBit(MonitorUnit::setBit(0, n, 1), n), bit) << "bit " << n;
        EXPECT_EQ(MonitorUnit::testBit(MonitorUnit::setBit(-1, n, 0), n), false) << "bit " << n;
        // Checks setBit on its own: testBit answers false for an invalid number and would hide a
        // setBit that changed some other bit.
        EXPECT_EQ(MonitorUnit::setBit(0, n, 1) != 0, bit) << "bit " << n;
    }
}

// Element 0 goes to the lowest bit, so {true, false} gives 1 and {false, true} gives 2.
TEST(MonitorBitSets, PackBitsSetsBitIWhereElementIIsTrue) {
    EXPECT_EQ(MonitorUnit::packBits({true, true}), 3);
    EXPECT_EQ(MonitorUnit::packBits({true, false}), 1);
    EXPECT_EQ(MonitorUnit::packBits({false, true}), 2);
    EXPECT_EQ(MonitorUnit::packBits({false, false}), 0);
}

} // namespace
} // namespace lumorax
