// The cost of a frame against its floor, measured side by side in one run.
// Every frame benchmark has a floor benchmark built from a census of the same
// frame (bench/Floor.h); after the run a summary prints each frame's time as a
// ratio to its floor, and how much of the busy frame the one stderr line per
// performed Event takes.
//
// Run from a Release build with stderr sent away, as bench/PERFORMANCE.md says:
//   build/bench-release/bench/lumorax_bench 2>/dev/null
// When stderr is a terminal the program sends it to /dev/null itself, so the
// Event lines neither flood the screen nor cost a terminal's time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/Floor.h"
#include "bench/Scenarios.h"
#include "plugin/ATSmaster.h"

namespace lumorax::bench {
namespace {

constexpr int32_t kTimeHeadroomMs = 1500000000; // rebuild a drive before int32 ms overflow
// Rebuild the many-pending drive before its waiting Events come due.
constexpr int32_t kManyPendingHeadroomMs = kFarAheadMs / 2;

struct Censuses {
    FrameCensus steady;
    FrameCensus busy;
    FrameCensus manyPending;
    FrameCensus burst;
};

Censuses takeCensuses() {
    Censuses c;
    {
        Driver d;
        prepareSteady(d);
        c.steady = takeCensus(d, kFrameMs);
    }
    {
        Driver d;
        prepareBusy(d);
        doorCloseBetweenFrames(d);
        c.busy = takeCensus(d, kBusyFrameGapMs);
    }
    {
        Driver d;
        prepareManyPending(d);
        doorCloseBetweenFrames(d);
        c.manyPending = takeCensus(d, kBusyFrameGapMs);
    }
    {
        Driver d;
        prepareSteady(d);
        beaconBurst(d);
        c.burst = takeCensus(d, kFrameMs);
    }
    return c;
}

void runFloor(benchmark::State& st, const FrameCensus& census, int32_t stepMs) {
    FloorFrame floor(census);
    VehicleState state{};
    state.speed = kCruiseKmh;
    int32_t panel[kHostSlotCount] = {};
    int32_t sound[kHostSlotCount] = {};
    for (auto _ : st) {
        state.time = state.time < kTimeHeadroomMs ? state.time + stepMs : 0;
        Handles h = floor.run(state, panel, sound);
        benchmark::DoNotOptimize(h);
        benchmark::ClobberMemory();
    }
}

void steadyFrame(benchmark::State& st) {
    auto d = std::make_unique<Driver>();
    prepareSteady(*d);
    for (auto _ : st) {
        if (d->state.time > kTimeHeadroomMs) {
            st.PauseTiming();
            d = std::make_unique<Driver>();
            prepareSteady(*d);
            st.ResumeTiming();
        }
        Handles h = d->tick(kFrameMs);
        benchmark::DoNotOptimize(h);
    }
}

// Each iteration needs a host door closing before its frame, so the frame
// alone is timed by hand; a clock read costs tens of ns against a frame of
// microseconds.
void busyFrames(benchmark::State& st, void (*prepare)(Driver&), int32_t headroomMs) {
    auto d = std::make_unique<Driver>();
    prepare(*d);
    const int32_t rebuildAt = d->state.time + headroomMs;
    for (auto _ : st) {
        if (d->state.time > rebuildAt) {
            d = std::make_unique<Driver>();
            prepare(*d);
        }
        doorCloseBetweenFrames(*d);
        const auto start = std::chrono::steady_clock::now();
        Handles h = busyFrame(*d);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(h);
        st.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void busyFrameBench(benchmark::State& st) {
    busyFrames(st, prepareBusy, kTimeHeadroomMs);
}

void manyPendingBench(benchmark::State& st) {
    busyFrames(st, prepareManyPending, kManyPendingHeadroomMs);
}

void beaconBurstBench(benchmark::State& st) {
    auto d = std::make_unique<Driver>();
    prepareSteady(*d);
    for (auto _ : st) {
        if (d->state.time > kTimeHeadroomMs) {
            st.PauseTiming();
            d = std::make_unique<Driver>();
            prepareSteady(*d);
            st.ResumeTiming();
        }
        beaconBurst(*d);
        Handles h = d->tick(kFrameMs);
        benchmark::DoNotOptimize(h);
    }
}

int64_t gDemoFrames = 0;

void demoDrive(benchmark::State& st) {
    int64_t frames = 0;
    int64_t simulatedMs = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto d = std::make_unique<Driver>();
        setUpVehicle(*d);
        st.ResumeTiming();
        const DemoDriveResult r = driveDemoRoute(*d);
        frames += r.frames;
        simulatedMs += r.simulatedMs;
        gDemoFrames = r.frames;
    }
    st.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    st.counters["simulated_s/s"] =
        benchmark::Counter(static_cast<double>(simulatedMs) / 1000.0, benchmark::Counter::kIsRate);
}

// What Event::Do adds to every performed Event: one line to stderr, flushed.
void stderrLine(benchmark::State& st) {
    for (auto _ : st) {
        std::fputs("Event::Do called.\n", stderr);
        std::fflush(stderr);
    }
}

// Keeps the console output and remembers each benchmark's time per iteration
// in ns (the median when repetitions are asked for).
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal, so a saved run reads cleanly.
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const double ns =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") {
                    medians[name] = ns;
                }
            } else {
                last[name] = ns;
            }
        }
    }

    bool has(const std::string& name) const { return medians.count(name) || last.count(name); }
    double ns(const std::string& name) const {
        auto m = medians.find(name);
        return m != medians.end() ? m->second : last.at(name);
    }

  private:
    std::map<std::string, double> medians;
    std::map<std::string, double> last;
};

void printCensus(const char* name, const FrameCensus& c) {
    std::printf("  %-13s %3zu direct slots, %3zu queued writes, %d toggles, %3d Events performed\n",
                name, c.directSlots.size(), c.queuedSlots.size(), c.togglesQueued,
                c.eventsPerformed);
}

void printRatio(const SummaryReporter& r, const char* label, const char* frame, const char* floor) {
    if (!r.has(frame) || !r.has(floor)) {
        return;
    }
    const double f = r.ns(frame);
    const double base = r.ns(floor);
    std::printf("  %-13s %12.1f %12.1f %9.2fx\n", label, f, base, f / base);
}

void printSummary(const SummaryReporter& r, const Censuses& c) {
    std::printf("\nCensus of the measured frames (what each floor repeats):\n");
    printCensus("steady", c.steady);
    printCensus("busy", c.busy);
    printCensus("500 pending", c.manyPending);
    printCensus("beacon burst", c.burst);

    std::printf("\nFrame against its floor, same run (ns per frame):\n");
    std::printf("  %-13s %12s %12s %10s\n", "frame", "frame ns", "floor ns", "ratio");
    printRatio(r, "steady", "Frame/steady", "Floor/steady");
    printRatio(r, "busy", "Frame/busy", "Floor/busy");
    printRatio(r, "500 pending", "Frame/pending500", "Floor/pending500");
    printRatio(r, "beacon burst", "Frame/beaconBurst", "Floor/burst");
    if (r.has("Frame/demoDrive") && r.has("Floor/steady") && gDemoFrames > 0) {
        const double perFrame = r.ns("Frame/demoDrive") / static_cast<double>(gDemoFrames);
        std::printf("  %-13s %12.1f %12.1f %9.2fx   (per frame over %lld frames, against the "
                    "steady floor)\n",
                    "demo drive", perFrame, r.ns("Floor/steady"), perFrame / r.ns("Floor/steady"),
                    static_cast<long long>(gDemoFrames));
    }

    if (r.has("Frame/busy") && r.has("Floor/busy") && r.has("StderrLine")) {
        const double busy = r.ns("Frame/busy");
        const double lines = c.busy.eventsPerformed * r.ns("StderrLine");
        const double rest = busy - lines;
        std::printf("\nstderr line per performed Event: %.1f ns. The busy frame performs %d Events:"
                    "\n  %.1f ns of its %.1f ns (%.0f%%) go to those lines; the rest, %.1f ns, is "
                    "%.2fx its floor.\n",
                    r.ns("StderrLine"), c.busy.eventsPerformed, lines, busy,
                    busy > 0.0 ? 100.0 * lines / busy : 0.0, rest, rest / r.ns("Floor/busy"));
    }
}

} // namespace
} // namespace lumorax::bench

int main(int argc, char** argv) {
    using namespace lumorax::bench;
    const bool stderrWasTerminal = isatty(STDERR_FILENO) != 0;
    if (stderrWasTerminal) {
        if (std::freopen("/dev/null", "w", stderr) == nullptr) {
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const Censuses censuses = takeCensuses();

    // Floors first, so each frame is compared with a floor of the same run.
    benchmark::RegisterBenchmark("Floor/steady", [&](benchmark::State& st) {
        runFloor(st, censuses.steady, kFrameMs);
    })->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("Floor/busy", [&](benchmark::State& st) {
        runFloor(st, censuses.busy, kBusyFrameGapMs);
    })->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("Floor/pending500", [&](benchmark::State& st) {
        runFloor(st, censuses.manyPending, kBusyFrameGapMs);
    })->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("Floor/burst", [&](benchmark::State& st) {
        runFloor(st, censuses.burst, kFrameMs);
    })->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("Frame/steady", steadyFrame)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("Frame/busy", busyFrameBench)
        ->UseManualTime()
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("Frame/pending500", manyPendingBench)
        ->UseManualTime()
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("Frame/beaconBurst", beaconBurstBench)
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("Frame/demoDrive", demoDrive)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StderrLine", stderrLine)->Unit(benchmark::kNanosecond);

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter, censuses);
    std::printf("stderr (the Event lines): %s\n", stderrWasTerminal
                                                      ? "sent to /dev/null by the program"
                                                      : "as redirected by the caller");
    benchmark::Shutdown();
    return 0;
}
