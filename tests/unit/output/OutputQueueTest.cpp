#include <gtest/gtest.h>

#include "output/OutputQueue.h"
#include "support/MessageRecorder.h"

namespace lumorax {
namespace {

struct Arrays {
    int32_t panel[256] = {};
    int32_t sound[256] = {};
};

TEST(OutputQueue, AppliesWritesInQueuedOrderLastWins) {
    OutputQueue q;
    Arrays a;
    q.setPanel(5, 1);
    q.setPanel(5, 2);
    q.setSound(31, -10000);
    q.setPanel(255, 7);
    q.setSound(255, 1);
    q.flush(a.panel, a.sound);
    EXPECT_EQ(a.panel[5], 2);
    EXPECT_EQ(a.sound[31], -10000);
    EXPECT_EQ(a.panel[255], 7);
    EXPECT_EQ(a.sound[255], 1);
    EXPECT_TRUE(q.empty());
}

struct ToggleCase {
    int32_t before;
    bool plainWriteFirst; // setPanel(111, 1) queued before the toggle
    int toggles;
    int32_t after;
};

class OutputQueueToggle : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(OutputQueueToggle, SeesTheSlotsValueAfterEveryPlainWrite) {
    const ToggleCase c = GetParam();
    OutputQueue q;
    Arrays a;
    a.panel[111] = c.before;
    if (c.plainWriteFirst) {
        q.setPanel(111, 1);
    }
    for (int i = 0; i < c.toggles; ++i) {
        q.toggle(111, 1, 2);
    }
    q.flush(a.panel, a.sound);
    EXPECT_EQ(a.panel[111], c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputQueueToggle,
                         ::testing::Values(ToggleCase{0, true, 1, 2}, ToggleCase{2, true, 1, 2},
                                           ToggleCase{0, false, 1, 0}, ToggleCase{1, false, 1, 2},
                                           ToggleCase{2, false, 1, 1}, ToggleCase{1, false, 2, 1},
                                           ToggleCase{2, true, 2, 1}));

TEST(OutputQueue, ToggleQueuedBeforeAPlainWriteStillSeesIt) {
    OutputQueue q;
    Arrays a;
    q.toggle(111, 1, 2);
    q.setPanel(111, 1);
    q.flush(a.panel, a.sound);
    EXPECT_EQ(a.panel[111], 2);
}

TEST(OutputQueue, OutOfRangeSlotsAreRefusedWithTheAssertionMessage) {
    testing::MessageRecorder recorder;
    OutputQueue q;
    Arrays a;
    for (int32_t slot : {256, 300, 499, 500, 755, 1000, -1, -500}) {
        q.setPanel(slot, 7);
        q.setSound(slot, 7);
    }
    q.toggle(256, 1, 2);
    q.toggle(-1, 0, 2);
    q.flush(a.panel, a.sound);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(a.panel[i], 0) << i;
        ASSERT_EQ(a.sound[i], 0) << i;
    }
    ASSERT_EQ(recorder.messages.size(), 18u);
    for (const auto& m : recorder.messages) {
        EXPECT_EQ(m.caption, "error");
        EXPECT_EQ(m.text, "assertion error.");
    }
    EXPECT_TRUE(q.empty());
}

TEST(OutputQueue, EmptyFlushChangesNothing) {
    OutputQueue q;
    Arrays a;
    a.panel[3] = 9;
    q.flush(a.panel, a.sound);
    EXPECT_EQ(a.panel[3], 9);
}

} // namespace
} // namespace lumorax
