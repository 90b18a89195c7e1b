#include "protection/AtsUnit.h"

#include <cmath>
#include <limits>

#include "output/EventQueue.h"
#include "output/OutputQueue.h"
#include "output/SimTime.h"
#include "plugin/ATSmaster.h"
#include "protection/ProtectionLamps.h"

namespace lumorax {

namespace {
constexpr double kNoLimitKmh = 130.0;   // speedLimit when no line limit is in force
constexpr int32_t kStopDelayArmed = -1; // stopDelay: the next own-mode door opening stops

// Speed steps.
constexpr int32_t kStepStop = 0;
constexpr int32_t kStepTop = 5;
constexpr int32_t kHighestStepThatStops = 3; // a door opening at step 4 or 5 schedules no stop
constexpr int32_t kMismatchStep = 3;         // held while the pattern check found a mismatch

// Approach kinds of a type-100 beacon, and the distances (m to the signal)
// that pick one when the beacon leaves it open.
constexpr int32_t kKindFar = 1;
constexpr int32_t kKindMiddle = 2;
constexpr int32_t kKindNear = 3;
constexpr double kNearBelowM = 45.0;
constexpr double kMiddleBelowM = 100.0;
constexpr int32_t kNoChange = -1; // approach table: the step stays

constexpr int32_t kBlinkPeriodMs = 1000; // both blinking lamps repeat every 1000 ms
constexpr int32_t kBlinkHalfMs = 500;    // the second write of a pair comes 500 ms later

// Step of the limit table for a line speed limit in km/h. Anything that is not
// at least 6 km/h, a NaN included, stops.
int32_t stepForLimit(double limitKmh) {
    if (limitKmh >= 71.0) {
        return 5;
    }
    if (limitKmh >= 51.0) {
        return 4;
    }
    if (limitKmh >= 31.0) {
        return 3;
    }
    if (limitKmh >= 21.0) {
        return 2;
    }
    if (limitKmh >= 6.0) {
        return 1;
    }
    return kStepStop;
}

// The point past which an approach is over: `distance` m beyond `location`.
// A distance that is not a finite number gives no such point (the sum would be
// NaN or infinite, which no location passes in a meaningful way), so nothing
// is left pending.
double reevaluationPoint(double location, double distance) {
    const double point = location + distance;
    return std::isfinite(point) ? point : AtsUnit::kNothingPending;
}

// Step an approach beacon sets, by the aspect of its signal and the kind.
int32_t approachStep(int32_t signal, int32_t kind) {
    switch (signal) {
    case 0:
        return kind == kKindFar ? 2 : (kind == kKindMiddle ? 1 : 0);
    case 1:
        return kind == kKindFar ? 3 : kNoChange;
    case 2:
        return 4;
    default:
        return kNoChange;
    }
}
} // namespace

AtsUnit::AtsUnit()
    : master(nullptr), vehicleState(nullptr), output(nullptr), events(nullptr), atsModeRef(nullptr),
      expectedPattern(0), patternWarningEventA(0), patternWarningEventB(0), patternMismatch(false),
      reevaluateLocation(0.0), lastAspect(0), forcedStop(false), stopDelay(0), stopEventId(0),
      beaconLampEventA(0), beaconLampEventB(0), speedLimit(kNoLimitKmh), limitMode(false) {}

// The car count is handed over with the links but nothing here needs it.
void AtsUnit::setUp(ATSmaster* owner, int32_t /*cars*/, VehicleState* state,
                    OutputQueue* outputQueue, EventQueue* eventQueue, int32_t* atsMode) {
    master = owner;
    vehicleState = state;
    output = outputQueue;
    events = eventQueue;
    atsModeRef = atsMode;
    stopDelay = kStopDelayArmed;
    patternMismatch = false;
}

// The railway's own table. Called by SetSignal in the own mode, by the
// re-evaluation in elapse, by type-106 beacons and at own-mode door openings.
void AtsUnit::applyOwnAspect(int32_t aspect) {
    lastAspect = aspect;
    int32_t step = kStepTop;
    if (forcedStop) {
        step = kStepStop;
    } else {
        switch (aspect) {
        case 0: // The routes built for this plug-in expect step 2 at aspect 0:
        case 1: // their type-100 beacons lower it to 1 and 0 close to the signal.
            step = 2;
            break;
        case 2:
            step = 3;
            break;
        case 3:
            step = 4;
            break;
        default:
            step = kStepTop;
            break;
        }
    }
    if (limitMode) {
        step = stepForLimit(speedLimit);
    }
    if (patternMismatch) {
        step = kMismatchStep;
    }
    master->speedStep = step;
    // A fresh evaluation overrides a door opening's stop that has not yet
    // been performed; the id is kept, it can never match again once gone.
    events->remove(stopEventId);
}

// The default table; forcedStop, the limit and the pattern hold do not apply
// here, and a pending stop Event stays.
void AtsUnit::applyDefaultAspect(int32_t aspect) {
    lastAspect = aspect;
    int32_t step = kStepStop;
    switch (aspect) {
    case 2:
        step = 2;
        break;
    case 3:
    case 4:
        step = 3;
        break;
    case 5:
    case 6:
        step = 4;
        break;
    case 7:
    case 8:
    case 9:
        step = 5;
        break;
    default:
        step = kStepStop;
        break;
    }
    master->speedStep = step;
}

// From elapse while a point is pending: once the train is strictly beyond the
// signal an approach or limit beacon named, the step comes from the last
// aspect again.
void AtsUnit::reevaluatePastPoint() {
    if (vehicleState->location > reevaluateLocation) {
        reevaluateLocation = kNothingPending;
        if (*atsModeRef == kOwnProtectionMode) {
            applyOwnAspect(lastAspect);
        } else {
            applyDefaultAspect(lastAspect);
        }
    }
}

// Door opening in the own mode, after the door routine has dropped the
// clearable Events: the step drops to 0 in the next frame unless it is above 3
// or a type-103 beacon asked to skip this one opening.
void AtsUnit::doorOpenedOwnMode() {
    speedLimit = kNoLimitKmh;
    applyOwnAspect(lastAspect);
    if (stopDelay == kStopDelayArmed && master->speedStep <= kHighestStepThatStops) {
        // Due 1 ms before the latest frame's time, so the next Elapse performs it.
        stopEventId = events->addToTarget(addSaturatedMs(vehicleState->time, -1), kOnce,
                                          &master->speedStep, kStepStop, true);
    }
    stopDelay = kStopDelayArmed;
}

// Door opening in the default mode; the step stays.
void AtsUnit::resetLimit() {
    speedLimit = kNoLimitKmh;
    stopDelay = kStopDelayArmed;
}

// Type-100 beacon (between frames): `distance` m to the signal, `kind` 1 far,
// 2 middle, 3 near, or any other value to derive it from the distance. A NaN
// distance compares below nothing and counts as far.
void AtsUnit::signalApproach(int32_t signal, float distance, int32_t kind) {
    reevaluateLocation = reevaluationPoint(vehicleState->location, static_cast<double>(distance));
    if (kind != kKindFar && kind != kKindMiddle && kind != kKindNear) {
        const double d = static_cast<double>(distance);
        if (d < kNearBelowM) {
            kind = kKindNear;
        } else if (d < kMiddleBelowM) {
            kind = kKindMiddle;
        } else {
            kind = kKindFar;
        }
    }
    const int32_t step = approachStep(signal, kind);
    if (step != kNoChange) {
        master->speedStep = step;
    }
}

// Type-121 beacon (between frames): caps the step by kind and the signal's
// aspect; a lower step stays.
void AtsUnit::limitBeacon(int32_t kind, double distance, int32_t signal) {
    reevaluateLocation = reevaluationPoint(vehicleState->location, distance);
    int32_t& step = master->speedStep;
    auto capAt = [&step](int32_t cap) {
        if (step > cap) {
            step = cap;
        }
    };
    switch (kind) {
    case 1:
        if (signal < 2) {
            capAt(2);
        } else if (signal < 5) {
            capAt(4);
        }
        break;
    case 2:
        if (signal < 2) {
            capAt(1);
        }
        break;
    case 3:
        if (signal < 2) {
            step = kStepStop;
        }
        break;
    default:
        break;
    }
}

// Type-105 beacon (between frames). A new start first removes the pair that is
// running, so the stop that follows always reaches every blink started.
void AtsUnit::setBeaconLamp(int32_t mode) {
    if (mode == beaconLamp::kBlinking || mode == beaconLamp::kSteady) {
        if (beaconLampEventA != kNoEvent || beaconLampEventB != kNoEvent) {
            events->remove(beaconLampEventA);
            events->remove(beaconLampEventB);
        }
        const int32_t now = vehicleState->time;
        const int32_t second =
            mode == beaconLamp::kBlinking ? beaconLamp::kAlternate : beaconLamp::kLit;
        beaconLampEventB = events->add(addSaturatedMs(now, kBlinkHalfMs), kBlinkPeriodMs,
                                       beaconLamp::kPanel, second, true);
        beaconLampEventA =
            events->add(now, kBlinkPeriodMs, beaconLamp::kPanel, beaconLamp::kLit, true);
        return;
    }
    if (beaconLampEventA != kNoEvent && beaconLampEventB != kNoEvent) {
        events->remove(beaconLampEventA);
        events->remove(beaconLampEventB);
        beaconLampEventA = kNoEvent;
        beaconLampEventB = kNoEvent;
    }
    output->setPanel(beaconLamp::kPanel, beaconLamp::kOff);
}

// Called by ATSmaster::checkPattern between frames. Once started the warning
// is taken as running while its first id is recorded, even after a door
// opening dropped its Events.
void AtsUnit::setPatternWarning(bool on) {
    if (on) {
        if (patternWarningEventA == kNoEvent) {
            const int32_t now = vehicleState->time;
            patternWarningEventA = events->add(now, kBlinkPeriodMs, patternWarning::kPanel,
                                               patternWarning::kFirst, true);
            patternWarningEventB =
                events->add(addSaturatedMs(now, kBlinkHalfMs), kBlinkPeriodMs,
                            patternWarning::kPanel, patternWarning::kSecond, true);
        }
        return;
    }
    if (patternWarningEventA != kNoEvent) {
        events->remove(patternWarningEventA);
        events->remove(patternWarningEventB);
        output->setPanel(patternWarning::kPanel, patternWarning::kOff);
        patternWarningEventB = kNoEvent;
        patternWarningEventA = kNoEvent;
    }
}

} // namespace lumorax
