// Cab key codes as the host reports them to KeyDown and KeyUp (any int32;
// the cab has keys 0..15). One group per screen that reads them.
#pragma once

#include <cstdint>

namespace lumorax {

// Normal screen (screen mode 0).
namespace cabKey {
constexpr int32_t kHoldSound = 0;    // held-key sound 236/237
constexpr int32_t kStandby = 2;      // display standby, brake in emergency
constexpr int32_t kAcknowledge = 3;  // alarm acknowledgement at standstill
constexpr int32_t kChime = 7;        // one chime now
constexpr int32_t kDoorCut = 8;      // door-cut switch
constexpr int32_t kDoorHold = 9;     // driver's door keys: the only one with a release action,
constexpr int32_t kDoorClose = 10;   // closing the driver's side,
constexpr int32_t kDoorOpen = 11;    // opening it
constexpr int32_t kDoorControl = 12; // opens the door-control screen
constexpr int32_t kSettingMenu = 13; // opens the setting menu at standstill
constexpr int32_t kSwitchLamp = 15;  // cab switch with lamp 210
} // namespace cabKey

// Held-key sounds of key 0.
namespace heldKey {
constexpr int32_t kSoundStart = 236; // played once at the press
constexpr int32_t kSoundShort = 237; // played when the key is let go early
} // namespace heldKey

// Door-cut switch of the six-car train (key 8), also lit at a route change.
namespace doorCutSwitch {
constexpr int32_t kPanel = 111;
constexpr int32_t kPictureA = 1;
constexpr int32_t kPictureB = 2;
constexpr int32_t kCars = 6; // only the six-car train has the switch
} // namespace doorCutSwitch

// Screen modes held in MonitorUnit::screenMode.
constexpr int32_t kScreenNormal = 0;
constexpr int32_t kScreenDoorControl = 7;
constexpr int32_t kScreenSettingMenu = 8;

constexpr int32_t kHoldSoundLimitMs = 7000; // a longer hold ends silently
constexpr int32_t kKeyUp = -1;              // keyPressStart while key 0 is up

} // namespace lumorax
