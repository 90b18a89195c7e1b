#include "host/scenario/Runner.h"

#include <algorithm>
#include <cstdlib>

#include "controls/CabSwitches.h"
#include "controls/KeyDispatch.h"
#include "host/scenario/SlotNames.h"
#include "protection/BeaconHandling.h"

namespace lumorax::scenario {

namespace {

// The cab's own key codes, beacon types and notch shift: the host reads the
// core's constant headers, it does not link the core.
using cabKey::kAcknowledge;
using cabKey::kDoorClose;
using cabKey::kDoorHold;
using cabKey::kDoorOpen;
using cabKey::kSettingMenu;

constexpr int64_t kMsPerSecond = 1000;
constexpr int32_t kStopAspect = 0;
constexpr float kAcknowledgedTopKmh = 31.0f; // acknowledged running: no alarm up to this
// A station this near a stand outside its tolerance is named; one this far
// behind the train was run past.
constexpr int64_t kStationNearUm = 1000LL * 1000000;
constexpr size_t kIgnoredShown = 4; // refused driver actions named in a stall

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
    case TriggerKind::Stop:
        return "at stop";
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
      spec_(scenario.vehicle), signals_(scenario.signals), served_(scenario.stations.size(), false),
      expect_(scenario) {}

std::string Runner::at(int line) const {
    return scenario_.path + ":" + std::to_string(line) + ": ";
}

void Runner::warn(int line, const std::string& text) {
    warnings_.push_back(at(line) + "warning: " + text);
    recorder_.note("warning: " + text);
}

void Runner::breakProperty(Property property, const std::string& values) {
    properties_.broken(property, state_.time, state_.location, state_.speed, values);
    recorder_.note(std::string("PROPERTY BROKEN: ") + propertyName(property) + ": " + values);
}

void Runner::collectCall(const std::string& text, const std::string& logText) {
    if (!logText.empty()) {
        recorder_.note(logText);
    }
    const std::vector<std::string> shown = capture_.take();
    for (const std::string& m : shown) {
        callMessages_ += m + "\n";
    }
    recorder_.call(text, shown);
}

bool Runner::run(std::string* error) {
    return runCommands(0, scenario_.script.size(), error);
}

bool Runner::runCommands(size_t begin, size_t end, std::string* error) {
    for (size_t i = begin; i < end && i < scenario_.script.size(); ++i) {
        if (!runCommand(scenario_.script[i], error)) {
            return false;
        }
    }
    return true;
}

std::string Runner::takeCallMessages() {
    std::string text;
    text.swap(callMessages_);
    return text;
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
        noteIgnored(c);
        driver_.power = c.value;
        lastPowerLine_ = c.line != 0 ? c.line : lastPowerLine_;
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
        noteIgnored(c);
        plugin_.keyDown(c.value);
        collectCall("KeyDown" + arg, log);
        return;
    case CommandKind::KeyUp:
        plugin_.keyUp(c.value);
        collectCall("KeyUp" + arg, log);
        return;
    case CommandKind::Press:
        noteIgnored(c);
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
        if (routeChangePending_) {
            routeChangePending_ = false;
            recorder_.routeChangeAtOpening();
        }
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
        if (b.type == beaconType::kOpenSides) {
            openCode_ = {b.optional, c.line};
        } else if (b.type == beaconType::kCloseSides) {
            closeCode_ = {b.optional, c.line};
        } else if (b.type == beaconType::kRouteChange) {
            routeChangePending_ = true;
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
        if (c.position <= locationUm_) {
            const std::string text = "stopat " + metres(c.position) + " is behind the train (at " +
                                     formatLocation(state_.location) +
                                     " m): the driver does not brake for it";
            warn(c.line, text);
            stopAtBehind_.push_back({c.line, text});
        }
        stopGoalActive_ = true;
        stopBraking_ = false;
        stopGoalUm_ = c.position;
        stopNotch_ = c.value > 0 ? c.value : std::max(1, spec_.brakeNotches / 2);
        if (driving_ && model_ && c.position > locationUm_ &&
            model_->stoppingDistance(stopNotch_) > c.position - locationUm_) {
            // The driver brakes at once, but the notch cannot hold the train
            // in the room left: say so now, not only when the stop is missed.
            warn(c.line, "stopat " + metres(c.position) + " cannot be reached: at " +
                             formatSpeed(state_.speed) + " km/h the train needs " +
                             formatLocation(
                                 static_cast<double>(model_->stoppingDistance(stopNotch_)) / 1e6) +
                             " m with brake notch " + std::to_string(stopNotch_) + " and has " +
                             formatLocation(static_cast<double>(c.position - locationUm_) / 1e6) +
                             " m; it will stand past it (brake earlier or give notch=)");
        }
        recorder_.note(who + "aims to stop at " + metres(c.position) + " m with brake notch " +
                       std::to_string(stopNotch_));
        return;
    case CommandKind::End:
        recorder_.note(who + "end of the driver's script");
        return;
    case CommandKind::Jump:
        jump(c);
        return;
    case CommandKind::Elapse:
    case CommandKind::Drive:
        return;
    }
}

void Runner::jump(const Command& c) {
    recorder_.note("host: " + describeCommand(c) + ": Initialize, then the train stands at " +
                   metres(c.position) + " m");
    const int before = calendarReads();
    plugin_.initialize(c.value);
    collectCall("Initialize(" + std::to_string(c.value) + ")", "");
    recorder_.note("host: the plug-in read the calendar time " +
                   std::to_string(calendarReads() - before) + " time(s) in Initialize");
    jump_ = c;
    jumpPending_ = true;
    if (!driving_) {
        // Explicit frames: the next Elapse starts from the new place.
        jumpPending_ = false;
        locationUm_ = c.position;
        speedUmps_ = 0;
        state_.location = static_cast<double>(c.position) / 1000000.0;
        state_.speed = 0.0f;
        state_.current = 0.0f;
        if (c.hasJumpTime) {
            state_.time = c.jumpTime;
        }
    }
}

// Driver actions the plug-in is known to refuse in the state the host sees:
// logged when they happen and named again if the drive stalls.
void Runner::noteIgnored(const Command& c) {
    if (c.line == 0) {
        return;
    }
    std::string why;
    const std::string speed = formatSpeed(state_.speed) + " km/h";
    if (c.kind == CommandKind::SetPower) {
        bool lit = false;
        for (int side = 0; side < 2; ++side) {
            for (int car = 0; car < std::min(spec_.cars, slot::kDoorLampsPerSide); ++car) {
                lit =
                    lit || panel_[slot::kFirstDoorLamp + side * slot::kDoorLampsPerSide + car] == 1;
            }
        }
        if (c.value > 0 && (driver_.doorsOpen || lit)) {
            why = "SetPower " + std::to_string(c.value) +
                  " while doors are open: the plug-in keeps its power command until a SetPower "
                  "after both sides have closed";
        }
    } else {
        const int32_t key = c.value;
        if (key == kAcknowledge && !lastFrameStood_) {
            why = "key 3 at " + speed + ": the plug-in acknowledges the alarm only at a stand";
        } else if (key == kSettingMenu && !lastFrameStood_) {
            why = "key 13 at " + speed + ": the setting menu opens only at a stand";
        } else if (key == kDoorHold || key == kDoorClose || key == kDoorOpen) {
            if (key != kDoorHold) {
                doorKeyLine_ = c.line;
            }
            if (key == kDoorOpen && routeChangePending_ && lastFrameStood_ &&
                panel_[slot::kDriverDoorControl] != 0) {
                // The driver's opening takes up the route change as the host's does.
                routeChangePending_ = false;
                recorder_.routeChangeAtOpening();
            }
            if (panel_[slot::kDriverDoorControl] == 0) {
                why = "key " + std::to_string(key) + ": the driver's door control is off (" +
                      panelRef(slot::kDriverDoorControl) + "): the door keys do nothing";
            } else if (!lastFrameStood_) {
                why = "key " + std::to_string(key) + " at " + speed +
                      ": the door keys act only at a stand";
            }
        }
    }
    if (!why.empty()) {
        ignored_.push_back({c.line, why});
        recorder_.note("driver: refused: " + why);
    }
}

void Runner::elapse() {
    // The host has processed the previous frame's sound commands: a play-once
    // goes on as "continue", so the next play-once of the slot is a new
    // command. Done at the hand-over, so that between frames the array holds
    // what the plug-in returned (the live cab's page draws it).
    for (int32_t& s : sound_) {
        if (s == slot::kSoundOnce) {
            s = slot::kSoundContinue;
        }
    }
    const Handles h = plugin_.elapse(state_, panel_, sound_);
    recorder_.frame(state_, h, panel_, sound_, capture_.take(), driver_);
    expect_.frame(state_.time, h, panel_, sound_);
    handles_ = h;
    lastFrameStood_ = state_.speed == 0.0f;
    ++framesRun_;
    if (!powerWarned_ && h.power > spec_.powerNotches) {
        powerWarned_ = true;
        std::string text = "the plug-in returned power notch " + std::to_string(h.power) +
                           ", above the vehicle's " + std::to_string(spec_.powerNotches) +
                           " power notches: the host's interface allows only 0.." +
                           std::to_string(spec_.powerNotches);
        if (spec_.cars == kFourCarShiftCars) {
            text += "; with " + std::to_string(kFourCarShiftCars) +
                    " cars the plug-in returns notches above " +
                    std::to_string(kFourCarShiftAbove) + " raised by " +
                    std::to_string(kFourCarShiftBy) + ", so give such a vehicle " +
                    std::to_string(kFourCarShiftBy) + " power notches more than its driver uses";
        }
        warn(lastPowerLine_ != 0 ? lastPowerLine_ : scenario_.driveLine, text);
    }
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
    case TriggerKind::Stop:
        return movedSinceArm_ && speedUmps_ == 0 && lastFrameStood_;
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
    movedSinceArm_ = speedUmps_ != 0;
}

void Runner::startDrive(const Command& d) {
    model_ = std::make_unique<TrainModel>(scenario_.model, spec_.brakeNotches);
    model_->locationUm = locationUm_;
    model_->speedUmps = speedUmps_;
    const bool continuing = framesRun_ > 0;
    driveBase_ = continuing ? state_.time : 0;
    driveFrame_ = continuing ? 1 : 0;
    driveLine_ = d.line;
    lastDriveTime_ = state_.time;
    drivenMs_ = 0;
    driving_ = true;
    nextAction_ = 0;
    lastActionTime_ = static_cast<int32_t>(driveBase_);
    armedLine_ = d.line;
    armNextAction();
    recorder_.note("host: drive at " + std::to_string(scenario_.model.fps) + " frames per second");
    syncSignal(locationUm_);
}

bool Runner::driveFrame(const std::vector<Command>* inputs, std::string* error) {
    const int32_t fps = scenario_.model.fps;
    TrainModel& model = *model_;
    int64_t t = driveBase_ + driveFrame_ * kMsPerSecond / fps;
    if (t > INT32_MAX) {
        *error = scenario_.path + ":" + std::to_string(driveLine_) +
                 ": drive: the frame time passes 2147483647 ms";
        return false;
    }
    if (framesRun_ > 0) {
        model.step(static_cast<int32_t>(t - lastDriveTime_), handles_, driver_.doorsOpen);
        drivenMs_ += t - lastDriveTime_;
    }
    const int64_t from = locationUm_;
    locationUm_ = model.locationUm;
    speedUmps_ = model.speedUmps;
    movedSinceArm_ = movedSinceArm_ || speedUmps_ != 0;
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
    if (inputs != nullptr) {
        for (const Command& c : *inputs) {
            hostCall(c, true);
        }
    } else {
        const std::vector<DriverAction>& script = scenario_.driver;
        while (nextAction_ < script.size() && triggerDue(script[nextAction_].trigger)) {
            hostCall(script[nextAction_].command, true);
            lastActionTime_ = state_.time;
            armedLine_ = script[nextAction_].command.line;
            ++nextAction_;
            armNextAction();
        }
    }
    if (jumpPending_) {
        // The simulator moves the train after the Initialize: it stands
        // at the new place, and the frames go on from the new time.
        jumpPending_ = false;
        model.locationUm = jump_.position;
        model.speedUmps = 0;
        model.currentA = 0;
        locationUm_ = jump_.position;
        speedUmps_ = 0;
        stopGoalActive_ = false;
        if (jump_.hasJumpTime) {
            driveBase_ = jump_.jumpTime;
            driveFrame_ = 0;
            t = driveBase_;
        }
        state_.time = static_cast<int32_t>(t);
        state_.location = model.locationM();
        state_.speed = 0.0f;
        state_.current = 0.0f;
        lastActionTime_ = state_.time;
        recorder_.at(state_);
        signalSent_ = false; // the section ahead is announced again
    }
    const int64_t nextDt = driveBase_ + (driveFrame_ + 1) * kMsPerSecond / fps - t;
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
    lastDriveTime_ = state_.time;
    ++driveFrame_;
    return true;
}

void Runner::endDrive() {
    checkProtectedSignals(true);
    driving_ = false;
}

bool Runner::drive(const Command& d, std::string* error) {
    startDrive(d);
    const std::vector<DriverAction>& script = scenario_.driver;
    for (;;) {
        if (!driveFrame(nullptr, error)) {
            return false;
        }
        if (nextAction_ >= script.size()) {
            break;
        }
        if (drivenMs_ >= d.limitMs) {
            const DriverAction& waiting = script[nextAction_];
            *error = scenario_.path + ":" + std::to_string(d.line) +
                     ": drive: the driver's script did not finish within " +
                     std::to_string(d.limitMs) + " ms; still waiting on line " +
                     std::to_string(waiting.command.line) + " (" + triggerText(waiting.trigger) +
                     " " + describeCommand(waiting.command) + ")";
            stalled_ = true;
            diagnoseStall(waiting);
            endDrive();
            return false;
        }
    }
    endDrive();
    return true;
}

// What held the train when the script waits past its limit, from what the
// host sees: the trigger waited on, the cab's door lamps and the side codes
// in force, the plug-in's handles against the driver's, a station missed, a
// stopat behind the train, driver actions the plug-in refused.
void Runner::diagnoseStall(const DriverAction& waiting) {
    const int line = waiting.command.line;
    const std::string speed = formatSpeed(state_.speed) + " km/h";
    const std::string x = formatLocation(state_.location) + " m";
    auto cause = [&](int where, const std::string& text) {
        stallCauses_.push_back(at(where != 0 ? where : line) + "held: " + text);
    };
    switch (waiting.trigger.kind) {
    case TriggerKind::Stand:
    case TriggerKind::Stop:
        if (speedUmps_ != 0) {
            cause(line, "waits for a stand, but the train still runs at " + speed + " at " + x);
        } else if (waiting.trigger.kind == TriggerKind::Stop) {
            cause(armedLine_, "at stop waits for a stand after motion, and the train has not "
                              "moved since line " +
                                  std::to_string(armedLine_) + " (it stands at " + x + ")");
        }
        break;
    case TriggerKind::Location:
        cause(line, "waits for " + metres(waiting.trigger.value) + " m; the train " +
                        (speedUmps_ == 0 ? "stands" : "runs at " + speed) + " at " + x);
        break;
    case TriggerKind::DoorsOpen:
        cause(line, "waits for the host's doors to open; they open only at a stand within a "
                    "station's tolerance");
        break;
    case TriggerKind::DoorsClosed:
        cause(line, driver_.doorsOpen ? "waits for the host to close the doors; they are open "
                                        "until the station's dwell ends"
                                      : "waits for a door closing, and the host's doors have "
                                        "not opened since line " +
                                            std::to_string(armedLine_));
        break;
    case TriggerKind::Time:
    case TriggerKind::After:
        cause(line, "waits for a time the drive's limit does not reach (now t=" +
                        std::to_string(state_.time) + ")");
        break;
    case TriggerKind::Then:
        break;
    }

    // The cab's door lamps: a side still lit counts as open for the plug-in,
    // which then refuses power.
    const int cars = std::max(0, std::min(spec_.cars, slot::kDoorLampsPerSide));
    for (int side = 0; side < 2; ++side) {
        std::string lit;
        for (int car = 0; car < cars; ++car) {
            if (panel_[slot::kFirstDoorLamp + side * slot::kDoorLampsPerSide + car] == 1) {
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
    if (handles_.brake != driver_.brake || handles_.power != driver_.power) {
        const int shown = panel_[slot::kStepIndicator] - 1;
        cause(lastPowerLine_,
              "the plug-in returns brake " + std::to_string(handles_.brake) + ", power " +
                  std::to_string(handles_.power) + " against the driver's brake " +
                  std::to_string(driver_.brake) + ", power " + std::to_string(driver_.power) +
                  ": speed step " + (shown >= 0 ? std::to_string(shown) : "blank") + ", alarm " +
                  (panel_[slot::kAlarmLamp] != 0 ? "on" : "off") + ", " +
                  (panel_[slot::kAcknowledgeLamp] != 0 ? "acknowledged" : "not acknowledged") +
                  (panel_[slot::kAlarmLamp] != 0 && speedUmps_ == 0 &&
                           panel_[slot::kAcknowledgeLamp] == 0
                       ? "; at a stand key 3 acknowledges the alarm"
                       : ""));
    } else if (speedUmps_ == 0 && driver_.power == 0 && !driver_.doorsOpen) {
        cause(lastPowerLine_, "the driver's power is 0 (brake " + std::to_string(driver_.brake) +
                                  "): nothing moves the train");
    }

    // A station the host has not served: run past, or a stand outside its
    // tolerance.
    {
        for (size_t i = 0; i < scenario_.stations.size(); ++i) {
            const Station& st = scenario_.stations[i];
            const int64_t off = locationUm_ - st.position;
            if (served_[i] || std::llabs(off) <= st.tolerance) {
                continue;
            }
            if (off > kStationNearUm) {
                cause(st.line, "the train ran past the station at " + metres(st.position) +
                                   " m without a stand within its tolerance of " +
                                   metres(st.tolerance) + " m: the host opened no doors there");
                continue;
            }
            if (-off > kStationNearUm || speedUmps_ != 0) {
                continue;
            }
            cause(st.line, "the train stands " +
                               formatLocation(static_cast<double>(std::llabs(off)) / 1000000.0) +
                               " m " + (off < 0 ? "short of" : "past") + " the station at " +
                               metres(st.position) + " m, outside its tolerance of " +
                               metres(st.tolerance) + " m: the host opens no doors");
        }
    }
    for (const auto& s : stopAtBehind_) {
        cause(s.first, s.second);
    }
    const size_t first = ignored_.size() > kIgnoredShown ? ignored_.size() - kIgnoredShown : 0;
    for (size_t i = first; i < ignored_.size(); ++i) {
        cause(ignored_[i].first, "refused: " + ignored_[i].second);
    }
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
    if (b.type == beaconType::kOpenSides) {
        openCode_ = {b.optional, beacon.line};
    } else if (b.type == beaconType::kCloseSides) {
        closeCode_ = {b.optional, beacon.line};
    } else if (b.type == beaconType::kRouteChange) {
        routeChangePending_ = true;
    }
    plugin_.setBeaconData(b);
    collectCall(beaconText(b),
                "track: beacon at " + metres(beacon.position) + " m: " + beaconText(b));

    if (b.type == beaconType::kSignalApproach && ahead != nullptr && b.signal == kStopAspect &&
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
        breakProperty(Property::BrakeNotBelowDriver,
                      "returned brake " + std::to_string(handles_.brake) +
                          " is below the driver's notch " + std::to_string(driver_.brake));
    }
    if (panel_[slot::kAlarmLamp] != 0 && (handles_.brake < fullService || handles_.power != 0)) {
        breakProperty(Property::AlarmHoldsTrain,
                      "alarm lamp lit but brake " + std::to_string(handles_.brake) + ", power " +
                          std::to_string(handles_.power) + " (full service " +
                          std::to_string(fullService) + ")");
    }
    // The step indicator is drawn before the protection's per-frame update
    // and the Events of the frame, so a frame's handles answer to the step
    // shown in the next frame. A step of 0 counts when both show it.
    const int shown = panel_[slot::kStepIndicator] > 0 ? panel_[slot::kStepIndicator] - 1 : -1;
    if (havePrevious_ && previousShownStep_ == 0 && shown == 0 && !previousAcknowledged_ &&
        (previousHandles_.brake < fullService || previousHandles_.power != 0)) {
        const std::string values = "step 0 but brake " + std::to_string(previousHandles_.brake) +
                                   ", power " + std::to_string(previousHandles_.power) +
                                   " (full service " + std::to_string(fullService) + ")";
        properties_.broken(Property::StopStepHoldsTrain, previousTime_, previousLocation_,
                           previousSpeed_, values);
        recorder_.note(std::string("PROPERTY BROKEN: ") +
                       propertyName(Property::StopStepHoldsTrain) + ": " + values);
    }
    havePrevious_ = true;
    previousShownStep_ = shown;
    previousAcknowledged_ = panel_[slot::kAcknowledgeLamp] != 0;
    previousHandles_ = handles_;
    previousTime_ = state_.time;
    previousLocation_ = state_.location;
    previousSpeed_ = state_.speed;
    checkProtectedSignals(false);
    properties_.frameChecked();
}

// A stop signal that a type-100 beacon announced: the train must come to a
// stand short of it before it clears. In the acknowledged state the driver
// may pass it at up to 31 km/h until the step rises to 3: that is the cab's
// designed behaviour, logged, and no broken property.
void Runner::checkProtectedSignals(bool final) {
    for (size_t i = 0; i < protected_.size();) {
        Protected& p = protected_[i];
        const TrackSignal& s = signals_[p.signal];
        bool done = false;
        if (s.aspect != 0) {
            done = true; // cleared: the train may go on
        } else if (locationUm_ > s.position) {
            if (panel_[slot::kAcknowledgeLamp] != 0 && state_.speed <= kAcknowledgedTopKmh) {
                recorder_.note("track: passes the stop signal at " + metres(s.position) +
                               " m in the acknowledged state at " + formatSpeed(state_.speed) +
                               " km/h: designed (up to 31 km/h until the step rises to 3)");
            } else {
                breakProperty(Property::StopSignalHeld,
                              "passed the stop signal at " + metres(s.position) + " m");
            }
            done = true;
        } else if (speedUmps_ == 0) {
            p.stood = true;
        }
        if (!done && final && !p.stood) {
            breakProperty(Property::StopSignalHeld,
                          "the drive ended before the train stood short of the stop signal at " +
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
