#include <gtest/gtest.h>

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

} // namespace
} // namespace lumorax
