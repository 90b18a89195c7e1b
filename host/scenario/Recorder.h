// Turns a run into its three outputs: the trace (one stable line per frame:
// state handed over, calls made before the frame, returned handles, changed
// panel and sound slots, messages shown), the cab log in the plug-in's own
// terms, and the samples the HTML timeline is drawn from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/HostRecords.h"

namespace lumorax::scenario {

// Cab panel and sound slots the log and the timeline read back.
namespace slot {
constexpr int kAlarmLamp = 122;
constexpr int kAcknowledgeLamp = 125;
constexpr int kSpeedLimitLamp = 127;
constexpr int kPatternWarning = 128;
constexpr int kSettingMenu = 140;
constexpr int kDriverDoorControl = 151;
constexpr int kMenuPicture = 152;
constexpr int kEmergencyLamp = 164;
constexpr int kStepIndicator = 165; // speed step + 1; 0 in display standby
constexpr int kPilotLamp = 106;
constexpr int kPreviousStation = 202;
constexpr int kNextStation = 203;
constexpr int kNextStopMark = 204;
constexpr int kNextStopNumber = 205;
constexpr int kApproachMark = 206;
constexpr int kApproachNumber = 207;
constexpr int kDoorControlScreen = 212;
constexpr int kFirstDoorLamp = 188; // 6 per side: side 0 from 188, side 1 from 194
constexpr int kDoorLampsPerSide = 6;
constexpr int kAlarmSound = 31;
constexpr int kFirstChimeSound = 220;
constexpr int kLastChimeSound = 227;
constexpr int kApproachChimeSound = 231;
constexpr int kDoorOpenSound = 232;
// Sound commands in the sound slots.
constexpr int32_t kSoundStop = -10000;
constexpr int32_t kSoundLoop = 0;
constexpr int32_t kSoundOnce = 1;
} // namespace slot

// Alarm speed (km/h) of a speed step; 0 for a step outside 1..5.
int permittedSpeedKmh(int step);

// What the host's driver and doors are doing at a frame.
struct DriverView {
    int32_t brake = 0; // the driver's notches, as last sent to the plug-in
    int32_t power = 0;
    bool doorsOpen = false; // the host's doors
};

struct Sample {
    int32_t time;
    float speed;
    int step; // -1 while the indicator is blank
    Handles handles;
    DriverView driver;
    bool alarm;
    int32_t previousStation;
    int32_t nextStation;
};

// The timeline's record of a run, kept apart from the trace and the cab log:
// every frame's state and handles, the slot changes, and the host's calls.
struct TimelineFrame {
    int32_t time;
    double location;
    float speed;
    float current;
    Handles handles;
    DriverView driver;
};

struct SlotChange {
    int32_t frame; // index into the frames
    int32_t slot;
    int32_t value;
};

struct TimelineCall {
    int32_t frame;                  // the frame the call came before (the frame count at the end)
    std::string name;               // the entry point, e.g. "SetBeaconData"
    std::vector<std::string> args;  // its arguments as the trace writes them
    std::string result;             // what it returned, if anything
    std::vector<std::string> shown; // message boxes it showed
};

struct TimelineMessage {
    int32_t frame;
    std::string text;
};

struct TimelineRecord {
    std::vector<TimelineFrame> frames;
    std::vector<SlotChange> panel; // in frame order; the first frame lists every slot not 0
    std::vector<SlotChange> sound;
    std::vector<TimelineCall> calls;
    std::vector<TimelineMessage> messages; // shown during a frame
};

class Recorder {
  public:
    Recorder(const std::string& scenarioName, int64_t calendarSeconds, int32_t brakeNotches);

    // A call made between frames, with what it returned or showed.
    void call(const std::string& text, const std::vector<std::string>& shown);
    // Where the next cab-log lines stand: the frame about to be handed over.
    void at(const VehicleState& state);
    // A line for the cab log that the host itself writes (driver, track).
    void note(const std::string& text);
    // One Elapse: what was handed over, what came back.
    void frame(const VehicleState& state, const Handles& handles, const int32_t* panel,
               const int32_t* sound, const std::vector<std::string>& shown,
               const DriverView& driver);
    void finish(int calendarReads);

    const std::string& trace() const { return trace_; }
    const std::string& cabLog() const { return log_; }
    const std::vector<Sample>& samples() const { return samples_; }
    int32_t brakeNotches() const { return brakeNotches_; }
    const std::string& name() const { return name_; }
    const TimelineRecord& timeline() const { return timeline_; }
    int64_t calendarSeconds() const { return calendarSeconds_; }

  private:
    void recordTimelineCall(const std::string& text, const std::vector<std::string>& shown);
    void recordTimelineFrame(const VehicleState& state, const Handles& handles,
                             const int32_t* panel, const int32_t* sound,
                             const std::vector<std::string>& shown, const DriverView& driver);
    void logLine(const std::string& text);
    void logPanelChange(int slot, int32_t before, int32_t after);
    void logSoundChange(int slot, int32_t before, int32_t after);

    std::string name_;
    int64_t calendarSeconds_;
    int32_t brakeNotches_;
    std::string trace_;
    std::string log_;
    std::vector<std::string> pendingCalls_;
    std::vector<Sample> samples_;
    int32_t panel_[kHostSlotCount] = {};
    int32_t sound_[kHostSlotCount] = {};
    // Where the log stands: the latest frame's state.
    int32_t time_ = 0;
    double location_ = 0.0;
    float speed_ = 0.0f;
    bool overridden_ = false;
    bool moving_ = false;
    int frames_ = 0;
    bool sideLit_[2] = {false, false};
    // The timeline's own copies of the arrays, to find the changes.
    TimelineRecord timeline_;
    int32_t timelinePanel_[kHostSlotCount] = {};
    int32_t timelineSound_[kHostSlotCount] = {};
};

// Stable text of the host's numbers: 3, 2 and 1 decimals.
std::string formatLocation(double metres);
std::string formatSpeed(float kmh);
std::string formatCurrent(float amps);
std::string formatClock(int32_t ms);

} // namespace lumorax::scenario
