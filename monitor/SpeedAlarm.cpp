// The overspeed alarm, checked once per frame as the last step of
// MonitorUnit::elapse: checkAcknowledgedAlarm while the driver has
// acknowledged the alarm, checkSpeedAlarm otherwise. Lamp and sound are
// written straight into the frame's arrays.
#include "monitor/SpeedAlarm.h"

#include "monitor/MonitorUnit.h"
#include "output/OutputQueue.h"
#include "plugin/ATSmaster.h"

namespace lumorax {

namespace alarm {

double releaseSpeedAtAlarmKmh(int32_t step) {
    switch (step) {
    case 3:
        return 50.0;
    case 4:
        return 70.0;
    case 5:
        return 110.0;
    default: // steps 1 and 2 release only at standstill, and so do 0, 6, ...
        return 0.0;
    }
}

// Unlike the value set at the alarm, every step outside 0..4 (negative ones
// and 6 included) follows 110 km/h here.
double releaseSpeedFollowingKmh(int32_t step) {
    switch (step) {
    case 0:
    case 1:
    case 2:
        return 0.0;
    case 3:
        return 50.0;
    case 4:
        return 70.0;
    default:
        return 110.0;
    }
}

} // namespace alarm

using namespace alarm;

void MonitorUnit::checkSpeedAlarm() {
    const double v = vehicleState->speed; // km/h; NaN fails every comparison
    const int32_t s = master->speedStep;

    if (speedAlarm) {
        const bool released =
            alarmReleaseSpeed >= v && (alarmReleaseSpeed != 0.0 || s >= kAcknowledgeEndStep);
        if (released) {
            speedAlarm = false;
            panel[kPanelAlarmLamp] = 0;
            sound[kSoundAlarm] = kSoundStop;
        }
        if (alarmReleaseSpeed != 0.0) {
            alarmReleaseSpeed = releaseSpeedFollowingKmh(s);
        }
        return;
    }

    if (v > alarmSpeedKmh(s)) {
        // Outside steps 1..5 a vehicle without service notches gets lamp and
        // sound but no alarm state (so no forced brake).
        const bool knownStep = s >= 1 && s <= 5;
        speedAlarm = knownStep || brakeNotches != 0;
        alarmReleaseSpeed = releaseSpeedAtAlarmKmh(s);
        panel[kPanelAlarmLamp] = 1;
        sound[kSoundAlarm] = kSoundLoop;
    }
}

void MonitorUnit::checkAcknowledgedAlarm() {
    const double v = vehicleState->speed;
    const int32_t s = master->speedStep;
    sound[kSoundAlarm] = kSoundStop;
    if (s >= kAcknowledgeEndStep) {
        alarmReleaseSpeed = 0.0;
        alarmAcknowledged = false;
        output->setPanel(kPanelAcknowledgeLamp, 0);
    } else if (v > kAcknowledgedLimitKmh) {
        speedAlarm = true;
        alarmAcknowledged = false;
        panel[kPanelAlarmLamp] = 1;
        sound[kSoundAlarm] = kSoundLoop;
    }
}

} // namespace lumorax
