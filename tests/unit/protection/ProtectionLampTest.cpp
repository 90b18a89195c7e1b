// The two blinking lamps of the train protection: panel 127 started by
// type-105 beacons and the panel-128 pattern warning.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "protection/BeaconHandling.h"
#include "unit/protection/ProtectionRig.h"

namespace lumorax {
namespace {

using testing::ProtectionRig;

// Sends lamp beacons or switches the pattern warning on a fresh rig, steps frames to chosen clock
// times and compares the panel slot with the expected value. The rig has already run a frame at
// 1000 ms, so the times are offsets from kStartMs and rise within each table. A blink is a pair of
// queued Events whose ids the unit records; the tests therefore check three things together: the
// panel, the number of Events on the slot and the recorded ids. Emptying the queue by hand plays
// the part of a door opening.
constexpr int32_t kLampPanel = 127;
constexpr int32_t kWarningPanel = 128;
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();
constexpr int32_t kStartMs = 1000; // the rig's latest frame

struct Sample {
    int32_t time; // ms of the frame
    int32_t value;
};

// Frames at the given times; the panel slot must read each value.
void expectSamples(ProtectionRig& r, int32_t slot, const Sample* begin, const Sample* end,
                   const char* what) {
    // The rig is not reset between samples, so each value also depends on the frames before it.
    // EXPECT lets the remaining samples run after a mismatch.
    for (const Sample* s = begin; s != end; ++s) {
        r.d.frameAt(s->time);
        EXPECT_EQ(r.d.panel[slot], s->value) << what << " at " << s->time << " ms";
    }
}

// --- panel 127 ---------------------------------------------------------------

TEST(ProtectionBeaconLamp, BlinkingModeAlternatesEveryHalfSecond) {
    ProtectionRig r;
    r.beacon(beaconType::kBeaconLamp, 1);
    // Pairs of samples enclose each change: 500 ms still reads 1 and 501 ms reads 2, 1000 ms still
    // reads 2 and 1001 ms reads 1. A value is thus expected only in a frame later than the moment
    // of the change, which is also why the start frame itself still reads 0.
    const Sample samples[] = {{kStartMs, 0},        {kStartMs + 1, 1},    {kStartMs + 500, 1},
                              {kStartMs + 501, 2},  {kStartMs + 1000, 2}, {kStartMs + 1001, 1},
                              {kStartMs + 1500, 1}, {kStartMs + 1501, 2}, {kStartMs + 2001, 1}};
    expectSamples(r, kLampPanel, std::begin(samples), std::end(samples), "mode 1");
    // Both Events are still queued after four changes, so the blink goes on without a new beacon.
    EXPECT_EQ(r.eventsOnPanel(kLampPanel), 2);
    EXPECT_TRUE(r.unit().limitMode);
}

TEST(ProtectionBeaconLamp, SteadyModeShowsOne) {
    ProtectionRig r;
    r.beacon(beaconType::kBeaconLamp, 2);
    // At 501 and 1501 ms the blinking mode would show 2, so these times tell the two modes apart.
    const Sample samples[] = {{kStartMs + 1, 1},
                              {kStartMs + 501, 1},
                              {kStartMs + 1001, 1},
                              {kStartMs + 1501, 1},
                              {kStartMs + 4001, 1}};
    expectSamples(r, kLampPanel, std::begin(samples), std::end(samples), "mode 2");
    // The steady lamp also holds two Events, so their number does not show which mode runs.
    EXPECT_EQ(r.eventsOnPanel(kLampPanel), 2);
    EXPECT_FALSE(r.unit().limitMode);
}

TEST(ProtectionBeaconLamp, AnyOtherModeStopsTheLampAndKeepsTheLimitMode) {
    // 0 and 3 are the direct neighbours of the starting modes 1 and 2; the rest cover negative
    // values and both ends of the range.
    for (const int32_t stop : {0, 3, -1, kMinInt, kMaxInt}) {
        for (const bool limitBefore : {false, true}) {
            ProtectionRig r;
            r.beacon(beaconType::kBeaconLamp, 1);
            // 600 ms lies in the second half of the blink, so the stop has to replace a lit value
            // of 2.
            r.d.frameAt(kStartMs + 600);
            ASSERT_EQ(r.d.panel[kLampPanel], 2);
            // The start with mode 1 left limitMode true. Setting it to both values shows that a
            // stop keeps it, where one value alone could not tell keeping from writing.
            r.unit().limitMode = limitBefore;

            r.beacon(beaconType::kBeaconLamp, stop);
            EXPECT_EQ(r.unit().beaconLampEventA, 0) << stop;
            EXPECT_EQ(r.unit().beaconLampEventB, 0) << stop;
            EXPECT_EQ(r.eventsOnPanel(kLampPanel), 0) << stop;
            EXPECT_EQ(r.unit().limitMode, limitBefore) << stop;
            // 1001 and 1501 ms follow the moments at which the old pair would have changed the
            // lamp, so a leftover Event would show here.
            const Sample samples[] = {{kStartMs + 601, 0},
                                      {kStartMs + 1001, 0},
                                      {kStartMs + 1501, 0},
                                      {kStartMs + 5001, 0}};
            expectSamples(r, kLampPanel, std::begin(samples), std::end(samples), "stopped");
        }
    }
}

TEST(ProtectionBeaconLamp, StopWithoutBlinkStillDarkensThePanel) {
    ProtectionRig r;
    // The lamp tests expect only 0, 1 and 2 on this slot, so a 7 that turns to 0 proves that the
    // stop writes even with no pair recorded.
    r.d.panel[kLampPanel] = 7;
    r.beacon(beaconType::kBeaconLamp, 0);
    r.d.tick();
    EXPECT_EQ(r.d.panel[kLampPanel], 0);
}

struct RestartCase {
    const char* name;
    int32_t first;
    int32_t second;
    int32_t valueAfterHalf; // value between 500 and 1000 ms of the second start
};

// A start while a blink runs replaces it: two Events stay, and the old
// pair's writes never show again.
TEST(ProtectionBeaconLamp, RestartReplacesTheRunningPair) {
    const RestartCase cases[] = {
        {"blinking then steady", 1, 2, 1},
        {"steady then blinking", 2, 1, 2},
        {"blinking twice", 1, 1, 2},
    };
    for (const RestartCase& c : cases) {
        ProtectionRig r;
        r.beacon(beaconType::kBeaconLamp, c.first);
        r.d.frameAt(kStartMs + 250); // the first pair is out of step with the second
        r.beacon(beaconType::kBeaconLamp, c.second);
        EXPECT_EQ(r.eventsOnPanel(kLampPanel), 2) << c.name;
        // With a start at 1000 ms the old blinking pair would change at 1500 and 2000 ms, which is
        // t0 + 250 and t0 + 750. A surviving write of 2 would show at t0 + 400, where 1 is
        // expected.
        const int32_t t0 = kStartMs + 250;
        const Sample samples[] = {{t0 + 1, 1},
                                  {t0 + 400, 1},
                                  {t0 + 501, c.valueAfterHalf},
                                  {t0 + 900, c.valueAfterHalf},
                                  {t0 + 1001, 1},
                                  {t0 + 1400, 1},
                                  {t0 + 1501, c.valueAfterHalf}};
        expectSamples(r, kLampPanel, std::begin(samples), std::end(samples), c.name);
    }
}

TEST(ProtectionBeaconLamp, RepeatedStartThenStopLeavesNoEvent) {
    ProtectionRig r;
    r.beacon(beaconType::kBeaconLamp, 1);
    // The second start comes before any frame has run, so it must replace a pair that has not yet
    // written anything.
    r.beacon(beaconType::kBeaconLamp, 1);
    r.d.frameAt(kStartMs + 300);
    r.beacon(beaconType::kBeaconLamp, 2);
    r.beacon(beaconType::kBeaconLamp, 0);
    EXPECT_EQ(r.eventsOnPanel(kLampPanel), 0);
    const Sample samples[] = {{kStartMs + 301, 0},
                              {kStartMs + 801, 0},
                              {kStartMs + 1301, 0},
                              {kStartMs + 1801, 0},
                              {kStartMs + 9001, 0}};
    expectSamples(r, kLampPanel, std::begin(samples), std::end(samples), "after the stop");
}

// A door opening drops the clearable pair while its ids stay recorded; the
// next stop and start must still work.
TEST(ProtectionBeaconLamp, PairDroppedByADoorOpening) {
    ProtectionRig r;
    r.beacon(beaconType::kBeaconLamp, 1);
    // This empties the queue but leaves the ids in the unit, so the stop below works with ids that
    // no longer match an Event.
    r.m().eventQueue.clear();
    r.beacon(beaconType::kBeaconLamp, 0);
    EXPECT_EQ(r.unit().beaconLampEventA, 0);
    r.d.frameAt(kStartMs + 1);
    EXPECT_EQ(r.d.panel[kLampPanel], 0);
    r.beacon(beaconType::kBeaconLamp, 2);
    r.d.frameAt(kStartMs + 2);
    EXPECT_EQ(r.d.panel[kLampPanel], 1);
    EXPECT_EQ(r.eventsOnPanel(kLampPanel), 2);
}

TEST(ProtectionBeaconLamp, HalfPeriodHeldAtTheClockLimit) {
    ProtectionRig r;
    // Half a second from here would be 400 ms past the int32_t maximum, so the second Event's time
    // must be held at kMaxInt instead of wrapping to a negative time.
    r.d.frameAt(kMaxInt - 100);
    r.beacon(beaconType::kBeaconLamp, 1);
    const Event* b = r.find(r.unit().beaconLampEventB);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->time, kMaxInt);
    r.d.frameAt(kMaxInt - 50);
    EXPECT_EQ(r.d.panel[kLampPanel], 1);
}

// --- panel 128 ---------------------------------------------------------------

TEST(ProtectionPatternWarning, AlternatesNineAndTenUntilSwitchedOff) {
    ProtectionRig r;
    r.unit().setPatternWarning(true);
    // The ids are kept so that the second switch-on can be shown to leave the same pair in place.
    const int32_t idA = r.unit().patternWarningEventA;
    const int32_t idB = r.unit().patternWarningEventB;
    ASSERT_NE(idA, 0);
    ASSERT_NE(idB, 0);
    EXPECT_TRUE(r.find(idA)->clearable);
    EXPECT_TRUE(r.find(idB)->clearable);
    const Sample samples[] = {{kStartMs + 1, 9},     {kStartMs + 500, 9},  {kStartMs + 501, 10},
                              {kStartMs + 1000, 10}, {kStartMs + 1001, 9}, {kStartMs + 1501, 10}};
    expectSamples(r, kWarningPanel, std::begin(samples), std::end(samples), "warning");

    r.unit().setPatternWarning(true); // already running: nothing new
    EXPECT_EQ(r.unit().patternWarningEventA, idA);
    EXPECT_EQ(r.eventsOnPanel(kWarningPanel), 2);

    r.unit().setPatternWarning(false);
    EXPECT_EQ(r.unit().patternWarningEventA, 0);
    EXPECT_EQ(r.unit().patternWarningEventB, 0);
    EXPECT_EQ(r.eventsOnPanel(kWarningPanel), 0);
    // The last frame was at 1501 ms and showed 10. The next one must already be dark, and 2001 and
    // 2501 ms follow later changes of the old blink.
    const Sample off[] = {{kStartMs + 1502, 0}, {kStartMs + 2001, 0}, {kStartMs + 2501, 0}};
    expectSamples(r, kWarningPanel, std::begin(off), std::end(off), "off");
}

TEST(ProtectionPatternWarning, OffWithoutWarningWritesNothing) {
    ProtectionRig r;
    // Unlike a stop beacon for panel 127, switching off a warning that is not running queues no
    // output and leaves a foreign value on the slot.
    r.d.panel[kWarningPanel] = 7;
    r.unit().setPatternWarning(false);
    EXPECT_TRUE(r.m().outputQueue.empty());
    r.d.tick();
    EXPECT_EQ(r.d.panel[kWarningPanel], 7);
}

// After a door opening dropped the Events the warning counts as running: a
// mismatch does not restart it, the first match clears it.
TEST(ProtectionPatternWarning, EventsDroppedByADoorOpening) {
    ProtectionRig r;
    r.unit().setPatternWarning(true);
    r.d.frameAt(kStartMs + 600);
    ASSERT_EQ(r.d.panel[kWarningPanel], 10);
    r.m().eventQueue.clear();
    // An unchanged lastId proves that no Event was added, even one removed again at once.
    const int32_t idsBefore = r.m().eventQueue.lastId;
    r.unit().setPatternWarning(true);
    EXPECT_EQ(r.m().eventQueue.lastId, idsBefore);
    r.d.frameAt(kStartMs + 2000);
    EXPECT_EQ(r.d.panel[kWarningPanel], 10);
    r.unit().setPatternWarning(false);
    EXPECT_EQ(r.unit().patternWarningEventA, 0);
    r.d.frameAt(kStartMs + 2001);
    EXPECT_EQ(r.d.panel[kWarningPanel], 0);
}

TEST(ProtectionPatternWarning, HalfPeriodHeldAtTheClockLimit) {
    ProtectionRig r;
    // The sum is the same as for the beacon lamp: kMaxInt - 100 + 500 does not fit, so the second
    // Event is due at kMaxInt.
    r.d.frameAt(kMaxInt - 100);
    r.unit().setPatternWarning(true);
    const Event* b = r.find(r.unit().patternWarningEventB);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->time, kMaxInt);
}

} // namespace
} // namespace lumorax
