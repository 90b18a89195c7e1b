// The stop sequence and the per-car door lamps: MonitorUnit::advanceStop,
// applyRouteChange, scheduleDoorLamps and stopDistance (controls/StopSequence.cpp).
// The door routine (protection/Doors.cpp) runs them when the doors move,
// between frames.
#pragma once

#include <cstdint>

#include "controls/KeyDispatch.h"
#include "monitor/MonitorRefresh.h"
#include "output/SimTime.h"

namespace lumorax {

// Stop display: the stop just called at and the next stop.
namespace stopSlots {
constexpr int32_t kPanelPreviousStation = 202;
constexpr int32_t kPanelNextStation = refresh::kPanelNextStop;
// Pictures announced by beacons, shown at a route change.
constexpr int32_t kPanelRouteDisplayA = 152;
constexpr int32_t kPanelRouteDisplayB = 153;
} // namespace stopSlots

// The approach announcement fires this far (m) before the next stop, when the
// stops lie further apart.
constexpr double kAnnounceBeforeStopM = 500.0;

// Per-car door lamps: car i on side s is kPanelBase + kSideStride * s + i.
namespace doorLamps {
constexpr int32_t kPanelBase = 188;
constexpr int32_t kSideStride = 6;
} // namespace doorLamps

} // namespace lumorax
