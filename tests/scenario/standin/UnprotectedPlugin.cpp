// A stand-in plug-in with the sixteen entry points and no protection at all:
// it shows step 0 and lights the alarm lamp whenever the train moves, yet
// passes the driver's power through and never brakes. The scenario host's
// closed-loop checks must report every property this breaks.
#include "plugin/Exports.h"

namespace {
constexpr int32_t kVersion = 0x00020000;
constexpr int kAlarmLamp = 122;
constexpr int kStepIndicator = 165; // step + 1
constexpr float kAlarmAboveKmh = 10.0f;
int32_t gPower = 0;
int32_t gReverser = 0;
} // namespace

extern "C" {
void LUMORAX_CALL Load() {}
void LUMORAX_CALL Dispose() {}
int32_t LUMORAX_CALL GetPluginVersion() {
    return kVersion;
}
void LUMORAX_CALL SetVehicleSpec(lumorax::VehicleSpec) {}
void LUMORAX_CALL Initialize(int32_t) {}
lumorax::Handles LUMORAX_CALL Elapse(lumorax::VehicleState state, int32_t* panel, int32_t*) {
    panel[kStepIndicator] = 1;
    panel[kAlarmLamp] = state.speed > kAlarmAboveKmh ? 1 : 0;
    return lumorax::Handles{0, gPower, gReverser, 0};
}
void LUMORAX_CALL SetPower(int32_t notch) {
    gPower = notch;
}
void LUMORAX_CALL SetBrake(int32_t) {}
void LUMORAX_CALL SetReverser(int32_t position) {
    gReverser = position;
}
void LUMORAX_CALL KeyDown(int32_t) {}
void LUMORAX_CALL KeyUp(int32_t) {}
void LUMORAX_CALL HornBlow(int32_t) {}
void LUMORAX_CALL DoorOpen() {}
void LUMORAX_CALL DoorClose() {}
void LUMORAX_CALL SetSignal(int32_t) {}
void LUMORAX_CALL SetBeaconData(lumorax::BeaconData) {}
}
