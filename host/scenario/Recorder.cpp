#include "host/scenario/Recorder.h"

#include <cmath>
#include <cstdio>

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
    : name_(scenarioName), calendarSeconds_(calendarSeconds), brakeNotches_(brakeNotches) {
    trace_ += "# lumorax scenario trace\n";
    trace_ += "# scenario: " + scenarioName + "\n";
    trace_ += "# calendar time for Initialize: " + std::to_string(calendarSeconds) + " s\n";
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
    switch (s) {
    case slot::kStepIndicator:
        if (after <= 0) {
            logLine("speed-step display blank (standby)");
        } else if (after == 1) {
            logLine("speed step 0: stop (any motion raises the alarm)");
        } else {
            const int step = after - 1;
            logLine("speed step " + std::to_string(step) + " (alarm above " +
                    std::to_string(permittedSpeedKmh(step)) + " km/h)");
        }
        break;
    case slot::kAlarmLamp:
        logLine(after != 0 ? "overspeed alarm ON (lamp 122)" : "overspeed alarm off (lamp 122)");
        break;
    case slot::kAcknowledgeLamp:
        logLine(after != 0 ? "alarm acknowledged (lamp 125 on)"
                           : "acknowledged state ended (lamp 125 off)");
        break;
    case slot::kPilotLamp:
        logLine(after != 0 ? "pilot lamp lit: all doors closed" : "pilot lamp out: doors opening");
        break;
    case slot::kPreviousStation:
        logLine("previous-stop display: station " + std::to_string(after));
        break;
    case slot::kNextStation:
        logLine(after != 0 ? "next-stop display: station " + std::to_string(after)
                           : "next-stop display blank");
        break;
    case slot::kNextStopNumber:
        if (after != 0) {
            logLine("next-stop message: station " + std::to_string(after));
        }
        break;
    case slot::kApproachNumber:
        if (after != 0) {
            logLine("approach message: station " + std::to_string(after));
        }
        break;
    case slot::kPatternWarning:
        if ((before == 0) != (after == 0)) {
            logLine(after != 0 ? "pattern warning blinking (panel 128)"
                               : "pattern warning off (panel 128)");
        }
        break;
    case slot::kSpeedLimitLamp:
        if ((before == 0) != (after == 0)) {
            logLine("speed-limit lamp " + onOff(after) + " (panel 127)");
        }
        break;
    case slot::kSettingMenu:
        logLine(after != 0 ? "setting menu shown" : "setting menu closed");
        break;
    case slot::kMenuPicture:
        logLine("menu picture " + std::to_string(after) + " (panel 152)");
        break;
    case slot::kDriverDoorControl:
        logLine("driver's door control " + onOff(after) + " (panel 151)");
        break;
    case slot::kDoorControlScreen:
        logLine(after == 0   ? "door-control screen closed"
                : after == 2 ? "door-control screen shown, driver's door control marked on"
                             : "door-control screen shown, driver's door control marked off");
        break;
    case slot::kEmergencyLamp:
        logLine("emergency-brake lamp " + onOff(after));
        break;
    default:
        break;
    }
}

void Recorder::logSoundChange(int s, int32_t before, int32_t after) {
    (void)before;
    if (s >= slot::kFirstChimeSound && s <= slot::kLastChimeSound && after == slot::kSoundOnce) {
        logLine("chime (sound " + std::to_string(s) + ")");
    } else if (s == slot::kApproachChimeSound && after == slot::kSoundOnce) {
        logLine("approach chime (sound 231)");
    } else if (s == slot::kDoorOpenSound) {
        if (after == slot::kSoundLoop) {
            logLine("door-open sound looping (sound 232)");
        } else if (after == slot::kSoundStop) {
            logLine("door-open sound stopped (sound 232)");
        }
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
            panelText += " " + std::to_string(s) + "=" + std::to_string(panel[s]);
            logPanelChange(s, panel_[s], panel[s]);
            panel_[s] = panel[s];
        }
    }
    for (int s = 0; s < kHostSlotCount; ++s) {
        if (sound[s] != sound_[s]) {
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
            logLine("door lamps of side " + std::to_string(side) +
                    (lit ? ": doors open" : ": all doors closed"));
        }
        sideLit_[side] = lit;
    }

    const bool overridden = handles.brake > driver.brake || handles.power < driver.power;
    if (overridden != overridden_) {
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

    Sample sample;
    sample.time = state.time;
    sample.speed = state.speed;
    sample.step = panel[slot::kStepIndicator] > 0 ? panel[slot::kStepIndicator] - 1 : -1;
    sample.handles = handles;
    sample.driver = driver;
    sample.alarm = panel[slot::kAlarmLamp] != 0;
    sample.previousStation = panel[slot::kPreviousStation];
    sample.nextStation = panel[slot::kNextStation];
    samples_.push_back(sample);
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
    if (!pendingCalls_.empty()) {
        std::string line = "end | after the last frame:";
        for (size_t i = 0; i < pendingCalls_.size(); ++i) {
            line += (i == 0 ? " " : ", ") + pendingCalls_[i];
        }
        pendingCalls_.clear();
        trace_ += line + "\n";
    }
    trace_ += "# calendar reads by the plug-in: " + std::to_string(calendarReads) + "\n";
}

} // namespace lumorax::scenario
