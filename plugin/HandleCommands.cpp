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
constexpr int32_t kNoConstantSpeed = 0; // the host's constant-speed control is never asked for

// While the speed step demands a stop or the overspeed alarm is active, and
// the driver has not acknowledged the alarm.
bool restrained(const MonitorUnit& m) {
    return !m.alarmAcknowledged && (m.speedAlarm || m.master->speedStep == kStopStep);
}

// A lower notch is raised to full service brake; the emergency position
// (above brakeNotches) passes through.
int32_t brakeFor(const MonitorUnit& m, bool held) {
    return held ? std::max(m.brakeHandle, m.brakeNotches) : m.brakeHandle;
}

int32_t powerFor(const MonitorUnit& m, bool held) {
    return held ? kNoPower : m.powerCommand;
}
} // namespace

int32_t MonitorUnit::commandedBrake() const {
    return brakeFor(*this, restrained(*this));
}

int32_t MonitorUnit::commandedPower() const {
    return powerFor(*this, restrained(*this));
}

// Called by Elapse as its last stage: every handle in one call, the state
// that restrains them read once.
Handles MonitorUnit::commandedHandles() const {
    const bool held = restrained(*this);
    return Handles{brakeFor(*this, held), powerFor(*this, held), reverserHandle, kNoConstantSpeed};
}

// Between frames, from SetReverser; handed back unchanged from the next Elapse.
void MonitorUnit::setReverser(int32_t position) {
    reverserHandle = position;
}

} // namespace lumorax
