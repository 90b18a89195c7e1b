// Key presses and releases arrive between frames; everything they show is
// queued or scheduled and reaches the host at the end of the next Elapse.
#include "controls/KeyDispatch.h"

#include "controls/MonitorMenus.h"
#include "plugin/ATSmaster.h"

namespace lumorax {

void ATSmaster::KeyDown(int32_t key) {
    const int32_t mode = monitor.screenMode;
    if (mode == kScreenDoorControl) {
        monitor.doorControlKey(key);
        return;
    }
    if (mode == kScreenSettingMenu) {
        if (key == settingMenu::kKeyClose) {
            monitor.closeSettingMenu();
            return;
        }
        monitor.settingMenuKey(key);
        checkPattern();
        return;
    }
    if (mode != kScreenNormal) {
        return;
    }
    switch (key) {
    case cabKey::kHoldSound:
        holdSound(true);
        break;
    case cabKey::kStandby:
        // A notch above the service notches is the emergency position.
        if (monitor.brakeHandle > monitor.brakeNotches) {
            monitor.setDisplayStandby(!monitor.displayStandby);
        }
        break;
    case cabKey::kAcknowledge:
        // Exactly standstill: a creep of 0.01 km/h does not count.
        if (vehicleState.speed == 0.0f) {
            monitor.acknowledgeAlarm();
        }
        break;
    case cabKey::kChime:
        monitor.chime(0);
        break;
    case cabKey::kDoorCut:
        if (monitor.cars == doorCutSwitch::kCars &&
            monitor.stationAt(monitor.previousStation) > monitor.stationAt(monitor.nextStation)) {
            monitor.toggleDoorCut();
        }
        break;
    case cabKey::kDoorHold:
    case cabKey::kDoorClose:
    case cabKey::kDoorOpen:
        doorKey(key, true);
        break;
    case cabKey::kDoorControl:
        monitor.screenMode = kScreenDoorControl;
        monitor.doorControlKey(doorScreen::kKeyShow);
        break;
    case cabKey::kSettingMenu:
        // Speed truncated towards zero is 0, i.e. -1 < speed < 1 km/h; written
        // as a comparison so that a NaN speed simply fails.
        if (vehicleState.speed > -1.0f && vehicleState.speed < 1.0f) {
            monitor.screenMode = kScreenSettingMenu;
            outputQueue.setPanel(settingMenu::kPanelScreen, 1);
            monitor.openSettingMenu();
        }
        break;
    case cabKey::kSwitchLamp:
        monitor.toggleSwitchLamp();
        break;
    default:
        break;
    }
}

// Releases on the monitor's screens are ignored, so a key 0 let go there
// leaves keyPressStart set.
void ATSmaster::KeyUp(int32_t key) {
    if (monitor.screenMode != kScreenNormal) {
        return;
    }
    if (key == cabKey::kHoldSound) {
        holdSound(false);
    } else if (key == cabKey::kDoorHold) {
        doorKey(cabKey::kDoorHold, false);
    }
}

// Key 0 down plays sound 236 once; let go within 7000 ms it is cut short and
// sound 237 follows. Called between frames with the latest frame's time.
void ATSmaster::holdSound(bool pressed) {
    if (pressed) {
        if (keyPressStart < 0) {
            keyPressStart = vehicleState.time;
            outputQueue.setSound(heldKey::kSoundStart, kSoundPlayOnce);
        }
        return;
    }
    // Difference taken in 64 bits: any two int32 times subtract safely.
    const int64_t heldMs =
        static_cast<int64_t>(vehicleState.time) - static_cast<int64_t>(keyPressStart);
    if (heldMs < kHoldSoundLimitMs) {
        outputQueue.setSound(heldKey::kSoundStart, kSoundStop);
        outputQueue.setSound(heldKey::kSoundShort, kSoundPlayOnce);
    }
    keyPressStart = kKeyUp;
}

// Key 8 on a six-car train running towards decreasing positions. The flip of
// doorCut happens whether or not the picture in slot 111 changes.
void MonitorUnit::toggleDoorCut() {
    output->toggle(doorCutSwitch::kPanel, doorCutSwitch::kPictureA, doorCutSwitch::kPictureB);
    doorCut = doorCut == 1 ? 0 : 1;
}

} // namespace lumorax
