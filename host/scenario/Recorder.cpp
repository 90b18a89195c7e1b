#include "host/scenario/Recorder.h"

#include <cmath>
#include <cstdio>

#include "host/scenario/SlotNames.h"
#include "plugin/CabInterface.h"

namespace lumorax::scenario {

namespace {

// Fixed-point text of a rounded integer count of 10^-digits units.
std::string fixed(long long scaled, int digits) {
    const bool negative = scaled < 0;
    unsigned long long magnitude = negative ? static_cast<unsigned long long>(-(scaled + 1)) + 1ULL
                                            : static_cast<unsigned long long>(scaled);
    unsigned long long unit = 1;
    for (int i = 0; i < digits; ++i) {
        unit *= 10;
    }
    std::string fraction = std::to_string(magnitude % unit);
    fraction.insert(0, static_cast<size_t>(digits) - fraction.size(), '0');
    return (negative ? "-" : "") + std::to_string(magnitude / unit) +
           (digits > 0 ? "." + fraction : std::string());
}

// NaN and infinities have no digits; they are named.
std::string scaledText(double value, double scale, int digits) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    return fixed(std::llround(value * scale), digits);
}

std::string onOff(int32_t value) {
    return value != 0 ? "on" : "off";
}

constexpr int32_t kAlarmFlapWindowMs = 3000; // a return of the alarm sooner than this flaps

// What a host call makes the plug-in write, as the registry tells uses apart.
uint32_t callCauses(const std::string& call) {
    struct Prefix {
        const char* text;
        uint32_t causes;
    };
    constexpr Prefix kPrefixes[] = {
        {"SetVehicleSpec", cab::kBySetUp}, {"Initialize", cab::kByInitialize},
        {"KeyDown", cab::kByKey},          {"KeyUp", cab::kByKey},
        {"DoorOpen", cab::kByDoor},        {"DoorClose", cab::kByDoor},
        {"SetBeaconData", cab::kByBeacon}, {"SetPower", cab::kByHandle},
        {"SetBrake", cab::kByHandle},
    };
    for (const Prefix& p : kPrefixes) {
        if (call.compare(0, std::char_traits<char>::length(p.text), p.text) == 0) {
            return p.causes;
        }
    }
    return 0;
}

// "122 alarm lamp, 181-187 car status, ...": the written slots that have a
// name, neighbours of one name joined.
std::string namedSlots(const bool* written, std::string (*name)(int)) {
    std::string out;
    for (int s = 0; s < kHostSlotCount; ++s) {
        const std::string n = written[s] ? name(s) : std::string();
        if (n.empty()) {
            continue;
        }
        int last = s;
        while (last + 1 < kHostSlotCount && written[last + 1] && name(last + 1) == n) {
            ++last;
        }
        out += (out.empty() ? "" : ", ") + std::to_string(s) +
               (last > s ? "-" + std::to_string(last) : std::string()) + " " + n;
        s = last;
    }
    return out;
}

} // namespace

int permittedSpeedKmh(int step) {
    constexpr int kAlarmSpeedKmh[6] = {0, 21, 31, 51, 71, 111};
    return step >= 1 && step <= 5 ? kAlarmSpeedKmh[step] : 0;
}

std::string formatLocation(double metres) {
    return scaledText(metres, 1000.0, 3);
}

std::string formatSpeed(float kmh) {
    return scaledText(static_cast<double>(kmh), 100.0, 2);
}

std::string formatCurrent(float amps) {
    return scaledText(static_cast<double>(amps), 10.0, 1);
}

std::string formatClock(int32_t ms) {
    const bool negative = ms < 0;
    const long long v = negative ? -static_cast<long long>(ms) : ms;
    const long long minutes = v / 60000;
    const long long seconds = (v / 1000) % 60;
    const long long millis = v % 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%s%02lld:%02lld.%03lld", negative ? "-" : "", minutes,
                  seconds, millis);
    return text;
}

Recorder::Recorder(const std::string& scenarioName, int64_t calendarSeconds, int32_t brakeNotches)
    : name_(scenarioName), calendarSeconds_(calendarSeconds), brakeNotches_(brakeNotches) {}

// Written at the end of the run, when the slots the run used are known.
std::string Recorder::traceHeader() const {
    std::string h;
    h += "# lumorax scenario trace: t=frame time (ms) x=location (m) v=speed (km/h) i=current (A)"
         " | before: calls since the last frame | brake power rev cs: handles returned"
         " | panel: SLOT=VALUE changed | sound: SLOT=VALUE changed | shown: message box\n";
    h += "# scenario: " + name_ + "\n";
    h += "# calendar time for Initialize: " + std::to_string(calendarSeconds_) + " s\n";
    h += "# a sound slot holding 1 (play once) is set to 2 (continue) by the host after the "
         "frame, so the next frame lists the 2\n";
    const std::string panels = namedSlots(panelWritten_, &panelSlotUseNames);
    if (!panels.empty()) {
        h += "# panel slots: " + panels + "\n";
    }
    const std::string sounds = namedSlots(soundWritten_, &soundSlotName);
    if (!sounds.empty()) {
        h += "# sound slots: " + sounds + "\n";
    }
    return h;
}

void Recorder::logLine(const std::string& text) {
    char where[64];
    std::snprintf(where, sizeof where, "%10s  %10s m  %7s km/h  ", formatClock(time_).c_str(),
                  scaledText(location_, 10.0, 1).c_str(),
                  scaledText(static_cast<double>(speed_), 10.0, 1).c_str());
    log_ += where + text + "\n";
}

void Recorder::at(const VehicleState& state) {
    time_ = state.time;
    location_ = state.location;
    speed_ = state.speed;
}

void Recorder::note(const std::string& text) {
    logLine(text);
}

void Recorder::call(const std::string& text, const std::vector<std::string>& shown) {
    std::string entry = text;
    for (const std::string& message : shown) {
        entry += " [shown: " + message + "]";
        logLine("message box: " + message);
    }
    pendingCalls_.push_back(entry);
    recordTimelineCall(text, shown);
}

void Recorder::logPanelChange(int s, int32_t before, int32_t after) {
    // A slot with several uses is named for the use that wrote it: the route
    // displays at a door opening's route change, otherwise by the calls
    // before the frame (a beacon, a key).
    const uint32_t causes = routeChangeNext_ ? cab::kByDoor : frameCauses_;
    const std::string useName = causes != 0 ? panelSlotNameFor(s, causes) : panelSlotName(s);
    const std::string ref = useName.empty() ? "panel " + std::to_string(s)
                                            : useName + " (panel " + std::to_string(s) + ")";
    switch (s) {
    case slot::kStepIndicator:
        if (after <= 0) {
            logLine(ref + ": blank (display standby)");
        } else if (after == 1) {
            logLine(ref + ": speed step 0, stop: any motion raises the alarm, except that after "
                          "an acknowledgement at a stand the train may run up to 31 km/h until "
                          "the step rises to 3");
        } else {
            const int step = after - 1;
            logLine(ref + ": speed step " + std::to_string(step) + " (alarm above " +
                    std::to_string(permittedSpeedKmh(step)) + " km/h)");
        }
        break;
    case slot::kAlarmLamp:
        logAlarmChange(after != 0);
        break;
    case slot::kAcknowledgeLamp:
        logLine(after != 0 ? ref + " lit: alarm acknowledged, up to 31 km/h until the step "
                                   "rises to 3"
                           : ref + " out: acknowledged state ended");
        break;
    case slot::kPilotLamp:
        logLine(after != 0 ? ref + " lit: all doors closed" : ref + " out: doors opening");
        break;
    case slot::kPreviousStation:
        logLine(ref + ": station " + std::to_string(after));
        break;
    case slot::kNextStation:
        logLine(after != 0 ? ref + ": station " + std::to_string(after) : ref + ": blank");
        break;
    case slot::kNextStopNumber:
    case slot::kApproachNumber:
        if (after != 0) {
            logLine(ref + ": station " + std::to_string(after));
        }
        break;
    case slot::kPatternWarning:
        if ((before == 0) != (after == 0)) {
            logLine(ref + (after != 0 ? " blinking" : " off"));
        }
        break;
    case slot::kSpeedLimitLamp:
        if ((before == 0) != (after == 0)) {
            logLine(ref + " " + onOff(after));
        }
        break;
    case slot::kSettingMenu:
        logLine(ref + (after != 0 ? " shown" : " closed"));
        break;
    case slot::kMenuPicture:
    case slot::kRouteDisplayB:
        logLine(ref + ": " + std::to_string(after));
        break;
    case slot::kDriverDoorControl:
        logLine(ref + " " + onOff(after));
        break;
    case slot::kDoorControlScreen:
        logLine(after == 0   ? ref + " closed"
                : after == 2 ? ref + " shown, driver's door control marked on"
                             : ref + " shown, driver's door control marked off");
        break;
    case slot::kEmergencyLamp:
        logLine(ref + " " + onOff(after));
        break;
    default:
        break;
    }
}

void Recorder::logAlarmChange(bool on) {
    const std::string ref = panelRef(slot::kAlarmLamp);
    const bool soon = alarmReleasedOnce_ && time_ - alarmLastToggle_ <= kAlarmFlapWindowMs;
    if (on && soon) {
        if (alarmFlaps_ == 0) {
            alarmFlapStart_ = time_;
        }
        ++alarmFlaps_;
    } else if (alarmFlaps_ == 0) {
        logLine(on ? ref + " lit: overspeed alarm" : ref + " out: overspeed alarm released");
    }
    if (!on) {
        alarmReleasedOnce_ = true;
    }
    alarmOn_ = on;
    alarmLastToggle_ = time_;
}

// Called every frame: once the alarm has stayed as it is for a while after
// a run of quick returns, the run becomes one line.
void Recorder::flushAlarmFlaps(bool final) {
    if (alarmFlaps_ == 0 || (!final && time_ - alarmLastToggle_ <= kAlarmFlapWindowMs)) {
        return;
    }
    logLine(panelRef(slot::kAlarmLamp) + ": overspeed alarm came back " +
            std::to_string(alarmFlaps_) + " times within " +
            std::to_string(kAlarmFlapWindowMs / 1000) + " s of a release, from " +
            formatClock(alarmFlapStart_) + " to " + formatClock(alarmLastToggle_) + " (" +
            fixed((static_cast<long long>(alarmLastToggle_) - alarmFlapStart_) / 100, 1) +
            " s), the plug-in holding the train each time; now " + (alarmOn_ ? "lit" : "out"));
    alarmFlaps_ = 0;
}

void Recorder::logSoundChange(int s, int32_t before, int32_t after) {
    (void)before;
    if (s == slot::kAlarmSound) {
        return; // follows the alarm lamp, logged there
    }
    const std::string ref = soundRef(s);
    if (after == slot::kSoundOnce) {
        logLine(ref + " played once");
    } else if (after == slot::kSoundLoop) {
        logLine(ref + " looping");
        soundStarted_[s] = true;
    } else if (after == slot::kSoundStop) {
        if (soundStarted_[s]) {
            logLine(ref + " stopped");
        }
        soundStarted_[s] = false;
    } else if (after < 0) {
        logLine(ref + " looping at volume " + std::to_string(after));
        soundStarted_[s] = true;
    }
}

void Recorder::frame(const VehicleState& state, const Handles& handles, const int32_t* panel,
                     const int32_t* sound, const std::vector<std::string>& shown,
                     const DriverView& driver) {
    time_ = state.time;
    location_ = state.location;
    speed_ = state.speed;

    std::string line = "t=" + std::to_string(state.time) + " x=" + formatLocation(state.location) +
                       " v=" + formatSpeed(state.speed) + " i=" + formatCurrent(state.current);
    frameCauses_ = 0;
    for (const std::string& call : pendingCalls_) {
        frameCauses_ |= callCauses(call);
    }
    if (!pendingCalls_.empty()) {
        line += " | before:";
        for (size_t i = 0; i < pendingCalls_.size(); ++i) {
            line += (i == 0 ? " " : ", ") + pendingCalls_[i];
        }
        pendingCalls_.clear();
    }
    line += " | brake=" + std::to_string(handles.brake) +
            " power=" + std::to_string(handles.power) + " rev=" + std::to_string(handles.reverser) +
            " cs=" + std::to_string(handles.constantSpeed);

    std::string panelText;
    std::string soundText;
    for (int s = 0; s < kHostSlotCount; ++s) {
        if (panel[s] != panel_[s]) {
            panelWritten_[s] = true;
            panelText += " " + std::to_string(s) + "=" + std::to_string(panel[s]);
            logPanelChange(s, panel_[s], panel[s]);
            panel_[s] = panel[s];
        }
    }
    for (int s = 0; s < kHostSlotCount; ++s) {
        if (sound[s] != sound_[s]) {
            soundWritten_[s] = true;
            soundText += " " + std::to_string(s) + "=" + std::to_string(sound[s]);
            logSoundChange(s, sound_[s], sound[s]);
            sound_[s] = sound[s];
        }
    }
    if (!panelText.empty()) {
        line += " | panel:" + panelText;
    }
    if (!soundText.empty()) {
        line += " | sound:" + soundText;
    }
    for (const std::string& message : shown) {
        line += " | shown: " + message;
        logLine("message box: " + message);
    }
    trace_ += line + "\n";

    for (int side = 0; side < 2; ++side) {
        bool lit = false;
        for (int i = 0; i < slot::kDoorLampsPerSide; ++i) {
            lit = lit || panel[slot::kFirstDoorLamp + side * slot::kDoorLampsPerSide + i] == 1;
        }
        if (frames_ > 0 && lit != sideLit_[side]) {
            const int first = slot::kFirstDoorLamp + side * slot::kDoorLampsPerSide;
            logLine("side " + std::to_string(side) + " door lamps (panel " + std::to_string(first) +
                    "-" + std::to_string(first + slot::kDoorLampsPerSide - 1) + ")" +
                    (lit ? ": doors open" : ": all doors closed"));
        }
        sideLit_[side] = lit;
    }

    // While the alarm flaps the plug-in's hold flaps with it: both go into
    // the alarm's summary line, and the log catches up afterwards.
    const bool overridden = handles.brake > driver.brake || handles.power < driver.power;
    if (overridden != overridden_ && alarmFlaps_ == 0) {
        logLine(overridden ? "plug-in holds the train: brake " + std::to_string(handles.brake) +
                                 ", power " + std::to_string(handles.power)
                           : "handles back with the driver");
        overridden_ = overridden;
    }
    const bool moving = state.speed != 0.0f;
    if (frames_ > 0 && moving != moving_) {
        logLine(moving ? "train starts" : "train at a stand");
    }
    moving_ = moving;
    ++frames_;
    routeChangeNext_ = false;
    flushAlarmFlaps(false);

    recordTimelineFrame(state, handles, panel, sound, shown, driver);
}

// Calls arrive as the trace writes them: "Name(arg, arg) = result".
void Recorder::recordTimelineCall(const std::string& text, const std::vector<std::string>& shown) {
    TimelineCall call;
    call.frame = static_cast<int32_t>(timeline_.frames.size());
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    call.name = text.substr(0, open);
    if (open != std::string::npos && close != std::string::npos && close > open) {
        std::string arg;
        for (size_t i = open + 1; i < close; ++i) {
            if (text[i] == ',') {
                call.args.push_back(arg);
                arg.clear();
            } else if (text[i] != ' ') {
                arg += text[i];
            }
        }
        if (!arg.empty()) {
            call.args.push_back(arg);
        }
        const size_t equals = text.find(" = ", close);
        if (equals != std::string::npos) {
            call.result = text.substr(equals + 3);
        }
    }
    call.shown = shown;
    timeline_.calls.push_back(call);
}

void Recorder::recordTimelineFrame(const VehicleState& state, const Handles& handles,
                                   const int32_t* panel, const int32_t* sound,
                                   const std::vector<std::string>& shown,
                                   const DriverView& driver) {
    const int32_t index = static_cast<int32_t>(timeline_.frames.size());
    timeline_.frames.push_back(
        {state.time, state.location, state.speed, state.current, handles, driver});
    for (int s = 0; s < kHostSlotCount; ++s) {
        if (panel[s] != timelinePanel_[s]) {
            timeline_.panel.push_back({index, s, panel[s]});
            timelinePanel_[s] = panel[s];
        }
        if (sound[s] != timelineSound_[s]) {
            timeline_.sound.push_back({index, s, sound[s]});
            timelineSound_[s] = sound[s];
        }
    }
    for (const std::string& message : shown) {
        timeline_.messages.push_back({index, message});
    }
}

void Recorder::finish(int calendarReads) {
    flushAlarmFlaps(true);
    if (!pendingCalls_.empty()) {
        std::string line = "end | after the last frame:";
        for (size_t i = 0; i < pendingCalls_.size(); ++i) {
            line += (i == 0 ? " " : ", ") + pendingCalls_[i];
        }
        pendingCalls_.clear();
        trace_ += line + "\n";
    }
    trace_ += "# calendar reads by the plug-in: " + std::to_string(calendarReads) + "\n";
    trace_.insert(0, traceHeader());
}

} // namespace lumorax::scenario
