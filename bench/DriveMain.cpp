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
// Besides the frame count it prints the Events performed per frame, counted
// before each frame, outside the part that callgrind counts.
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
    long performed = -1; // Events performed in the frames run; -1: not counted
    Driver d;
    if (std::strcmp(mode, "demo") == 0) {
        setUpVehicle(d);
        startCounting();
        frames = static_cast<long>(driveDemoRoute(d).frames);
    } else if (std::strcmp(mode, "steady") == 0) {
        prepareSteady(d);
        startCounting();
        performed = 0;
        for (long i = 0; i < n; ++i) {
            performed += performancesDue(d.master->eventQueue, d.state.time + kFrameMs);
            d.tick(kFrameMs);
        }
        frames = n;
    } else if (std::strcmp(mode, "busy") == 0 || std::strcmp(mode, "pending500") == 0) {
        if (std::strcmp(mode, "busy") == 0) {
            prepareBusy(d);
        } else {
            prepareManyPending(d);
        }
        startCounting();
        performed = 0;
        for (long i = 0; i < n; ++i) {
            doorCloseBetweenFrames(d);
            performed += performancesDue(d.master->eventQueue, d.state.time + kBusyFrameGapMs);
            busyFrame(d);
        }
        frames = n;
    } else if (std::strcmp(mode, "floor-steady") == 0) {
        prepareSteady(d);
        frames = floorFrames(takeCensus(d, kFrameMs), n, kFrameMs);
    } else if (std::strcmp(mode, "floor-busy") == 0 || std::strcmp(mode, "floor-pending500") == 0) {
        if (std::strcmp(mode, "floor-busy") == 0) {
            prepareBusy(d);
        } else {
            prepareManyPending(d);
        }
        doorCloseBetweenFrames(d);
        frames = floorFrames(takeCensus(d, kBusyFrameGapMs), n, kBusyFrameGapMs);
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode);
        return 2;
    }
    std::printf("frames %ld\n", frames);
    if (performed >= 0 && frames > 0) {
        std::printf("performed %.2f per frame\n", static_cast<double>(performed) / frames);
    }
    return 0;
}
