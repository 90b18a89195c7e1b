// The monitor's two key-driven screens: the door-control screen (mode 7) and
// the eight-item setting menu (mode 8), with the panel-128 pattern warning.
#pragma once

#include <cstdint>

namespace lumorax {

// Door-control screen keys and panels.
namespace doorScreen {
constexpr int32_t kKeyCloseA = 1;
constexpr int32_t kKeyCloseB = 2;
constexpr int32_t kKeyDriverOn = 3;
constexpr int32_t kKeyDriverOff = 4;
constexpr int32_t kKeyShow = 12;
constexpr int32_t kPanelScreen = 212;  // 0 hidden, 1 off marked, 2 on marked
constexpr int32_t kPanelChoice = 151;  // 1 driver door control on
constexpr int32_t kPanelPicture = 152; // 4 on, 3 off
constexpr int32_t kScreenHidden = 0;
constexpr int32_t kScreenOffMarked = 1;
constexpr int32_t kScreenOnMarked = 2;
constexpr int32_t kPictureOn = 4;
constexpr int32_t kPictureOff = 3;
} // namespace doorScreen

// Setting menu keys and panels.
namespace settingMenu {
constexpr int32_t kKeyConfirm = 1;
constexpr int32_t kKeyClose = 2; // handled by the dispatch itself
constexpr int32_t kKeyTowardsFirst = 5;
constexpr int32_t kKeyTowardsLast = 6;
constexpr int32_t kKeyFirstItem = 7; // keys 7..14 choose items 1..8
constexpr int32_t kKeyLastItem = 14;
constexpr int32_t kKeyClearCursor = 15;
constexpr int32_t kPanelScreen = 140;   // 1 while the menu is shown
constexpr int32_t kPanelLampBase = 140; // item k's lamp is 140 + k
constexpr int32_t kPanelPicture = 152;  // the chosen option's picture
constexpr int32_t kItemCount = 8;
constexpr int32_t kMaxOptions = 7;
constexpr int32_t kBlinkPeriodMs = 500;
constexpr int32_t kBlinkLitMs = 250;         // lit from a B write to the next A write
constexpr int32_t kReopenBlinkDelayMs = 500; // first B write after a reopening

// Option count and panel-152 picture of each option, item 1 first.
struct Item {
    int32_t options;
    int32_t pictures[kMaxOptions];
};
constexpr Item kItems[kItemCount] = {
    {2, {1, 2}},
    {5, {13, 3, 4, 15, 14}},
    {1, {5}},
    {1, {16}},
    {7, {10, 11, 7, 8, 9, 17, 21}},
    {2, {6, 20}},
    {2, {18, 23}},
    {3, {22, 12, 19}},
};
} // namespace settingMenu

// Pattern warning shown in panel 128 by the AtsUnit.
constexpr int32_t kPatternWarningMinStep = 3; // speed steps below this never warn

} // namespace lumorax
