// The fixed table of station positions (kilometre posts, m) loaded into
// MonitorUnit::stationPosition at the vehicle set-up.
#pragma once

#include <cstdint>

namespace lumorax::stations {

// Stations in the table; every other number 0..255 has no station (position 0).
constexpr int32_t kStationsInTable = 130;

} // namespace lumorax::stations
