/*
 * Checks the warning that makes panel slot 128 alternate between 9 and 10 while the check is
 * armed, the speed step is 3 or more and the expected item is not confirmed in the setting menu.
 * Each case arms a fresh rig, presses keys and reads slot 128 frame by frame. Menu keys run the
 * check, so tests that change the step or the armed flag press a key afterwards. The event ids in
 * atsUnit mark a warning as running while the event queue does the alternating, so clearing the
 * queue alone separates the two.
 */
#include <gtest/gtest.h>

#include <set>

#include "unit/controls/ControlsRig.h"

namespace lumorax {
namespace {

using testing::ControlsRig;
using testing::PanelFrame;

// Armed for item `expected` at speed step `step`, with the setting menu open.
void arm(ControlsRig& r, int32_t expected, int32_t step) {
    // The tests overwrite these fields later to change the conditions in mid-run.
    r.master().patternCheckArmed = true;
    r.master().atsUnit.expectedPattern = expected;
    r.master().speedStep = step;
    r.openMenu();
}

TEST(PatternCheck, WhenTheWarningRuns) {
    const struct {
        const char* what;
        bool armed;
        int32_t expected;
        int32_t step;
        std::vector<int32_t> keys;
        bool warning;
    } cases[] = {
        {"blinking cursor on the expected item, step 4", true, 3, 4, {9}, true},
        {"step 3 is enough", true, 3, 3, {9}, true},
        {"step 5, nothing chosen", true, 3, 5, {0}, true},
        {"step 2 never warns", true, 3, 2, {9}, false},
        {"step 0 never warns", true, 3, 0, {8}, false},
        {"not armed", false, 3, 5, {9}, false},
        {"expected item confirmed", true, 3, 4, {9, 1}, false},
        {"another item confirmed", true, 3, 4, {8, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsRig r;
        arm(r, c.expected, c.step);
        // Replaces the flag arm() set, before the first key. The menu was opened while still
        // armed, so the unarmed case also needs opening alone to start no warning.
        r.master().patternCheckArmed = c.armed;
        for (int32_t key : c.keys) {
            r.down(key);
        }
        EXPECT_EQ(r.master().atsUnit.patternWarningEventA != 0, c.warning);
        std::set<int32_t> shown;
        // 1200 ms spans both 500 ms phases. The set drops order and repeats, but a single frame
        // still showing 0 would fail a warning case.
        for (const PanelFrame& f : r.record(1200, {128})) {
            shown.insert(f.value.at(128));
        }
        EXPECT_EQ(shown, c.warning ? (std::set<int32_t>{9, 10}) : (std::set<int32_t>{0}));
    }
}

TEST(PatternCheck, WarningAlternatesNineAndTenEvery500Ms) {
    ControlsRig r;
    arm(r, 3, 4);
    r.down(9);
    const int32_t t0 = r.now();
    // Frames every 20 ms land exactly on 500, 1000, ...: a write due then
    // shows in the frame after.
    for (const PanelFrame& f : r.record(2100, {128}, 20)) {
        const int32_t d = f.time - t0;
        // Subtracting 1 keeps a frame exactly on a boundary in the old phase: d = 500 gives 499 /
        // 500 = 0, so 9, while d = 520 gives 1, so 10, and d = 1020 gives 2, so 9 again.
        const int32_t expected = ((d - 1) / 500) % 2 == 0 ? 9 : 10;
        EXPECT_EQ(f.value.at(128), expected) << d;
    }
}

TEST(PatternCheck, MatchOrLowStepStopsWithZero) {
    const struct {
        const char* what;
        int32_t lowerStepTo; // -1: keep the step
        std::vector<int32_t> keys;
    } cases[] = {
        {"confirming the expected item", -1, {1}},
        {"step falls to 2 and a menu key follows", 2, {0}},
        {"step 2 and the cursor moves", 2, {6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsRig r;
        arm(r, 3, 4);
        r.down(9);
        // After 700 ms the warning is in its second phase, so the slot holds 10 and a later 0 must
        // come from the stop.
        r.record(700, {128});
        ASSERT_EQ(r.driver.panel[128], 10);
        // 0 is a real speed step, so a negative value marks no change.
        if (c.lowerStepTo >= 0) {
            r.master().speedStep = c.lowerStepTo;
        }
        for (int32_t key : c.keys) {
            r.down(key);
        }
        EXPECT_EQ(r.master().atsUnit.patternWarningEventA, 0);
        EXPECT_EQ(r.master().atsUnit.patternWarningEventB, 0);
        // 1500 ms is longer than a full 1000 ms cycle, so an alternation left in the queue would
        // show up here.
        for (const PanelFrame& f : r.record(1500, {128})) {
            EXPECT_EQ(f.value.at(128), 0) << f.time;
        }
    }
}

TEST(PatternCheck, RunningWarningIsNotRestartedByAnotherMismatch) {
    ControlsRig r;
    arm(r, 3, 4);
    r.down(9);
    const int32_t a = r.master().atsUnit.patternWarningEventA;
    const int32_t b = r.master().atsUnit.patternWarningEventB;
    r.driver.tick();
    // None of these keys confirms an item, so the mismatch lasts through all three checks.
    r.downAll({8, 0, 6});
    EXPECT_EQ(r.master().atsUnit.patternWarningEventA, a);
    EXPECT_EQ(r.master().atsUnit.patternWarningEventB, b);
}

TEST(PatternCheck, DoorOpeningClearFreezesTheWarningUntilAMatch) {
    ControlsRig r;
    arm(r, 3, 4);
    r.down(9);
    r.record(700, {128});
    r.master().eventQueue.clear(); // as at a door opening
    const int32_t frozen = r.driver.panel[128];
    // Still recorded as running: a mismatch does not start it again.
    r.down(8);
    EXPECT_NE(r.master().atsUnit.patternWarningEventA, 0);
    for (const PanelFrame& f : r.record(1500, {128})) {
        EXPECT_EQ(f.value.at(128), frozen) << f.time;
    }
    // The first match clears the ids and writes 0 ...
    r.downAll({9, 1});
    EXPECT_EQ(r.master().atsUnit.patternWarningEventA, 0);
    r.driver.tick();
    EXPECT_EQ(r.driver.panel[128], 0);
    // ... so the next mismatch starts a fresh warning.
    r.down(8);
    std::set<int32_t> shown;
    for (const PanelFrame& f : r.record(1200, {128})) {
        shown.insert(f.value.at(128));
    }
    EXPECT_EQ(shown, (std::set<int32_t>{9, 10}));
}

// A type-108 beacon with optional 0 disarms the check; a running warning is
// then left alone by every later check, a match included.
TEST(PatternCheck, DisarmedCheckLeavesARunningWarningAlone) {
    const struct {
        const char* what;
        int32_t step;
        std::vector<int32_t> keys;
    } cases[] = {
        {"expected item confirmed", 4, {1}},
        {"speed step below 3", 2, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsRig r;
        arm(r, 3, 4);
        r.down(9);
        r.driver.tick();
        const int32_t a = r.master().atsUnit.patternWarningEventA;
        // With no warning running, the id would be 0 and the comparison after the keys would prove
        // nothing.
        ASSERT_NE(a, 0);
        r.master().patternCheckArmed = false;
        r.master().speedStep = c.step;
        for (int32_t key : c.keys) {
            r.down(key);
        }
        EXPECT_EQ(r.master().atsUnit.patternWarningEventA, a);
        EXPECT_EQ(r.lastQueued(128), -999);
        std::set<int32_t> shown;
        for (const PanelFrame& f : r.record(1200, {128})) {
            shown.insert(f.value.at(128));
        }
        EXPECT_EQ(shown, (std::set<int32_t>{9, 10}));
    }
}

TEST(PatternCheck, WarningOutlivesTheMenu) {
    ControlsRig r;
    arm(r, 3, 4);
    r.down(9);
    r.down(2); // menu closed, no check
    std::set<int32_t> shown;
    for (const PanelFrame& f : r.record(1200, {128})) {
        shown.insert(f.value.at(128));
    }
    // Both values must still appear, so closing the menu neither stops the alternation nor freezes
    // it.
    EXPECT_EQ(shown, (std::set<int32_t>{9, 10}));
}

} // namespace
} // namespace lumorax
