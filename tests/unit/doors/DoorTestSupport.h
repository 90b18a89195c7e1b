// Shared set-up for the door and stop-sequence tests: a driven plug-in at
// rest, with helpers to read the pending Events and to watch slots frame by
// frame.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "support/FrameDriver.h"

namespace lumorax::testing {

constexpr int32_t kStop = -10000; // host sound command: stop
constexpr int32_t kSentinel = 77; // a value no door operation writes

// A plug-in after SetVehicleSpec, Initialize and one frame (the queue armed),
// the train at rest at 5000 m.
struct DoorRig {
    explicit DoorRig(int32_t cars = 6) {
        driver.setUp(8, cars);
        // Initialize seeds from the calendar; a fixed seed keeps failures reproducible.
        driver.master->monitor.rng.seed(20240601u);
        driver.state.location = 5000.0;
        driver.tick();
    }
    ATSmaster& master() { return *driver.master; }
    MonitorUnit& monitor() { return driver.master->monitor; }
    int32_t now() const { return driver.state.time; }

    // Pending Events on one panel slot (slot >= 0) or sound slot (-n).
    std::vector<Event> eventsOn(int32_t slot) const {
        std::vector<Event> found;
        for (const Event& e : driver.master->eventQueue.events()) {
            if (e.target == nullptr && e.slot == slot) {
                found.push_back(e);
            }
        }
        return found;
    }

    FrameDriver driver;
};

// The delays (ms) scheduleDoorLamps draws for `lamps` cars from a copy of the
// engine, in car order; advances the copy as the plug-in advances its engine.
inline std::vector<int32_t> drawLampDelays(std::mt19937& engine, int32_t lamps) {
    std::uniform_int_distribution<int32_t> rand100(0, 99);
    std::vector<int32_t> delays;
    for (int32_t i = 0; i < lamps; ++i) {
        delays.push_back(2 * rand100(engine));
    }
    return delays;
}

// Records, frame by frame, the first frame time at which a slot shows a value.
struct SlotWatch {
    bool isSound;
    int32_t slot;
    int32_t value;
    int32_t seenAt = -1; // frame time, -1 = not yet
};

// Runs 1 ms frames until `until` (inclusive), filling in the watches. With
// 1 ms frames an Event due at T shows first in the frame at T + 1.
inline void watchFrames(FrameDriver& driver, int32_t until, std::vector<SlotWatch>& watches) {
    while (driver.state.time < until) {
        driver.tick(1);
        for (SlotWatch& w : watches) {
            const int32_t shown = w.isSound ? driver.sound[w.slot] : driver.panel[w.slot];
            if (w.seenAt < 0 && shown == w.value) {
                w.seenAt = driver.state.time;
            }
        }
    }
}

} // namespace lumorax::testing
