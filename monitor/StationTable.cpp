// The railway's 130 stations in five numbered groups: 1-53, 61-94 and
// 141-148 rise in position with the number, 97-99 and 103-134 fall. Only
// differences between two positions are ever used.
#include "monitor/StationTable.h"

#include "monitor/MonitorUnit.h"

namespace lumorax {

namespace {
// Consecutive station numbers from `first` on, with their positions in m.
struct StationRun {
    int32_t first;
    int32_t count;
    const int32_t* positions;
};

constexpr int32_t kRun1[] = {-8900, -7100, -5300, -3800, -2200, -900,  0,     600,   1600,
                             2600,  3500,  4500,  5300,  6100,  6800,  7200,  8600,  10300,
                             11300, 12100, 13100, 14200, 15000, 15900, 17800, 18400, 19200,
                             20400, 21900, 23900, 25300, 27000, 28400, 29100, 30800, 32100,
                             33400, 35700, 37600, 39000, 40800, 42000, 43200, 44800, 46300,
                             47700, 49700, 50900, 52500, 54400, 55800, 56900, 58200};
constexpr int32_t kRun61[] = {
    -33600, -32500, -31300, -30300, -29200, -27700, -26800, -25600, -24700, -23500, -22800, -21600,
    -20400, -19500, -18800, -18200, -16900, -15800, -14600, -13400, -12100, -11000, -9800,  -9000,
    -8500,  -7900,  -7000,  -6000,  -5400,  -4800,  -3700,  -2400,  -1500,  -700};
constexpr int32_t kRun97[] = {-19900, -20500, -20900};
constexpr int32_t kRun103[] = {-27000, -28000, -29500, -30200, -31000, -32300, -32900, -33700,
                               -34800, -35600, -36800, -37900, -39600, -40900, -41700, -42500,
                               -43300, -45000, -45900, -46700, -47900, -49200, -49900, -51000,
                               -55100, -56300, -58600, -60000, -61000, -63200, -65900, -67600};
constexpr int32_t kRun141[] = {56800, 58000, 59100, 60000, 61700, 62900, 64427, 65907};

template <size_t N> constexpr StationRun run(int32_t first, const int32_t (&positions)[N]) {
    return StationRun{first, static_cast<int32_t>(N), positions};
}

constexpr StationRun kRuns[] = {run(1, kRun1), run(61, kRun61), run(97, kRun97), run(103, kRun103),
                                run(141, kRun141)};

constexpr int32_t tableSize() {
    int32_t n = 0;
    for (const StationRun& r : kRuns) {
        n += r.count;
    }
    return n;
}
static_assert(tableSize() == stations::kStationsInTable, "the station table holds 130 stations");
static_assert(kRuns[4].first + kRuns[4].count <= kStationCount, "station numbers fit the table");
} // namespace

// Called by setUp in SetVehicleSpec. Numbers outside the runs keep the 0 they
// got at construction.
void MonitorUnit::loadStationPositions() {
    for (const StationRun& r : kRuns) {
        for (int32_t i = 0; i < r.count; ++i) {
            stationPosition[r.first + i] = r.positions[i];
        }
    }
}

} // namespace lumorax
