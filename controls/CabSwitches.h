// Slots of the cab switches and of the monitor's reactions to the handles.
#pragma once

#include <cstdint>

namespace lumorax {

// Formation end-car pictograms: first car 171, last car 170 + cars (the slot
// and its refusals come from formation::lastCarSlot).
namespace endCar {
constexpr int32_t kPanelBase = 170;
constexpr int32_t kPanelFirst = 171;
constexpr int32_t kFirstPlain = 1;
constexpr int32_t kFirstMarked = 8; // direction mark: running towards decreasing positions
constexpr int32_t kLastPlain = 6;
constexpr int32_t kLastMarked = 9;
} // namespace endCar

constexpr int32_t kPanelSwitchLamp = 210;

constexpr int32_t kSoundChimeFirst = 220; // chimes cycle through 220..227
constexpr int32_t kChimeSlots = 8;

constexpr int32_t kFourCarShiftCars = 4;  // the train whose notches shift
constexpr int32_t kFourCarShiftAbove = 2; // notches above this gain
constexpr int32_t kFourCarShiftBy = 2;    // this many notches

} // namespace lumorax
