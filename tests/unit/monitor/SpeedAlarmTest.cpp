/*
 * Tests the speed alarm as a state machine with three situations: no alarm, alarm sounding and
 * alarm acknowledged. A single test body sets the starting state, feeds a list of step and speed
 * pairs through the frame driver and compares the state, lamps and sound afterwards. The tables
 * share that body and cover starting, releasing, running without service notches and the
 * acknowledged state. Since a release speed set in one frame is tested in a later one, the order
 * of the frames in a case matters.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "monitor/SpeedAlarm.h"
#include "support/FrameDriver.h"

namespace lumorax {
namespace {

using namespace alarm;

// Differs from the lamp values 0 and 1 and from both sound values below, so a skipped write cannot
// pass for a real one.
constexpr int32_t kUntouched = 7; // lamp or sound not written by the last frame
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct AlarmFrame {
    int32_t step;
    float speed; // km/h
};

// The first fields are the state before the frames, the later ones what is expected after them.
// The sentinel as an expected lamp or sound means that the last frame must not write it.
struct AlarmCase {
    const char* name;
    int32_t brakeNotches;
    bool acknowledged; // state before the frames (key 3 at standstill)
    double releaseKmh; // alarmReleaseSpeed before the frames
    std::vector<AlarmFrame> frames;
    // after the last frame
    bool speedAlarm;
    bool stillAcknowledged;
    double release;
    int32_t lamp;            // panel 122 written by the last frame
    int32_t sound;           // sound 31 written by the last frame
    int32_t acknowledgeLamp; // panel 125 after the last frame
};

class SpeedAlarm : public ::testing::TestWithParam<AlarmCase> {};

// Each case runs its frames from no alarm; lamp and sound are reset to a
// sentinel before the last frame, so the case also says whether it wrote them.
TEST_P(SpeedAlarm, StateMachine) {
    const AlarmCase c = GetParam();
    testing::FrameDriver d;
    d.setUp(c.brakeNotches, 6);
    d.moveFactor = 0.0;
    d.tick(); // flushes the set-up and Initialize writes
    MonitorUnit& m = d.master->monitor;
    // Set after the set-up frame, so that this frame cannot change the starting state of the case.
    m.alarmAcknowledged = c.acknowledged;
    m.alarmReleaseSpeed = c.releaseKmh;
    // Reset once before all frames, unlike the alarm lamp and sound, so a write by any frame of
    // the case remains visible at the end.
    d.panel[kPanelAcknowledgeLamp] = kUntouched;
    for (size_t i = 0; i < c.frames.size(); ++i) {
        if (i + 1 == c.frames.size()) {
            d.panel[kPanelAlarmLamp] = kUntouched;
            d.sound[kSoundAlarm] = kUntouched;
        }
        d.master->speedStep = c.frames[i].step;
        d.state.speed = c.frames[i].speed;
        d.tick();
    }
    EXPECT_EQ(m.speedAlarm, c.speedAlarm);
    EXPECT_EQ(m.alarmAcknowledged, c.stillAcknowledged);
    EXPECT_EQ(m.alarmReleaseSpeed, c.release);
    EXPECT_EQ(d.panel[kPanelAlarmLamp], c.lamp);
    EXPECT_EQ(d.sound[kSoundAlarm], c.sound);
    EXPECT_EQ(d.panel[kPanelAcknowledgeLamp], c.acknowledgeLamp);
}

constexpr int32_t U = kUntouched;
// The two values expected in the sound slot. Starting the loop is a 0, which is why the sentinel
// cannot be 0.
constexpr int32_t kLoop = 0;
constexpr int32_t kStop = -10000;

// Builds a case that starts unacknowledged with 8 service notches and a release speed of 0, and
// expects the acknowledge lamp to stay unwritten.
AlarmCase plain(const char* name, std::vector<AlarmFrame> frames, bool alarmOn, double release,
                int32_t lamp, int32_t sound) {
    return AlarmCase{name,    8,    false, 0.0, std::move(frames), alarmOn, false,
                     release, lamp, sound, U};
}

// Steps 1 to 5 start the alarm strictly above 21, 31, 51, 71 and 111 km/h; the other steps tested
// have a limit of 0, so 0.1 km/h is enough. Starting also stores the release speed, 50, 70 or 110
// for steps 3, 4 and 5 and 0 for the rest. NaN fails the comparison and starts nothing.
INSTANTIATE_TEST_SUITE_P(
    Steps, SpeedAlarm,
    ::testing::Values(plain("Step1At21", {{1, 21.0f}}, false, 0.0, U, U),
                      plain("Step1Above21", {{1, 21.01f}}, true, 0.0, 1, kLoop),
                      plain("Step2At31", {{2, 31.0f}}, false, 0.0, U, U),
                      plain("Step2Above31", {{2, 31.5f}}, true, 0.0, 1, kLoop),
                      plain("Step3At51", {{3, 51.0f}}, false, 0.0, U, U),
                      plain("Step3Above51", {{3, 51.5f}}, true, 50.0, 1, kLoop),
                      plain("Step4At71", {{4, 71.0f}}, false, 0.0, U, U),
                      plain("Step4Above71", {{4, 71.5f}}, true, 70.0, 1, kLoop),
                      plain("Step5At111", {{5, 111.0f}}, false, 0.0, U, U),
                      plain("Step5Above111", {{5, 111.5f}}, true, 110.0, 1, kLoop),
                      plain("Step0Standstill", {{0, 0.0f}}, false, 0.0, U, U),
                      plain("Step0Creeping", {{0, 0.1f}}, true, 0.0, 1, kLoop),
                      plain("Step6Creeping", {{6, 0.1f}}, true, 0.0, 1, kLoop),
                      plain("NegativeStepCreeping", {{-1, 0.1f}}, true, 0.0, 1, kLoop),
                      plain("InfiniteSpeed", {{5, kInf}}, true, 110.0, 1, kLoop),
                      plain("NaNNeverStarts", {{1, kNaN}}, false, 0.0, U, U),
                      plain("NaNNeverStartsAtStep0", {{0, kNaN}}, false, 0.0, U, U)),
    [](const ::testing::TestParamInfo<AlarmCase>& i) { return std::string(i.param.name); });

// The alarm ends at or below the stored release speed, which is tested before it is updated for
// the present step. With 51.5 at step 3 and then 60 at step 4, the 60 is tested against 50 and the
// alarm holds; only then does the release speed become 70. A release speed of 0 holds at
// standstill in steps 0 to 2, and step 3 lifts it only once the train has stopped. Lamp and sound
// are written on the change alone, so a holding frame leaves both sentinels.
INSTANTIATE_TEST_SUITE_P(
    Release, SpeedAlarm,
    ::testing::Values(
        plain("Step3ReleasesAt50", {{3, 51.5f}, {3, 50.0f}}, false, 50.0, 0, kStop),
        plain("Step3HoldsAbove50", {{3, 51.5f}, {3, 50.5f}}, true, 50.0, U, U),
        plain("Step3HoldsAtStandstillWhileAbove", {{3, 51.5f}, {3, 51.5f}}, true, 50.0, U, U),
        // The frame that first sees step 4 still tests 50, then follows 70.
        plain("RiseTo4TestsTheOldSpeedFirst", {{3, 51.5f}, {4, 60.0f}}, true, 70.0, U, U),
        plain("RiseTo4ThenReleasesAt70", {{3, 51.5f}, {4, 60.0f}, {4, 70.0f}}, false, 70.0, 0,
              kStop),
        plain("Step5ReleasesAt110", {{5, 112.0f}, {5, 110.0f}}, false, 110.0, 0, kStop),
        plain("DropTo1FollowsZero", {{3, 55.0f}, {1, 55.0f}}, true, 0.0, U, U),
        plain("DropTo1ThenHoldsAtStandstill", {{3, 55.0f}, {1, 55.0f}, {1, 0.0f}}, true, 0.0, U, U),
        // Any step outside 0..4 follows 110 km/h while the alarm lasts.
        plain("Step6Follows110", {{3, 55.0f}, {6, 55.0f}}, true, 110.0, U, U),
        plain("Step6ThenReleasesBelow110", {{3, 55.0f}, {6, 55.0f}, {6, 55.0f}}, false, 110.0, 0,
              kStop),
        plain("Step1HoldsWhenSlowing", {{1, 22.0f}, {1, 21.0f}}, true, 0.0, U, U),
        plain("Step1HoldsAtStandstill", {{1, 22.0f}, {1, 0.0f}}, true, 0.0, U, U),
        plain("Step2HoldsAtStandstill", {{1, 22.0f}, {2, 0.0f}}, true, 0.0, U, U),
        plain("Step3AtStandstillReleasesZero", {{1, 22.0f}, {1, 0.0f}, {3, 0.0f}}, false, 0.0, 0,
              kStop),
        plain("Step3CreepingKeepsZero", {{1, 22.0f}, {3, 0.5f}}, true, 0.0, U, U),
        plain("Step0AlarmHoldsAtStandstill", {{0, 5.0f}, {0, 0.0f}}, true, 0.0, U, U),
        plain("NaNNeverReleases", {{3, 55.0f}, {3, kNaN}}, true, 50.0, U, U),
        plain("NaNNeverReleasesZero", {{1, 22.0f}, {3, kNaN}}, true, 0.0, U, U)),
    [](const ::testing::TestParamInfo<AlarmCase>& i) { return std::string(i.param.name); });

// Without service notches the stop step lights lamp and sound every frame
// but never enters the alarm state.
INSTANTIATE_TEST_SUITE_P(
    NoServiceNotches, SpeedAlarm,
    ::testing::Values(
        AlarmCase{"OneFrame", 0, false, 0.0, {{0, 5.0f}}, false, false, 0.0, 1, kLoop, U},
        AlarmCase{
            "EveryFrame", 0, false, 0.0, {{0, 5.0f}, {0, 5.0f}}, false, false, 0.0, 1, kLoop, U},
        AlarmCase{
            "KnownStepsStillAlarm", 0, false, 0.0, {{2, 40.0f}}, true, false, 0.0, 1, kLoop, U}),
    [](const ::testing::TestParamInfo<AlarmCase>& i) { return std::string(i.param.name); });

// While acknowledged, steps 0 and 2 allow up to 31 km/h and the stop value is written to the sound
// slot again in each frame. Above 31 the alarm returns and the acknowledgement is lost. Step 3
// ends the acknowledged state at any speed, even at 80 km/h, and clears the acknowledge lamp and
// the release speed without checking the speed in that frame. In the last case the second frame
// therefore sees 52 above 51 and starts a new alarm with release speed 50.
INSTANTIATE_TEST_SUITE_P(
    Acknowledged, SpeedAlarm,
    ::testing::Values(
        AlarmCase{"Step0At31", 8, true, 0.0, {{0, 31.0f}}, false, true, 0.0, U, kStop, U},
        AlarmCase{"Step0Above31", 8, true, 50.0, {{0, 31.5f}}, true, false, 50.0, 1, kLoop, U},
        AlarmCase{"Step2Above31", 8, true, 0.0, {{2, 40.0f}}, true, false, 0.0, 1, kLoop, U},
        AlarmCase{"Step2At31", 8, true, 0.0, {{2, 31.0f}}, false, true, 0.0, U, kStop, U},
        AlarmCase{"Step3Ends", 8, true, 50.0, {{3, 0.0f}}, false, false, 0.0, U, kStop, 0},
        AlarmCase{"Step3EndsEvenFast", 8, true, 50.0, {{3, 80.0f}}, false, false, 0.0, U, kStop, 0},
        AlarmCase{
            "Step2Stays", 8, true, 0.0, {{2, 0.0f}, {2, 20.0f}}, false, true, 0.0, U, kStop, U},
        AlarmCase{"NaNStays", 8, true, 0.0, {{0, kNaN}}, false, true, 0.0, U, kStop, U},
        // Ended by step 3, the next frame checks the speed again.
        AlarmCase{"AfterTheEndAlarmsAgain",
                  8,
                  true,
                  0.0,
                  {{3, 0.0f}, {3, 52.0f}},
                  true,
                  false,
                  50.0,
                  1,
                  kLoop,
                  0}),
    [](const ::testing::TestParamInfo<AlarmCase>& i) { return std::string(i.param.name); });

} // namespace
} // namespace lumorax
