#include "protection/Doors.h"

#include <cmath>

#include "controls/KeyDispatch.h"
#include "controls/StopSequence.h"
#include "monitor/UniformDraw.h"
#include "plugin/ATSmaster.h"

namespace lumorax {

namespace {
using namespace doorSlots;

constexpr int32_t kSideCodeSide0 = -1; // the one-side codes
constexpr int32_t kSideCodeSide1 = 1;

constexpr int32_t kSecondSideDelayMs = 5000; // second side after the first
constexpr int32_t kDoorSoundDelayMs = 5000;  // door-open sound after an opening
constexpr int32_t kFirstChimeDelayMs = 750;  // after the last lamp goes out
constexpr int32_t kSecondChimeDelayMs = 900; // plus 2 ms per rand100 step
constexpr int32_t kChimeStepMs = 2;
constexpr int32_t kKeyCloseDelayMs = 3500; // key 10: lamps start to go out

constexpr int32_t kOpening = 0;
constexpr int32_t kClosing = 1;

bool twoSided(DoorSides sides) {
    return sides.second != kNoSide;
}
} // namespace

DoorSides openingSides(int32_t code) {
    switch (code) {
    case -1:
        return {0, kNoSide};
    case 1:
        return {1, kNoSide};
    case 2:
    case 3:
        return {1, 0};
    case -2:
    case -3:
        return {0, 1};
    default:
        return {kNoSide, kNoSide};
    }
}

DoorSides closingSides(int32_t code) {
    switch (code) {
    case 1:
        return {1, kNoSide};
    case 2:
    case -3:
        return {1, 0};
    case -2:
    case 3:
        return {0, 1};
    default: // -1, 0 and every unknown code
        return {0, kNoSide};
    }
}

// DoorOpen (0, 0, true), DoorClose (1, 0, true), key 10 (1, 3500, false),
// key 11 (0, 0, false); between frames.
void ATSmaster::doorEvent(int32_t closing, int32_t delay, bool chime) {
    const int32_t now = vehicleState.time;
    if (closing == kClosing) {
        monitor.doorRoutine(kClosing, addSaturatedMs(now, delay), chime);
        atsUnit.limitMode = false;
    } else if (closing == kOpening) {
        eventQueue.clear();
        monitor.doorRoutine(kOpening, now, chime);
        if (atsMode == kOwnProtectionMode) {
            atsUnit.doorOpenedOwnMode();
        } else {
            atsUnit.resetLimit();
        }
    }
}

// Key dispatch, for keys 9 to 11 pressed and key 9 released on the normal
// screen; between frames. The keys work side 1 when the route runs towards
// decreasing positions, else side 0. The code left for the host's next
// movement is taken from the sides as they stand after the movement: the
// opening of key 11 may apply a route change, which decides the sides anew.
void ATSmaster::doorKey(int32_t key, bool pressed) {
    const bool swapped = monitor.sidesSwapped;
    const int32_t side = swapped ? 1 : 0;
    const bool control = monitor.driverDoorControl == 1;
    const bool atRest = vehicleState.speed == 0.0f;
    const bool sideClosed = MonitorUnit::testBit(monitor.doorsClosedBits, side);
    const int32_t ownSideCode = swapped ? kSideCodeSide1 : kSideCodeSide0;
    const auto otherSideCode = [this] {
        return monitor.sidesSwapped ? kSideCodeSide0 : kSideCodeSide1;
    };

    if (key == cabKey::kDoorHold) {
        if (!pressed) {
            outputQueue.setSound(kSoundDoorKeyHold, kSoundStop);
        } else if (control && atRest) {
            outputQueue.setSound(kSoundDoorKeyHold, kSoundLoop);
        }
        return;
    }
    if (!pressed || !control || !atRest) {
        return;
    }
    if (key == cabKey::kDoorClose && !sideClosed) {
        monitor.closeSideCode = ownSideCode;
        outputQueue.setSound(kSoundOpenKey, kSoundStop);
        outputQueue.setSound(kSoundCloseKey, kSoundPlayOnce);
        doorEvent(kClosing, kKeyCloseDelayMs, false);
        // The host's next closing works the other side.
        monitor.closeSideCode = otherSideCode();
    } else if (key == cabKey::kDoorOpen && sideClosed) {
        monitor.openSideCode = ownSideCode;
        outputQueue.setSound(kSoundCloseKey, kSoundStop);
        outputQueue.setSound(kSoundOpenKey, kSoundPlayOnce);
        doorEvent(kOpening, 0, false);
        monitor.openSideCode = otherSideCode();
    }
}

// doorEvent, between frames; `t` is the ms at which the first side starts to
// move, `chime` only counts at a closing.
void MonitorUnit::doorRoutine(int32_t closing, int32_t t, bool chime) {
    const int32_t secondStart = addSaturatedMs(t, kSecondSideDelayMs);
    if (closing == kClosing) {
        const DoorSides sides = closingSides(closeSideCode);
        int32_t first = 0;
        int32_t second = 0;
        // The second side's lamps draw their delays before the first side's.
        if (twoSided(sides)) {
            second = scheduleDoorLamps(kClosing, sides.second, secondStart);
        }
        first = scheduleDoorLamps(kClosing, sides.first, t);
        const int32_t last = first > second ? first : second;
        if (doorsClosedBits == packBits({true, true})) {
            departureShown = false;
            events->add(last, kOnce, kPanelPilotLamp, 1, true);
            if (chime) {
                this->chime(addSaturatedMs(last, kFirstChimeDelayMs));
                UniformDraw rand100(0, 99);
                const int32_t r = rand100(rng);
                this->chime(addSaturatedMs(last, kSecondChimeDelayMs + kChimeStepMs * r));
            }
            events->remove(doorSoundEvent);
            doorSoundEvent = kNoEvent;
            output->setSound(kSoundDoorOpen, kSoundStop);
        }
    } else if (closing == kOpening) {
        const DoorSides sides = openingSides(openSideCode);
        if (twoSided(sides)) {
            scheduleDoorLamps(kOpening, sides.second, secondStart);
        }
        if (sides.first != kNoSide) {
            scheduleDoorLamps(kOpening, sides.first, t);
        }
        events->add(t, kOnce, kPanelPilotLamp, 0, true);
        if (routeChangePending) {
            applyRouteChange();
        }
        if (std::fabs(vehicleState->location - distanceOrigin) > kStopAdvanceDistanceM ||
            distanceOrigin == 0.0) {
            advanceStop();
        }
        if (doorSoundEvent == kNoEvent) {
            doorSoundEvent = events->add(addSaturatedMs(t, kDoorSoundDelayMs), kOnce,
                                         -kSoundDoorOpen, kSoundLoop, true);
        }
    } else {
        return;
    }
    distanceOrigin = vehicleState->location;
}

} // namespace lumorax
