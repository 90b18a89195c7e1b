#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/FrameDriver.h"
#include "support/MessageRecorder.h"

namespace lumorax {
namespace {

constexpr int32_t kUntouched = -7; // sentinel the set-up must not overwrite
constexpr int32_t kFirstFormationSlot = 165;
constexpr int32_t kLastFormationSlot = 213;

struct FormationCase {
    int32_t cars;
    std::vector<int32_t> codes;    // panel 171, 172, ...
    std::vector<int32_t> statuses; // panel 181, 182, ...
    int32_t countSlot180;
    std::vector<std::pair<int32_t, int32_t>> otherWrites; // beyond the lists
};

std::string formationName(const ::testing::TestParamInfo<FormationCase>& i) {
    return std::to_string(i.param.cars) + "Cars";
}

class Formation : public ::testing::TestWithParam<FormationCase> {};

// The panel after the first frame's flush; every slot of 165..213 that the
// case does not list keeps the host's value.
TEST_P(Formation, PanelAfterTheFirstFrame) {
    const FormationCase c = GetParam();
    testing::FrameDriver d;
    for (int32_t s = kFirstFormationSlot; s <= kLastFormationSlot; ++s) {
        d.panel[s] = kUntouched;
    }
    testing::MessageRecorder messages;
    d.setUp(8, c.cars);
    d.tick();

    std::vector<int32_t> expected(kHostSlotCount, kUntouched);
    for (size_t i = 0; i < c.codes.size(); ++i) {
        expected[171 + i] = c.codes[i];
    }
    for (size_t i = 0; i < c.statuses.size(); ++i) {
        expected[181 + i] = c.statuses[i];
    }
    expected[180] = c.countSlot180;
    expected[213] = c.cars;
    for (const auto& w : c.otherWrites) {
        expected[w.first] = w.second;
    }
    // Slots the per-frame refresh writes directly every frame.
    for (int32_t s : {165}) {
        expected[s] = d.panel[s];
    }
    for (int32_t s = kFirstFormationSlot; s <= kLastFormationSlot; ++s) {
        EXPECT_EQ(d.panel[s], expected[s]) << "panel " << s;
    }
    EXPECT_TRUE(messages.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cars, Formation,
    ::testing::Values(FormationCase{2, {1, 9}, {2, 1}, 2, {}},
                      FormationCase{3, {1, 2, 9}, {2, 1, 2}, 3, {}},
                      FormationCase{4, {1, 2, 5, 9}, {2, 1, 1, 2}, 4, {}},
                      FormationCase{5, {1, 2}, {2, 1}, 5, {{175, 9}}},
                      FormationCase{6, {1, 2, 3, 4, 2, 9}, {2, 1, 2, 2, 1, 2}, 6, {}},
                      FormationCase{8, {1, 2, 5, 3, 4, 2, 5, 9}, {2, 1, 1, 2, 2, 1, 1, 2}, 8, {}},
                      // The last-car write lands on slot 180 after the car count.
                      FormationCase{10, {1, 2}, {2, 1}, 9, {}},
                      FormationCase{1, {9, 2}, {2, 1}, 1, {}},
                      FormationCase{0, {1, 2}, {2, 1}, 0, {{170, 9}}}),
    formationName);

struct BadCount {
    int32_t cars;
    bool refused; // the last-car write is refused with the queue's message
    int32_t lastSlot;
};

class FormationCarCount : public ::testing::TestWithParam<BadCount> {};

// Counts from the host that would put the last car's picture outside the
// panel, or before the formation, are refused by the output queue; the rest
// of the set-up still reaches the panel.
TEST_P(FormationCarCount, LastCarOutsideThePanelIsRefused) {
    const BadCount c = GetParam();
    testing::FrameDriver d;
    for (int32_t s = 0; s < kHostSlotCount; ++s) {
        d.panel[s] = kUntouched;
    }
    testing::MessageRecorder messages;
    d.master->SetVehicleSpec(VehicleSpec{8, 5, 1, 4, c.cars});
    d.tick();
    EXPECT_EQ(d.panel[171], 1);
    EXPECT_EQ(d.panel[180], c.cars);
    EXPECT_EQ(d.panel[213], c.cars);
    if (c.refused) {
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, "assertion error.");
        EXPECT_EQ(messages.messages[0].caption, "error");
        for (int32_t s = 166; s <= 170; ++s) {
            EXPECT_EQ(d.panel[s], kUntouched) << "panel " << s;
        }
        EXPECT_EQ(d.panel[0], kUntouched);
    } else {
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_EQ(d.panel[c.lastSlot], 9);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, FormationCarCount,
                         ::testing::Values(BadCount{85, false, 255}, BadCount{86, true, 0},
                                           BadCount{-1, true, 0}, BadCount{-170, true, 0},
                                           BadCount{std::numeric_limits<int32_t>::max(), true, 0},
                                           BadCount{std::numeric_limits<int32_t>::min(), true, 0}));

TEST(VehicleSetUp, StopsTheThreeSoundsAndCopiesTheVehicleRecord) {
    testing::FrameDriver d;
    for (int32_t s : {31, 232, 233, 234}) {
        d.sound[s] = 1;
    }
    d.master->monitor.openSideCode = 2;
    d.master->monitor.closeSideCode = 3;
    d.master->SetVehicleSpec(VehicleSpec{7, 5, 1, 4, 4});
    EXPECT_EQ(d.master->monitor.brakeNotches, 7);
    EXPECT_EQ(d.master->monitor.cars, 4);
    EXPECT_EQ(d.master->monitor.openSideCode, -1);
    EXPECT_EQ(d.master->monitor.closeSideCode, -1);
    EXPECT_EQ(d.master->monitor.master, d.master.get());
    EXPECT_EQ(d.master->monitor.vehicleState, &d.master->vehicleState);
    EXPECT_EQ(d.master->monitor.events, &d.master->eventQueue);
    EXPECT_EQ(d.master->monitor.output, &d.master->outputQueue);
    EXPECT_EQ(d.sound[31], 1); // nothing reaches the host between frames
    d.tick();
    EXPECT_EQ(d.sound[31], -10000);
    EXPECT_EQ(d.sound[232], -10000);
    EXPECT_EQ(d.sound[233], -10000);
    EXPECT_EQ(d.sound[234], 1);
}

TEST(VehicleSetUp, SecondSetUpRedrawsTheFormation) {
    testing::FrameDriver d;
    d.setUp(8, 8);
    d.tick();
    d.master->SetVehicleSpec(VehicleSpec{8, 5, 1, 4, 3});
    d.tick();
    EXPECT_EQ(d.panel[173], 9);
    EXPECT_EQ(d.panel[183], 2);
    EXPECT_EQ(d.panel[180], 3);
    EXPECT_EQ(d.panel[213], 3);
    EXPECT_EQ(d.master->monitor.cars, 3);
}

struct StationCase {
    int32_t number;
    int32_t position; // m
};

class StationTable : public ::testing::TestWithParam<StationCase> {};

TEST_P(StationTable, PositionAfterSetUp) {
    const StationCase c = GetParam();
    ATSmaster master;
    master.SetVehicleSpec(VehicleSpec{8, 5, 1, 4, 6});
    EXPECT_EQ(master.monitor.stationPosition[c.number], c.position);
    EXPECT_EQ(master.monitor.stationAt(c.number), c.position);
}

// Both ends of every numbered group and the gaps around them.
INSTANTIATE_TEST_SUITE_P(
    Groups, StationTable,
    ::testing::Values(StationCase{0, 0}, StationCase{1, -8900}, StationCase{6, -900},
                      StationCase{7, 0}, StationCase{8, 600}, StationCase{10, 2600},
                      StationCase{11, 3500}, StationCase{20, 12100}, StationCase{21, 13100},
                      StationCase{30, 23900}, StationCase{31, 25300}, StationCase{40, 39000},
                      StationCase{41, 40800}, StationCase{50, 54400}, StationCase{51, 55800},
                      StationCase{53, 58200}, StationCase{54, 0}, StationCase{60, 0},
                      StationCase{61, -33600}, StationCase{70, -23500}, StationCase{71, -22800},
                      StationCase{80, -13400}, StationCase{81, -12100}, StationCase{90, -4800},
                      StationCase{91, -3700}, StationCase{94, -700}, StationCase{95, 0},
                      StationCase{96, 0}, StationCase{97, -19900}, StationCase{99, -20900},
                      StationCase{100, 0}, StationCase{102, 0}, StationCase{103, -27000},
                      StationCase{112, -35600}, StationCase{113, -36800}, StationCase{122, -46700},
                      StationCase{123, -47900}, StationCase{132, -63200}, StationCase{133, -65900},
                      StationCase{134, -67600}, StationCase{135, 0}, StationCase{140, 0},
                      StationCase{141, 56800}, StationCase{147, 64427}, StationCase{148, 65907},
                      StationCase{149, 0}, StationCase{255, 0}));

struct StationGroup {
    int32_t first;
    int32_t last;
    bool rising;
};

// 130 stations; inside each group the positions run one way only, so a
// mistyped entry shows as a break in the order.
TEST(StationTableShape, GroupsRiseOrFallAndHold130Stations) {
    ATSmaster master;
    master.SetVehicleSpec(VehicleSpec{8, 5, 1, 4, 6});
    const int32_t* pos = master.monitor.stationPosition;
    const StationGroup groups[] = {
        {1, 53, true}, {61, 94, true}, {97, 99, false}, {103, 134, false}, {141, 148, true}};
    int32_t stations = 0;
    std::vector<bool> inGroup(kStationCount, false);
    for (const StationGroup& g : groups) {
        for (int32_t n = g.first; n <= g.last; ++n) {
            inGroup[n] = true;
            ++stations;
            if (n > g.first) {
                if (g.rising) {
                    EXPECT_GT(pos[n], pos[n - 1]) << "station " << n;
                } else {
                    EXPECT_LT(pos[n], pos[n - 1]) << "station " << n;
                }
            }
            if (n != 7) {
                EXPECT_NE(pos[n], 0) << "station " << n;
            }
        }
    }
    EXPECT_EQ(stations, 130);
    for (int32_t n = 0; n < kStationCount; ++n) {
        if (!inGroup[n]) {
            EXPECT_EQ(pos[n], 0) << "number " << n;
        }
    }
}

TEST(StationTableShape, NumbersOutsideTheTableHaveNoPosition) {
    ATSmaster master;
    master.SetVehicleSpec(VehicleSpec{8, 5, 1, 4, 6});
    for (int32_t n : {-1, 256, 1000, std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int32_t>::max()}) {
        EXPECT_EQ(master.monitor.stationAt(n), 0) << n;
    }
}

} // namespace
} // namespace lumorax
