#include "host/web/LiveCab.h"

#include <sstream>

#include "host/scenario/Runner.h"

namespace lumorax::scenario {

namespace {

constexpr int64_t kMsPerSecond = 1000;
constexpr char kMessageLogMark[] = "message box: "; // the Recorder's cab-log line
constexpr int32_t kNoLimitMs =
    1073741823; // the longest a drive may take; the replay ends with its script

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

std::string firstWord(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    return word;
}

// Script commands the live cab plays before and after the drive through the
// scenario host's Runner. Frames of their own would leave the Runner with
// state (train, arrays) the live drive cannot take over.
bool playableOutsideDrive(CommandKind kind) {
    return kind != CommandKind::Elapse && kind != CommandKind::Drive &&
           kind != CommandKind::Press && kind != CommandKind::StopAt;
}

} // namespace

bool LiveCab::open(const std::string& path, const std::string& text, int64_t calendarSeconds,
                   std::string* error) {
    if (!parseScenario(path, text, &scenario_, error)) {
        return false;
    }
    driveIndex_ = scenario_.script.size();
    for (size_t i = 0; i < scenario_.script.size(); ++i) {
        if (scenario_.script[i].kind == CommandKind::Drive) {
            driveIndex_ = i;
            break;
        }
    }
    if (driveIndex_ == scenario_.script.size()) {
        *error = path + ": no drive line: the live cab drives the train from the drive line on";
        return false;
    }
    for (size_t i = 0; i < scenario_.script.size(); ++i) {
        const Command& c = scenario_.script[i];
        if (i != driveIndex_ && !playableOutsideDrive(c.kind)) {
            *error = path + ":" + std::to_string(c.line) + ": " + describeCommand(c) +
                     ": the live cab plays only host calls around its one drive line";
            return false;
        }
    }
    text_ = text;
    calendar_ = scenario_.hasClock ? scenario_.clockSeconds : calendarSeconds;
    setCalendarTime(calendar_);
    if (!capture_.start(error) || !plugin_.open(path, error)) {
        return false;
    }
    capture_.take();
    readsBefore_ = calendarReads();
    const std::string name = path.substr(path.find_last_of('/') + 1);
    recorder_ = std::make_unique<Recorder>(name.substr(0, name.rfind('.')), calendar_,
                                           scenario_.vehicle.brakeNotches);

    // The script up to the drive line, as the scenario host plays it; what
    // those calls leave on the host's side is followed here.
    Scenario before = scenario_;
    before.script.resize(driveIndex_);
    Runner runner(before, plugin_, capture_, *recorder_);
    if (!runner.run(error)) {
        return false;
    }
    // Messages the plug-in showed in those calls reach the page as well; the
    // Runner has put them into the cab log.
    std::istringstream log(recorder_->cabLog());
    std::string line;
    while (std::getline(log, line)) {
        const size_t at = line.find(kMessageLogMark);
        if (at != std::string::npos) {
            messages_ += line.substr(at + sizeof kMessageLogMark - 1) + "\n";
        }
    }
    spec_ = scenario_.vehicle;
    signals_ = scenario_.signals;
    for (const Command& c : before.script) {
        if (c.kind == CommandKind::SetVehicleSpec) {
            int32_t* fields[5] = {&spec_.brakeNotches, &spec_.powerNotches, &spec_.atsNotch,
                                  &spec_.b67Notch, &spec_.cars};
            const int32_t given[5] = {c.spec.brakeNotches, c.spec.powerNotches, c.spec.atsNotch,
                                      c.spec.b67Notch, c.spec.cars};
            for (int i = 0; i < 5; ++i) {
                if (c.specGiven[i]) {
                    *fields[i] = given[i];
                }
            }
        } else if (c.kind == CommandKind::SetPower) {
            driver_.power = c.value;
        } else if (c.kind == CommandKind::SetBrake) {
            driver_.brake = c.value;
        } else if (c.kind == CommandKind::DoorOpen || c.kind == CommandKind::DoorClose) {
            driver_.doorsOpen = c.kind == CommandKind::DoorOpen;
        } else if (c.kind == CommandKind::SetSignal) {
            signalSent_ = true;
            sentAspect_ = c.value;
        } else if (c.kind == CommandKind::Aspect) {
            for (TrackSignal& s : signals_) {
                if (s.position == c.position) {
                    s.aspect = c.value;
                }
            }
        }
    }
    served_.assign(scenario_.stations.size(), false);
    model_ = std::make_unique<TrainModel>(scenario_.model, spec_.brakeNotches);
    recorder_->note("host: drive at " + std::to_string(scenario_.model.fps) + " frames per second");
    syncSignal(locationUm_);
    return true;
}

int32_t LiveCab::frameMs() const {
    const int64_t fps = scenario_.model.fps;
    return static_cast<int32_t>((frames_ + 1) * kMsPerSecond / fps - frames_ * kMsPerSecond / fps);
}

void LiveCab::input(LiveInput kind, int32_t value) {
    Command c;
    switch (kind) {
    case LiveInput::Power:
        c.kind = CommandKind::SetPower;
        break;
    case LiveInput::Brake:
        c.kind = CommandKind::SetBrake;
        break;
    case LiveInput::Reverser:
        c.kind = CommandKind::SetReverser;
        break;
    case LiveInput::KeyDown:
        c.kind = CommandKind::KeyDown;
        break;
    case LiveInput::KeyUp:
        c.kind = CommandKind::KeyUp;
        break;
    case LiveInput::HornBlow:
        c.kind = CommandKind::HornBlow;
        break;
    }
    c.value = value;
    queued_.push_back(c);
}

bool LiveCab::frame() {
    if (finished_ || !model_) {
        return false;
    }
    const int64_t t = frames_ * kMsPerSecond / scenario_.model.fps;
    if (t > INT32_MAX) {
        finish();
        return false;
    }
    if (frames_ > 0) {
        model_->step(static_cast<int32_t>(t - lastTime_), handles_, driver_.doorsOpen);
    }
    const int64_t from = locationUm_;
    locationUm_ = model_->locationUm;
    speedUmps_ = model_->speedUmps;
    state_.time = static_cast<int32_t>(t);
    state_.location = model_->locationM();
    state_.speed = model_->speedKmh();
    state_.current = static_cast<float>(model_->currentA);
    recorder_->at(state_);

    if (locationUm_ > from) {
        crossTrack(from, locationUm_);
    }
    serveStations();
    std::vector<Command> inputs;
    inputs.swap(queued_);
    for (const Command& c : inputs) {
        hostCall(c, true);
        actions_ += "at time=" + std::to_string(state_.time) + " " + describeCommand(c) + "\n";
    }
    syncSignal(locationUm_);

    handles_ = plugin_.elapse(state_, panel_, sound_);
    recorder_->frame(state_, handles_, panel_, sound_, capture_.take(), driver_);
    lastTime_ = state_.time;
    ++frames_;
    return true;
}

void LiveCab::finish() {
    if (finished_ || !recorder_) {
        return;
    }
    finished_ = true;
    actions_ += "at time=" + std::to_string(lastTime_) + " end\n";
    Scenario after = scenario_;
    after.script.erase(after.script.begin(),
                       after.script.begin() + static_cast<long>(driveIndex_) + 1);
    Runner runner(after, plugin_, capture_, *recorder_);
    std::string error;
    runner.run(&error); // host calls only: nothing in them can fail
    recorder_->finish(calendarReads() - readsBefore_);
    plugin_.close();
    capture_.stop();
}

void LiveCab::hostCall(const Command& c, bool fromDriver) {
    const std::string who = fromDriver ? "driver: " : "host: ";
    const std::string log = who + describeCommand(c);
    const std::string arg = "(" + std::to_string(c.value) + ")";
    switch (c.kind) {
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
        plugin_.doorClose();
        collectCall("DoorClose()", log);
        return;
    default:
        return;
    }
}

void LiveCab::collectCall(const std::string& text, const std::string& logText) {
    if (!logText.empty()) {
        recorder_->note(logText);
    }
    const std::vector<std::string> shown = capture_.take();
    for (const std::string& m : shown) {
        messages_ += m + "\n";
    }
    recorder_->call(text, shown);
}

void LiveCab::crossTrack(int64_t from, int64_t to) {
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
            recorder_->note("track: passes the signal at " + metres(signals_[si].position) + " m");
            syncSignal(signals_[si].position);
            ++si;
        } else {
            passBeacon(beacons[bi]);
            ++bi;
        }
    }
}

void LiveCab::syncSignal(int64_t position) {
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

void LiveCab::passBeacon(const TrackBeacon& beacon) {
    const TrackSignal* ahead = nullptr;
    for (const TrackSignal& s : signals_) {
        if (s.position > beacon.position) {
            ahead = &s;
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
}

void LiveCab::serveStations() {
    if (driver_.doorsOpen && doorStation_ >= 0) {
        const Station& st = scenario_.stations[static_cast<size_t>(doorStation_)];
        if (state_.time - doorsOpenedAt_ >= st.dwellMs) {
            recorder_->note("station at " + metres(st.position) + " m: doors close");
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
            recorder_->note("station at " + metres(st.position) + " m: stopped " +
                            formatLocation(static_cast<double>(off) / 1000000.0) +
                            " m off the mark, doors open");
            Command open;
            open.kind = CommandKind::DoorOpen;
            hostCall(open, false);
            return;
        }
    }
}

std::string LiveCab::takeLog() {
    const std::string& log = recorder_ ? recorder_->cabLog() : std::string();
    std::string text = log.substr(std::min(logRead_, log.size()));
    logRead_ = log.size();
    return text;
}

std::string LiveCab::takeMessages() {
    std::string text;
    text.swap(messages_);
    return text;
}

std::string LiveCab::replayScenario() const {
    std::string out = "# A live cab session, replayed: the route as opened, the driver's\n"
                      "# inputs at the frames they reached the plug-in before.\n"
                      "clock " +
                      std::to_string(calendar_) + "\n";
    std::istringstream in(text_);
    std::string line;
    while (std::getline(in, line)) {
        const std::string word = firstWord(line);
        if (word == "at" || word == "then" || word == "after" || word == "clock") {
            continue;
        }
        // The route's expected frames belong to its own driver script, not to
        // this session's driver; the host would check them against the replay.
        const size_t text = line.find_first_not_of(" \t");
        if (text != std::string::npos && line.compare(text, 8, "# expect") == 0) {
            continue;
        }
        if (word == "drive") {
            out += "drive limit=" + std::to_string(kNoLimitMs) + "\n";
            continue;
        }
        out += line + "\n";
    }
    return out + actions_;
}

} // namespace lumorax::scenario
