// Plays a scenario against a loaded plug-in the way the simulator would: the
// script's host calls in file order, explicit frames, and the drive mode, in
// which the train model, the track and the driver's script produce the calls
// between frames. Also watches the closed-loop properties of the protection
// on every driven frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/PluginLibrary.h"
#include "host/scenario/ExpectCheck.h"
#include "host/scenario/HostHooks.h"
#include "host/scenario/PropertyCheck.h"
#include "host/scenario/Recorder.h"
#include "host/scenario/Scenario.h"
#include "host/scenario/TrainModel.h"

namespace lumorax::scenario {

class Runner {
  public:
    Runner(const Scenario& scenario, PluginLibrary& plugin, MessageCapture& capture,
           Recorder& recorder);

    // Runs the whole script. A failure during the run (the driver's script
    // not finished within the drive's limit, a time beyond the int32 range)
    // returns false with "path:line: what happened".
    bool run(std::string* error);

    // After a stalled drive: what held the train, one "path:line: ..." line
    // per cause, the line being the scenario line that set the cause up.
    const std::vector<std::string>& stallCauses() const { return stallCauses_; }
    // Warnings only the run can find ("path:line: warning: ..."), in order.
    const std::vector<std::string>& warnings() const { return warnings_; }
    const PropertyCheck& properties() const { return properties_; }
    const ExpectCheck& expectations() const { return expect_; }
    bool drove() const { return scenario_.driveLine != 0; }
    bool stalled() const { return stalled_; }

    // The live cab's way through a scenario: the script's commands in parts
    // around its drive line, and the drive one frame per driveFrame() call,
    // the driver's inputs given by the caller in place of the driver's
    // script. Everything between the frames is the drive mode's own.
    bool runCommands(size_t begin, size_t end, std::string* error);
    void startDrive(const Command& drive);
    // One frame of the drive: the train moved on, the host calls between
    // frames, then the Elapse. `inputs` null: the driver's script acts.
    // False with `error` set once the frame time passes the int32 range.
    bool driveFrame(const std::vector<Command>* inputs, std::string* error);
    void endDrive();

    const int32_t* panel() const { return panel_; }
    const int32_t* sound() const { return sound_; }
    const VehicleState& state() const { return state_; }
    const Handles& handles() const { return handles_; }
    const DriverView& driver() const { return driver_; }
    // Messages the plug-in showed in host calls since the previous call,
    // "caption: text" one a line.
    std::string takeCallMessages();

  private:
    struct Protected {
        size_t signal; // index into signals_
        bool stood;    // came to a stand short of it since the beacon
    };

    bool runCommand(const Command& command, std::string* error);
    void hostCall(const Command& command, bool fromDriver);
    void elapse();
    bool elapseCommand(const Command& command, std::string* error);
    bool drive(const Command& command, std::string* error);
    bool triggerDue(const Trigger& trigger) const;
    void armNextAction();
    void jump(const Command& command);
    void noteIgnored(const Command& command);
    void diagnoseStall(const DriverAction& waiting);
    std::string at(int line) const;
    void warn(int line, const std::string& text);
    void crossTrack(int64_t from, int64_t to);
    void syncSignal(int64_t position);
    void passBeacon(const TrackBeacon& beacon);
    void serveStations();
    void checkFrame();
    void checkProtectedSignals(bool final);
    void breakProperty(Property property, const std::string& values);
    void collectCall(const std::string& text, const std::string& logText);

    const Scenario& scenario_;
    PluginLibrary& plugin_;
    MessageCapture& capture_;
    Recorder& recorder_;
    VehicleSpec spec_;

    std::vector<TrackSignal> signals_; // aspects change during the drive
    VehicleState state_{};
    int64_t locationUm_ = 0;
    int64_t speedUmps_ = 0;
    int32_t panel_[kHostSlotCount] = {};
    int32_t sound_[kHostSlotCount] = {};
    Handles handles_{};
    int framesRun_ = 0;
    bool lastFrameStood_ = false; // the last frame handed over had speed 0
    std::string callMessages_;

    // The drive under way: its train, its clock and how far it has run.
    std::unique_ptr<TrainModel> model_;
    int driveLine_ = 0;
    int64_t driveBase_ = 0;  // ms: the drive's clock starts here (a jump's time resets it)
    int64_t driveFrame_ = 0; // frames since driveBase_
    int32_t lastDriveTime_ = 0;
    int64_t drivenMs_ = 0; // simulation time the drive has run, jumps left out

    DriverView driver_;
    std::vector<int32_t> pendingKeyUps_;
    bool signalSent_ = false;
    int32_t sentAspect_ = 0;

    // Driver's script.
    size_t nextAction_ = 0;
    int32_t lastActionTime_ = 0;
    int closesAtArm_ = 0;
    int doorCloses_ = 0;
    bool movedSinceArm_ = false;
    int armedLine_ = 0; // line of the action before the one waited on
    bool stopGoalActive_ = false;
    bool stopBraking_ = false;
    int64_t stopGoalUm_ = 0;
    int32_t stopNotch_ = 0;

    // A jump asked for between frames, carried out before the next frame.
    bool jumpPending_ = false;
    Command jump_;

    // What the stall report needs to know of the run so far.
    struct SideCode {
        int32_t code = -1; // the plug-in's value at set-up
        int line = 0;      // beacon or call that set it; 0: none since set-up
    };
    SideCode openCode_;
    SideCode closeCode_;
    int doorKeyLine_ = 0; // last press of door key 10 or 11
    int lastPowerLine_ = 0;
    bool routeChangePending_ = false;
    std::vector<std::pair<int, std::string>> ignored_; // driver actions the plug-in refuses
    std::vector<std::pair<int, std::string>> stopAtBehind_;
    bool powerWarned_ = false;
    bool stalled_ = false;
    std::vector<std::string> stallCauses_;
    std::vector<std::string> warnings_;

    // Stations.
    std::vector<bool> served_;
    int doorStation_ = -1;
    int32_t doorsOpenedAt_ = 0;

    // Closed-loop checks.
    bool driving_ = false;
    std::vector<Protected> protected_;
    bool havePrevious_ = false;
    int previousShownStep_ = -1;
    bool previousAcknowledged_ = false;
    Handles previousHandles_{};
    int32_t previousTime_ = 0;
    double previousLocation_ = 0.0;
    float previousSpeed_ = 0.0f;
    PropertyCheck properties_;
    ExpectCheck expect_;
};

} // namespace lumorax::scenario
