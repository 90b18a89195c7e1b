// Timing of the per-car status animation (MonitorUnit::updateCarStatus, run
// inside Elapse from MonitorUnit::elapse). The statuses live in the host's panel,
// slots formation::kPanelCarStatusFirst + i.
#pragma once

#include <cstdint>

namespace lumorax::carstatus {

// Cars with a status slot: the slots end at panel slot 255.
constexpr int32_t kMaxAnimatedCars = 75;

// Idle cars all enter a transition once a transition has lasted this long (ms).
constexpr int32_t kIdleFollowMs = 100;
// A transition never ends before this many ms have passed since the stamp ...
constexpr int32_t kTransitionMinMs = 200;
// ... and surely ends once this many have (every draw of [0, 99] is below e / 10).
constexpr int32_t kTransitionMaxMs = 1000;

// An idle car enters a transition on its own when the draw exceeds this.
constexpr int32_t kIdleStartDraw = 80;
// Draws below this pick the first transition picture.
constexpr int32_t kPictureSplitDraw = 50;

} // namespace lumorax::carstatus
