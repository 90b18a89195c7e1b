#include "controls/StopSequence.h"

#include <cstdlib>

#include "monitor/MonitorUnit.h"
#include "monitor/UniformDraw.h"
#include "output/Event.h"
#include "output/EventQueue.h"
#include "output/OutputQueue.h"

namespace lumorax {

namespace {
using namespace stopSlots;
constexpr int32_t kPanelLastSlot = 255;

constexpr int32_t kDoorLampDelayStepMs = 2; // a lamp's delay is 2 ms per rand100 step

constexpr int32_t kSixCars = 6;
constexpr int32_t kThreeCars = 3;
} // namespace

// Door routine at an opening (and applyRouteChange), between frames.
void MonitorUnit::advanceStop() {
    previousStation = nextStation;
    if (!route.empty()) {
        nextStation = route.front();
        route.erase(route.begin());
    } else {
        nextStation = 0;
    }
    output->setPanel(kPanelPreviousStation, previousStation);
    output->setPanel(kPanelNextStation, nextStation);
    const double distance = stopDistance();
    if (distance > kAnnounceBeforeStopM) {
        announceLocation = vehicleState->location + distance - kAnnounceBeforeStopM;
    }
    setDisplayStandby(false);
}

// Door routine at an opening while a beacon has announced a new route, between frames.
void MonitorUnit::applyRouteChange() {
    output->setPanel(kPanelRouteDisplayA, pendingDisplayA);
    output->setPanel(kPanelRouteDisplayB, pendingDisplayB);
    route = pendingRoute;
    pendingRoute.clear();
    advanceStop();
    routeChangePending = false;
    sidesSwapped = false;
    // The direction is decided only before the first frame, and only when a
    // second entry exists to compare with: with one entry left there is no
    // direction to read.
    if (vehicleState->time != 0 || route.size() < 2) {
        return;
    }
    if (stationAt(route[0]) > stationAt(route[1])) {
        sidesSwapped = true;
        // The door-cut lamp is lit at a route change that runs towards
        // decreasing positions.
        if (cars == kSixCars) {
            output->setPanel(doorCutSwitch::kPanel, 1);
        } else if (cars == kThreeCars) {
            UniformDraw rand2(0, 1);
            if (rand2(rng) == 1) {
                output->setPanel(doorCutSwitch::kPanel, 1);
            }
        }
    }
}

// Door routine, for each side that moves, between frames. Returns the time
// (ms) of the side's last lamp change, or `time` when no lamp changes.
int32_t MonitorUnit::scheduleDoorLamps(int32_t closing, int32_t side, int32_t time) {
    UniformDraw rand100(0, 99);
    int32_t latest = 0;
    const int64_t lamps = static_cast<int64_t>(cars) - doorCut;
    const int64_t firstSlot =
        doorLamps::kPanelBase + static_cast<int64_t>(doorLamps::kSideStride) * side;
    for (int64_t i = 0; i < lamps; ++i) {
        // A car whose lamp would lie past the panel gets no lamp; slots rise
        // with the car, so neither does any car after it.
        if (firstSlot + i > kPanelLastSlot || firstSlot + i < 0) {
            break;
        }
        const int32_t d = kDoorLampDelayStepMs * rand100(rng);
        events->add(addSaturatedMs(time, d), kOnce, static_cast<int32_t>(firstSlot + i),
                    1 - closing, true);
        if (d > latest) {
            latest = d;
        }
    }
    doorsClosedBits = setBit(doorsClosedBits, side, closing);
    return addSaturatedMs(time, latest);
}

// Metres between the last and the next stop, from the station table.
double MonitorUnit::stopDistance() const {
    const int64_t gap = static_cast<int64_t>(stationAt(nextStation)) - stationAt(previousStation);
    return static_cast<double>(gap < 0 ? -gap : gap);
}

} // namespace lumorax
