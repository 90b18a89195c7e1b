// Lamps queued by MonitorUnit::initialize at every Initialize, between
// frames; they reach the host at the end of the next Elapse.
#pragma once

#include <cstdint>

#include "monitor/MonitorRefresh.h"

namespace lumorax::initLamps {

// Lit (1) at every Initialize; nothing else ever writes it.
constexpr int32_t kPanelInitLampA = 100;
// Lit (1) at every Initialize; the per-frame speed-step lamps rewrite it.
constexpr int32_t kPanelInitLampB = refresh::kPanelStepInForce;

} // namespace lumorax::initLamps
