// Warnings about a scenario that parses but will not show what its author
// expects: car counts the cab cannot display, notches and keys the vehicle
// or the host do not have, a dwell too short for the door sequence, a drive
// that the simulator would not start that way. Never fatal.
#pragma once

#include <string>
#include <vector>

#include "host/scenario/Scenario.h"

namespace lumorax::scenario {

// "path:line: warning: ..." for each finding, in line order. The runner adds
// the warnings that only the drive can find.
std::vector<std::string> scenarioWarnings(const Scenario& scenario);

// The car-count findings of one SetVehicleSpec, without the location.
std::vector<std::string> carCountWarnings(int32_t cars);

} // namespace lumorax::scenario
