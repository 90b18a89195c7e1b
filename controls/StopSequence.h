// The stop sequence and the per-car door lamps: MonitorUnit::advanceStop,
// applyRouteChange, scheduleDoorLamps and stopDistance (controls/StopSequence.cpp).
// The door routine (protection/Doors.cpp) runs them when the doors move,
// between frames.
#pragma once

#include <cstdint>
#include <limits>

namespace lumorax {

// time + delay in ms, held at the int32 limits instead of overflowing. Event
// times near the end of the int32 range then stay late instead of wrapping
// round to the far past (which would make them due at once).
inline int32_t addSaturatedMs(int32_t time, int64_t delay) {
    const int64_t sum = static_cast<int64_t>(time) + delay;
    if (sum > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (sum < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(sum);
}

} // namespace lumorax
