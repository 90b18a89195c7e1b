// lumorax_frame_timer: the steady and the busy frame of bench/ timed with the
// same plain clock in any build, so that the WebAssembly build under node and
// the native 64-bit build can be set side by side (frame-ratio.sh). Prints
// "steady NS" and "busy NS": nanoseconds per frame, the median of the
// repetitions. Send stderr away: every Event performed writes a line there.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/Scenarios.h"

namespace {

using namespace lumorax::bench;
using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 5;
constexpr int kSteadyFrames = 200000;
constexpr int kBusyFrames = 2000;
constexpr int32_t kTimeHeadroomMs = 1500000000; // a fresh drive before int32 ms overflow

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double steadyNs() {
    auto d = std::make_unique<Driver>();
    prepareSteady(*d);
    int32_t sink = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kSteadyFrames; ++i) {
        sink += d->tick(kFrameMs).brake;
    }
    const auto end = Clock::now();
    std::fprintf(stdout, "%s", sink == -1 ? " " : "");
    return std::chrono::duration<double, std::nano>(end - start).count() / kSteadyFrames;
}

// The door closing before each busy frame is not timed.
double busyNs() {
    auto d = std::make_unique<Driver>();
    prepareBusy(*d);
    Clock::duration total{};
    int32_t sink = 0;
    for (int i = 0; i < kBusyFrames; ++i) {
        if (d->state.time > kTimeHeadroomMs) {
            d = std::make_unique<Driver>();
            prepareBusy(*d);
        }
        doorCloseBetweenFrames(*d);
        const auto start = Clock::now();
        sink += busyFrame(*d).brake;
        total += Clock::now() - start;
    }
    std::fprintf(stdout, "%s", sink == -1 ? " " : "");
    return std::chrono::duration<double, std::nano>(total).count() / kBusyFrames;
}

} // namespace

int main() {
    std::vector<double> steady;
    std::vector<double> busy;
    for (int r = 0; r < kRepetitions; ++r) {
        steady.push_back(steadyNs());
        busy.push_back(busyNs());
    }
    std::printf("steady %.1f\nbusy %.1f\n", median(steady), median(busy));
    return 0;
}
