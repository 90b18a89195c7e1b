// Per-car status animation, run once per frame by MonitorUnit::elapse after the
// frame's panel array is stored. The status of each car is read back from the
// host's panel and changed there in place; the host keeps its array between
// frames.
#include "monitor/CarStatus.h"

#include <algorithm>
#include <limits>

#include "monitor/Formation.h"
#include "monitor/MonitorUnit.h"
#include "monitor/UniformDraw.h"
#include "output/SimTime.h"

namespace lumorax {

namespace {
using namespace carstatus;
using formation::kPanelCarStatusFirst;
using formation::kStatusActive;
using formation::kStatusFixed;
using formation::kStatusIdle;
using formation::kStatusTransitionA;
using formation::kStatusTransitionB;

int32_t transitionPicture(int32_t draw) {
    return draw < kPictureSplitDraw ? kStatusTransitionA : kStatusTransitionB;
}

// A car that draws nothing and keeps its status this frame: a fixed one, or
// one at rest with the current (active while it flows, idle while none does).
bool atRest(int32_t s, bool flowing) {
    return s <= kStatusFixed || (flowing ? s >= kStatusActive : s == kStatusIdle);
}

// The draws and new statuses of cars first..count-1, the first of which is
// not at rest. Out of line: in most frames every car is at rest, so this is
// not called, and the pass over the cars then saves no registers for it.
[[gnu::noinline]] void animateCars(MonitorUnit& m, int32_t* status, int32_t first, int32_t count) {
    UniformDraw rand100(0, 99);
    const int32_t now = m.vehicleState->time;
    const float c = m.vehicleState->current;
    const bool flowing = c != 0.0f; // a NaN current counts as flowing
    const int32_t e = elapsedMs(now, m.carStatusStamp);
    int32_t waiting = 0;
    for (int32_t i = first; i < count; ++i) {
        int32_t& s = status[i];
        if (s <= kStatusFixed) {
            continue;
        }
        if (s == kStatusIdle) {
            if (flowing) {
                const int32_t r = rand100(m.rng);
                if (r > kIdleStartDraw || e > kIdleFollowMs) {
                    s = transitionPicture(rand100(m.rng));
                }
            }
        } else if (s == kStatusTransitionA || s == kStatusTransitionB) {
            const int32_t r = rand100(m.rng);
            if (r < e / 10 && e > kTransitionMinMs) {
                s = flowing ? kStatusActive : kStatusIdle;
            } else {
                ++waiting;
            }
        } else if (c == 0.0f) { // active: leaves only when no current flows
            s = transitionPicture(rand100(m.rng));
        }
    }
    if (waiting == 0) {
        m.carStatusStamp = now;
    }
}
} // namespace

void MonitorUnit::updateCarStatus() {
    const bool flowing = vehicleState->current != 0.0f; // a NaN current counts as flowing
    // Never beyond panel slot 255; nothing at all for a count of 0 or less.
    const int32_t animated = std::min(cars, kMaxAnimatedCars);
    int32_t* const status = panel + kPanelCarStatusFirst;
    // The cars at rest before the first that may change are passed over with
    // no draw; they are not waiting in a transition either.
    int32_t first = 0;
    while (first < animated && atRest(status[first], flowing)) {
        ++first;
    }
    if (first < animated) {
        animateCars(*this, status, first, animated);
    } else {
        carStatusStamp = vehicleState->time; // no car is waiting in a transition
    }
}

} // namespace lumorax
