// Per-car status animation, run once per frame by updateDisplays after the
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
} // namespace

void MonitorUnit::updateCarStatus() {
    const int32_t now = vehicleState->time;
    const float c = vehicleState->current;
    const bool flowing = c != 0.0f; // a NaN current counts as flowing
    // Never beyond panel slot 255; nothing at all for a count of 0 or less.
    const int32_t animated = std::min(cars, kMaxAnimatedCars);
    int32_t* const status = panel + kPanelCarStatusFirst;
    // A car at rest with the current (idle while none flows, active while it
    // flows) or fixed draws nothing and stays; most frames every car is such
    // a car, so they are passed over with one comparison each.
    int32_t changing = 0;
    if (flowing) {
        // Idle and the two transitions change; fixed and active stay.
        while (changing<animated&& static_cast<uint32_t>(status[changing]) -
                        kStatusIdle> static_cast<uint32_t>(kStatusTransitionB - kStatusIdle)) {
            ++changing;
        }
    } else {
        // The transitions and active change; fixed and idle stay.
        while (changing < animated && status[changing] <= kStatusIdle) {
            ++changing;
        }
    }
    if (changing == animated) {
        carStatusStamp = now; // no car is waiting in a transition
        return;
    }

    UniformDraw rand100(0, 99);
    const int32_t e = elapsedMs(now, carStatusStamp);
    int32_t waiting = 0;
    for (int32_t i = changing; i < animated; ++i) {
        int32_t& s = status[i];
        if (s <= kStatusFixed) {
            continue;
        }
        if (s == kStatusIdle) {
            if (flowing) {
                const int32_t r = rand100(rng);
                if (r > kIdleStartDraw || e > kIdleFollowMs) {
                    s = transitionPicture(rand100(rng));
                }
            }
        } else if (s == kStatusTransitionA || s == kStatusTransitionB) {
            const int32_t r = rand100(rng);
            if (r < e / 10 && e > kTransitionMinMs) {
                s = flowing ? kStatusActive : kStatusIdle;
            } else {
                ++waiting;
            }
        } else if (c == 0.0f) { // active: leaves only when no current flows
            s = transitionPicture(rand100(rng));
        }
    }
    if (waiting == 0) {
        carStatusStamp = now;
    }
}

} // namespace lumorax
