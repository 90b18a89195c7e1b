#include "host/scenario/observe/StallReport.h"

#include <algorithm>
#include <cstdlib>

#include "controls/KeyDispatch.h"
#include "host/scenario/CabSlots.h"
#include "host/scenario/observe/Format.h"
#include "protection/BeaconHandling.h"

namespace lumorax::scenario {

namespace {

// A station this near a stand outside its tolerance is named; one this far
// behind the train was run past.
constexpr int64_t kStationNearUm = 1000LL * 1000000;
constexpr size_t kRefusedShown = 4; // refused driver actions named in a stall

std::string metres(int64_t um) {
    return formatMicro(um, 0);
}

} // namespace

void StallReport::beforeCall(const HostCall& c) {
    if (c.entry == Entry::SetPower && c.line != 0) {
        lastPowerLine_ = c.line;
    } else if (c.entry == Entry::KeyDown && c.line != 0 &&
               (c.value == cabKey::kDoorClose || c.value == cabKey::kDoorOpen)) {
        doorKeyLine_ = c.line;
    }
}

void StallReport::call(const HostCall& c) {
    if (c.entry != Entry::SetBeaconData) {
        return;
    }
    if (c.beacon.type == beaconType::kOpenSides) {
        openCode_ = {c.beacon.optional, c.line};
    } else if (c.beacon.type == beaconType::kCloseSides) {
        closeCode_ = {c.beacon.optional, c.line};
    }
}

std::vector<std::string> StallReport::diagnose(const DriverAction& waiting, int armedLine) const {
    std::vector<std::string> causes;
    const int line = waiting.command.line;
    const VehicleState& state = sim_.state();
    const int64_t speedUmps = sim_.speedUmps();
    const int64_t locationUm = sim_.locationUm();
    const int32_t* panel = sim_.panel();
    const Handles& handles = sim_.handles();
    const DriverView& driver = sim_.driver();
    const std::string speed = formatSpeed(state.speed) + " km/h";
    const std::string x = formatLocation(state.location) + " m";
    auto cause = [&](int where, const std::string& text) {
        causes.push_back(path_ + ":" + std::to_string(where != 0 ? where : line) +
                         ": held: " + text);
    };
    switch (waiting.trigger.kind) {
    case TriggerKind::Stand:
    case TriggerKind::Stop:
        if (speedUmps != 0) {
            cause(line, "waits for a stand, but the train still runs at " + speed + " at " + x);
        } else if (waiting.trigger.kind == TriggerKind::Stop) {
            cause(armedLine, "at stop waits for a stand after motion, and the train has not "
                             "moved since line " +
                                 std::to_string(armedLine) + " (it stands at " + x + ")");
        }
        break;
    case TriggerKind::Location:
        cause(line, "waits for " + metres(waiting.trigger.value) + " m; the train " +
                        (speedUmps == 0 ? "stands" : "runs at " + speed) + " at " + x);
        break;
    case TriggerKind::DoorsOpen:
        cause(line, "waits for the host's doors to open; they open only at a stand within a "
                    "station's tolerance");
        break;
    case TriggerKind::DoorsClosed:
        cause(line, driver.doorsOpen ? "waits for the host to close the doors; they are open "
                                       "until the station's dwell ends"
                                     : "waits for a door closing, and the host's doors have "
                                       "not opened since line " +
                                           std::to_string(armedLine));
        break;
    case TriggerKind::Time:
    case TriggerKind::After:
        cause(line, "waits for a time the drive's limit does not reach (now t=" +
                        std::to_string(state.time) + ")");
        break;
    case TriggerKind::Then:
        break;
    }

    // The cab's door lamps: a side still lit counts as open for the plug-in,
    // which then refuses power.
    const int cars = std::max(0, std::min(sim_.spec().cars, slot::kDoorLampsPerSide));
    for (int side = 0; side < 2; ++side) {
        std::string lit;
        for (int car = 0; car < cars; ++car) {
            if (panel[slot::kFirstDoorLamp + side * slot::kDoorLampsPerSide + car] == 1) {
                lit += (lit.empty() ? "" : ",") + std::to_string(car + 1);
            }
        }
        if (lit.empty()) {
            continue;
        }
        auto code = [](const char* what, const SideCode& c) {
            return std::string(what) + " side code " + std::to_string(c.code) +
                   (c.line != 0 ? " (line " + std::to_string(c.line) + ")"
                                : " (as set up: no beacon changed it)");
        };
        std::string text = "door lamps of side " + std::to_string(side) + " still lit (cars " +
                           lit + "): the plug-in counts those doors open and cuts power; " +
                           code("open", openCode_) + ", " + code("close", closeCode_);
        if (doorKeyLine_ != 0) {
            text += "; door keys 10/11 (line " + std::to_string(doorKeyLine_) +
                    ") have changed the codes since";
        }
        cause(closeCode_.line != 0 ? closeCode_.line : openCode_.line, text);
    }

    // The plug-in's handles against the driver's.
    if (handles.brake != driver.brake || handles.power != driver.power) {
        const int shown = panel[slot::kStepIndicator] - 1;
        cause(lastPowerLine_,
              "the plug-in returns brake " + std::to_string(handles.brake) + ", power " +
                  std::to_string(handles.power) + " against the driver's brake " +
                  std::to_string(driver.brake) + ", power " + std::to_string(driver.power) +
                  ": speed step " + (shown >= 0 ? std::to_string(shown) : "blank") + ", alarm " +
                  (panel[slot::kAlarmLamp] != 0 ? "on" : "off") + ", " +
                  (panel[slot::kAcknowledgeLamp] != 0 ? "acknowledged" : "not acknowledged") +
                  (panel[slot::kAlarmLamp] != 0 && speedUmps == 0
                       ? "; at a stand key 3 acknowledges the alarm"
                   : shown == 0 && speedUmps == 0 && panel[slot::kAcknowledgeLamp] == 0
                       ? "; step 0 holds the train until an aspect sets the step again (a "
                         "SetSignal, or passing into another section) or key 3 acknowledges "
                         "at a stand (then up to 31 km/h until the step rises to 3)"
                       : ""));
    } else if (speedUmps == 0 && driver.power == 0 && !driver.doorsOpen) {
        cause(lastPowerLine_, "the driver's power is 0 (brake " + std::to_string(driver.brake) +
                                  "): nothing moves the train");
    }

    // A station the host has not served: run past, or a stand outside its
    // tolerance.
    const std::vector<Station>& stations = stations_.stations();
    for (size_t i = 0; i < stations.size(); ++i) {
        const Station& st = stations[i];
        const int64_t off = locationUm - st.position;
        if (stations_.served(i) || std::llabs(off) <= st.tolerance) {
            continue;
        }
        if (off > kStationNearUm) {
            cause(st.line, "the train ran past the station at " + metres(st.position) +
                               " m without a stand within its tolerance of " +
                               metres(st.tolerance) + " m: the host opened no doors there");
            continue;
        }
        if (-off > kStationNearUm || speedUmps != 0) {
            continue;
        }
        cause(st.line, "the train stands " +
                           formatLocation(static_cast<double>(std::llabs(off)) / 1000000.0) +
                           " m " + (off < 0 ? "short of" : "past") + " the station at " +
                           metres(st.position) + " m, outside its tolerance of " +
                           metres(st.tolerance) + " m: the host opens no doors");
    }
    for (const auto& s : stopAtBehind_) {
        cause(s.first, s.second);
    }
    const auto& refused = refusals_.refused();
    const size_t first = refused.size() > kRefusedShown ? refused.size() - kRefusedShown : 0;
    for (size_t i = first; i < refused.size(); ++i) {
        cause(refused[i].first, "refused: " + refused[i].second);
    }
    return causes;
}

} // namespace lumorax::scenario
