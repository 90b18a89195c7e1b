// The per-frame refresh of the monitor: MonitorUnit::elapse is the first
// per-frame work of Elapse. Lamps go straight into the frame's arrays, digit
// displays and messages through the output queue (so they win over direct
// writes of the same frame), delayed restores as Events.
#include "monitor/MonitorRefresh.h"

#include <algorithm>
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

// The steps of MonitorUnit::elapse, in its order. They live in this file
// only, so the compiler builds them into elapse: a frame makes no call for
// each of them. What happens at most once in a while (an announcement, a
// message) is out of line, so the frame's own path keeps few registers.

void updateCurrentLamps(MonitorUnit& m, int32_t* panel, float current) {
    const float c = current;
    panel[kPanelCurrentNegative] = lamp(c < 0.0f);
    panel[kPanelCurrentFalling] = lamp(c > 0.0f && m.lastCurrent > c);
    m.lastCurrent = c;
}

void updateSpeedStepLamps(const MonitorUnit& m, int32_t* panel, int32_t step) {
    const int32_t s = step;
    const bool known = s >= 1 && s <= kHighestStep;
    panel[kPanelStepStop] = lamp(s <= 0);
    panel[kPanelStepInForce] = lamp(s > 0);
    panel[kPanelStepKnown] = lamp(known);
    panel[kPanelStepOther] = lamp(!known);
    for (int32_t n = 1; n <= kHighestStep; ++n) {
        panel[kPanelStepFirst + n - 1] = lamp(s == n);
    }
    if (m.displayStandby) {
        panel[kPanelStepIndicator] = 0;
        panel[kPanelStepInForce] = 0;
    } else {
        // step + 1; a step at the int32 limit stays there instead of overflowing
        panel[kPanelStepIndicator] = s < std::numeric_limits<int32_t>::max() ? s + 1 : s;
    }
}

// Hours and minutes of the simulation time; no wrap at 24 hours. Both follow
// from the count of whole minutes (truncated twice or once, the same), so
// the digits are worked out only when that count changes.
void updateClock(MonitorUnit& m, int32_t now) {
    const int32_t minuteCount = now / kMsPerMinute;
    QueuedWrite* const digit = m.clockDigits.writes;
    if (minuteCount != m.clockDigits.from) {
        const int32_t hours = minuteCount / kMinutesPerHour;
        const int32_t minutes = minuteCount % kMinutesPerHour;
        digit[0].value = hours / 10;
        digit[1].value = hours % 10;
        digit[2].value = minutes / 10;
        digit[3].value = minutes % 10;
        m.clockDigits.from = minuteCount;
    }
    m.output->setPanels(m.clockDigits.writes);
}

// Distance run since the last door opening or closing, in tenths of a km,
// the tens-of-km digit blank below 10 km. Every digit follows from the count
// of whole 100 m, so they are worked out only when that count changes; while
// the distance stays within the 100 m of the last count, not even the count
// is worked out.
void updateDistance(MonitorUnit& m, double location) {
    if (m.distanceOrigin == 0.0) {
        return; // never set: the digits keep what they show
    }
    const double d = location - m.distanceOrigin;
    DistanceMemo& memo = m.distanceDigits;
    if (!(d >= memo.lowM && d < memo.highM)) {
        // Below 0, NaN, or beyond what an int32 holds: all blank. Converting
        // such a value to an int32 would be undefined.
        constexpr double kInt32Limit = 2147483648.0;
        if (!(d >= 0.0 && d < kInt32Limit)) {
            m.output->setPanel(kPanelDistanceTensKm, kBlankDigit);
            m.output->setPanel(kPanelDistanceKm, kBlankDigit);
            m.output->setPanel(kPanelDistanceHundredsM, kBlankDigit);
            return;
        }
        const int32_t hundredsCount = static_cast<int32_t>(d) / kMPer100M;
        if (hundredsCount != memo.digits.from) {
            constexpr int32_t kHundredsPer10Km = kMPer10Km / kMPer100M;
            constexpr int32_t kHundredsPerKm = kMPerKm / kMPer100M;
            const int32_t tens = hundredsCount / kHundredsPer10Km;
            QueuedWrite* const digit = memo.digits.writes;
            digit[0].value = tens == 0 ? kBlankDigit : tens % 10;
            digit[1].value = (hundredsCount / kHundredsPerKm) % 10;
            digit[2].value = hundredsCount % 10;
            memo.digits.from = hundredsCount;
        }
        // For d from 0 up to the int32 limit, the count is k exactly when
        // 100 k <= d < 100 (k + 1), every bound a whole number a double holds
        // exactly; the limit caps the last.
        memo.lowM = static_cast<double>(hundredsCount) * kMPer100M;
        memo.highM = std::min(memo.lowM + kMPer100M, kInt32Limit);
    }
    m.output->setPanels(memo.digits.writes);
}

void updateEmergencyLamp(const MonitorUnit& m, int32_t* panel) {
    panel[kPanelEmergency] = lamp(m.brakeHandle > m.brakeNotches);
}

// Two chimes 1 s apart and the approach message for 5 s, with the next-stop
// display blanked meanwhile.
[[gnu::noinline]] void announceApproach(MonitorUnit& m) {
    const int32_t now = m.vehicleState->time;
    m.events->add(now, kOnce, eventSound(kSoundApproachChime), kSoundPlayOnce, kClearable);
    m.events->add(addSaturatedMs(now, kSecondChimeMs), kOnce, eventSound(kSoundApproachChime),
                  kSoundPlayOnce, kClearable);
    showStationMessage(m, kPanelApproachMark, kPanelApproachStation);
    m.announceLocation = kFired;
}

// Fires once when the train passes announceLocation (armed by the stop
// advance 500 m before the next stop).
void updateApproachAnnouncement(MonitorUnit& m, double location) {
    // Armed first: in nearly every frame it is not, and the location is not compared.
    if (m.announceLocation > kNotArmed && location > m.announceLocation) {
        announceApproach(m);
    }
}

// The next-stop message for 5 s.
[[gnu::noinline]] void showDepartureMessage(MonitorUnit& m) {
    showStationMessage(m, kPanelDepartureMark, kPanelDepartureStation);
    m.departureShown = true;
}

// Fires once per departure (the door closing clears departureShown), in the
// first frame above 30 km/h.
void updateNextStopMessage(MonitorUnit& m, float speed) {
    if (static_cast<double>(speed) > kDepartureSpeedKmh && !m.departureShown) {
        showDepartureMessage(m);
    }
}

// The clock, the distance counter, the emergency-brake lamp and the per-car
// status, in this order.
void updateDisplays(MonitorUnit& m, int32_t* panel, int32_t now, double location) {
    updateClock(m, now);
    updateDistance(m, location);
    updateEmergencyLamp(m, panel);
    m.updateCarStatus();
}
} // namespace

// The frame's state is read once for the lamps and displays: the writes into
// the panel would otherwise make the compiler read it again after each. The
// station messages read it afresh after the per-car status, which is out of
// line, so no value has to be kept across that call.
void MonitorUnit::elapse(int32_t* framePanel, int32_t* frameSound) {
    panel = framePanel;
    sound = frameSound;
    const VehicleState state = *vehicleState;
    updateCurrentLamps(*this, framePanel, state.current);
    updateSpeedStepLamps(*this, framePanel, master->speedStep);
    updateDisplays(*this, framePanel, state.time, state.location);
    updateApproachAnnouncement(*this, vehicleState->location);
    updateNextStopMessage(*this, vehicleState->speed);
    if (alarmAcknowledged) {
        checkAcknowledgedAlarm();
    } else {
        checkSpeedAlarm();
    }
}

} // namespace lumorax
