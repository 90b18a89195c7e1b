// Frame-driving rig for the cab-control tests: a set-up plug-in standing still,
// its queue armed, plus tools to read what a key queued and to record panel
// slots frame by frame.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "support/FrameDriver.h"

namespace lumorax::testing {

// The values of some panel slots seen at the end of one frame.
struct PanelFrame {
    int32_t time; // ms
    std::map<int32_t, int32_t> value;
};

class ControlsRig {
  public:
    explicit ControlsRig(int32_t brakeNotches = 8, int32_t cars = 6) {
        driver.moveFactor = 0.0;
        driver.setUp(brakeNotches, cars);
        driver.tick(); // arms the event queue, applies the set-up writes
        driver.tick(); // performs the initial Event
    }

    ATSmaster& master() { return *driver.master; }
    MonitorUnit& monitor() { return driver.master->monitor; }
    int32_t now() const { return driver.state.time; }

    void down(int32_t key) { driver.master->KeyDown(key); }
    void up(int32_t key) { driver.master->KeyUp(key); }
    void downAll(std::initializer_list<int32_t> keys) {
        for (int32_t k : keys) {
            down(k);
        }
    }

    // Sets the frame speed (km/h) and runs one frame so the owner sees it.
    void standAt(float kmh) {
        driver.state.speed = kmh;
        driver.tick();
    }

    // Opens the setting menu with key 13 and applies its writes.
    void openMenu() {
        down(13);
        driver.tick();
    }

    // What is queued for the next flush, as (slot code, value), oldest first.
    std::vector<std::pair<int32_t, int32_t>> queued() const {
        const OutputQueue& q = driver.master->outputQueue;
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const QueuedWrite& w : q.writes) {
            out.emplace_back(w.code, w.value);
        }
        return out;
    }
    // The last value queued for one slot code (a panel slot, or 500 + a sound
    // slot), or `none`.
    int32_t lastQueued(int32_t slotCode, int32_t none = -999) const {
        int32_t v = none;
        for (const auto& [code, value] : queued()) {
            if (code == slotCode) {
                v = value;
            }
        }
        return v;
    }
    bool pending(int32_t id) const {
        for (const Event& e : driver.master->eventQueue.events()) {
            if (e.id == id) {
                return true;
            }
        }
        return false;
    }

    // Runs frames of `step` ms for `ms` and records `slots` after each frame.
    std::vector<PanelFrame> record(int32_t ms, std::initializer_list<int32_t> slots,
                                   int32_t step = 16) {
        std::vector<PanelFrame> frames;
        for (int32_t left = ms; left > 0; left -= step) {
            driver.tick(left < step ? left : step);
            PanelFrame f{driver.state.time, {}};
            for (int32_t s : slots) {
                f.value[s] = driver.panel[s];
            }
            frames.push_back(f);
        }
        return frames;
    }

    FrameDriver driver;
};

} // namespace lumorax::testing
