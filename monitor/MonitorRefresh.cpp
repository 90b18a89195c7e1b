// The per-frame refresh of the monitor: MonitorUnit::elapse is the first
// per-frame work of Elapse. Lamps go straight into the frame's arrays, digit
// displays and messages through the output queue (so they win over direct
// writes of the same frame), delayed restores as Events.
#include "monitor/MonitorRefresh.h"

#include <limits>

#include "monitor/MonitorUnit.h"
#include "output/Event.h"
#include "output/EventQueue.h"
#include "output/OutputQueue.h"
#include "output/SimTime.h"
#include "plugin/ATSmaster.h"

namespace lumorax {

namespace {
using namespace refresh;

constexpr int32_t kMsPerMinute = 60000;
constexpr int32_t kMinutesPerHour = 60;
constexpr int32_t kMPer10Km = 10000;
constexpr int32_t kMPerKm = 1000;
constexpr int32_t kMPer100M = 100;
constexpr bool kClearable = true;
constexpr bool kKept = false;
constexpr double kNotArmed = 0.0; // announceLocation: none set
constexpr double kFired = -1.0;   // announceLocation: already fired

// Sound slot n addressed by an Event.
constexpr int32_t eventSound(int32_t n) {
    return -n;
}

// A station message (mark and station number) for 5 s, with the next-stop
// display blank meanwhile; the restores are kept through door openings.
void showStationMessage(MonitorUnit& m, int32_t markSlot, int32_t stationSlot) {
    const int32_t until = addSaturatedMs(m.vehicleState->time, kMessageMs);
    m.output->setPanel(markSlot, 1);
    m.output->setPanel(stationSlot, m.nextStation);
    m.events->add(until, kOnce, markSlot, 0, kKept);
    m.events->add(until, kOnce, stationSlot, 0, kKept);
    m.output->setPanel(kPanelNextStop, 0);
    m.events->add(until, kOnce, kPanelNextStop, m.nextStation, kKept);
}

int32_t lamp(bool on) {
    return on ? 1 : 0;
}
} // namespace

void MonitorUnit::elapse(int32_t* framePanel, int32_t* frameSound) {
    panel = framePanel;
    sound = frameSound;
    updateCurrentLamps();
    updateSpeedStepLamps();
    updateDisplays();
    updateApproachAnnouncement();
    updateNextStopMessage();
    if (alarmAcknowledged) {
        checkAcknowledgedAlarm();
    } else {
        checkSpeedAlarm();
    }
}

void MonitorUnit::updateCurrentLamps() {
    const float c = vehicleState->current;
    panel[kPanelCurrentNegative] = lamp(c < 0.0f);
    panel[kPanelCurrentFalling] = lamp(c > 0.0f && lastCurrent > c);
    lastCurrent = c;
}

void MonitorUnit::updateSpeedStepLamps() {
    const int32_t s = master->speedStep;
    const bool known = s >= 1 && s <= kHighestStep;
    panel[kPanelStepStop] = lamp(s <= 0);
    panel[kPanelStepInForce] = lamp(s > 0);
    panel[kPanelStepKnown] = lamp(known);
    panel[kPanelStepOther] = lamp(!known);
    for (int32_t step = 1; step <= kHighestStep; ++step) {
        panel[kPanelStepFirst + step - 1] = lamp(s == step);
    }
    if (displayStandby) {
        panel[kPanelStepIndicator] = 0;
        panel[kPanelStepInForce] = 0;
    } else {
        // step + 1; a step at the int32 limit stays there instead of overflowing
        panel[kPanelStepIndicator] = s < std::numeric_limits<int32_t>::max() ? s + 1 : s;
    }
}

void MonitorUnit::updateDisplays() {
    updateClock();
    updateDistance();
    updateEmergencyLamp();
    updateCarStatus();
}

// Hours and minutes of the simulation time; no wrap at 24 hours. Both follow
// from the count of whole minutes (truncated twice or once, the same), so
// the digits are worked out only when that count changes.
void MonitorUnit::updateClock() {
    const int32_t minuteCount = vehicleState->time / kMsPerMinute;
    QueuedWrite* const digit = clockDigits.writes;
    if (minuteCount != clockDigits.from) {
        const int32_t hours = minuteCount / kMinutesPerHour;
        const int32_t minutes = minuteCount % kMinutesPerHour;
        digit[0].value = hours / 10;
        digit[1].value = hours % 10;
        digit[2].value = minutes / 10;
        digit[3].value = minutes % 10;
        clockDigits.from = minuteCount;
    }
    output->setPanels(clockDigits.writes);
}

// Distance run since the last door opening or closing, in tenths of a km,
// the tens-of-km digit blank below 10 km. Every digit follows from the count
// of whole 100 m, so they are worked out only when that count changes.
void MonitorUnit::updateDistance() {
    if (distanceOrigin == 0.0) {
        return; // never set: the digits keep what they show
    }
    const double d = vehicleState->location - distanceOrigin;
    // Below 0, NaN, or beyond what an int32 holds: all blank. Converting such
    // a value to an int32 would be undefined.
    constexpr double kInt32Limit = 2147483648.0;
    if (!(d >= 0.0 && d < kInt32Limit)) {
        output->setPanel(kPanelDistanceTensKm, kBlankDigit);
        output->setPanel(kPanelDistanceKm, kBlankDigit);
        output->setPanel(kPanelDistanceHundredsM, kBlankDigit);
        return;
    }
    const int32_t hundredsCount = static_cast<int32_t>(d) / kMPer100M;
    QueuedWrite* const digit = distanceDigits.writes;
    if (hundredsCount != distanceDigits.from) {
        constexpr int32_t kHundredsPer10Km = kMPer10Km / kMPer100M;
        constexpr int32_t kHundredsPerKm = kMPerKm / kMPer100M;
        const int32_t tens = hundredsCount / kHundredsPer10Km;
        digit[0].value = tens == 0 ? kBlankDigit : tens % 10;
        digit[1].value = (hundredsCount / kHundredsPerKm) % 10;
        digit[2].value = hundredsCount % 10;
        distanceDigits.from = hundredsCount;
    }
    output->setPanels(distanceDigits.writes);
}

void MonitorUnit::updateEmergencyLamp() {
    panel[kPanelEmergency] = lamp(brakeHandle > brakeNotches);
}

// Fires once when the train passes announceLocation (armed by the stop
// advance 500 m before the next stop): two chimes 1 s apart and the approach
// message for 5 s, with the next-stop display blanked meanwhile.
void MonitorUnit::updateApproachAnnouncement() {
    if (!(vehicleState->location > announceLocation && announceLocation > kNotArmed)) {
        return;
    }
    const int32_t now = vehicleState->time;
    events->add(now, kOnce, eventSound(kSoundApproachChime), kSoundPlayOnce, kClearable);
    events->add(addSaturatedMs(now, kSecondChimeMs), kOnce, eventSound(kSoundApproachChime),
                kSoundPlayOnce, kClearable);
    showStationMessage(*this, kPanelApproachMark, kPanelApproachStation);
    announceLocation = kFired;
}

// Fires once per departure (the door closing clears departureShown), in the
// first frame above 30 km/h: the next-stop message for 5 s.
void MonitorUnit::updateNextStopMessage() {
    if (!(static_cast<double>(vehicleState->speed) > kDepartureSpeedKmh) || departureShown) {
        return;
    }
    showStationMessage(*this, kPanelDepartureMark, kPanelDepartureStation);
    departureShown = true;
}

} // namespace lumorax
