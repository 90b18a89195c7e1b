// Arithmetic on simulation times (int32 milliseconds, the scale of
// VehicleState.time). The host's clock may stand anywhere in the int32 range,
// so sums and differences are held at the int32 limits instead of
// overflowing: an Event time near the end of the range stays late instead of
// wrapping round to the far past, where it would be due at once.
#pragma once

#include <cstdint>
#include <limits>

namespace lumorax {

// A wide value held to the int32 range.
inline int32_t clampToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// time + delayMs (the delay may be negative), held at the int32 limits.
inline int32_t addSaturatedMs(int32_t time, int64_t delayMs) {
    return clampToInt32(static_cast<int64_t>(time) + delayMs);
}

// now - since in ms, held at the int32 limits.
inline int32_t elapsedMs(int32_t now, int32_t since) {
    return clampToInt32(static_cast<int64_t>(now) - since);
}

} // namespace lumorax
