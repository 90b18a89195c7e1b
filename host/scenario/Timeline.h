// The HTML timeline of a run: one self-contained page with inline SVG, no
// scripts and nothing fetched. Lanes over simulation time: speed against the
// alarm speed of the step in force, the speed step, the brake and power
// commands (returned and the driver's), the alarm, the doors (the cab's door
// lamps, with the host's own door state alongside) and the station displays.
#pragma once

#include <string>

#include "host/scenario/Recorder.h"

namespace lumorax::scenario {

std::string timelineHtml(const Recorder& recorder);

} // namespace lumorax::scenario
