// Each entry point: its switched-off debug message, then one forward into the
// global owner. Load and Dispose change nothing: the state lives as long as
// the library.
#include "plugin/Exports.h"

#include <cstdio>

#include "plugin/ATSmaster.h"
#include "plugin/Messages.h"

using lumorax::debugMessage;
using lumorax::thePlugin;

namespace {
constexpr int kDebugTextSize = 64; // chars, the formatted debug texts
}

extern "C" {

void LUMORAX_CALL Load() {
    debugMessage("ATSmaster::Load called.");
}

void LUMORAX_CALL Dispose() {
    debugMessage("ATSmaster::Dispose called.");
}

int32_t LUMORAX_CALL GetPluginVersion() {
    debugMessage("ATSmaster::GetPluginVersion called.");
    return lumorax::kPluginVersion;
}

void LUMORAX_CALL SetVehicleSpec(lumorax::VehicleSpec spec) {
    debugMessage("ATSmaster::SetVehicleSpec called.");
    thePlugin().SetVehicleSpec(spec);
}

void LUMORAX_CALL Initialize(int32_t mode) {
    debugMessage("ATSmaster::Initialize called.");
    thePlugin().Initialize(mode);
}

lumorax::Handles LUMORAX_CALL Elapse(lumorax::VehicleState state, int32_t* panel, int32_t* sound) {
    debugMessage("ATSmaster::Elapse called.");
    return thePlugin().Elapse(state, panel, sound);
}

void LUMORAX_CALL SetPower(int32_t notch) {
    debugMessage("ATSmaster::SetPower called.");
    thePlugin().SetPower(notch);
}

void LUMORAX_CALL SetBrake(int32_t notch) {
    debugMessage("ATSmaster::SetBrake called.");
    thePlugin().SetBrake(notch);
}

void LUMORAX_CALL SetReverser(int32_t position) {
    debugMessage("ATSmaster::SetReverser called.");
    thePlugin().SetReverser(position);
}

void LUMORAX_CALL KeyDown(int32_t key) {
    debugMessage("ATSmaster::KeyDown called.");
    thePlugin().KeyDown(key);
}

void LUMORAX_CALL KeyUp(int32_t key) {
    debugMessage("ATSmaster::KeyUp called.");
    thePlugin().KeyUp(key);
}

void LUMORAX_CALL HornBlow(int32_t type) {
    debugMessage("ATSmaster::HornBlow called.");
    thePlugin().HornBlow(type);
}

void LUMORAX_CALL DoorOpen() {
    debugMessage("ATSmaster::DoorOpen called.");
    thePlugin().DoorOpen();
}

void LUMORAX_CALL DoorClose() {
    debugMessage("ATSmaster::DoorClose called.");
    thePlugin().DoorClose();
}

void LUMORAX_CALL SetSignal(int32_t aspect) {
    if (lumorax::kDebugMessages) {
        char msg[kDebugTextSize];
        std::snprintf(msg, sizeof msg, "ATSmaster::SetSignal called.\nSig:%d\n", aspect);
        debugMessage(msg);
    }
    thePlugin().SetSignal(aspect);
}

void LUMORAX_CALL SetBeaconData(lumorax::BeaconData beacon) {
    if (lumorax::kDebugMessages) {
        char msg[kDebugTextSize];
        std::snprintf(msg, sizeof msg,
                      "ATSmaster::SetBeaconData called.\nType:%d\nOpt:%d\nSig:%d\n", beacon.type,
                      beacon.optional, beacon.signal);
        debugMessage(msg);
    }
    thePlugin().SetBeaconData(beacon);
}

} // extern "C"
