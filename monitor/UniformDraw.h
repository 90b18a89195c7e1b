// The monitor's uniform integer draws (rand100, rand2) from its Mersenne
// Twister. The standard library's uniform_int_distribution maps the engine's
// words onto a range differently from one library to the next; this one maps
// them the same way on every build, word for word as the GNU library does,
// so the delivered builds keep their draws and a build on another library
// (the WebAssembly page) replays them exactly.
//
// Like the standard distribution it holds only its two bounds; the callers
// (per-car status, door lamps, chimes, route change) make one as a local
// object for each operation and draw from MonitorUnit::rng.
#pragma once

#include <cstdint>
#include <random>

namespace lumorax {

class UniformDraw {
  public:
    // Every value of [min, max] equally likely; min <= max.
    UniformDraw(int32_t min, int32_t max) : min_(min), max_(max) {}

    // One value; advances the engine by one word, or more when a word falls
    // in the few that would favour the low values.
    int32_t operator()(std::mt19937& engine) const;

  private:
    int32_t min_;
    int32_t max_;
};

} // namespace lumorax
