/*
 * Checks what a door movement does beyond its lamps: which sides move and in what order, the
 * closed bits, the pilot lamp on slot 106, door sound 232, the chimes, and the advance to the next
 * station. Some tests call doorRoutine with a chosen time, others go through DoorOpen, DoorClose
 * or doorEvent, and the results are read from pending Events or, after running frames, from the
 * driver's outputs. Expected delays come from an engine copied before the call and drawn in the
 * routine's own order, second side first. A test that moves the train sets the location and runs a
 * tick before the door call.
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
using testing::kSentinel;
using testing::kStop;

// Matches neither side index, so the loops over sides 0 and 1 treat the side as one that must stay
// untouched.
constexpr int32_t kNone = -1;

// Holds for six cars or fewer per side: side 0 has 188 to 193 and side 1 has 194 to 199, so
// lampSlot(1, 5) is 199.
int32_t lampSlot(int32_t side, int32_t car) {
    return 188 + 6 * side + car;
}

// Checks that side `side`'s six lamps are scheduled to `value` at start + the
// given delays, and returns the latest such time.
int32_t expectSide(const DoorRig& rig, int32_t side, int32_t start, int32_t value,
                   const std::vector<int32_t>& delays) {
    int32_t latest = start;
    for (int32_t car = 0; car < 6; ++car) {
        const std::vector<Event> on = rig.eventsOn(lampSlot(side, car));
        EXPECT_EQ(on.size(), 1u) << "side " << side << " car " << car;
        // A fatal ASSERT needs a function returning void, so this one records the failure and
        // skips the car instead of reading on[0] from an empty list.
        if (on.size() != 1u) {
            continue;
        }
        EXPECT_EQ(on[0].time, start + delays[car]) << "side " << side << " car " << car;
        EXPECT_EQ(on[0].value, value);
        latest = std::max(latest, on[0].time);
    }
    return latest;
}

// Passes only if none of the side's six lamps has a pending Event, whatever its time or value.
void expectSideUntouched(const DoorRig& rig, int32_t side) {
    for (int32_t car = 0; car < 6; ++car) {
        EXPECT_TRUE(rig.eventsOn(lampSlot(side, car)).empty()) << "side " << side;
    }
}

// Opening and closing have separate columns because the same code can give different orders: code
// 3 opens side 1 then 0, but closes side 0 then 1.
struct SideCodeCase {
    const char* name;
    int32_t code;
    int32_t openFirst, openSecond;
    int32_t closeFirst, closeSecond;
};

void PrintTo(const SideCodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorSideCodes : public ::testing::TestWithParam<SideCodeCase> {};

// The second side starts 5000 ms after the first, and draws its delays first.
TEST_P(DoorSideCodes, OpeningMovesTheTabledSidesInOrder) {
    const SideCodeCase& c = GetParam();
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.openSideCode = c.code;
    const int32_t t = rig.now();
    std::mt19937 engine = m.rng;
    std::vector<int32_t> secondDelays, firstDelays;
    // A side that does not move must draw nothing, so the copied engine skips it too; code 0 opens
    // no side and leaves the engine as it was.
    if (c.openSecond != kNone) {
        secondDelays = testing::drawLampDelays(engine, 6);
    }
    if (c.openFirst != kNone) {
        firstDelays = testing::drawLampDelays(engine, 6);
    }

    m.doorRoutine(0, t, false);

    // Starts with both sides closed and clears one bit per opened side: code 1 gives 3 & ~2 = 1,
    // and code 2 goes on to 0.
    int32_t expectedBits = 3;
    for (int32_t side = 0; side <= 1; ++side) {
        if (side == c.openFirst) {
            expectSide(rig, side, t, 1, firstDelays);
            expectedBits &= ~(1 << side);
        } else if (side == c.openSecond) {
            expectSide(rig, side, t + 5000, 1, secondDelays);
            expectedBits &= ~(1 << side);
        } else {
            expectSideUntouched(rig, side);
        }
    }
    EXPECT_EQ(m.doorsClosedBits, expectedBits);
    EXPECT_TRUE(m.rng == engine) << "draws differ in number";
}

TEST_P(DoorSideCodes, ClosingMovesTheTabledSidesInOrder) {
    const SideCodeCase& c = GetParam();
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    // Both sides start open, so a bit set afterwards comes from this call.
    m.doorsClosedBits = 0;
    m.closeSideCode = c.code;
    const int32_t t = rig.now();
    std::mt19937 engine = m.rng;
    std::vector<int32_t> secondDelays;
    if (c.closeSecond != kNone) {
        secondDelays = testing::drawLampDelays(engine, 6);
    }
    // Drawn without a condition because each row of the table closes at least one side; the codes
    // 0, 7 and -100 fall back to side 0.
    const std::vector<int32_t> firstDelays = testing::drawLampDelays(engine, 6);

    m.doorRoutine(1, t, false);

    int32_t expectedBits = 0;
    int32_t last = 0;
    for (int32_t side = 0; side <= 1; ++side) {
        if (side == c.closeFirst) {
            last = std::max(last, expectSide(rig, side, t, 0, firstDelays));
            expectedBits |= 1 << side;
        } else if (side == c.closeSecond) {
            last = std::max(last, expectSide(rig, side, t + 5000, 0, secondDelays));
            expectedBits |= 1 << side;
        } else {
            expectSideUntouched(rig, side);
        }
    }
    EXPECT_EQ(m.doorsClosedBits, expectedBits);
    // The pilot lamp only when both sides end up closed, at the last lamp.
    const std::vector<Event> pilot = rig.eventsOn(106);
    // Starting from both sides open, a one-side code such as -1 ends at 1 and gives no pilot lamp.
    // Code 2 reaches 3, and the lamp is then due with the latest lamp of side 0, which started
    // 5000 ms after side 1.
    if (expectedBits == 3) {
        ASSERT_EQ(pilot.size(), 1u);
        EXPECT_EQ(pilot[0].time, last);
        EXPECT_EQ(pilot[0].value, 1);
        EXPECT_EQ(pilot[0].interval, kOnce);
        EXPECT_TRUE(pilot[0].clearable) << "a door opening before it drops it";
    } else {
        EXPECT_TRUE(pilot.empty());
    }
}

// Codes outside 1 to 3 and their negatives open nothing but still close side 0. Flipping the sign
// of a listed code swaps the sides.
INSTANTIATE_TEST_SUITE_P(
    Table, DoorSideCodes,
    ::testing::Values(SideCodeCase{"MinusOne", -1, 0, kNone, 0, kNone},
                      SideCodeCase{"One", 1, 1, kNone, 1, kNone},
                      SideCodeCase{"Two", 2, 1, 0, 1, 0}, SideCodeCase{"MinusTwo", -2, 0, 1, 0, 1},
                      SideCodeCase{"Three", 3, 1, 0, 0, 1},
                      SideCodeCase{"MinusThree", -3, 0, 1, 1, 0},
                      SideCodeCase{"Zero", 0, kNone, kNone, 0, kNone},
                      SideCodeCase{"Seven", 7, kNone, kNone, 0, kNone},
                      SideCodeCase{"MinusHundred", -100, kNone, kNone, 0, kNone}),
    [](const ::testing::TestParamInfo<SideCodeCase>& info) { return info.param.name; });

// With no side moving, the other effects of an opening stand alone: they must happen even though
// the closed bits stay at 3.
TEST(DoorRoutineOpening, SchedulesPilotLampOffAndTheDoorSoundAndMovesTheOrigin) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.openSideCode = 0; // no side moves
    m.nextStation = 5;
    m.route = {6};
    const int32_t t = rig.now();
    rig.master().DoorOpen();

    for (int32_t side = 0; side <= 1; ++side) {
        expectSideUntouched(rig, side);
    }
    EXPECT_EQ(m.doorsClosedBits, 3);
    const std::vector<Event> pilot = rig.eventsOn(106);
    ASSERT_EQ(pilot.size(), 1u);
    EXPECT_EQ(pilot[0].time, t);
    EXPECT_EQ(pilot[0].value, 0);
    EXPECT_EQ(pilot[0].interval, kOnce);
    EXPECT_TRUE(pilot[0].clearable);
    // Sound slots are queued as negative numbers, so -232 is sound 232; value 0 makes it loop.
    const std::vector<Event> doorSound = rig.eventsOn(-232);
    ASSERT_EQ(doorSound.size(), 1u);
    EXPECT_EQ(doorSound[0].time, t + 5000);
    EXPECT_EQ(doorSound[0].value, 0);
    EXPECT_EQ(doorSound[0].interval, kOnce);
    EXPECT_TRUE(doorSound[0].clearable);
    // The monitor must hold the id of the Event it queued.
    EXPECT_EQ(m.doorSoundEvent, doorSound[0].id);
    EXPECT_EQ(m.nextStation, 6) << "first opening: no origin yet, the stop advances";
    EXPECT_DOUBLE_EQ(m.distanceOrigin, 5000.0);
}

TEST(DoorRoutineOpening, DropsClearableEventsAndKeepsTheOthers) {
    DoorRig rig;
    EventQueue& q = rig.master().eventQueue;
    // The two Events differ in slot and in the last argument, the clearable flag, which alone
    // decides whether the opening drops them.
    const int32_t kept = q.add(rig.now() + 100000, kOnce, 50, 1, false);
    const int32_t dropped = q.add(rig.now() + 100000, kOnce, 51, 1, true);
    rig.monitor().chime(rig.now() + 90000);
    const std::vector<Event> chimeBefore = rig.eventsOn(-220);
    ASSERT_EQ(chimeBefore.size(), 1u);

    rig.master().DoorOpen();

    // remove returns false for an id that is no longer queued, so it doubles as a test of
    // presence.
    EXPECT_FALSE(q.remove(dropped));
    EXPECT_TRUE(rig.eventsOn(-220).empty());
    EXPECT_TRUE(q.remove(kept));
}

TEST(DoorRoutineClosing, DropsNothing) {
    DoorRig rig;
    EventQueue& q = rig.master().eventQueue;
    // Clearable like the one an opening drops, so its survival shows that a closing does not clear
    // the queue.
    const int32_t pending = q.add(rig.now() + 100000, kOnce, 51, 1, true);
    rig.master().DoorClose();
    EXPECT_TRUE(q.remove(pending));
}

TEST(DoorRoutineOpening, SecondOpeningInsideFiveSecondsStartsNoDoorSound) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.openSideCode = 2;
    m.route = {7, 8, 9};
    rig.master().DoorOpen();
    const int32_t stationAfterFirst = m.nextStation;
    rig.driver.runFor(3000);
    // The first opening put the sound start at 5000 ms, as a clearable Event. This one, 3000 ms
    // later, drops it and queues no other.
    rig.master().DoorOpen(); // same place: no advance, the sound start dropped
    EXPECT_EQ(m.nextStation, stationAfterFirst);
    EXPECT_NE(m.doorSoundEvent, 0) << "the id is still held";
    EXPECT_TRUE(rig.eventsOn(-232).empty());
    // The sentinel would be overwritten by any later write. The 8000 ms that follow pass both the
    // first start time and the one a second opening would have set, 5000 ms after itself.
    rig.driver.sound[232] = kSentinel;
    rig.driver.runFor(8000);
    EXPECT_EQ(rig.driver.sound[232], kSentinel);
}

struct AdvanceCase {
    const char* name;
    double origin;   // distanceOrigin before the opening, m
    double location; // m at the opening
    bool advances;
};

void PrintTo(const AdvanceCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorStopAdvance : public ::testing::TestWithParam<AdvanceCase> {};

TEST_P(DoorStopAdvance, StrictlyMoreThan100MetresOrNoOriginYet) {
    const AdvanceCase& c = GetParam();
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.nextStation = 3;
    m.route = {4, 5};
    m.distanceOrigin = c.origin;
    rig.driver.state.location = c.location;
    // The tick hands the new location to the plug-in; without it the opening would still be
    // measured from the rig's 5000 m.
    rig.driver.tick();
    rig.master().DoorOpen();
    EXPECT_EQ(m.nextStation, c.advances ? 4 : 3);
    // On an advance the old next station, 3, becomes the previous one; otherwise the field keeps
    // its initial 0.
    EXPECT_EQ(m.previousStation, c.advances ? 3 : 0);
    // The origin moves even without an advance, so short moves do not add up: after an opening at
    // 1100 m the next 100 m count from there.
    EXPECT_DOUBLE_EQ(m.distanceOrigin, c.location);
}

// An origin of exactly 0.0 means none is set, so even an opening at 0 m advances. Otherwise the
// absolute distance counts: from -50 m, 49 m is 99 m away and stays, while 51 m is 101 m away and
// advances.
INSTANTIATE_TEST_SUITE_P(Cases, DoorStopAdvance,
                         ::testing::Values(AdvanceCase{"NoOriginYet", 0.0, 5000.0, true},
                                           AdvanceCase{"NoOriginAtTheSamePlace", 0.0, 0.0, true},
                                           AdvanceCase{"SamePlace", 5000.0, 5000.0, false},
                                           AdvanceCase{"Exactly100Ahead", 1000.0, 1100.0, false},
                                           AdvanceCase{"Exactly100Behind", 1000.0, 900.0, false},
                                           AdvanceCase{"Ahead100Point5", 1000.0, 1100.5, true},
                                           AdvanceCase{"Behind100Point5", 1000.0, 899.5, true},
                                           AdvanceCase{"NegativeOrigin", -50.0, 49.0, false},
                                           AdvanceCase{"NegativeOriginFar", -50.0, 51.0, true}),
                         [](const ::testing::TestParamInfo<AdvanceCase>& info) {
                             return info.param.name;
                         });

struct RouteChangeCase {
    const char* name;
    double location; // m at the opening, origin at 1000 m
    int32_t nextStation;
    std::vector<int32_t> route;
};

void PrintTo(const RouteChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorRouteChange : public ::testing::TestWithParam<RouteChangeCase> {};

// The pending route replaces the old one and its first entry becomes the next station, giving 8
// with {9, 10} left. Beyond 100 m the usual advance follows on the new route, giving 9 with {10}
// left; the old station 3 is never reached.
TEST_P(DoorRouteChange, AdvancesOnceOrTwiceBy100MetreRule) {
    const RouteChangeCase& c = GetParam();
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.nextStation = 2;
    m.route = {3};
    m.pendingRoute = {8, 9, 10};
    m.routeChangePending = true;
    m.distanceOrigin = 1000.0;
    rig.driver.state.location = c.location;
    rig.driver.tick();
    rig.master().DoorOpen();
    EXPECT_FALSE(m.routeChangePending);
    EXPECT_TRUE(m.pendingRoute.empty());
    EXPECT_EQ(m.nextStation, c.nextStation);
    EXPECT_EQ(m.route, c.route);
}

INSTANTIATE_TEST_SUITE_P(Cases, DoorRouteChange,
                         ::testing::Values(RouteChangeCase{"Within100", 1100.0, 8, {9, 10}},
                                           RouteChangeCase{"Beyond100", 1100.5, 9, {10}}),
                         [](const ::testing::TestParamInfo<RouteChangeCase>& info) {
                             return info.param.name;
                         });

// Code 2 opens both sides and code -1 closes side 0 alone, so the bits end at 1. Whatever waits
// for a full closing must stay as it was, including the held sound id and departureShown.
TEST(DoorRoutineClosing, OneSideLeftOpenGivesNoPilotNoChimeAndTheSoundGoesOn) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.openSideCode = 2;
    rig.master().DoorOpen();
    // Runs past the sound start at 5000 ms, so the sound is already looping when the one side
    // closes.
    rig.driver.runFor(6000);
    ASSERT_EQ(rig.driver.sound[232], 0);
    const int32_t held = m.doorSoundEvent;
    const int32_t chimes = m.chimeCounter;
    m.departureShown = true;
    m.closeSideCode = -1;
    rig.master().DoorClose();
    EXPECT_EQ(m.doorsClosedBits, 1);
    EXPECT_TRUE(rig.eventsOn(106).empty());
    EXPECT_EQ(m.chimeCounter, chimes);
    EXPECT_EQ(m.doorSoundEvent, held);
    EXPECT_TRUE(m.departureShown);
    rig.driver.runFor(3000);
    EXPECT_EQ(rig.driver.sound[232], 0) << "still looping";
    for (int32_t s = 220; s <= 227; ++s) {
        EXPECT_NE(rig.driver.sound[s], 1) << "chime slot " << s;
    }
}

struct ChimeCase {
    const char* name;
    bool chime;
};

void PrintTo(const ChimeCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorClosingChimes : public ::testing::TestWithParam<ChimeCase> {};

TEST_P(DoorClosingChimes, TwoChimesAfterTheLastLampOnlyWhenAsked) {
    const ChimeCase& c = GetParam();
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.doorsClosedBits = 0;
    m.closeSideCode = -3; // side 1, then side 0
    m.chimeCounter = 6;   // the two chimes wrap from slot 226 to 227
    m.departureShown = true;
    const int32_t t = rig.now();
    std::mt19937 engine = m.rng;
    const std::vector<int32_t> second = testing::drawLampDelays(engine, 6);
    const std::vector<int32_t> first = testing::drawLampDelays(engine, 6);
    // The chime's spread is drawn after both sides' lamps and only when a chime is asked for;
    // without one, the engine must show no extra draw.
    const int32_t r = c.chime ? std::uniform_int_distribution<int32_t>(0, 99)(engine) : 0;
    // The first side is finished by t + 198, so the last lamp is always one of the second side,
    // here side 0.
    const int32_t last = t + 5000 + *std::max_element(second.begin(), second.end());

    m.doorRoutine(1, t, c.chime);

    EXPECT_TRUE(m.rng == engine) << "draw order or count differs";
    expectSide(rig, 1, t, 0, first);
    expectSide(rig, 0, t + 5000, 0, second);
    EXPECT_FALSE(m.departureShown);
    ASSERT_EQ(rig.eventsOn(106).size(), 1u);
    EXPECT_EQ(rig.eventsOn(106)[0].time, last);
    const std::vector<Event> chimeA = rig.eventsOn(-226);
    const std::vector<Event> chimeB = rig.eventsOn(-227);
    if (c.chime) {
        ASSERT_EQ(chimeA.size(), 1u);
        ASSERT_EQ(chimeB.size(), 1u);
        EXPECT_EQ(chimeA[0].time, last + 750);
        // The spread is an even 0 to 198 ms, so the second chime falls 900 to 1098 ms after the
        // last lamp and always after the first one at 750.
        EXPECT_EQ(chimeB[0].time, last + 900 + 2 * r);
        // The counter itself runs on to 8; the slot comes from its remainder by 8, so counts 6 and
        // 7 give slots 226 and 227.
        EXPECT_EQ(m.chimeCounter, 8);
    } else {
        EXPECT_TRUE(chimeA.empty());
        EXPECT_TRUE(chimeB.empty());
        EXPECT_EQ(m.chimeCounter, 6);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DoorClosingChimes,
                         ::testing::Values(ChimeCase{"HostClosing", true},
                                           ChimeCase{"WithoutChime", false}),
                         [](const ::testing::TestParamInfo<ChimeCase>& info) {
                             return info.param.name;
                         });

TEST(DoorRoutineClosing, EndsTheLimitModeAndStopsTheDoorSound) {
    DoorRig rig;
    rig.master().atsUnit.limitMode = true;
    // No sound start is held, yet the stop command must still be sent.
    rig.monitor().doorSoundEvent = 0;
    rig.master().DoorClose();
    EXPECT_FALSE(rig.master().atsUnit.limitMode);
    // Set after the call, so the stop value can only have been written by the next frame.
    rig.driver.sound[232] = kSentinel;
    rig.driver.tick();
    EXPECT_EQ(rig.driver.sound[232], kStop);
}

// The limit, delay and limit mode start away from the values an opening would leave, so each reset
// shows: 50 goes to 130 and the delay from 0 to -1.
TEST(DoorRoutineOpening, DefaultModeResetsTheSpeedLimitAndKeepsTheStep) {
    DoorRig rig;
    ATSmaster& a = rig.master();
    a.atsMode = 3;
    a.speedStep = 3;
    a.atsUnit.speedLimit = 50.0;
    a.atsUnit.stopDelay = 0;
    a.atsUnit.limitMode = true;
    a.DoorOpen();
    EXPECT_DOUBLE_EQ(a.atsUnit.speedLimit, 130.0);
    EXPECT_EQ(a.atsUnit.stopDelay, -1);
    EXPECT_TRUE(a.atsUnit.limitMode) << "only a closing ends the limit mode";
    // The speed step is checked after a frame, so a change made during the tick would show as
    // well.
    rig.driver.tick();
    EXPECT_EQ(a.speedStep, 3);
}

// Movements are 0 for opening and 1 for closing. The values just outside, 2 and -1, must leave the
// queue, closed bits and limit mode alone.
TEST(DoorEvent, UnknownMovementDoesNothing) {
    DoorRig rig;
    ATSmaster& a = rig.master();
    const size_t pending = a.eventQueue.events().size();
    a.atsUnit.limitMode = true;
    a.doorEvent(2, 0, true);
    a.doorEvent(-1, 0, true);
    EXPECT_EQ(a.eventQueue.events().size(), pending);
    EXPECT_EQ(rig.monitor().doorsClosedBits, 3);
    EXPECT_TRUE(a.atsUnit.limitMode);
    // The rig stands at 5000 m, so a movement that was carried out would have moved the origin
    // there.
    EXPECT_DOUBLE_EQ(rig.monitor().distanceOrigin, 0.0);
    EXPECT_TRUE(a.outputQueue.empty());
}

// Closing times near the int32 limit saturate: no lamp, pilot lamp or chime
// wraps round to a time in the past.
TEST(DoorEvent, DelayedClosingAtTheTimeLimitSaturates) {
    DoorRig rig;
    ATSmaster& a = rig.master();
    rig.driver.frameAt(std::numeric_limits<int32_t>::max() - 1000);
    a.monitor.closeSideCode = 2;
    a.monitor.doorsClosedBits = 0;
    // The delay alone passes the limit by 2500 ms, and the second side's 5000 ms and the chime
    // offsets would go further. Code 2 closes both sides, so the pilot lamp and the chimes are
    // covered too; a wrapped time would be negative and fail the check below.
    a.doorEvent(1, 3500, true);
    for (const Event& e : a.eventQueue.events()) {
        EXPECT_GE(e.time, std::numeric_limits<int32_t>::max() - 1000) << "slot " << e.slot;
    }
    // The bits change at the call itself, however late the lamps are due.
    EXPECT_EQ(a.monitor.doorsClosedBits, 3);
}

} // namespace
} // namespace lumorax
