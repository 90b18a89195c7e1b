#include <gtest/gtest.h>

#include <string>

#include "support/FrameDriver.h"

namespace lumorax {
namespace {

TEST(FrameOrder, QueuedWriteOverridesADueEventInTheSameSlot) {
    testing::FrameDriver d;
    d.setUp();
    d.tick(); // arms the queue
    d.master->eventQueue.add(d.state.time, kOnce, 50, 1, false);
    d.master->outputQueue.setPanel(50, 2);
    d.tick();
    EXPECT_EQ(d.panel[50], 2);
}

TEST(FrameOrder, InitialEventWritesPanelZeroInTheSecondFrame) {
    testing::FrameDriver d;
    d.setUp();
    d.panel[0] = 7;
    d.tick();
    EXPECT_EQ(d.panel[0], 7);
    d.tick();
    EXPECT_EQ(d.panel[0], 0);
}

TEST(FrameOrder, NothingReachesTheHostBetweenFrames) {
    testing::FrameDriver d;
    d.setUp();
    d.master->outputQueue.setPanel(60, 5);
    EXPECT_EQ(d.panel[60], 0);
    d.tick();
    EXPECT_EQ(d.panel[60], 5);
}

// --- one slot written by every stage of a frame -------------------------------

// Panel 124 (a speed step of 1..5 is in force) is written straight into the
// panel by the monitor every frame: 0 while the step is 0.
constexpr int32_t kDirectLamp = 124;
constexpr int32_t kNoWrite = -1; // the stage does not write the slot

struct StageCase {
    const char* name;
    int32_t eventValue;  // due Event writing the slot in this frame
    int32_t queuedValue; // setPanel queued between the frames
    bool toggle;         // toggle(slot, 0, 5) queued between the frames
    int32_t expected;
};

class FrameStages : public ::testing::TestWithParam<StageCase> {};

// Direct monitor writes, then due Events, then queued writes, then toggles:
// each later stage sees and overrides what the earlier ones left.
TEST_P(FrameStages, LaterStageWinsInTheSameSlot) {
    const StageCase c = GetParam();
    testing::FrameDriver d;
    d.setUp();
    d.tick(); // arms the queue, flushes the set-up
    d.panel[kDirectLamp] = 9;
    if (c.eventValue != kNoWrite) {
        d.master->eventQueue.add(d.state.time, kOnce, kDirectLamp, c.eventValue, false);
    }
    if (c.queuedValue != kNoWrite) {
        d.master->outputQueue.setPanel(kDirectLamp, c.queuedValue);
    }
    if (c.toggle) {
        d.master->outputQueue.toggle(kDirectLamp, 0, 5);
    }
    d.tick();
    EXPECT_EQ(d.panel[kDirectLamp], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, FrameStages,
    ::testing::Values(StageCase{"DirectOnly", kNoWrite, kNoWrite, false, 0},
                      StageCase{"EventOverDirect", 2, kNoWrite, false, 2},
                      StageCase{"QueuedOverDirect", kNoWrite, 3, false, 3},
                      StageCase{"QueuedOverEvent", 2, 3, false, 3},
                      StageCase{"ToggleSeesDirect", kNoWrite, kNoWrite, true, 5},
                      StageCase{"ToggleSeesEvent", 5, kNoWrite, true, 0},
                      StageCase{"ToggleSeesQueued", 0, 5, true, 0},
                      StageCase{"ToggleLeavesOtherValues", 2, kNoWrite, true, 2}),
    [](const ::testing::TestParamInfo<StageCase>& i) { return std::string(i.param.name); });

// --- the step changed inside a frame -----------------------------------------

constexpr int32_t kStopLamp = 126; // direct: the monitor saw step 0 in this frame
constexpr int32_t kDriverBrake = 2;
constexpr int32_t kDriverPower = 3;
constexpr int32_t kFullService = 8;

struct StepChangeCase {
    const char* name;
    bool reevaluatePastSignal; // the protection sets step 5 from aspect 9
    int32_t eventStep;         // a due Event writes speedStep, kNoWrite for none
    int32_t stepAfter;
    int32_t brake; // handles of the same frame
    int32_t power;
};

class FrameStepChange : public ::testing::TestWithParam<StepChangeCase> {};

// The monitor runs first and still shows the old step; the protection's
// re-evaluation and then the due Events change it; the handles of the same
// frame follow the final value.
TEST_P(FrameStepChange, MonitorSeesTheOldStepHandlesTheNewOne) {
    const StepChangeCase c = GetParam();
    testing::FrameDriver d;
    d.setUp(kFullService, 6);
    d.moveFactor = 0.0; // standing: no overspeed alarm at any step
    d.master->SetBrake(kDriverBrake);
    d.master->monitor.powerCommand = kDriverPower;
    d.tick();
    ASSERT_EQ(d.master->speedStep, 0);
    if (c.reevaluatePastSignal) {
        d.master->atsUnit.lastAspect = 9;
        d.master->atsUnit.reevaluateLocation = 100.0;
        d.state.location = 150.0;
    }
    if (c.eventStep != kNoWrite) {
        d.master->eventQueue.addToTarget(d.state.time, kOnce, &d.master->speedStep, c.eventStep,
                                         false);
    }
    const Handles h = d.tick();
    EXPECT_EQ(d.panel[kStopLamp], 1);
    EXPECT_EQ(d.master->speedStep, c.stepAfter);
    EXPECT_EQ(h.brake, c.brake);
    EXPECT_EQ(h.power, c.power);
    d.tick();
    EXPECT_EQ(d.panel[kStopLamp], c.stepAfter == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, FrameStepChange,
    ::testing::Values(StepChangeCase{"Nothing", false, kNoWrite, 0, kFullService, 0},
                      StepChangeCase{"ProtectionPastTheSignal", true, kNoWrite, 5, kDriverBrake,
                                     kDriverPower},
                      StepChangeCase{"DueEvent", false, 3, 3, kDriverBrake, kDriverPower},
                      // The Events run after the protection's update and override it.
                      StepChangeCase{"EventAfterProtection", true, 0, 0, kFullService, 0}),
    [](const ::testing::TestParamInfo<StepChangeCase>& i) { return std::string(i.param.name); });

} // namespace
} // namespace lumorax
