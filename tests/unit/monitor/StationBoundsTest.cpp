#include <gtest/gtest.h>

#include <ostream>

#include "support/FrameDriver.h"

namespace lumorax {
namespace {

// Station 255 is the table's last entry; 256 and -1 lie just outside it and
// count as no station (position 0). The fields on both sides of the table (the
// approach location before it, the door cut and the driver's door control
// after it) are not 0 here, so a read one past either end shows in the result.
constexpr int32_t kLastStation = 255;
constexpr int32_t kLastPositionM = 40;
constexpr int32_t kStation8M = 600; // station 8 in the built-in table
constexpr double kAnnounceBeforeM = 4000.0;

struct StationRig {
    StationRig() {
        driver.moveFactor = 0.0;
        driver.setUp(8, 6);
        MonitorUnit& m = monitor();
        m.stationPosition[kLastStation] = kLastPositionM;
        m.announceLocation = kAnnounceBeforeM;
        m.doorCut = 1;
        m.driverDoorControl = 1;
    }
    MonitorUnit& monitor() { return driver.master->monitor; }
    testing::FrameDriver driver;
};

TEST(StationBounds, StationAtReadsTheLastEntryAndNothingBeyond) {
    StationRig rig;
    EXPECT_EQ(rig.monitor().stationAt(kLastStation), kLastPositionM);
    EXPECT_EQ(rig.monitor().stationAt(256), 0);
    EXPECT_EQ(rig.monitor().stationAt(-1), 0);
}

struct GapCase {
    const char* name;
    int32_t previous;
    int32_t next;
    double gapM;
};

void PrintTo(const GapCase& c, std::ostream* os) {
    *os << c.name;
}

class StationBoundsGap : public ::testing::TestWithParam<GapCase> {};

// The stop distance, and the approach announcement that the stop advance sets
// from it (500 m before the stop, the train standing at 0 m).
TEST_P(StationBoundsGap, StopDistanceAndApproachSeeNoStationPastTheTable) {
    const GapCase& c = GetParam();
    StationRig rig;
    MonitorUnit& m = rig.monitor();
    m.previousStation = c.previous;
    m.nextStation = c.next;
    EXPECT_DOUBLE_EQ(m.stopDistance(), c.gapM);

    m.nextStation = c.previous;
    m.route = {c.next};
    m.advanceStop();
    EXPECT_DOUBLE_EQ(m.announceLocation, c.gapM - 500.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StationBoundsGap,
    ::testing::Values(GapCase{"LastEntry", kLastStation, 8, kStation8M - kLastPositionM},
                      GapCase{"PastTheEndBefore", 256, 8, kStation8M},
                      GapCase{"PastTheEndAfter", 8, 256, kStation8M},
                      GapCase{"BeforeTheStartBefore", -1, 8, kStation8M},
                      GapCase{"BeforeTheStartAfter", 8, -1, kStation8M}),
    [](const ::testing::TestParamInfo<GapCase>& info) { return info.param.name; });

struct DirectionCase {
    const char* name;
    int32_t from; // previous station, or the first route entry after the advance
    int32_t to;   // next station, or the second entry
    bool decreasing;
};

void PrintTo(const DirectionCase& c, std::ostream* os) {
    *os << c.name;
}

class StationBoundsDirection : public ::testing::TestWithParam<DirectionCase> {};

// Every reader of the direction of travel: the side swap of a route change at
// state time 0, the end-car mark and the door-cut key.
TEST_P(StationBoundsDirection, EveryDirectionTestSeesNoStationPastTheTable) {
    const DirectionCase& c = GetParam();
    {
        StationRig rig;
        MonitorUnit& m = rig.monitor();
        m.pendingRoute = {0, c.from, c.to};
        m.applyRouteChange();
        EXPECT_EQ(m.sidesSwapped, c.decreasing) << "route change";
    }
    {
        StationRig rig;
        MonitorUnit& m = rig.monitor();
        m.previousStation = c.from;
        m.nextStation = c.to;
        m.setDisplayStandby(false);
        rig.driver.tick();
        EXPECT_EQ(rig.driver.panel[171], c.decreasing ? 8 : 1) << "end-car mark";
        EXPECT_EQ(rig.driver.panel[176], c.decreasing ? 6 : 9) << "end-car mark";
    }
    {
        StationRig rig;
        MonitorUnit& m = rig.monitor();
        m.previousStation = c.from;
        m.nextStation = c.to;
        rig.driver.master->KeyDown(8);
        EXPECT_EQ(m.doorCut, c.decreasing ? 0 : 1) << "door-cut key";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StationBoundsDirection,
    ::testing::Values(DirectionCase{"LastEntryToPastTheEnd", kLastStation, 256, true},
                      DirectionCase{"PastTheEndToLastEntry", 256, kLastStation, false},
                      DirectionCase{"LastEntryToBeforeTheStart", kLastStation, -1, true},
                      DirectionCase{"BeforeTheStartToLastEntry", -1, kLastStation, false}),
    [](const ::testing::TestParamInfo<DirectionCase>& info) { return info.param.name; });

} // namespace
} // namespace lumorax
