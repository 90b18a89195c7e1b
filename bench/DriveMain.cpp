// Drives one workload once, for bench/callgrind.sh: callgrind counts the
// instructions of ATSmaster::Elapse (or of the floor) and the script divides
// them by the frame count printed here. Instruction counts do not depend on
// the machine's load, unlike the timings of lumorax_bench.
//   lumorax_drive demo            the scripted demo route, once
//   lumorax_drive steady [N]      N steady running frames
//   lumorax_drive busy [N]        N busy frames, each after a host door closing
//   lumorax_drive pending500 [N]  N busy frames with 500 Events pending at each
//   lumorax_drive floor-steady [N], floor-busy [N], floor-pending500 [N]
//                                 the floors of those frames
// Besides the frame count it prints the Events that one such frame performs.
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
    int32_t performed = -1; // Events one frame performs, known to the floor modes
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
    } else if (std::strcmp(mode, "pending500") == 0) {
        prepareManyPending(d);
        startCounting();
        for (long i = 0; i < n; ++i) {
            doorCloseBetweenFrames(d);
            busyFrame(d);
        }
        frames = n;
    } else if (std::strcmp(mode, "floor-steady") == 0) {
        prepareSteady(d);
        const FrameCensus census = takeCensus(d, kFrameMs);
        performed = census.eventsPerformed;
        frames = floorFrames(census, n, kFrameMs);
    } else if (std::strcmp(mode, "floor-busy") == 0 || std::strcmp(mode, "floor-pending500") == 0) {
        if (std::strcmp(mode, "floor-busy") == 0) {
            prepareBusy(d);
        } else {
            prepareManyPending(d);
        }
        doorCloseBetweenFrames(d);
        const FrameCensus census = takeCensus(d, kBusyFrameGapMs);
        performed = census.eventsPerformed;
        frames = floorFrames(census, n, kBusyFrameGapMs);
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode);
        return 2;
    }
    std::printf("frames %ld\n", frames);
    if (performed >= 0) {
        std::printf("performed %d\n", performed);
    }
    return 0;
}
