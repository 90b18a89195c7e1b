// Slots and speeds of the overspeed alarm (MonitorUnit::checkSpeedAlarm and
// checkAcknowledgedAlarm, the last step of MonitorUnit::elapse).
#pragma once

#include <cstdint>

namespace lumorax::alarm {

constexpr int32_t kPanelAlarmLamp = 122;       // direct: 1 at the alarm, 0 at its release
constexpr int32_t kPanelAcknowledgeLamp = 125; // queued 0 when the acknowledgement ends
constexpr int32_t kSoundAlarm = 31;            // direct: looped at the alarm, else stopped

// While acknowledged in a step below kAcknowledgeEndStep the train may run up
// to this speed (km/h) without alarm.
constexpr double kAcknowledgedLimitKmh = 31.0;
// A step of this or above ends the acknowledged state, and lets an alarm with
// release speed 0 release at standstill.
constexpr int32_t kAcknowledgeEndStep = 3;

// Speed (km/h) above which step `step` raises the alarm; 0 outside 1..5.
// Inline, as checkSpeedAlarm asks it every frame.
inline constexpr int32_t kAlarmSteps = 5;
inline constexpr double kAlarmSpeedKmh[kAlarmSteps] = {21.0, 31.0, 51.0, 71.0, 111.0}; // 1..5
inline double alarmSpeedKmh(int32_t step) {
    // One unsigned comparison: steps below 1 wrap round to large ones.
    const uint32_t index = static_cast<uint32_t>(step) - 1u;
    return index < static_cast<uint32_t>(kAlarmSteps) ? kAlarmSpeedKmh[index] : 0.0;
}
// Release speed (km/h) stored when step `step` raises the alarm.
double releaseSpeedAtAlarmKmh(int32_t step);
// Release speed (km/h) an active alarm follows while step `step` is in force.
double releaseSpeedFollowingKmh(int32_t step);

} // namespace lumorax::alarm
