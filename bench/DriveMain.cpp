// Drives one workload once, for bench/callgrind.sh: callgrind counts the
// instructions of ATSmaster::Elapse (or of the floor) and the script divides
// them by the frame count printed here. Instruction counts do not depend on
// the machine's load, unlike the timings of lumorax_bench.
//   lumorax_drive demo            the scripted demo route, once
//   lumorax_drive steady [N]      N steady running frames
//   lumorax_drive busy [N]        N busy frames, each after a host door closing
//   lumorax_drive floor-steady [N], floor-busy [N]   the floors of those frames
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#endif

#include "bench/Floor.h"
#include "bench/Scenarios.h"

namespace {
using namespace lumorax;
using namespace lumorax::bench;

constexpr long kDefaultFrames = 10000;

// The set-up runs frames too; only the frames after it are to be counted.
// Outside valgrind this does nothing.
void startCounting() {
    CALLGRIND_ZERO_STATS;
}

long floorFrames(const FrameCensus& census, long n, int32_t stepMs) {
    FloorFrame floor(census);
    VehicleState state{};
    int32_t panel[kHostSlotCount] = {};
    int32_t sound[kHostSlotCount] = {};
    for (long i = 0; i < n; ++i) {
        state.time += stepMs;
        floor.run(state, panel, sound);
    }
    return n;
}
} // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "demo";
    const long n = argc > 2 ? std::strtol(argv[2], nullptr, 10) : kDefaultFrames;
    long frames = 0;
    Driver d;
    if (std::strcmp(mode, "demo") == 0) {
        setUpVehicle(d);
        startCounting();
        frames = static_cast<long>(driveDemoRoute(d).frames);
    } else if (std::strcmp(mode, "steady") == 0) {
        prepareSteady(d);
        startCounting();
        for (long i = 0; i < n; ++i) {
            d.tick(kFrameMs);
        }
        frames = n;
    } else if (std::strcmp(mode, "busy") == 0) {
        prepareBusy(d);
        startCounting();
        for (long i = 0; i < n; ++i) {
            doorCloseBetweenFrames(d);
            busyFrame(d);
        }
        frames = n;
    } else if (std::strcmp(mode, "floor-steady") == 0) {
        prepareSteady(d);
        frames = floorFrames(takeCensus(d, kFrameMs), n, kFrameMs);
    } else if (std::strcmp(mode, "floor-busy") == 0) {
        prepareBusy(d);
        doorCloseBetweenFrames(d);
        frames = floorFrames(takeCensus(d, kBusyFrameGapMs), n, kBusyFrameGapMs);
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode);
        return 2;
    }
    std::printf("frames %ld\n", frames);
    return 0;
}
