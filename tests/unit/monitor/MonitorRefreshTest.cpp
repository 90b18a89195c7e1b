/*
 * Runs a simulated train frame by frame and checks what the monitor leaves in the panel and sound
 * arrays. A test builds a rig, writes its inputs into the train state or the monitor, runs a frame
 * with tick or frameAt and then reads the slots. Displays that depend on one frame are covered by
 * parameter tables, while those with a memory are led through several frames of one rig: the
 * digits, the current lamps and the station messages. The messages also go through the master's
 * event queue, so their tests depend on the exact times given to successive frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "monitor/MonitorRefresh.h"
#include "support/FrameDriver.h"

namespace lumorax {
namespace {

using namespace refresh;

// Written into a slot before a frame so that a slot the monitor skips can be told from one it
// sets; a digit from 0 to 9 can never equal it.
constexpr int32_t kUntouched = -7;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kMaxTime = std::numeric_limits<int32_t>::max();
// Panel and sound events share one slot number, with sounds negated, so a test can pick the chimes
// out of the queue by their sign.
constexpr int32_t eventSound(int32_t n) {
    return -n;
} // an Event's sound slot

// A set-up train standing still; its first frame (which flushes the set-up
// and Initialize writes) has run.
struct Rig {
    Rig() {
        d.setUp(8, 6);
        // Set before the first frame so that no frame moves the train by itself: the location and
        // speed a test writes are still there in later frames.
        d.moveFactor = 0.0;
        d.tick();
    }
    MonitorUnit& monitor() { return d.master->monitor; }
    testing::FrameDriver d;
};

// The digits are the tens and units of the hours, then the tens and units of the minutes.
struct ClockCase {
    int32_t timeMs;
    int32_t digits[4]; // panel 154..157
};

class MonitorClock : public ::testing::TestWithParam<ClockCase> {};

// The time is cut to whole minutes and split into hours and minutes. The hours are not taken
// modulo 24, so 25 h shows 2 5, and the tens slot simply grows past 9: 100 h puts 10 into it.
TEST_P(MonitorClock, ShowsHoursAndMinutesWithoutWrapAt24) {
    const ClockCase c = GetParam();
    Rig r;
    r.d.frameAt(c.timeMs);
    EXPECT_EQ(r.d.panel[kPanelHoursTens], c.digits[0]);
    EXPECT_EQ(r.d.panel[kPanelHoursUnits], c.digits[1]);
    EXPECT_EQ(r.d.panel[kPanelMinutesTens], c.digits[2]);
    EXPECT_EQ(r.d.panel[kPanelMinutesUnits], c.digits[3]);
}

// Milliseconds in an hour and in a minute, so that a case reads as a clock time: 10 * kH + 5 * kM
// is 36300000 ms and shows 1 0 0 5.
constexpr int32_t kH = 3600000;
constexpr int32_t kM = 60000;

// Neighbouring cases one millisecond apart pin down that minutes are cut, not rounded: 599999 ms
// is still minute 9, 600000 ms is minute 10. The largest time, 2147483647 ms, holds 35791 whole
// minutes, which is 596 h 31 min, so the tens slot gets 59 and the units slot 6.
INSTANTIATE_TEST_SUITE_P(
    Times, MonitorClock,
    ::testing::Values(ClockCase{10 * kH + 5 * kM, {1, 0, 0, 5}}, ClockCase{25 * kH, {2, 5, 0, 0}},
                      ClockCase{0, {0, 0, 0, 0}}, ClockCase{10 * kM - 1, {0, 0, 0, 9}},
                      ClockCase{10 * kM, {0, 0, 1, 0}}, ClockCase{kH - 1, {0, 0, 5, 9}},
                      ClockCase{kH, {0, 1, 0, 0}}, ClockCase{24 * kH - 1, {2, 3, 5, 9}},
                      ClockCase{99 * kH + 59 * kM, {9, 9, 5, 9}},
                      ClockCase{100 * kH, {10, 0, 0, 0}},
                      // 596 h 31 min
                      ClockCase{kMaxTime, {59, 6, 3, 1}}));

// One train through a row of frames: the digits follow every change of the
// time, forwards and back across a minute and an hour.
TEST(MonitorClock, FollowsTheTimeFromFrameToFrame) {
    struct Step {
        int32_t timeMs;
        int32_t digits[4]; // panel 154..157
    };
    // The backward steps catch a display that refreshes only when the time grows. Going from 2:00
    // back to 1:59 changes three digits at once, so a refresh of the last digit alone would fail
    // as well.
    const Step steps[] = {{kM - 1, {0, 0, 0, 0}},           {kM, {0, 0, 0, 1}},
                          {kM - 1, {0, 0, 0, 0}},           {kH + 59 * kM, {0, 1, 5, 9}},
                          {2 * kH, {0, 2, 0, 0}},           {kH + 59 * kM + 1, {0, 1, 5, 9}},
                          {12 * kH + 34 * kM, {1, 2, 3, 4}}};
    Rig r;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.timeMs);
        r.d.frameAt(s.timeMs);
        EXPECT_EQ(r.d.panel[kPanelHoursTens], s.digits[0]);
        EXPECT_EQ(r.d.panel[kPanelHoursUnits], s.digits[1]);
        EXPECT_EQ(r.d.panel[kPanelMinutesTens], s.digits[2]);
        EXPECT_EQ(r.d.panel[kPanelMinutesUnits], s.digits[3]);
    }
}

// An origin of exactly 0.0 stands for one that was never set. The digits are tens of kilometres,
// kilometres and hundreds of metres.
struct DistanceCase {
    const char* name;
    double origin;     // m
    double location;   // m
    int32_t digits[3]; // panel 158..160, kUntouched when nothing is queued
};

class MonitorDistance : public ::testing::TestWithParam<DistanceCase> {};

// The digits come from location minus origin, cut to whole metres: 13456 - 1000 is 12456 m and
// shows 1 2 4. Below 10 km the tens digit is blank instead of 0. A distance that is negative, not
// a number or too large for an int32 blanks all three.
TEST_P(MonitorDistance, ShowsTenthsOfAKilometreSinceTheOrigin) {
    const DistanceCase c = GetParam();
    Rig r;
    r.monitor().distanceOrigin = c.origin;
    r.d.state.location = c.location;
    // Done after the rig's own frame and before the tested one, so whatever differs from the
    // sentinel afterwards was written by the tested frame. The loop relies on the three slots
    // having consecutive numbers.
    for (int32_t s = kPanelDistanceTensKm; s <= kPanelDistanceHundredsM; ++s) {
        r.d.panel[s] = kUntouched;
    }
    r.d.tick();
    EXPECT_EQ(r.d.panel[kPanelDistanceTensKm], c.digits[0]);
    EXPECT_EQ(r.d.panel[kPanelDistanceKm], c.digits[1]);
    EXPECT_EQ(r.d.panel[kPanelDistanceHundredsM], c.digits[2]);
}

// Short names that keep the digit tables readable: B for a position shown blank, U for a slot that
// must not be written at all.
constexpr int32_t B = kBlankDigit;
constexpr int32_t U = kUntouched;

// 9999.9 m shows 9 9 because the value is cut, not rounded up to 10 km. From 100 km on only the
// last digit of the tens is kept: 122956 + 500 is 123456 m, 12 tens of kilometres, shown as 2 3 4.
// The largest accepted distance is 2147483647 m, which ends in 83.6 km and shows 8 3 6; one metre
// more blanks the digits. A negative origin is a valid one, only zero leaves the slots alone.
INSTANTIATE_TEST_SUITE_P(
    Distances, MonitorDistance,
    ::testing::Values(DistanceCase{"TwelvePointFiveKm", 1000.0, 13456.0, {1, 2, 4}},
                      DistanceCase{"UnderOneKm", 1000.0, 1950.0, {B, 0, 9}},
                      DistanceCase{"OneMetreShort", 1000.0, 999.0, {B, B, B}},
                      DistanceCase{"AtTheOrigin", 1000.0, 1000.0, {B, 0, 0}},
                      DistanceCase{"JustUnderTenKm", 1000.0, 10999.9, {B, 9, 9}},
                      DistanceCase{"TenKm", 1000.0, 11000.0, {1, 0, 0}},
                      DistanceCase{"TensDigitWrapsFrom100Km", -500.0, 122956.0, {2, 3, 4}},
                      DistanceCase{"NegativeOrigin", -2000.0, -1000.0, {B, 1, 0}},
                      DistanceCase{"OriginNeverSet", 0.0, 5000.0, {U, U, U}},
                      DistanceCase{"NaNLocation", 1000.0, kNaN, {B, B, B}},
                      DistanceCase{"NaNOrigin", kNaN, 1000.0, {B, B, B}},
                      DistanceCase{"InfiniteLocation", 1000.0, kInf, {B, B, B}},
                      DistanceCase{"MinusInfiniteLocation", 1000.0, -kInf, {B, B, B}},
                      DistanceCase{"LargestInt32Distance", 1.0, 2147483648.0, {8, 3, 6}},
                      DistanceCase{"BeyondInt32", 1.0, 2147483649.0, {B, B, B}},
                      DistanceCase{"Huge", 1.0, 1e300, {B, B, B}}),
    [](const ::testing::TestParamInfo<DistanceCase>& i) { return std::string(i.param.name); });

// One train through a row of frames: the digits follow every change of the
// distance run, back across 100 m and 10 km too, and show the right count
// again after a frame blanked them.
TEST(MonitorDistance, FollowsTheDistanceFromFrameToFrame) {
    struct Step {
        double location;   // m, the origin at 1000 m
        int32_t digits[3]; // panel 158..160
    };
    // With the origin at 1000 m, 1099.9 is still 99.9 m and shows 0, while 1100.0 shows 1. Falling
    // from 10050 m to 9999 m must blank the tens digit again. The 1100.0 after the blanked frame
    // repeats an earlier value on purpose: digits remembered from before the blanking would
    // wrongly count as still shown.
    const Step steps[] = {{1050.0, {B, 0, 0}},  {1099.9, {B, 0, 0}},  {1100.0, {B, 0, 1}},
                          {11050.0, {1, 0, 0}}, {10999.0, {B, 9, 9}}, {1100.0, {B, 0, 1}},
                          {999.0, {B, B, B}},   {1100.0, {B, 0, 1}},  {12345.0, {1, 1, 3}}};
    Rig r;
    r.monitor().distanceOrigin = 1000.0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.location);
        r.d.state.location = s.location;
        r.d.tick();
        EXPECT_EQ(r.d.panel[kPanelDistanceTensKm], s.digits[0]);
        EXPECT_EQ(r.d.panel[kPanelDistanceKm], s.digits[1]);
        EXPECT_EQ(r.d.panel[kPanelDistanceHundredsM], s.digits[2]);
    }
}

// The digits are kept from frame to frame while the distance run stays within
// the same 100 m: both ends of that span, the last span below the int32
// limit, and a new origin (a door movement) that moves the distance run.
TEST(MonitorDistance, KeepsTheDigitsOnlyWithinTheSame100M) {
    struct Step {
        double origin;     // m
        double location;   // m
        int32_t digits[3]; // panel 158..160
    };
    // The first span runs from 2147483600 m to 2147483647.9 m, both showing 8 3 6; at 2147483648 m
    // the digits go blank, and 2147483599.9 m belongs to the span below. At location 1299.99 only
    // the origin changes, from 1000 to 1100, which turns 299.99 m into 199.99 m and the digit from
    // 2 to 1. The origin near the end of the double range gives a finite but far too large
    // distance.
    const Step steps[] = {{1.0, 2147483601.0, {8, 3, 6}}, {1.0, 2147483648.9, {8, 3, 6}},
                          {1.0, 2147483649.0, {B, B, B}}, {1.0, 2147483600.9, {8, 3, 5}},
                          {1.0, 2147483601.0, {8, 3, 6}}, {1000.0, 1200.0, {B, 0, 2}},
                          {1000.0, 1299.99, {B, 0, 2}},   {1100.0, 1299.99, {B, 0, 1}},
                          {1100.0, 1200.0, {B, 0, 1}},    {1100.0, 1199.99, {B, 0, 0}},
                          {-1.0e308, 1200.0, {B, B, B}},  {1100.0, 1200.0, {B, 0, 1}}};
    Rig r;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.location);
        // The origin is rewritten at each step, before the frame, because the distance depends on
        // both values; a check for a changed location alone would keep stale digits.
        r.monitor().distanceOrigin = s.origin;
        r.d.state.location = s.location;
        r.d.tick();
        EXPECT_EQ(r.d.panel[kPanelDistanceTensKm], s.digits[0]);
        EXPECT_EQ(r.d.panel[kPanelDistanceKm], s.digits[1]);
        EXPECT_EQ(r.d.panel[kPanelDistanceHundredsM], s.digits[2]);
    }
}

struct CurrentCase {
    float previous;   // A, the frame before
    float current;    // A
    int32_t falling;  // panel 104
    int32_t negative; // panel 107
};

class MonitorCurrentLamps : public ::testing::TestWithParam<CurrentCase> {};

// Two frames are needed because the falling lamp compares the current with that of the frame
// before; the first frame only supplies the previous value. The negative lamp looks at the sign of
// the present current alone.
TEST_P(MonitorCurrentLamps, CompareWithThePreviousFrame) {
    const CurrentCase c = GetParam();
    Rig r;
    r.d.state.current = c.previous;
    r.d.tick();
    r.d.state.current = c.current;
    r.d.tick();
    EXPECT_EQ(r.d.panel[kPanelCurrentFalling], c.falling);
    EXPECT_EQ(r.d.panel[kPanelCurrentNegative], c.negative);
}

// Float version for inputs held as float, used for the current here and for the speed in the
// departure cases.
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();

// The falling lamp needs a current that is lower than before and still above zero: 120 to 100
// lights it, 50 to 0 and -20 to -50 do not. A NaN on either side makes the comparison false, so it
// lights neither lamp.
INSTANTIATE_TEST_SUITE_P(
    Currents, MonitorCurrentLamps,
    ::testing::Values(CurrentCase{120.0f, 100.0f, 1, 0}, CurrentCase{100.0f, 120.0f, 0, 0},
                      CurrentCase{100.0f, 100.0f, 0, 0}, CurrentCase{0.0f, -50.0f, 0, 1},
                      CurrentCase{-20.0f, -50.0f, 0, 1}, CurrentCase{50.0f, 0.0f, 0, 0},
                      CurrentCase{kNaNf, 50.0f, 0, 0}, CurrentCase{50.0f, kNaNf, 0, 0}));

// The trailing numbers are panel slots. The five step lamps are condensed into one field, since at
// most one of them is lit.
struct StepLampCase {
    int32_t step;
    bool standby;
    int32_t stop;      // 126
    int32_t inForce;   // 120
    int32_t known;     // 124
    int32_t other;     // 130
    int32_t lit;       // which of 131..135 is lit, 0 for none
    int32_t indicator; // 165
};

class MonitorStepLamps : public ::testing::TestWithParam<StepLampCase> {};

// Steps of 0 or less light the stop lamp and steps 1 to 5 the known lamp; the other lamp is the
// opposite of the known one. Standby darkens the in-force lamp and sets the indicator to 0 but
// leaves the remaining lamps as they are. Otherwise the indicator is the step plus one, so step 3
// gives 4 and step -1 gives 0.
TEST_P(MonitorStepLamps, FollowTheSpeedStep) {
    const StepLampCase c = GetParam();
    Rig r;
    r.d.master->speedStep = c.step;
    r.monitor().displayStandby = c.standby;
    r.d.tick();
    EXPECT_EQ(r.d.panel[kPanelStepStop], c.stop);
    EXPECT_EQ(r.d.panel[kPanelStepInForce], c.inForce);
    EXPECT_EQ(r.d.panel[kPanelStepKnown], c.known);
    EXPECT_EQ(r.d.panel[kPanelStepOther], c.other);
    // Checks the dark lamps along with the lit one: for step 3 only the third slot may be 1. A lit
    // value of 0 matches no pass of the loop, so all five must be 0.
    for (int32_t s = 1; s <= 5; ++s) {
        EXPECT_EQ(r.d.panel[kPanelStepFirst + s - 1], s == c.lit ? 1 : 0) << "step lamp " << s;
    }
    EXPECT_EQ(r.d.panel[kPanelStepIndicator], c.indicator);
}

// The last case uses kMaxTime as a step, not as a time: adding one would overflow, so the
// indicator is expected to stay at the int32 maximum.
INSTANTIATE_TEST_SUITE_P(Steps, MonitorStepLamps,
                         ::testing::Values(StepLampCase{0, false, 1, 0, 0, 1, 0, 1},
                                           StepLampCase{1, false, 0, 1, 1, 0, 1, 2},
                                           StepLampCase{2, false, 0, 1, 1, 0, 2, 3},
                                           StepLampCase{3, false, 0, 1, 1, 0, 3, 4},
                                           StepLampCase{4, false, 0, 1, 1, 0, 4, 5},
                                           StepLampCase{5, false, 0, 1, 1, 0, 5, 6},
                                           StepLampCase{6, false, 0, 1, 0, 1, 0, 7},
                                           StepLampCase{-1, false, 1, 0, 0, 1, 0, 0},
                                           StepLampCase{3, true, 0, 0, 1, 0, 3, 0},
                                           StepLampCase{0, true, 1, 0, 0, 1, 0, 0},
                                           StepLampCase{6, true, 0, 0, 0, 1, 0, 0},
                                           StepLampCase{kMaxTime, false, 0, 1, 0, 1, 0, kMaxTime}));

struct EmergencyCase {
    int32_t brakeNotches;
    int32_t brakeHandle;
    int32_t lamp; // panel 164
};

class MonitorEmergencyLamp : public ::testing::TestWithParam<EmergencyCase> {};

// The lamp needs a handle position strictly above the number of notches: with 8 notches position 8
// is dark and 9 is lit. Without any notches position 1 already lights it.
TEST_P(MonitorEmergencyLamp, LitAboveTheServiceNotches) {
    const EmergencyCase c = GetParam();
    Rig r;
    r.monitor().brakeNotches = c.brakeNotches;
    r.monitor().brakeHandle = c.brakeHandle;
    r.d.tick();
    EXPECT_EQ(r.d.panel[kPanelEmergency], c.lamp);
}

INSTANTIATE_TEST_SUITE_P(Handles, MonitorEmergencyLamp,
                         ::testing::Values(EmergencyCase{8, 9, 1}, EmergencyCase{8, 8, 0},
                                           EmergencyCase{8, 0, 0}, EmergencyCase{0, 1, 1},
                                           EmergencyCase{0, 0, 0}));

// --- station messages --------------------------------------------------------

constexpr int32_t kStation = 42;

// Starts with the station known to the monitor and already on the next-stop display, so both the
// blanking to 0 and the later restore are visible. The base constructor has run its frame by then
// and cannot overwrite these values.
struct MessageRig : Rig {
    MessageRig() {
        monitor().nextStation = kStation;
        d.panel[kPanelNextStop] = kStation;
    }
};

struct DepartureCase {
    float speed; // km/h
    bool fires;
};

class NextStopMessage : public ::testing::TestWithParam<DepartureCase> {};

// The message moves the number from the next-stop slot to the departure slot and sets
// departureShown, which blocks a repeat. The limit is strict, 30.0 does not fire and 30.01 does,
// and a NaN speed fails the comparison.
TEST_P(NextStopMessage, FiresOnlyAbove30KmPerHour) {
    const DepartureCase c = GetParam();
    MessageRig r;
    r.d.state.speed = c.speed;
    r.d.tick();
    EXPECT_EQ(r.monitor().departureShown, c.fires);
    EXPECT_EQ(r.d.panel[kPanelDepartureMark], c.fires ? 1 : 0);
    EXPECT_EQ(r.d.panel[kPanelDepartureStation], c.fires ? kStation : 0);
    EXPECT_EQ(r.d.panel[kPanelNextStop], c.fires ? 0 : kStation);
}

INSTANTIATE_TEST_SUITE_P(Speeds, NextStopMessage,
                         ::testing::Values(DepartureCase{30.0f, false}, DepartureCase{30.01f, true},
                                           DepartureCase{29.0f, false}, DepartureCase{80.0f, true},
                                           DepartureCase{kNaNf, false}));

TEST(NextStopMessageTiming, ShowsFiveSecondsOncePerDeparture) {
    MessageRig r;
    r.d.state.speed = 40.0f;
    r.d.frameAt(10000);
    EXPECT_EQ(r.d.panel[kPanelDepartureMark], 1);
    r.monitor().nextStation = 43; // the restore keeps the number shown at the message
    r.d.frameAt(12000);
    r.d.frameAt(15000); // due at 15000: not yet
    EXPECT_EQ(r.d.panel[kPanelDepartureMark], 1);
    EXPECT_EQ(r.d.panel[kPanelDepartureStation], kStation);
    EXPECT_EQ(r.d.panel[kPanelNextStop], 0);
    // An event is performed by the first frame later than its due time. The message came at 10000
    // and lasts 5000 ms, so the frame at 15000 still shows it and this one ends it.
    r.d.frameAt(15001);
    EXPECT_EQ(r.d.panel[kPanelDepartureMark], 0);
    EXPECT_EQ(r.d.panel[kPanelDepartureStation], 0);
    EXPECT_EQ(r.d.panel[kPanelNextStop], kStation);
    // Still above 30 km/h: nothing more until the doors close again.
    r.d.frameAt(20000);
    r.d.frameAt(30000);
    EXPECT_EQ(r.d.panel[kPanelDepartureMark], 0);
    EXPECT_EQ(r.d.panel[kPanelNextStop], kStation);
    r.monitor().departureShown = false; // what a door closing does
    r.d.frameAt(31000);
    EXPECT_EQ(r.d.panel[kPanelDepartureMark], 1);
    // The new message reads nextStation afresh and shows 43, although the earlier restore had put
    // the old number back.
    EXPECT_EQ(r.d.panel[kPanelDepartureStation], 43);
}

struct ApproachCase {
    const char* name;
    double announceAt; // m
    double location;   // m
    bool fires;
};

class ApproachAnnouncement : public ::testing::TestWithParam<ApproachCase> {};

// A positive announceLocation is armed and fires once the train is strictly past it. Firing
// replaces it with -1.0, which cannot fire again, while a case that does not fire must leave the
// value exactly as it was.
TEST_P(ApproachAnnouncement, FiresPastTheArmedLocation) {
    const ApproachCase c = GetParam();
    MessageRig r;
    r.monitor().announceLocation = c.announceAt;
    r.d.state.location = c.location;
    r.d.frameAt(10000);
    EXPECT_EQ(r.d.panel[kPanelApproachMark], c.fires ? 1 : 0);
    EXPECT_EQ(r.d.panel[kPanelApproachStation], c.fires ? kStation : 0);
    EXPECT_EQ(r.d.panel[kPanelNextStop], c.fires ? 0 : kStation);
    if (c.fires) {
        EXPECT_EQ(r.monitor().announceLocation, -1.0);
    } else if (std::isnan(c.announceAt)) {
        // NaN is unequal even to itself, so EXPECT_EQ could not confirm that the value was kept.
        EXPECT_TRUE(std::isnan(r.monitor().announceLocation));
    } else {
        EXPECT_EQ(r.monitor().announceLocation, c.announceAt);
    }
}

INSTANTIATE_TEST_SUITE_P(Locations, ApproachAnnouncement,
                         ::testing::Values(ApproachCase{"JustShort", 1000.0, 999.9, false},
                                           ApproachCase{"Exactly", 1000.0, 1000.0, false},
                                           ApproachCase{"JustPast", 1000.0, 1000.1, true},
                                           ApproachCase{"NotArmed", 0.0, 5000.0, false},
                                           ApproachCase{"AlreadyFired", -1.0, 5000.0, false},
                                           ApproachCase{"NaNLocation", 1000.0, kNaN, false},
                                           ApproachCase{"NaNArmed", kNaN, 5000.0, false}),
                         [](const ::testing::TestParamInfo<ApproachCase>& i) {
                             return std::string(i.param.name);
                         });

// The frame at 10000 queues one chime for 10000 and one for 11000, plus the restores for 15000.
// Since an event waits for a later frame, the chimes sound at 10016 and 11001, not in the frames
// that match their due times.
TEST(ApproachAnnouncementTiming, TwoChimesOneSecondApartAndFiveSecondMessage) {
    MessageRig r;
    r.monitor().announceLocation = 1000.0;
    r.d.state.location = 1000.1;
    r.d.frameAt(10000);
    EXPECT_EQ(r.d.sound[kSoundApproachChime], 0); // the first chime is due at 10000
    r.d.frameAt(10016);
    EXPECT_EQ(r.d.sound[kSoundApproachChime], 1);
    // Cleared by hand because the slot would otherwise still hold 1 and the second chime could not
    // be told from the first.
    r.d.sound[kSoundApproachChime] = 0;
    r.d.state.location = 1100.0; // further on: fired once only
    r.d.frameAt(11000);
    EXPECT_EQ(r.d.sound[kSoundApproachChime], 0);
    r.d.frameAt(11001);
    EXPECT_EQ(r.d.sound[kSoundApproachChime], 1);
    r.d.sound[kSoundApproachChime] = 0;
    r.d.frameAt(15000);
    EXPECT_EQ(r.d.panel[kPanelApproachMark], 1);
    EXPECT_EQ(r.d.panel[kPanelApproachStation], kStation);
    EXPECT_EQ(r.d.panel[kPanelNextStop], 0);
    r.d.frameAt(15001);
    EXPECT_EQ(r.d.panel[kPanelApproachMark], 0);
    EXPECT_EQ(r.d.panel[kPanelApproachStation], 0);
    EXPECT_EQ(r.d.panel[kPanelNextStop], kStation);
    r.d.frameAt(20000);
    EXPECT_EQ(r.d.sound[kSoundApproachChime], 0);
    EXPECT_EQ(r.d.panel[kPanelApproachMark], 0);
}

// A door opening clears the queue: a pending chime is dropped, the display
// restores are kept.
TEST(ApproachAnnouncementTiming, ClearDropsTheChimesButKeepsTheRestores) {
    MessageRig r;
    r.monitor().announceLocation = 1000.0;
    r.d.state.location = 1000.1;
    r.d.frameAt(10000);
    r.d.master->eventQueue.clear();
    // Later than both chimes and the restores, so one frame shows which events survived the
    // clearing.
    r.d.frameAt(16000);
    EXPECT_EQ(r.d.sound[kSoundApproachChime], 0);
    EXPECT_EQ(r.d.panel[kPanelApproachMark], 0);
    EXPECT_EQ(r.d.panel[kPanelApproachStation], 0);
    EXPECT_EQ(r.d.panel[kPanelNextStop], kStation);
}

TEST(StationMessages, BothInOneFrameBlankAndRestoreTheNextStop) {
    MessageRig r;
    r.monitor().announceLocation = 1000.0;
    r.d.state.location = 1000.1;
    r.d.state.speed = 31.0f;
    r.d.frameAt(10000);
    EXPECT_EQ(r.d.panel[kPanelApproachMark], 1);
    EXPECT_EQ(r.d.panel[kPanelDepartureMark], 1);
    EXPECT_EQ(r.d.panel[kPanelApproachStation], kStation);
    EXPECT_EQ(r.d.panel[kPanelDepartureStation], kStation);
    EXPECT_EQ(r.d.panel[kPanelNextStop], 0);
    // Each message queues its own restore of the next stop, so two must be found. Both have to
    // carry the station number: a message that read the display after the other had blanked it
    // would queue a 0.
    int restores = 0;
    for (const Event& e : r.d.master->eventQueue.events()) {
        if (e.target == nullptr && e.slot == kPanelNextStop) {
            EXPECT_EQ(e.time, 15000);
            EXPECT_EQ(e.value, kStation);
            ++restores;
        }
    }
    EXPECT_EQ(restores, 2);
    r.d.frameAt(15001);
    EXPECT_EQ(r.d.panel[kPanelNextStop], kStation);
    EXPECT_EQ(r.d.panel[kPanelApproachMark], 0);
    EXPECT_EQ(r.d.panel[kPanelDepartureMark], 0);
}

// Near the end of the int32 time range the delayed times saturate instead of
// wrapping into the past, which would perform them at once.
TEST(StationMessages, DelayedTimesSaturateAtTheEndOfTheTimeRange) {
    MessageRig r;
    r.monitor().announceLocation = 1000.0;
    r.d.state.location = 1000.1;
    r.d.state.speed = 31.0f;
    // Only 100 ms remain in the range, so adding 1000 or 5000 ms would overflow an int32.
    r.d.frameAt(kMaxTime - 100);
    int pending = 0;
    for (const Event& e : r.d.master->eventQueue.events()) {
        // The chimes are left out because the first is due at the frame's own time and has not
        // saturated.
        if (e.target == nullptr && e.slot != eventSound(kSoundApproachChime)) {
            EXPECT_EQ(e.time, kMaxTime) << "slot " << e.slot;
            ++pending;
        }
    }
    // Three restores for each message: its mark, its station number and the next stop.
    EXPECT_EQ(pending, 6); // 203 twice, 204..207
    // Later than the first chime's due time but before the saturated ones, so the chime sounds and
    // the messages stay.
    r.d.frameAt(kMaxTime - 50);
    EXPECT_EQ(r.d.panel[kPanelApproachMark], 1);
    EXPECT_EQ(r.d.panel[kPanelDepartureMark], 1);
    EXPECT_EQ(r.d.panel[kPanelNextStop], 0);
    EXPECT_EQ(r.d.sound[kSoundApproachChime], 1);
    r.d.sound[kSoundApproachChime] = 0;
    // No frame can be later than the largest time, so an event saturated to it stays pending even
    // here.
    r.d.frameAt(kMaxTime);
    EXPECT_EQ(r.d.sound[kSoundApproachChime], 0); // the second chime saturated too
}

} // namespace
} // namespace lumorax
