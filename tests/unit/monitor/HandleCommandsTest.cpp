#include <gtest/gtest.h>

#include "support/FrameDriver.h"

namespace lumorax {
namespace {

struct HandleCase {
    const char* name;
    int32_t brakeNotches;
    int32_t speedStep;
    bool speedAlarm;
    bool acknowledged;
    int32_t brakeHandle;
    int32_t powerCommand;
    int32_t brake; // expected command
    int32_t power; // expected command
};

class HandleCommands : public ::testing::TestWithParam<HandleCase> {};

TEST_P(HandleCommands, FollowTheProtectionState) {
    const HandleCase c = GetParam();
    ATSmaster master;
    master.speedStep = c.speedStep;
    MonitorUnit& m = master.monitor;
    m.brakeNotches = c.brakeNotches;
    m.speedAlarm = c.speedAlarm;
    m.alarmAcknowledged = c.acknowledged;
    m.brakeHandle = c.brakeHandle;
    m.powerCommand = c.powerCommand;
    EXPECT_EQ(m.commandedBrake(), c.brake);
    EXPECT_EQ(m.commandedPower(), c.power);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandleCommands,
    ::testing::Values(HandleCase{"StopStepRaisesToFullService", 8, 0, false, false, 2, 3, 8, 0},
                      HandleCase{"StopStepReleasedBrake", 8, 0, false, false, 0, 0, 8, 0},
                      HandleCase{"StopStepEmergencyPassesThrough", 8, 0, false, false, 9, 3, 9, 0},
                      HandleCase{"AlarmRaisesToFullService", 8, 3, true, false, 2, 3, 8, 0},
                      HandleCase{"AlarmAtFullServiceStays", 8, 1, true, false, 8, 4, 8, 0},
                      HandleCase{"AlarmEmergencyPassesThrough", 8, 5, true, false, 9, 4, 9, 0},
                      HandleCase{"NoAlarmPassesDriversNotches", 8, 3, false, false, 2, 3, 2, 3},
                      HandleCase{"StepFiveFullPower", 8, 5, false, false, 0, 5, 0, 5},
                      HandleCase{"AcknowledgedAtStopStep", 8, 0, false, true, 2, 3, 2, 3},
                      HandleCase{"AcknowledgedDuringAlarm", 8, 3, true, true, 0, 4, 0, 4},
                      HandleCase{"AcknowledgedEmergency", 8, 0, true, true, 9, 1, 9, 1},
                      HandleCase{"NoNotchesBeforeSetUpStopStep", 0, 0, false, false, 2, 3, 2, 0},
                      HandleCase{"UnknownStepSixPasses", 8, 6, false, false, 1, 2, 1, 2},
                      HandleCase{"NegativeStepPasses", 8, -1, false, false, 1, 2, 1, 2}),
    [](const ::testing::TestParamInfo<HandleCase>& i) { return std::string(i.param.name); });

// The frame's handles come after the alarm check of the same frame.
TEST(HandleCommandsFrame, AlarmHoldsAndReleaseFreesInTheSameFrame) {
    testing::FrameDriver d;
    d.setUp(8, 6);
    d.moveFactor = 0.0;
    d.master->monitor.brakeHandle = 2;
    d.master->monitor.powerCommand = 3;

    Handles h = d.tick();
    EXPECT_EQ(h.brake, 8); // step 0 at load
    EXPECT_EQ(h.power, 0);

    d.master->speedStep = 3;
    d.state.speed = 45.0f;
    h = d.tick();
    EXPECT_EQ(h.brake, 2);
    EXPECT_EQ(h.power, 3);

    d.state.speed = 52.0f;
    h = d.tick();
    EXPECT_TRUE(d.master->monitor.speedAlarm);
    EXPECT_EQ(h.brake, 8);
    EXPECT_EQ(h.power, 0);

    d.state.speed = 50.5f;
    h = d.tick();
    EXPECT_EQ(h.brake, 8);
    EXPECT_EQ(h.power, 0);

    d.state.speed = 50.0f;
    h = d.tick();
    EXPECT_FALSE(d.master->monitor.speedAlarm);
    EXPECT_EQ(h.brake, 2);
    EXPECT_EQ(h.power, 3);
}

TEST(HandleCommandsFrame, ReverserPassesFromTheNextFrameAndNoConstantSpeed) {
    testing::FrameDriver d;
    d.setUp(8, 6);
    d.master->speedStep = 2;
    Handles h = d.tick();
    EXPECT_EQ(h.reverser, 0);
    EXPECT_EQ(h.constantSpeed, 0);
    d.master->SetReverser(-1);
    for (int i = 0; i < 3; ++i) {
        h = d.tick();
        EXPECT_EQ(h.reverser, -1);
        EXPECT_EQ(h.constantSpeed, 0);
    }
    d.master->SetReverser(1);
    h = d.tick();
    EXPECT_EQ(h.reverser, 1);
}

} // namespace
} // namespace lumorax
