// Beacon type numbers the routes use, and the texts of the report shown for a
// beacon type the plug-in does not implement. ATSmaster::SetSignal and
// ATSmaster::SetBeaconData (protection/BeaconHandling.cpp) are called by the
// host between frames; they only change fields, queue writes and schedule
// Events.
#pragma once

#include <cstdint>

namespace lumorax {

namespace beaconType {
// The railway's own protection: every type of this range switches atsMode to
// kOwnProtectionMode before it acts.
constexpr int32_t kOwnFirst = 100;
constexpr int32_t kSignalApproach = 100; // approach step, re-evaluation past the signal
constexpr int32_t kStopDelay = 103;      // suppresses the next own-mode stop at a door opening
constexpr int32_t kForcedStop = 104;
constexpr int32_t kBeaconLamp = 105; // panel-127 lamp; optional 1 also starts the limit mode
constexpr int32_t kSpeedLimit = 106; // line speed limit, km/h
constexpr int32_t kMenuCursor = 107;
constexpr int32_t kPatternCheck = 108; // optional > 0 starts the check, <= 0 ends it
constexpr int32_t kOwnLast = 111;

// Further protection.
constexpr int32_t kProtectionLast = 130;
constexpr int32_t kLimitAtSignal = 121; // cap or stop at a signal
constexpr int32_t kNoEffect = 123;
constexpr int32_t kProtectionMode = 130; // atsMode = optional

// Monitor and door data.
constexpr int32_t kRouteChange = 131;
constexpr int32_t kDisplayA = 132;
constexpr int32_t kDisplayB = 133;
constexpr int32_t kRouteStation = 134;
constexpr int32_t kOpenSides = 135;
constexpr int32_t kCloseSides = 136;
constexpr int32_t kDoorControl = 137;
constexpr int32_t kMonitorLast = 137;
} // namespace beaconType

// Shown for the types 112..120, 122 and 124..129.
constexpr const char* kUnimplementedCaption = "エラーメッセージ";
constexpr const char* kUnimplementedText = "未実装の機能を使用しようとしました";

} // namespace lumorax
