// The door-control screen, the setting menu and the pattern check. All run
// between frames (keys, SetPower, SetSignal, beacons); what they show is
// queued or scheduled as Events and appears at the end of the next Elapse.
#include "controls/MonitorMenus.h"

#include <limits>

#include "controls/KeyDispatch.h"
#include "output/EventQueue.h"
#include "output/OutputQueue.h"
#include "output/SimTime.h"
#include "plugin/ATSmaster.h"

namespace lumorax {

namespace {

// A type-107 beacon may leave any value in menuCursor: only items 1..8 own a
// lamp, so every lamp write goes through this test.
bool isItem(int32_t k) {
    return k >= 1 && k <= settingMenu::kItemCount;
}

int32_t itemLamp(int32_t k) {
    return settingMenu::kPanelLampBase + k;
}

bool isItemLampSlot(int32_t slot) {
    return isItem(slot - settingMenu::kPanelLampBase);
}

// |cursor| for cursors -8..8 (0 is the menu screen slot 140 itself); any other
// value has no lamp.
bool cursorHasLampSlot(int32_t cursor) {
    return cursor >= -settingMenu::kItemCount && cursor <= settingMenu::kItemCount;
}

// Removes the blinking pair of the cursor's item lamp, wherever it stands.
void removeBlink(MonitorUnit& monitor) {
    monitor.events->remove(monitor.menuBlinkEventA);
    monitor.events->remove(monitor.menuBlinkEventB);
    monitor.menuBlinkEventA = kNoEvent;
    monitor.menuBlinkEventB = kNoEvent;
}

// Confirming turns -k into +k; the one int32 without a positive twin saturates.
int32_t confirmed(int32_t cursor) {
    return cursor == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                         : -cursor;
}
} // namespace

void MonitorUnit::doorControlKey(int32_t key) {
    using namespace doorScreen;
    switch (key) {
    case kKeyCloseA:
    case kKeyCloseB:
        output->setPanel(kPanelScreen, kScreenHidden);
        screenMode = kScreenNormal;
        break;
    case kKeyDriverOn:
        driverDoorControl = 1;
        output->setPanel(kPanelScreen, kScreenOnMarked);
        output->setPanel(kPanelChoice, 1);
        output->setPanel(kPanelPicture, kPictureOn);
        break;
    case kKeyDriverOff:
        driverDoorControl = 0;
        output->setPanel(kPanelScreen, kScreenOffMarked);
        output->setPanel(kPanelChoice, 0);
        output->setPanel(kPanelPicture, kPictureOff);
        break;
    case kKeyShow:
        output->setPanel(kPanelScreen, driverDoorControl == 1 ? kScreenOnMarked : kScreenOffMarked);
        break;
    default:
        break;
    }
}

// Called by the key dispatch after it has set screen mode 8 and queued the
// menu screen: shows the cursor's item again, steady or blinking.
void MonitorUnit::openSettingMenu() {
    using namespace settingMenu;
    if (menuBlinkEventA != kNoEvent || menuBlinkEventB != kNoEvent) {
        return;
    }
    if (menuCursor > 0) {
        if (isItem(menuCursor)) {
            output->setPanel(itemLamp(menuCursor), 1);
        }
        return;
    }
    if (menuCursor < 0 && cursorHasLampSlot(menuCursor)) {
        const int32_t k = -menuCursor;
        const int32_t now = vehicleState->time;
        output->setPanel(itemLamp(k), 1);
        menuBlinkEventA =
            events->add(addSaturatedMs(now, kBlinkLitMs), kBlinkPeriodMs, itemLamp(k), 0, false);
        menuBlinkEventB = events->add(addSaturatedMs(now, kReopenBlinkDelayMs), kBlinkPeriodMs,
                                      itemLamp(k), 1, false);
    }
}

// Key 2, a confirm with nothing blinking, and SetPower above notch 0. The
// cursor and the option counter survive for the next opening.
void MonitorUnit::closeSettingMenu() {
    using namespace settingMenu;
    screenMode = kScreenNormal;
    removeBlink(*this);
    output->setPanel(kPanelScreen, 0);
    if (cursorHasLampSlot(menuCursor)) {
        // For a cursor of 0 this is the screen slot 140 once more.
        output->setPanel(kPanelLampBase + (menuCursor < 0 ? -menuCursor : menuCursor), 0);
    }
}

void MonitorUnit::settingMenuKey(int32_t key) {
    using namespace settingMenu;
    if (key == kKeyConfirm) {
        if (menuCursor < 0) {
            menuCursor = confirmed(menuCursor);
            removeBlink(*this);
            if (isItem(menuCursor)) {
                output->setPanel(itemLamp(menuCursor), 1);
            }
        } else {
            closeSettingMenu();
        }
        return;
    }
    if (key == kKeyTowardsFirst) {
        // Steps any unconfirmed cursor past item 1 towards it; one a beacon left
        // below -8 comes back to item 8 with the first press.
        if (menuCursor >= -1) {
            return;
        }
        menuCursor = menuCursor + 1;
    } else if (key == kKeyTowardsLast) {
        if (menuCursor >= 0 || menuCursor <= -kItemCount) {
            return;
        }
        menuCursor = menuCursor - 1;
    } else if (key >= kKeyFirstItem && key <= kKeyLastItem) {
        const int32_t k = key - kKeyFirstItem + 1;
        const Item& item = kItems[k - 1];
        // One counter for all items: it only advances while the cursor stays.
        if (menuCursor == -k && menuOption < item.options) {
            menuOption = menuOption + 1;
        } else {
            menuOption = 1;
        }
        if (menuOption < 1) {
            menuOption = 1;
        }
        output->setPanel(kPanelPicture, item.pictures[menuOption - 1]);
        menuCursor = -k;
    } else if (key == kKeyClearCursor) {
        menuCursor = 0;
    }

    // Cursor display.
    if (menuCursor > 0) {
        return;
    }
    const bool blinking = menuBlinkEventA != kNoEvent || menuBlinkEventB != kNoEvent;
    if (menuCursor == 0) {
        if (menuBlinkEventA != kNoEvent && menuBlinkEventB != kNoEvent) {
            // The A Event writes its 0 once more (the lamp goes dark), then drops.
            events->remove(menuBlinkEventB);
            events->modify(menuBlinkEventA, kModifyInterval, kOnce);
            menuBlinkEventA = kNoEvent;
            menuBlinkEventB = kNoEvent;
        }
        return;
    }
    if (!cursorHasLampSlot(menuCursor)) {
        return;
    }
    const int32_t k = -menuCursor;
    const int32_t lamp = itemLamp(k);
    if (blinking) {
        // Move the running pair: its times stay, so the rhythm goes on unbroken.
        const int32_t old = events->modify(menuBlinkEventA, kModifySlot, lamp);
        events->modify(menuBlinkEventB, kModifySlot, lamp);
        // The 0-writer due first means the lamp is in its lit half now.
        if (events->firstOf(menuBlinkEventA, menuBlinkEventB) == menuBlinkEventA) {
            output->setPanel(lamp, 1);
        }
        if (old != lamp && isItemLampSlot(old)) {
            output->setPanel(old, 0);
        }
        return;
    }
    const int32_t now = vehicleState->time;
    menuBlinkEventA = events->add(addSaturatedMs(now, kBlinkLitMs), kBlinkPeriodMs, lamp, 0, false);
    menuBlinkEventB = events->add(now, kBlinkPeriodMs, lamp, 1, false);
    for (int32_t i = 1; i <= kItemCount; ++i) {
        if (i != k) {
            output->setPanel(itemLamp(i), 0);
        }
    }
}

// After every setting-menu key but 2, and as the last step of SetSignal.
void ATSmaster::checkPattern() {
    if (!patternCheckArmed) {
        return;
    }
    if (atsUnit.expectedPattern == monitor.menuCursor || speedStep < kPatternWarningMinStep) {
        atsUnit.setPatternWarning(false);
    } else {
        atsUnit.setPatternWarning(true);
    }
}

} // namespace lumorax
