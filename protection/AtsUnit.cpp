#include "protection/AtsUnit.h"

namespace lumorax {

namespace {
constexpr double kNoLimitKmh = 130.0; // speedLimit when no line limit is in force
}

AtsUnit::AtsUnit()
    : master(nullptr), vehicleState(nullptr), output(nullptr), events(nullptr),
      atsModeRef(nullptr), expectedPattern(0), patternWarningEventA(0), patternWarningEventB(0),
      patternMismatch(false), reevaluateLocation(0.0), lastAspect(0), forcedStop(false),
      stopDelay(0), stopEventId(0), beaconLampEventA(0), beaconLampEventB(0),
      speedLimit(kNoLimitKmh), limitMode(false) {}

} // namespace lumorax
