#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "support/MessageRecorder.h"
#include "unit/controls/ControlsRig.h"

namespace lumorax {
namespace {

using testing::ControlsRig;
using testing::PanelFrame;
using Writes = std::vector<std::pair<int32_t, int32_t>>;

constexpr int32_t kNone = -999; // "no write" in the tables below

// ---- door-control screen -------------------------------------------------

TEST(DoorControlScreen, KeysWriteTheScreenInOrder) {
    const struct {
        const char* what;
        uint8_t before;
        int32_t key;
        Writes writes;
        uint8_t after;
        int32_t mode;
    } cases[] = {
        {"show, control off", 0, 12, {{212, 1}}, 0, 7},
        {"show, control on", 1, 12, {{212, 2}}, 1, 7},
        {"switch on", 0, 3, {{212, 2}, {151, 1}, {152, 4}}, 1, 7},
        {"switch off", 1, 4, {{212, 1}, {151, 0}, {152, 3}}, 0, 7},
        {"close with 1", 1, 1, {{212, 0}}, 1, 0},
        {"close with 2", 0, 2, {{212, 0}}, 0, 0},
        {"unused key", 1, 5, {}, 1, 7},
        {"code out of range", 1, -12, {}, 1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsRig r;
        r.monitor().driverDoorControl = c.before;
        r.down(12);
        r.driver.tick();
        r.down(c.key);
        EXPECT_EQ(r.queued(), c.writes);
        EXPECT_EQ(r.monitor().driverDoorControl, c.after);
        EXPECT_EQ(r.monitor().screenMode, c.mode);
    }
}

TEST(DoorControlScreen, ChoiceSurvivesClosing) {
    ControlsRig r;
    r.downAll({12, 3, 1});
    r.driver.tick();
    EXPECT_EQ(r.driver.panel[212], 0);
    EXPECT_EQ(r.driver.panel[151], 1);
    EXPECT_EQ(r.driver.panel[152], 4);
    EXPECT_EQ(r.monitor().driverDoorControl, 1);
    r.down(12); // reopened: the on choice is marked
    EXPECT_EQ(r.lastQueued(212), 2);
}

TEST(DoorControlScreen, BeaconSequenceLeavesTheScreenClosed) {
    // A door-control beacon calls the screen with 3 (or 4) and then 2, with no
    // screen open: the choice is made and screen mode ends at 0.
    ControlsRig r;
    r.monitor().doorControlKey(3);
    r.monitor().doorControlKey(2);
    EXPECT_EQ(r.queued(), (Writes{{212, 2}, {151, 1}, {152, 4}, {212, 0}}));
    EXPECT_EQ(r.monitor().driverDoorControl, 1);
    EXPECT_EQ(r.monitor().screenMode, 0);
}

// ---- setting menu --------------------------------------------------------

TEST(SettingMenu, FirstOpeningShowsNoLampAndCursorKeysDoNothing) {
    ControlsRig r;
    r.down(13);
    EXPECT_EQ(r.queued(), (Writes{{140, 1}}));
    r.driver.tick();
    r.downAll({5, 6});
    EXPECT_TRUE(r.queued().empty());
    EXPECT_EQ(r.monitor().menuCursor, 0);
    EXPECT_EQ(r.monitor().menuBlinkEventA, 0);
}

TEST(SettingMenu, ChoosingAnItemStartsItsBlinkAndDarkensTheOthers) {
    ControlsRig r;
    for (int32_t s = 141; s <= 148; ++s) {
        r.driver.panel[s] = 1;
    }
    r.openMenu();
    r.down(9);
    EXPECT_EQ(
        r.queued(),
        (Writes{{152, 5}, {141, 0}, {142, 0}, {144, 0}, {145, 0}, {146, 0}, {147, 0}, {148, 0}}));
    EXPECT_EQ(r.monitor().menuCursor, -3);
    r.driver.panel[143] = 0;
    // Lit from the first frame after the key, dark after 250 ms, lit after 500 ms.
    const int32_t t0 = r.now();
    for (const PanelFrame& f : r.record(1100, {141, 143, 148}, 10)) {
        SCOPED_TRACE(f.time - t0);
        const int32_t phase = (f.time - t0 - 1) % 500; // a write lands in the frame after its time
        EXPECT_EQ(f.value.at(143), phase < 250 ? 1 : 0);
        EXPECT_EQ(f.value.at(141), 0);
        EXPECT_EQ(f.value.at(148), 0);
    }
}

TEST(SettingMenu, OptionCounterIsSharedBetweenItems) {
    // After each key: the picture written to 152, kNone where the key writes none.
    const struct {
        const char* what;
        std::vector<int32_t> keys;
        std::vector<int32_t> pictures;
    } cases[] = {
        {"key 8 six times", {8, 8, 8, 8, 8, 8}, {13, 3, 4, 15, 14, 13}},
        {"key 11 through all seven options",
         {11, 11, 11, 11, 11, 11, 11, 11},
         {10, 11, 7, 8, 9, 17, 21, 10}},
        {"single option stays", {9, 9, 10, 10}, {5, 5, 16, 16}},
        {"counter 2 is not below item 3's one option", {8, 8, 6, 9}, {13, 3, kNone, 5}},
        {"counter 2 goes on to item 2's third option", {7, 7, 6, 8}, {1, 2, kNone, 4}},
        {"another item key restarts", {7, 8, 14, 14, 14, 14}, {1, 13, 22, 12, 19, 22}},
        {"a confirm restarts", {8, 8, 1, 8}, {13, 3, kNone, 13}},
        {"a cleared cursor restarts", {12, 15, 12, 12}, {6, kNone, 6, 20}},
        {"item 7", {13, 13, 13}, {18, 23, 18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsRig r;
        r.openMenu();
        for (size_t i = 0; i < c.keys.size(); ++i) {
            SCOPED_TRACE(i);
            r.down(c.keys[i]);
            EXPECT_EQ(r.lastQueued(152, kNone), c.pictures[i]);
            r.driver.tick();
        }
    }
}

TEST(SettingMenu, CursorKeysStopAtTheEnds) {
    const struct {
        int32_t itemKey;
        int32_t cursorKey;
        int32_t cursor;
        int32_t blinking; // lamp slot the blink runs in
    } cases[] = {
        {7, 5, -1, 141},  // already at item 1
        {14, 6, -8, 148}, // already at item 8
        {8, 5, -1, 141},  {13, 6, -8, 148}, {10, 5, -3, 143}, {10, 6, -5, 145},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemKey * 100 + c.cursorKey);
        ControlsRig r;
        r.openMenu();
        r.down(c.itemKey);
        r.driver.tick();
        r.down(c.cursorKey);
        EXPECT_EQ(r.monitor().menuCursor, c.cursor);
        EXPECT_EQ(r.lastQueued(152, kNone), kNone); // cursor keys never change 152
        for (const Event& e : r.master().eventQueue.events()) {
            if (e.id == r.monitor().menuBlinkEventA || e.id == r.monitor().menuBlinkEventB) {
                EXPECT_EQ(e.slot, c.blinking);
            }
        }
        EXPECT_TRUE(r.pending(r.monitor().menuBlinkEventA));
        EXPECT_TRUE(r.pending(r.monitor().menuBlinkEventB));
    }
}

TEST(SettingMenu, CursorKeysAtTheEndsQueueNothing) {
    for (int32_t itemKey : {7, 14}) {
        ControlsRig r;
        r.openMenu();
        r.down(itemKey);
        r.driver.tick();
        r.down(itemKey == 7 ? 5 : 6);
        EXPECT_TRUE(r.queued().empty());
    }
}

// The blink moved to the next item keeps its rhythm: the new lamp shows, frame
// by frame, what the old one would have shown, and the old lamp stays dark.
TEST(SettingMenu, MovedBlinkKeepsItsPhase) {
    const struct {
        const char* what;
        int32_t moveAfterMs; // after the item key, on the 16 ms frame grid
        int32_t cursorKey;
        int32_t newLamp;
    } cases[] = {
        {"lit half, towards item 8", 96, 6, 144},
        {"dark half, towards item 8", 336, 6, 144},
        {"lit half, towards item 1", 1104, 5, 142},
        {"dark half, towards item 1", 1360, 5, 142},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsRig ref;
        ControlsRig moved;
        for (ControlsRig* r : {&ref, &moved}) {
            r->openMenu();
            r->down(9);
            r->record(c.moveAfterMs, {143});
        }
        moved.down(c.cursorKey);
        EXPECT_EQ(moved.monitor().menuCursor, c.cursorKey == 6 ? -4 : -2);
        const auto expected = ref.record(1500, {143});
        const auto seen = moved.record(1500, {143, c.newLamp});
        std::set<int32_t> refValues;
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(seen[i].time);
            EXPECT_EQ(seen[i].value.at(c.newLamp), expected[i].value.at(143));
            EXPECT_EQ(seen[i].value.at(143), 0);
            refValues.insert(expected[i].value.at(143));
        }
        EXPECT_EQ(refValues, (std::set<int32_t>{0, 1})); // it did blink
    }
}

// A key that leaves the cursor where it is keeps the running pair: only the
// lit half lights the lamp again at once, and no other lamp is darkened.
TEST(SettingMenu, UnmovedCursorKeepsTheRunningBlink) {
    const struct {
        const char* what;
        int32_t afterMs; // after the item key 9, on the 16 ms frame grid
        int32_t key;
        Writes writes;
    } cases[] = {
        {"key 0, lit half", 96, 0, {{143, 1}}},
        {"key 0, dark half", 336, 0, {}},
        {"key 4, lit half", 1104, 4, {{143, 1}}},
        {"same item key, lit half", 96, 9, {{152, 5}, {143, 1}}},
        {"same item key, dark half", 336, 9, {{152, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControlsRig r;
        r.openMenu();
        r.down(9);
        r.record(c.afterMs, {143});
        const int32_t a = r.monitor().menuBlinkEventA;
        const int32_t b = r.monitor().menuBlinkEventB;
        r.down(c.key);
        EXPECT_EQ(r.queued(), c.writes);
        EXPECT_EQ(r.monitor().menuCursor, -3);
        EXPECT_EQ(r.monitor().menuBlinkEventA, a);
        EXPECT_EQ(r.monitor().menuBlinkEventB, b);
        EXPECT_EQ(r.master().eventQueue.events().size(), 2u);
    }
}

// A door-control beacon leaves the screen with key 2 even while the menu is
// open, so its blink is still running when key 13 opens the menu again: the
// opening then only shows the screen and the same pair blinks on.
TEST(SettingMenu, ReopeningWhileTheBlinkStillRunsStartsNoSecondPair) {
    ControlsRig ref;
    ControlsRig r;
    for (ControlsRig* x : {&ref, &r}) {
        x->openMenu();
        x->down(10);
        x->record(96, {144});
    }
    r.monitor().doorControlKey(3);
    r.monitor().doorControlKey(2);
    EXPECT_EQ(r.monitor().screenMode, 0);
    const int32_t a = r.monitor().menuBlinkEventA;
    const int32_t b = r.monitor().menuBlinkEventB;
    ref.record(96, {144});
    r.record(96, {144});
    r.down(13);
    EXPECT_EQ(r.monitor().screenMode, 8);
    EXPECT_EQ(r.queued(), (Writes{{140, 1}}));
    EXPECT_EQ(r.monitor().menuBlinkEventA, a);
    EXPECT_EQ(r.monitor().menuBlinkEventB, b);
    const auto expected = ref.record(1200, {144});
    const auto seen = r.record(1200, {144});
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].value.at(144), expected[i].value.at(144)) << seen[i].time;
    }
}

TEST(SettingMenu, ConfirmLightsSteadilyThenClosesAndReopens) {
    ControlsRig r;
    r.openMenu();
    r.down(10);
    r.driver.tick();
    const int32_t a = r.monitor().menuBlinkEventA;
    const int32_t b = r.monitor().menuBlinkEventB;
    r.down(1);
    EXPECT_EQ(r.monitor().menuCursor, 4);
    EXPECT_EQ(r.monitor().menuBlinkEventA, 0);
    EXPECT_EQ(r.monitor().menuBlinkEventB, 0);
    EXPECT_FALSE(r.pending(a));
    EXPECT_FALSE(r.pending(b));
    for (const PanelFrame& f : r.record(1200, {144})) {
        EXPECT_EQ(f.value.at(144), 1) << f.time;
    }
    r.down(1);
    EXPECT_EQ(r.monitor().screenMode, 0);
    EXPECT_EQ(r.queued(), (Writes{{140, 0}, {144, 0}}));
    r.driver.tick();
    r.down(13);
    EXPECT_EQ(r.queued(), (Writes{{140, 1}, {144, 1}}));
    EXPECT_EQ(r.monitor().menuBlinkEventA, 0);
}

TEST(SettingMenu, ClearingTheCursorLetsTheDarkWriteHappenOnceMore) {
    // Key 15 in the lit half: the lamp stays lit until the A Event's time,
    // then goes dark for good and the A Event is dropped.
    ControlsRig r;
    r.openMenu();
    r.down(8);
    r.record(96, {142});
    ASSERT_EQ(r.driver.panel[142], 1);
    const int32_t a = r.monitor().menuBlinkEventA;
    const int32_t b = r.monitor().menuBlinkEventB;
    const int32_t darkAt = r.now() - 96 + 250;
    r.down(15);
    EXPECT_EQ(r.monitor().menuCursor, 0);
    EXPECT_EQ(r.monitor().menuBlinkEventA, 0);
    EXPECT_EQ(r.monitor().menuBlinkEventB, 0);
    EXPECT_FALSE(r.pending(b));
    EXPECT_TRUE(r.pending(a));
    for (const PanelFrame& f : r.record(2000, {142})) {
        EXPECT_EQ(f.value.at(142), f.time <= darkAt ? 1 : 0) << f.time;
    }
    EXPECT_FALSE(r.pending(a));
}

TEST(SettingMenu, ClosingStopsTheBlinkAndReopeningResumesIt) {
    ControlsRig r;
    r.openMenu();
    r.down(11);
    r.record(96, {145});
    r.down(2);
    EXPECT_EQ(r.monitor().screenMode, 0);
    EXPECT_EQ(r.monitor().menuCursor, -5);
    EXPECT_EQ(r.queued(), (Writes{{140, 0}, {145, 0}}));
    for (const PanelFrame& f : r.record(600, {145})) {
        EXPECT_EQ(f.value.at(145), 0) << f.time;
    }
    r.down(13);
    const int32_t t0 = r.now();
    EXPECT_EQ(r.queued(), (Writes{{140, 1}, {145, 1}}));
    // Lit at once, dark after 250 ms, lit again after 500 ms, and so on.
    for (const PanelFrame& f : r.record(1300, {145}, 10)) {
        const int32_t phase = (f.time - t0 - 1) % 500;
        EXPECT_EQ(f.value.at(145), phase < 250 ? 1 : 0) << f.time - t0;
    }
}

TEST(SettingMenu, PowerAboveNotchZeroClosesTheMenu) {
    const struct {
        int32_t notch;
        int32_t doorsClosedBits;
        bool closes;
    } cases[] = {{0, 3, false}, {1, 3, true}, {1, 1, true}, {5, 0, true}, {-1, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notch * 10 + c.doorsClosedBits);
        ControlsRig r;
        r.openMenu();
        r.down(11);
        r.driver.tick();
        r.monitor().doorsClosedBits = c.doorsClosedBits;
        const int32_t a = r.monitor().menuBlinkEventA;
        r.master().SetPower(c.notch);
        EXPECT_EQ(r.monitor().screenMode, c.closes ? 0 : 8);
        EXPECT_EQ(r.pending(a), !c.closes);
        EXPECT_EQ(r.queued(), c.closes ? (Writes{{140, 0}, {145, 0}}) : Writes{});
    }
}

TEST(SettingMenu, PowerLeavesTheDoorScreenButNotItsPanel) {
    ControlsRig r;
    r.down(12);
    r.driver.tick();
    ASSERT_EQ(r.driver.panel[212], 1);
    r.master().SetPower(1);
    r.driver.tick();
    EXPECT_EQ(r.monitor().screenMode, 0);
    EXPECT_EQ(r.driver.panel[212], 1);
}

TEST(SettingMenu, DoorOpeningClearDoesNotStopTheBlink) {
    ControlsRig r;
    r.openMenu();
    r.down(7);
    r.driver.tick();
    r.master().eventQueue.clear();
    std::set<int32_t> seen;
    for (const PanelFrame& f : r.record(1000, {141})) {
        seen.insert(f.value.at(141));
    }
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1}));
}

// A beacon may leave any value in the cursor: whatever keys follow, the menu
// writes no lamp outside 140..148 and no Event outside the item lamps.
TEST(SettingMenu, CursorOutsideTheItemsNeverReachesAForeignSlot) {
    const int32_t cursors[] = {9,
                               -9,
                               20,
                               -20,
                               115,
                               -116,
                               400,
                               -400,
                               std::numeric_limits<int32_t>::max(),
                               std::numeric_limits<int32_t>::min()};
    const int32_t keys[] = {0, 3, 4, 5, 6, 16, -7, 1, 5, 6, 0, 1, 15, 1};
    const std::set<int32_t> menuSlots = {140, 141, 142, 143, 144, 145, 146, 147, 148, 152};
    for (int32_t cursor : cursors) {
        SCOPED_TRACE(cursor);
        testing::MessageRecorder messages;
        ControlsRig r;
        r.monitor().menuCursor = cursor;
        for (int32_t key : keys) {
            if (r.monitor().screenMode == 0) {
                r.down(13);
            }
            r.down(key);
            for (const auto& [code, value] : r.queued()) {
                EXPECT_TRUE(menuSlots.count(code) == 1) << "slot " << code << " key " << key;
            }
            // A cursor key may bring -9 back to item 8; any blink runs on an item lamp.
            for (const Event& e : r.master().eventQueue.events()) {
                if (e.id == r.monitor().menuBlinkEventA || e.id == r.monitor().menuBlinkEventB) {
                    EXPECT_TRUE(e.slot >= 141 && e.slot <= 148)
                        << "slot " << e.slot << " key " << key;
                }
            }
            r.driver.tick();
        }
        EXPECT_TRUE(messages.messages.empty());
    }
}

// Only the lamps are guarded: the cursor keys keep their own rule, so key 5
// still steps any cursor below -1 towards item 1 and key 6 stops at -8 or below.
TEST(SettingMenu, CursorOutsideTheItemsUnderCursorKeys) {
    const struct {
        int32_t cursor;
        int32_t key;
        int32_t after;
    } cases[] = {
        {-9, 5, -8},
        {-9, 6, -9},
        {-400, 5, -399},
        {std::numeric_limits<int32_t>::min(), 5, std::numeric_limits<int32_t>::min() + 1},
        {-400, 6, -400},
        {9, 5, 9},
        {9, 6, 9},
        {-9, 1, 9},
        {-400, 1, 400},
        {std::numeric_limits<int32_t>::min(), 1, std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cursor);
        ControlsRig r;
        r.monitor().menuCursor = c.cursor;
        r.down(13);
        r.down(c.key);
        EXPECT_EQ(r.monitor().menuCursor, c.after);
    }
}

TEST(SettingMenu, ItemKeyBringsAStrayCursorBack) {
    ControlsRig r;
    r.monitor().menuCursor = 400;
    r.openMenu();
    r.down(9);
    EXPECT_EQ(r.monitor().menuCursor, -3);
    EXPECT_EQ(r.lastQueued(152), 5);
    EXPECT_TRUE(r.pending(r.monitor().menuBlinkEventA));
    EXPECT_TRUE(r.pending(r.monitor().menuBlinkEventB));
}

TEST(SettingMenu, KeyFiveBringsACursorJustBelowTheItemsToItemEight) {
    ControlsRig r;
    for (int32_t s = 141; s <= 148; ++s) {
        r.driver.panel[s] = 1;
    }
    r.monitor().menuCursor = -9;
    r.openMenu();
    r.down(5);
    EXPECT_EQ(r.monitor().menuCursor, -8);
    EXPECT_EQ(r.queued(),
              (Writes{{141, 0}, {142, 0}, {143, 0}, {144, 0}, {145, 0}, {146, 0}, {147, 0}}));
    r.driver.panel[148] = 0;
    std::set<int32_t> seen;
    for (const PanelFrame& f : r.record(1000, {148})) {
        seen.insert(f.value.at(148));
    }
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1}));
}

TEST(SettingMenu, BlinkTimesSaturateAtTheEndOfTheClock) {
    ControlsRig r;
    r.driver.frameAt(std::numeric_limits<int32_t>::max() - 100);
    r.down(13);
    r.down(9);
    for (const Event& e : r.master().eventQueue.events()) {
        if (e.id == r.monitor().menuBlinkEventA) {
            EXPECT_EQ(e.time, std::numeric_limits<int32_t>::max());
        }
    }
    r.down(2);
    r.monitor().menuCursor = -3;
    r.down(13); // reopening schedules at now + 250 and now + 500
    for (const Event& e : r.master().eventQueue.events()) {
        if (e.id == r.monitor().menuBlinkEventA || e.id == r.monitor().menuBlinkEventB) {
            EXPECT_EQ(e.time, std::numeric_limits<int32_t>::max());
        }
    }
}

// A queue holding as many Events as it takes drops the blink that a cursor
// key starts; the menu then holds ids that name no pending Event. Moving the
// cursor on writes nothing anywhere and reports nothing. Reached as a host
// does: door closings of a long train fill the queue.
TEST(SettingMenu, CursorMovesAfterABlinkTheFullQueueDroppedWriteNothing) {
    constexpr int32_t kUntouched = -7;
    testing::FrameDriver d;
    d.moveFactor = 0.0;
    d.setUp(8, 60);
    d.tick();
    d.tick();
    ATSmaster& a = *d.master;
    for (int32_t i = 0; i < 100 && a.eventQueue.pendingCount() < 1024; ++i) {
        a.DoorClose();
    }
    ASSERT_EQ(a.eventQueue.pendingCount(), 1024u) << "the queue did not fill";

    testing::MessageRecorder messages;
    a.KeyDown(13);
    a.KeyDown(7); // cursor on item 1: its blink is dropped
    const std::vector<Event> pending = a.eventQueue.events();
    const std::vector<QueuedWrite> queued(a.outputQueue.writes.begin(), a.outputQueue.writes.end());
    a.KeyDown(6); // cursor on to item 2
    EXPECT_EQ(a.monitor.menuCursor, -2);
    ASSERT_EQ(a.outputQueue.writes.size(), queued.size());
    for (size_t i = 0; i < queued.size(); ++i) {
        EXPECT_EQ(a.outputQueue.writes[i].code, queued[i].code);
        EXPECT_EQ(a.outputQueue.writes[i].value, queued[i].value);
    }
    const std::vector<Event> after = a.eventQueue.events();
    ASSERT_EQ(after.size(), pending.size());
    for (size_t i = 0; i < pending.size(); ++i) {
        EXPECT_EQ(after[i].id, pending[i].id);
        EXPECT_EQ(after[i].slot, pending[i].slot);
        EXPECT_EQ(after[i].interval, pending[i].interval);
    }

    // Neither item lamp blinks: item 1's lamp was never written, item 2's keeps
    // the 0 that key 7 queued.
    d.panel[141] = kUntouched;
    for (int32_t left = 3000; left > 0; left -= 16) {
        d.tick();
        EXPECT_EQ(d.panel[141], kUntouched) << "at " << d.state.time;
        EXPECT_EQ(d.panel[142], 0) << "at " << d.state.time;
    }
    EXPECT_TRUE(messages.messages.empty());
}

} // namespace
} // namespace lumorax
