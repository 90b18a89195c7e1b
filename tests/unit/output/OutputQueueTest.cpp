#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "output/OutputQueue.h"
#include "support/MessageRecorder.h"
#include "unit/output/GuardedArrays.h"

namespace lumorax {
namespace {

// The host arrays between guard words, checked when the fixture goes.
struct Arrays {
    ~Arrays() { EXPECT_TRUE(guarded.guardsIntact()) << "a write outside the host arrays"; }
    testing::GuardedArrays guarded;
    int32_t* const panel = guarded.panel;
    int32_t* const sound = guarded.sound;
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

// The first and last slot of each array is written; one past either end,
// and far past, the write is refused with one "assertion error." at the
// flush and nothing is written.
TEST(OutputQueue, SlotsAtTheEndsOfEachRangeAndOnePast) {
    struct Case {
        bool sound;
        int32_t slot;
        bool written;
    };
    const Case cases[] = {
        {false, 0, true},    {false, 255, true},  {false, 256, false}, {false, -1, false},
        {false, 499, false}, {false, 500, false}, {false, 755, false}, {false, -500, false},
        {true, 0, true},     {true, 255, true},   {true, 256, false},  {true, -1, false},
        {true, 499, false},  {true, 500, false},  {true, -500, false}, {true, 1000, false},
    };
    for (const Case& c : cases) {
        testing::MessageRecorder recorder;
        OutputQueue q;
        Arrays a;
        if (c.sound) {
            q.setSound(c.slot, 7);
        } else {
            q.setPanel(c.slot, 7);
        }
        EXPECT_TRUE(recorder.messages.empty()) << "refused at the flush, not when queued";
        q.flush(a.panel, a.sound);
        std::array<int32_t, 256> panel{};
        std::array<int32_t, 256> sound{};
        if (c.written) {
            (c.sound ? sound : panel)[c.slot] = 7;
        }
        EXPECT_TRUE(std::equal(panel.begin(), panel.end(), a.panel)) << c.sound << " " << c.slot;
        EXPECT_TRUE(std::equal(sound.begin(), sound.end(), a.sound)) << c.sound << " " << c.slot;
        EXPECT_TRUE(a.guarded.guardsIntact()) << c.sound << " " << c.slot;
        EXPECT_EQ(recorder.messages.size(), c.written ? 0u : 1u) << c.sound << " " << c.slot;
        for (const auto& m : recorder.messages) {
            EXPECT_EQ(m.caption, "error");
            EXPECT_EQ(m.text, "assertion error.");
        }
        EXPECT_TRUE(q.empty());
    }
}

// A refused write takes its turn in the flush: the writes around it happen.
TEST(OutputQueue, ARefusedWriteLeavesTheOthersAndToggles) {
    testing::MessageRecorder recorder;
    OutputQueue q;
    Arrays a;
    q.setPanel(10, 1);
    q.setPanel(300, 7);
    q.setSound(10, 2);
    q.toggle(256, 1, 2);
    q.toggle(-1, 0, 2);
    q.flush(a.panel, a.sound);
    EXPECT_EQ(a.panel[10], 1);
    EXPECT_EQ(a.sound[10], 2);
    ASSERT_EQ(recorder.messages.size(), 3u); // the write and both toggles
    for (const auto& m : recorder.messages) {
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
