// The handle commands returned by Elapse once every other stage of the frame
// has run. While the speed step demands a stop or the overspeed alarm is
// active, the brake is raised to full service brake and power is cut; an
// acknowledged alarm passes the driver's notches unchanged.
#include <algorithm>

#include "monitor/MonitorUnit.h"
#include "plugin/ATSmaster.h"

namespace lumorax {

namespace {
constexpr int32_t kStopStep = 0;
constexpr int32_t kNoPower = 0;
} // namespace

int32_t MonitorUnit::commandedBrake() const {
    if (alarmAcknowledged) {
        return brakeHandle;
    }
    if (speedAlarm || master->speedStep == kStopStep) {
        // A lower notch is raised to full service brake; the emergency
        // position (above brakeNotches) passes through.
        return std::max(brakeHandle, brakeNotches);
    }
    return brakeHandle;
}

int32_t MonitorUnit::commandedPower() const {
    if (alarmAcknowledged) {
        return powerCommand;
    }
    if (master->speedStep != kStopStep && !speedAlarm) {
        return powerCommand;
    }
    return kNoPower;
}

// Between frames, from SetReverser; handed back unchanged from the next Elapse.
void MonitorUnit::setReverser(int32_t position) {
    reverserHandle = position;
}

} // namespace lumorax
