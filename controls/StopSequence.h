// The stop sequence and the per-car door lamps: MonitorUnit::advanceStop,
// applyRouteChange, scheduleDoorLamps and stopDistance (controls/StopSequence.cpp).
// The door routine (protection/Doors.cpp) runs them when the doors move,
// between frames.
#pragma once

#include "output/SimTime.h"
