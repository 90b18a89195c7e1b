// Panel and sound slots refreshed by MonitorUnit::elapse every frame, grouped
// by the display they drive.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "output/OutputQueue.h"

namespace lumorax::refresh {

// Motor-current lamps (direct).
constexpr int32_t kPanelCurrentFalling = 104; // positive and lower than before
constexpr int32_t kPanelCurrentNegative = 107;

// Speed-step lamps (direct).
constexpr int32_t kPanelStepInForce = 120;   // a step above 0
constexpr int32_t kPanelStepKnown = 124;     // one of the steps 1..5
constexpr int32_t kPanelStepStop = 126;      // step 0 or below
constexpr int32_t kPanelStepOther = 130;     // none of the steps 1..5
constexpr int32_t kPanelStepFirst = 131;     // 131..135: steps 1..5
constexpr int32_t kPanelStepIndicator = 165; // step + 1, 0 in standby
constexpr int32_t kHighestStep = 5;

// Clock digits (queued).
constexpr int32_t kPanelHoursTens = 154;
constexpr int32_t kPanelHoursUnits = 155;
constexpr int32_t kPanelMinutesTens = 156;
constexpr int32_t kPanelMinutesUnits = 157;

// Distance counter digits (queued while driven).
constexpr int32_t kPanelDistanceTensKm = 158;
constexpr int32_t kPanelDistanceKm = 159;
constexpr int32_t kPanelDistanceHundredsM = 160;
constexpr int32_t kBlankDigit = 10;

// Emergency-brake lamp (direct).
constexpr int32_t kPanelEmergency = 164;

// Station messages (queued, restored by Events).
constexpr int32_t kPanelNextStop = 203;
constexpr int32_t kPanelDepartureMark = 204;
constexpr int32_t kPanelDepartureStation = 205;
constexpr int32_t kPanelApproachMark = 206;
constexpr int32_t kPanelApproachStation = 207;
constexpr int32_t kSoundApproachChime = 231;

constexpr int32_t kMessageMs = 5000;     // a message shows this long
constexpr int32_t kSecondChimeMs = 1000; // the chime sounds again after this
constexpr double kDepartureSpeedKmh = 30.0;

// The digit writes of a display as last worked out, with the value they were
// worked out from (whole minutes of the clock, whole 100 m of the distance
// counter). The refresh queues the writes every frame, whole; it works the
// digits out again only when that value changes, which is once a minute or
// once in 100 m, not once a frame.
template <size_t N> struct DigitMemo {
    static constexpr int32_t kNone = INT32_MIN; // no value worked out yet: no minute or
                                                // 100 m count is ever this
    int32_t from;
    QueuedWrite writes[N]; // the display's slots in queued order, each with its digit
};

// The memos before the first refresh; the digits are worked out by it.
constexpr DigitMemo<4> clockMemo() {
    return {DigitMemo<4>::kNone,
            {OutputQueue::panelWrite(kPanelHoursTens, 0),
             OutputQueue::panelWrite(kPanelHoursUnits, 0),
             OutputQueue::panelWrite(kPanelMinutesTens, 0),
             OutputQueue::panelWrite(kPanelMinutesUnits, 0)}};
}

// The distance counter's memo, with the distances (m since the origin) whose
// count of whole 100 m is the one its digits were worked out from: from
// lowM up to, not including, highM. A frame within them queues the digits
// without working out the count again. Empty before the first count, so no
// distance (and no NaN) falls within it then.
struct DistanceMemo {
    DigitMemo<3> digits;
    double lowM;
    double highM;
};

constexpr DistanceMemo distanceMemo() {
    return {{DigitMemo<3>::kNone,
             {OutputQueue::panelWrite(kPanelDistanceTensKm, 0),
              OutputQueue::panelWrite(kPanelDistanceKm, 0),
              OutputQueue::panelWrite(kPanelDistanceHundredsM, 0)}},
            0.0,
            0.0};
}

} // namespace lumorax::refresh
