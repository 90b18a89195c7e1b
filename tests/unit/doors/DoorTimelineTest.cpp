// The two door timelines, watched frame by frame (1 ms frames) through a
// driven plug-in: an Event due at T shows first in the frame at T + 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "DoorTestSupport.h"

namespace lumorax {
namespace {

using testing::DoorRig;
using testing::kSentinel;
using testing::kStop;
using testing::SlotWatch;

int32_t lampSlot(int32_t side, int32_t car) {
    return 188 + 6 * side + car;
}

std::vector<SlotWatch> lampWatches(int32_t side, int32_t value) {
    std::vector<SlotWatch> watches;
    for (int32_t car = 0; car < 6; ++car) {
        watches.push_back({false, lampSlot(side, car), value});
    }
    return watches;
}

// Every lamp inside [start, start + 198] on an even delay, each at its drawn
// delay; returns the latest lamp time.
int32_t expectLampsInWindow(const std::vector<SlotWatch>& watches, int32_t start,
                            const std::vector<int32_t>& delays) {
    int32_t latest = start;
    for (size_t car = 0; car < watches.size(); ++car) {
        const int32_t at = watches[car].seenAt - 1;
        EXPECT_GE(watches[car].seenAt, 0) << "slot " << watches[car].slot << " never changed";
        EXPECT_GE(at, start) << "slot " << watches[car].slot;
        EXPECT_LE(at, start + 198) << "slot " << watches[car].slot;
        EXPECT_EQ((at - start) % 2, 0) << "slot " << watches[car].slot;
        EXPECT_EQ(at, start + delays[car]) << "slot " << watches[car].slot;
        latest = std::max(latest, at);
    }
    return latest;
}

// A host closing with code 2 after an opening with code 2, 6 cars: side 1
// goes out from t, side 0 from t + 5000; the pilot lamp at the last lamp, the
// chimes 750 ms and 900..1098 ms later, sound 232 stopped in the next frame.
TEST(DoorTimeline, HostClosingWithATwoSideCode) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.openSideCode = 2;
    rig.master().DoorOpen();
    rig.driver.runFor(6000);
    for (int32_t slot = 188; slot <= 199; ++slot) {
        ASSERT_EQ(rig.driver.panel[slot], 1) << "slot " << slot;
    }
    ASSERT_EQ(rig.driver.sound[232], 0);

    m.closeSideCode = 2;
    rig.master().atsUnit.limitMode = true;
    m.departureShown = true;
    rig.driver.state.location = 5007.0;
    rig.driver.tick();
    const int32_t chimeA = 220 + m.chimeCounter % 8;
    const int32_t chimeB = 220 + (m.chimeCounter + 1) % 8;
    std::mt19937 engine = m.rng;
    const std::vector<int32_t> side0Delays = testing::drawLampDelays(engine, 6);
    const std::vector<int32_t> side1Delays = testing::drawLampDelays(engine, 6);
    const int32_t r = std::uniform_int_distribution<int32_t>(0, 99)(engine);
    for (int32_t s = 220; s <= 227; ++s) {
        rig.driver.sound[s] = kSentinel;
    }
    rig.driver.panel[106] = kSentinel;
    const int32_t t = rig.now();

    rig.master().DoorClose();

    // At the call.
    EXPECT_EQ(m.doorsClosedBits, 3);
    EXPECT_FALSE(m.departureShown);
    EXPECT_EQ(m.doorSoundEvent, 0);
    EXPECT_TRUE(rig.eventsOn(-232).empty());
    EXPECT_DOUBLE_EQ(m.distanceOrigin, 5007.0);
    EXPECT_FALSE(rig.master().atsUnit.limitMode);

    std::vector<SlotWatch> side1 = lampWatches(1, 0);
    std::vector<SlotWatch> side0 = lampWatches(0, 0);
    std::vector<SlotWatch> others = {
        {false, 106, 1}, {true, chimeA, 1}, {true, chimeB, 1}, {true, 232, kStop}};
    std::vector<SlotWatch> all;
    all.insert(all.end(), side1.begin(), side1.end());
    all.insert(all.end(), side0.begin(), side0.end());
    all.insert(all.end(), others.begin(), others.end());
    testing::watchFrames(rig.driver, t + 5198 + 1200, all);
    std::copy(all.begin(), all.begin() + 6, side1.begin());
    std::copy(all.begin() + 6, all.begin() + 12, side0.begin());
    const SlotWatch& pilot = all[12];
    const SlotWatch& firstChime = all[13];
    const SlotWatch& secondChime = all[14];
    const SlotWatch& doorSound = all[15];

    expectLampsInWindow(side1, t, side1Delays);
    const int32_t last = expectLampsInWindow(side0, t + 5000, side0Delays);
    EXPECT_EQ(pilot.seenAt - 1, last);
    EXPECT_EQ(firstChime.seenAt - 1, last + 750);
    const int32_t second = secondChime.seenAt - 1;
    EXPECT_GE(second, last + 900);
    EXPECT_LE(second, last + 1098);
    EXPECT_EQ((second - last) % 2, 0);
    EXPECT_EQ(second, last + 900 + 2 * r);
    EXPECT_EQ(doorSound.seenAt, t + 1) << "stopped at the end of the next frame";
}

// An opening with code -2, 6 cars: pilot lamp out at t, side 0 lit from t,
// sound 232 looping from t + 5000, side 1 lit from t + 5000.
TEST(DoorTimeline, OpeningWithATwoSideCode) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.openSideCode = -2;
    rig.driver.panel[106] = kSentinel;
    rig.driver.sound[232] = kSentinel;
    rig.driver.state.location = 4321.0;
    rig.driver.tick();
    std::mt19937 engine = m.rng;
    const std::vector<int32_t> side1Delays = testing::drawLampDelays(engine, 6);
    const std::vector<int32_t> side0Delays = testing::drawLampDelays(engine, 6);
    const int32_t t = rig.now();

    rig.master().DoorOpen();

    EXPECT_EQ(m.doorsClosedBits, 0);
    EXPECT_DOUBLE_EQ(m.distanceOrigin, 4321.0);
    std::vector<SlotWatch> all = lampWatches(0, 1);
    const std::vector<SlotWatch> side1 = lampWatches(1, 1);
    all.insert(all.end(), side1.begin(), side1.end());
    all.push_back({false, 106, 0});
    all.push_back({true, 232, 0});
    testing::watchFrames(rig.driver, t + 5300, all);

    expectLampsInWindow(std::vector<SlotWatch>(all.begin(), all.begin() + 6), t, side0Delays);
    expectLampsInWindow(std::vector<SlotWatch>(all.begin() + 6, all.begin() + 12), t + 5000,
                        side1Delays);
    EXPECT_EQ(all[12].seenAt, t + 1) << "pilot lamp";
    EXPECT_EQ(all[13].seenAt, t + 5001) << "door sound";
}

// Door cut with 6 cars: the last car's lamp of the opening side stays dark
// through the whole opening.
TEST(DoorTimeline, DoorCutLeavesTheLastCarsLampAlone) {
    DoorRig rig;
    MonitorUnit& m = rig.monitor();
    m.openSideCode = 1;
    m.doorCut = 1;
    rig.master().DoorOpen();
    rig.driver.runFor(6000);
    for (int32_t slot = 194; slot <= 198; ++slot) {
        EXPECT_EQ(rig.driver.panel[slot], 1) << "slot " << slot;
    }
    EXPECT_EQ(rig.driver.panel[199], 0);
}

} // namespace
} // namespace lumorax
