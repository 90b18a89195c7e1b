// The two lamps the train protection drives through Events and queued
// writes (AtsUnit::setBeaconLamp and AtsUnit::setPatternWarning).
#pragma once

#include <cstdint>

namespace lumorax {

// Panel 127: the lamp started by a type-105 beacon.
namespace beaconLamp {
constexpr int32_t kPanel = 127;
constexpr int32_t kOff = 0;
constexpr int32_t kLit = 1;
constexpr int32_t kAlternate = 2;
constexpr int32_t kBlinking = 1; // beacon optional: 1 and 2 alternating
constexpr int32_t kSteady = 2;   // beacon optional: steady 1
} // namespace beaconLamp

// Panel 128: the pattern warning.
namespace patternWarning {
constexpr int32_t kPanel = 128;
constexpr int32_t kOff = 0;
constexpr int32_t kFirst = 9;
constexpr int32_t kSecond = 10;
} // namespace patternWarning

} // namespace lumorax
