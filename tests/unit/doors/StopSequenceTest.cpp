#include <gtest/gtest.h>

#include <ostream>

#include <limits>
#include <random>
#include <vector>

#include "DoorTestSupport.h"

namespace lumorax {
namespace {

using testing::DoorRig;
using testing::kSentinel;

TEST(StopSequenceAdvance, TakesTheFrontOfTheRouteAndShowsBothStations) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.route = {12, 13};
    m.nextStation = 11;
    m.advanceStop();
    EXPECT_EQ(m.previousStation, 11);
    EXPECT_EQ(m.nextStation, 12);
    EXPECT_EQ(m.route, (std::vector<int32_t>{13}));
    rig.driver.tick();
    EXPECT_EQ(rig.driver.panel[202], 11);
    EXPECT_EQ(rig.driver.panel[203], 12);
}

TEST(StopSequenceAdvance, EmptyRouteLeavesNoNextStop) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.route.clear();
    m.nextStation = 40;
    rig.driver.panel[203] = kSentinel;
    m.advanceStop();
    EXPECT_EQ(m.previousStation, 40);
    EXPECT_EQ(m.nextStation, 0);
    EXPECT_TRUE(m.route.empty());
    rig.driver.tick();
    EXPECT_EQ(rig.driver.panel[202], 40);
    EXPECT_EQ(rig.driver.panel[203], 0);
}

TEST(StopSequenceAdvance, InitialRouteGivesNoNextStopTwice) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.advanceStop();
    m.advanceStop();
    EXPECT_EQ(m.nextStation, 0);
    EXPECT_TRUE(m.route.empty());
    m.advanceStop();
    EXPECT_EQ(m.nextStation, 0);
}

struct AnnounceCase {
    const char* name;
    int32_t previousPosition; // m
    int32_t nextPosition;     // m
    double location;          // m at the advance
    double expected;          // announceLocation afterwards (preset to 123.0)
};

void PrintTo(const AnnounceCase& c, std::ostream* os) {
    *os << c.name;
}

class StopSequenceAnnounce : public ::testing::TestWithParam<AnnounceCase> {};

TEST_P(StopSequenceAnnounce, Sets500MetresBeforeTheStopOnlyBeyond500) {
    const AnnounceCase& c = GetParam();
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.stationPosition[8] = c.previousPosition;
    m.stationPosition[9] = c.nextPosition;
    m.nextStation = 8;
    m.route = {9};
    rig.driver.state.location = c.location;
    rig.driver.tick(); // the location reaches the monitor's state copy
    m.announceLocation = 123.0;
    m.advanceStop();
    EXPECT_DOUBLE_EQ(m.announceLocation, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopSequenceAnnounce,
    ::testing::Values(AnnounceCase{"Forward1000m", 600, 1600, 1000.0, 1500.0},
                      AnnounceCase{"Backward1000m", 1600, 600, 1000.0, 1500.0},
                      AnnounceCase{"Exactly500mKeeps", 600, 1100, 1000.0, 123.0},
                      AnnounceCase{"Just501m", 600, 1101, 1000.0, 1001.0},
                      AnnounceCase{"SameStationKeeps", 600, 600, 1000.0, 123.0}),
    [](const ::testing::TestParamInfo<AnnounceCase>& info) { return info.param.name; });

TEST(StopSequenceAdvance, EndsTheDisplayStandbyAndMarksTheDirection) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.stationPosition[20] = 5000;
    m.stationPosition[21] = 3000;
    m.displayStandby = true;
    m.nextStation = 20;
    m.route = {21};
    m.advanceStop();
    EXPECT_FALSE(m.displayStandby);
    rig.driver.tick();
    // Towards decreasing positions: the first car carries the mark.
    EXPECT_EQ(rig.driver.panel[171], 8);
    EXPECT_EQ(rig.driver.panel[176], 6);
}

struct DistanceCase {
    const char* name;
    int32_t previousStation;
    int32_t nextStation;
    double expected; // m
};

void PrintTo(const DistanceCase& c, std::ostream* os) {
    *os << c.name;
}

class StopSequenceDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(StopSequenceDistance, IsTheGapBetweenTheTwoStations) {
    const DistanceCase& c = GetParam();
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.stationPosition[8] = 600;
    m.stationPosition[9] = 1600;
    m.stationPosition[1] = std::numeric_limits<int32_t>::min();
    m.stationPosition[2] = std::numeric_limits<int32_t>::max();
    m.stationPosition[255] = 40;
    m.previousStation = c.previousStation;
    m.nextStation = c.nextStation;
    EXPECT_DOUBLE_EQ(m.stopDistance(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopSequenceDistance,
    ::testing::Values(DistanceCase{"Forward", 8, 9, 1000.0}, DistanceCase{"Backward", 9, 8, 1000.0},
                      DistanceCase{"NoNextStop", 8, 0, 600.0},
                      // Positions at the int32 limits: the gap does not overflow.
                      DistanceCase{"ExtremePositions", 1, 2, 4294967295.0},
                      DistanceCase{"LastTableEntry", 0, 255, 40.0},
                      // Numbers outside 0..255 count as no station (position 0).
                      DistanceCase{"NumberAboveTable", 9, 256, 1600.0},
                      DistanceCase{"NegativeNumber", -1, 8, 600.0},
                      DistanceCase{"HugeNumber", std::numeric_limits<int32_t>::max(), 9, 1600.0}),
    [](const ::testing::TestParamInfo<DistanceCase>& info) { return info.param.name; });

TEST(StopSequenceAdvance, StationNumberOutsideTheTableIsShownButHasNoPosition) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.stationPosition[8] = 600;
    m.nextStation = 8;
    m.route = {300};
    m.announceLocation = 0.0;
    rig.driver.state.location = 10.0;
    rig.driver.tick();
    m.advanceStop();
    EXPECT_EQ(m.nextStation, 300);
    // 600 m from station 8 to position 0: announced 100 m further on.
    EXPECT_DOUBLE_EQ(m.announceLocation, 110.0);
    rig.driver.tick();
    EXPECT_EQ(rig.driver.panel[203], 300);
}

TEST(StopSequenceRouteChange, ReplacesTheRouteAndShowsTheBeaconPictures) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    rig.driver.runFor(5000);
    m.pendingRoute = {8, 9, 10};
    m.pendingDisplayA = 21;
    m.pendingDisplayB = 4;
    m.routeChangePending = true;
    m.sidesSwapped = true;
    m.stationPosition[8] = 3000;
    m.stationPosition[9] = 2000; // decreasing, but the state time is not 0
    m.stationPosition[10] = 1000;
    rig.driver.panel[111] = kSentinel;
    m.applyRouteChange();
    EXPECT_EQ(m.nextStation, 8);
    EXPECT_EQ(m.route, (std::vector<int32_t>{9, 10}));
    EXPECT_TRUE(m.pendingRoute.empty());
    EXPECT_FALSE(m.routeChangePending);
    EXPECT_FALSE(m.sidesSwapped);
    rig.driver.tick();
    EXPECT_EQ(rig.driver.panel[152], 21);
    EXPECT_EQ(rig.driver.panel[153], 4);
    EXPECT_EQ(rig.driver.panel[111], kSentinel);
}

struct SwapCase {
    const char* name;
    int32_t cars;
    std::vector<int32_t> pendingRoute;
    bool swapped;
    bool lampAlways; // panel 111 = 1 whatever the draw
    bool drawsRand2; // the engine advances by exactly one rand2 draw
};

void PrintTo(const SwapCase& c, std::ostream* os) {
    *os << c.name;
}

class StopSequenceSideSwap : public ::testing::TestWithParam<SwapCase> {};

// Before the first frame (state time 0), as a route change from a beacon at
// the very start of a run does.
TEST_P(StopSequenceSideSwap, IsDecidedAtStateTimeZero) {
    const SwapCase& c = GetParam();
    testing::FrameDriver driver;
    driver.setUp(8, c.cars);
    MonitorUnit& m = driver.master->monitor;
    m.stationPosition[63] = -31300;
    m.stationPosition[64] = -30300;
    m.stationPosition[65] = -29200;
    m.pendingRoute = c.pendingRoute;
    m.routeChangePending = true;
    std::mt19937 engine = m.rng;
    int32_t expectedDraw = -1;
    if (c.drawsRand2) {
        std::uniform_int_distribution<int32_t> rand2(0, 1);
        expectedDraw = rand2(engine);
    }
    ASSERT_EQ(driver.master->vehicleState.time, 0);
    m.applyRouteChange();
    EXPECT_EQ(m.sidesSwapped, c.swapped);
    EXPECT_TRUE(m.rng == engine) << "rand2 drawn where it must not be, or not drawn";
    driver.panel[111] = kSentinel;
    driver.tick();
    const bool lit = c.lampAlways || expectedDraw == 1;
    EXPECT_EQ(driver.panel[111], lit ? 1 : kSentinel);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopSequenceSideSwap,
    ::testing::Values(SwapCase{"SixCarsDecreasing", 6, {65, 64, 63}, true, true, false},
                      SwapCase{"SixCarsIncreasing", 6, {63, 64, 65}, false, false, false},
                      SwapCase{"ThreeCarsDecreasing", 3, {65, 64, 63}, true, false, true},
                      SwapCase{"ThreeCarsIncreasing", 3, {63, 64, 65}, false, false, false},
                      SwapCase{"FourCarsDecreasing", 4, {65, 64, 63}, true, false, false},
                      SwapCase{"EightCarsDecreasing", 8, {65, 64, 63}, true, false, false},
                      // One entry left after the advance: no direction to read.
                      SwapCase{"OneEntryLeft", 6, {65, 64}, false, false, false},
                      SwapCase{"NothingLeft", 6, {65}, false, false, false},
                      SwapCase{"EmptyRoute", 6, {}, false, false, false},
                      // A number outside the table counts as position 0.
                      SwapCase{"NumberOutsideTable", 6, {65, 64, 999}, false, false, false},
                      SwapCase{"NumberOutsideTableFirst", 6, {65, 999, 63}, true, true, false}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return info.param.name; });

// With 3 cars the lamp follows the draw: over many seeds both outcomes occur.
TEST(StopSequenceRouteChange, ThreeCarLampFollowsTheDraw) {
    bool sawLit = false;
    bool sawDark = false;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        testing::FrameDriver driver;
        driver.setUp(8, 3);
        MonitorUnit& m = driver.master->monitor;
        m.rng.seed(seed);
        m.stationPosition[63] = -31300;
        m.stationPosition[64] = -30300;
        m.stationPosition[65] = -29200;
        m.pendingRoute = {65, 64, 63};
        std::mt19937 engine(seed);
        const int32_t draw = std::uniform_int_distribution<int32_t>(0, 1)(engine);
        m.applyRouteChange();
        driver.panel[111] = kSentinel;
        driver.tick();
        EXPECT_EQ(driver.panel[111], draw == 1 ? 1 : kSentinel) << "seed " << seed;
        (draw == 1 ? sawLit : sawDark) = true;
    }
    EXPECT_TRUE(sawLit);
    EXPECT_TRUE(sawDark);
}

} // namespace
} // namespace lumorax
