#include "host/scenario/Runner.h"

#include <algorithm>

namespace lumorax::scenario {

namespace {

constexpr int64_t kMsPerSecond = 1000;

std::string metres(int64_t um) {
    return formatMicro(um, 0);
}

float microToFloat(Micro value) {
    return static_cast<float>(static_cast<double>(value) / 1000000.0);
}

std::string beaconText(const BeaconData& b) {
    return "SetBeaconData(" + std::to_string(b.type) + ", " + std::to_string(b.signal) + ", " +
           formatLocation(static_cast<double>(b.distance)) + ", " + std::to_string(b.optional) +
           ")";
}

std::string triggerText(const Trigger& t) {
    switch (t.kind) {
    case TriggerKind::Time:
        return "at time=" + std::to_string(t.value);
    case TriggerKind::Location:
        return "at location=" + formatMicro(t.value, 0);
    case TriggerKind::Stand:
        return "at stand";
    case TriggerKind::DoorsOpen:
        return "at doors-open";
    case TriggerKind::DoorsClosed:
        return "at doors-closed";
    case TriggerKind::After:
        return "after " + std::to_string(t.value);
    case TriggerKind::Then:
        return "then";
    }
    return "?";
}

} // namespace

Runner::Runner(const Scenario& scenario, PluginLibrary& plugin, MessageCapture& capture,
               Recorder& recorder)
    : scenario_(scenario), plugin_(plugin), capture_(capture), recorder_(recorder),
      spec_(scenario.vehicle), signals_(scenario.signals),
      served_(scenario.stations.size(), false) {}

std::string Runner::where() const {
    return "t=" + std::to_string(state_.time) + " x=" + formatLocation(state_.location) + ": ";
}

void Runner::violation(const std::string& text) {
    violations_.push_back(where() + text);
    recorder_.note("PROPERTY BROKEN: " + text);
}

void Runner::collectCall(const std::string& text, const std::string& logText) {
    if (!logText.empty()) {
        recorder_.note(logText);
    }
    recorder_.call(text, capture_.take());
}

bool Runner::run(std::string* error) {
    for (const Command& c : scenario_.script) {
        if (!runCommand(c, error)) {
            return false;
        }
    }
    return true;
}

bool Runner::runCommand(const Command& c, std::string* error) {
    switch (c.kind) {
    case CommandKind::Elapse:
        return elapseCommand(c, error);
    case CommandKind::Drive:
        return drive(c, error);
    default:
        hostCall(c, false);
        return true;
    }
}

void Runner::hostCall(const Command& c, bool fromDriver) {
    const std::string who = fromDriver ? "driver: " : "host: ";
    const std::string log = who + describeCommand(c);
    const std::string arg = "(" + std::to_string(c.value) + ")";
    switch (c.kind) {
    case CommandKind::Load:
        plugin_.load();
        collectCall("Load()", log);
        return;
    case CommandKind::Dispose:
        plugin_.dispose();
        collectCall("Dispose()", log);
        return;
    case CommandKind::GetPluginVersion: {
        const int32_t version = plugin_.getPluginVersion();
        collectCall("GetPluginVersion() = " + std::to_string(version),
                    who + "GetPluginVersion returned " + std::to_string(version));
        return;
    }
    case CommandKind::SetVehicleSpec: {
        VehicleSpec spec = scenario_.vehicle;
        int32_t* fields[5] = {&spec.brakeNotches, &spec.powerNotches, &spec.atsNotch,
                              &spec.b67Notch, &spec.cars};
        const int32_t given[5] = {c.spec.brakeNotches, c.spec.powerNotches, c.spec.atsNotch,
                                  c.spec.b67Notch, c.spec.cars};
        for (int i = 0; i < 5; ++i) {
            if (c.specGiven[i]) {
                *fields[i] = given[i];
            }
        }
        spec_ = spec;
        const std::string text =
            "SetVehicleSpec(" + std::to_string(spec.brakeNotches) + ", " +
            std::to_string(spec.powerNotches) + ", " + std::to_string(spec.atsNotch) + ", " +
            std::to_string(spec.b67Notch) + ", " + std::to_string(spec.cars) + ")";
        recorder_.note(who + text);
        plugin_.setVehicleSpec(spec);
        collectCall(text, "");
        return;
    }
    case CommandKind::Initialize: {
        const int before = calendarReads();
        recorder_.note(log);
        plugin_.initialize(c.value);
        collectCall("Initialize" + arg, "");
        recorder_.note("host: the plug-in read the calendar time " +
                       std::to_string(calendarReads() - before) + " time(s) in Initialize; " +
                       "the host answered " + std::to_string(recorder_.calendarSeconds()) + " s");
        return;
    }
    case CommandKind::SetPower:
        driver_.power = c.value;
        plugin_.setPower(c.value);
        collectCall("SetPower" + arg, log);
        return;
    case CommandKind::SetBrake:
        driver_.brake = c.value;
        plugin_.setBrake(c.value);
        collectCall("SetBrake" + arg, log);
        return;
    case CommandKind::SetReverser:
        plugin_.setReverser(c.value);
        collectCall("SetReverser" + arg, log);
        return;
    case CommandKind::KeyDown:
        plugin_.keyDown(c.value);
        collectCall("KeyDown" + arg, log);
        return;
    case CommandKind::KeyUp:
        plugin_.keyUp(c.value);
        collectCall("KeyUp" + arg, log);
        return;
    case CommandKind::Press:
        plugin_.keyDown(c.value);
        collectCall("KeyDown" + arg, who + "presses key " + std::to_string(c.value));
        pendingKeyUps_.push_back(c.value);
        return;
    case CommandKind::HornBlow:
        plugin_.hornBlow(c.value);
        collectCall("HornBlow" + arg, log);
        return;
    case CommandKind::DoorOpen:
        driver_.doorsOpen = true;
        plugin_.doorOpen();
        collectCall("DoorOpen()", log);
        return;
    case CommandKind::DoorClose:
        driver_.doorsOpen = false;
        ++doorCloses_;
        plugin_.doorClose();
        collectCall("DoorClose()", log);
        return;
    case CommandKind::SetSignal:
        signalSent_ = true;
        sentAspect_ = c.value;
        plugin_.setSignal(c.value);
        collectCall("SetSignal" + arg, log);
        return;
    case CommandKind::SetBeaconData: {
        BeaconData b{c.value, c.beaconSignal, microToFloat(c.beaconDistance), c.beaconOptional};
        if (driving_ && (!c.hasBeaconSignal || !c.hasBeaconDistance)) {
            // A driver-placed beacon belongs to the signal ahead of the train.
            for (const TrackSignal& s : signals_) {
                if (s.position > locationUm_) {
                    if (!c.hasBeaconSignal) {
                        b.signal = s.aspect;
                    }
                    if (!c.hasBeaconDistance) {
                        b.distance = microToFloat(s.position - locationUm_);
                    }
                    break;
                }
            }
        }
        plugin_.setBeaconData(b);
        collectCall(beaconText(b), who + beaconText(b));
        return;
    }
    case CommandKind::Aspect:
        for (TrackSignal& s : signals_) {
            if (s.position == c.position) {
                s.aspect = c.value;
            }
        }
        recorder_.note(who + "signal at " + metres(c.position) + " m turns to aspect " +
                       std::to_string(c.value));
        syncSignal(locationUm_);
        return;
    case CommandKind::StopAt:
        stopGoalActive_ = true;
        stopBraking_ = false;
        stopGoalUm_ = c.position;
        stopNotch_ = c.value > 0 ? c.value : std::max(1, spec_.brakeNotches / 2);
        recorder_.note(who + "aims to stop at " + metres(c.position) + " m with brake notch " +
                       std::to_string(stopNotch_));
        return;
    case CommandKind::End:
        recorder_.note(who + "end of the driver's script");
        return;
    case CommandKind::Elapse:
    case CommandKind::Drive:
        return;
    }
}

void Runner::elapse() {
    const Handles h = plugin_.elapse(state_, panel_, sound_);
    recorder_.frame(state_, h, panel_, sound_, capture_.take(), driver_);
    handles_ = h;
    lastFrameStood_ = state_.speed == 0.0f;
    ++framesRun_;
    if (driving_) {
        checkFrame();
    }
}

bool Runner::elapseCommand(const Command& c, std::string* error) {
    for (int32_t i = 0; i < c.count; ++i) {
        if (i == 0) {
            if (c.hasTime) {
                state_.time = c.time;
            } else if (c.every > 0) {
                state_.time = static_cast<int32_t>(
                    std::min<int64_t>(INT32_MAX, static_cast<int64_t>(state_.time) + c.every));
            }
            if (c.hasLocation) {
                locationUm_ = c.location;
                state_.location = static_cast<double>(c.location) / 1000000.0;
            }
            if (c.hasSpeed) {
                speedUmps_ = kmhMicroToUmps(c.speed);
                state_.speed = microToFloat(c.speed);
            }
            if (c.hasCurrent) {
                state_.current = microToFloat(c.current);
            }
        } else {
            const int64_t next = static_cast<int64_t>(state_.time) + c.every;
            if (next > INT32_MAX) {
                *error = scenario_.path + ":" + std::to_string(c.line) +
                         ": Elapse: the frame time passes 2147483647 ms";
                return false;
            }
            state_.time = static_cast<int32_t>(next);
        }
        elapse();
    }
    return true;
}

bool Runner::triggerDue(const Trigger& t) const {
    switch (t.kind) {
    case TriggerKind::Time:
        return state_.time >= t.value;
    case TriggerKind::Location:
        return locationUm_ >= t.value;
    case TriggerKind::Stand:
        // The plug-in judges a key by the speed of the frame it saw last.
        return speedUmps_ == 0 && lastFrameStood_;
    case TriggerKind::DoorsOpen:
        return driver_.doorsOpen;
    case TriggerKind::DoorsClosed:
        return doorCloses_ > closesAtArm_;
    case TriggerKind::After:
        return state_.time >= lastActionTime_ + t.value;
    case TriggerKind::Then:
        return true;
    }
    return false;
}

void Runner::armNextAction() {
    closesAtArm_ = doorCloses_;
}

bool Runner::drive(const Command& d, std::string* error) {
    TrainModel model(scenario_.model, spec_.brakeNotches);
    model.locationUm = locationUm_;
    model.speedUmps = speedUmps_;
    const bool continuing = framesRun_ > 0;
    const int64_t base = continuing ? state_.time : 0;
    const int32_t fps = scenario_.model.fps;
    driving_ = true;
    nextAction_ = 0;
    lastActionTime_ = static_cast<int32_t>(base);
    armNextAction();
    recorder_.note("host: drive at " + std::to_string(fps) + " frames per second");
    syncSignal(locationUm_);

    const std::vector<DriverAction>& script = scenario_.driver;
    int32_t lastTime = state_.time;
    for (int64_t n = continuing ? 1 : 0;; ++n) {
        const int64_t t = base + n * kMsPerSecond / fps;
        if (t > INT32_MAX) {
            *error = scenario_.path + ":" + std::to_string(d.line) +
                     ": drive: the frame time passes 2147483647 ms";
            return false;
        }
        if (framesRun_ > 0) {
            model.step(static_cast<int32_t>(t - lastTime), handles_, driver_.doorsOpen);
        }
        const int64_t from = locationUm_;
        locationUm_ = model.locationUm;
        speedUmps_ = model.speedUmps;
        state_.time = static_cast<int32_t>(t);
        state_.location = model.locationM();
        state_.speed = model.speedKmh();
        state_.current = static_cast<float>(model.currentA);
        recorder_.at(state_);

        // Between the frames: releases of pressed keys, the track passed,
        // the stations, then the driver.
        std::vector<int32_t> keyUps;
        keyUps.swap(pendingKeyUps_);
        for (int32_t key : keyUps) {
            Command up;
            up.kind = CommandKind::KeyUp;
            up.value = key;
            hostCall(up, true);
        }
        if (locationUm_ > from) {
            crossTrack(from, locationUm_);
        }
        serveStations();
        while (nextAction_ < script.size() && triggerDue(script[nextAction_].trigger)) {
            hostCall(script[nextAction_].command, true);
            lastActionTime_ = state_.time;
            ++nextAction_;
            armNextAction();
        }
        const int64_t nextDt = base + (n + 1) * kMsPerSecond / fps - t;
        if (stopGoalActive_) {
            const int64_t remaining = stopGoalUm_ - locationUm_;
            if (stopBraking_ || remaining <= 0) {
                stopGoalActive_ = !(speedUmps_ == 0 || remaining <= 0);
            } else if (model.stoppingDistance(stopNotch_) + speedUmps_ * nextDt / kMsPerSecond >=
                       remaining) {
                Command brake;
                brake.kind = CommandKind::SetBrake;
                brake.value = stopNotch_;
                hostCall(brake, true);
                Command power;
                power.kind = CommandKind::SetPower;
                power.value = 0;
                hostCall(power, true);
                stopBraking_ = true;
            }
        }
        syncSignal(locationUm_);
        elapse();
        lastTime = state_.time;

        if (nextAction_ >= script.size()) {
            break;
        }
        if (t - base >= d.limitMs) {
            const DriverAction& waiting = script[nextAction_];
            *error = scenario_.path + ":" + std::to_string(d.line) +
                     ": drive: the driver's script did not finish within " +
                     std::to_string(d.limitMs) + " ms; still waiting on line " +
                     std::to_string(waiting.command.line) + " (" + triggerText(waiting.trigger) +
                     " " + describeCommand(waiting.command) + ")";
            return false;
        }
    }
    checkProtectedSignals(true);
    driving_ = false;
    return true;
}

void Runner::crossTrack(int64_t from, int64_t to) {
    // Signals and beacons in the order of their positions; a signal before a
    // beacon at the same place, since that beacon belongs to the next signal.
    size_t si = 0;
    while (si < signals_.size() && signals_[si].position <= from) {
        ++si;
    }
    size_t bi = 0;
    const std::vector<TrackBeacon>& beacons = scenario_.beacons;
    while (bi < beacons.size() && beacons[bi].position <= from) {
        ++bi;
    }
    for (;;) {
        const bool signalNext = si < signals_.size() && signals_[si].position <= to;
        const bool beaconNext = bi < beacons.size() && beacons[bi].position <= to;
        if (!signalNext && !beaconNext) {
            break;
        }
        if (signalNext && (!beaconNext || signals_[si].position <= beacons[bi].position)) {
            recorder_.note("track: passes the signal at " + metres(signals_[si].position) + " m");
            syncSignal(signals_[si].position);
            ++si;
        } else {
            passBeacon(beacons[bi]);
            ++bi;
        }
    }
}

void Runner::syncSignal(int64_t position) {
    for (const TrackSignal& s : signals_) {
        if (s.position > position) {
            if (!signalSent_ || s.aspect != sentAspect_) {
                signalSent_ = true;
                sentAspect_ = s.aspect;
                plugin_.setSignal(s.aspect);
                collectCall("SetSignal(" + std::to_string(s.aspect) + ")",
                            "track: the signal ahead (" + metres(s.position) + " m) shows aspect " +
                                std::to_string(s.aspect));
            }
            return;
        }
    }
}

void Runner::passBeacon(const TrackBeacon& beacon) {
    const TrackSignal* ahead = nullptr;
    size_t aheadIndex = 0;
    for (size_t i = 0; i < signals_.size(); ++i) {
        if (signals_[i].position > beacon.position) {
            ahead = &signals_[i];
            aheadIndex = i;
            break;
        }
    }
    BeaconData b{beacon.type, beacon.signal, microToFloat(beacon.distance), beacon.optional};
    if (!beacon.hasSignal && ahead != nullptr) {
        b.signal = ahead->aspect;
    }
    if (!beacon.hasDistance && ahead != nullptr) {
        b.distance = microToFloat(ahead->position - beacon.position);
    }
    plugin_.setBeaconData(b);
    collectCall(beaconText(b),
                "track: beacon at " + metres(beacon.position) + " m: " + beaconText(b));

    constexpr int32_t kApproachBeacon = 100;
    constexpr int32_t kStopAspect = 0;
    if (b.type == kApproachBeacon && ahead != nullptr && b.signal == kStopAspect &&
        ahead->aspect == kStopAspect) {
        const bool known = std::any_of(protected_.begin(), protected_.end(),
                                       [&](const Protected& p) { return p.signal == aheadIndex; });
        if (!known) {
            protected_.push_back({aheadIndex, false});
        }
    }
}

void Runner::serveStations() {
    if (driver_.doorsOpen && doorStation_ >= 0) {
        const Station& st = scenario_.stations[static_cast<size_t>(doorStation_)];
        if (state_.time - doorsOpenedAt_ >= st.dwellMs) {
            recorder_.note("station at " + metres(st.position) + " m: doors close");
            doorStation_ = -1;
            Command close;
            close.kind = CommandKind::DoorClose;
            hostCall(close, false);
        }
        return;
    }
    if (driver_.doorsOpen || speedUmps_ != 0) {
        return;
    }
    for (size_t i = 0; i < scenario_.stations.size(); ++i) {
        const Station& st = scenario_.stations[i];
        const int64_t off = locationUm_ - st.position;
        if (!served_[i] && off <= st.tolerance && -off <= st.tolerance) {
            served_[i] = true;
            doorStation_ = static_cast<int>(i);
            doorsOpenedAt_ = state_.time;
            recorder_.note("station at " + metres(st.position) + " m: stopped " +
                           formatLocation(static_cast<double>(off) / 1000000.0) +
                           " m off the mark, doors open");
            Command open;
            open.kind = CommandKind::DoorOpen;
            hostCall(open, false);
            return;
        }
    }
}

void Runner::checkFrame() {
    const int32_t fullService = spec_.brakeNotches;
    if (handles_.brake < driver_.brake) {
        violation("returned brake " + std::to_string(handles_.brake) +
                  " is below the driver's notch " + std::to_string(driver_.brake));
    }
    if (panel_[slot::kAlarmLamp] != 0 && (handles_.brake < fullService || handles_.power != 0)) {
        violation("alarm active but brake " + std::to_string(handles_.brake) + ", power " +
                  std::to_string(handles_.power));
    }
    // The step indicator is drawn before the protection's per-frame update
    // and the Events of the frame, so a frame's handles answer to the step
    // shown in the next frame. A step of 0 counts when both show it.
    const int shown = panel_[slot::kStepIndicator] > 0 ? panel_[slot::kStepIndicator] - 1 : -1;
    if (havePrevious_ && previousShownStep_ == 0 && shown == 0 && !previousAcknowledged_ &&
        (previousHandles_.brake < fullService || previousHandles_.power != 0)) {
        violations_.push_back("t=" + std::to_string(previousTime_) + ": step 0 but brake " +
                              std::to_string(previousHandles_.brake) + ", power " +
                              std::to_string(previousHandles_.power));
        recorder_.note("PROPERTY BROKEN: step 0 without full service brake and power cut");
    }
    havePrevious_ = true;
    previousShownStep_ = shown;
    previousAcknowledged_ = panel_[slot::kAcknowledgeLamp] != 0;
    previousHandles_ = handles_;
    previousTime_ = state_.time;
    checkProtectedSignals(false);
}

void Runner::checkProtectedSignals(bool final) {
    for (size_t i = 0; i < protected_.size();) {
        Protected& p = protected_[i];
        const TrackSignal& s = signals_[p.signal];
        bool done = false;
        if (s.aspect != 0) {
            done = true; // cleared: the train may go on
        } else if (locationUm_ > s.position) {
            violation("passed the stop signal at " + metres(s.position) + " m");
            done = true;
        } else if (speedUmps_ == 0) {
            p.stood = true;
        }
        if (!done && final && !p.stood) {
            violation("the drive ended before the train stood short of the stop signal at " +
                      metres(s.position) + " m");
            done = true;
        }
        if (done) {
            protected_.erase(protected_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

} // namespace lumorax::scenario
