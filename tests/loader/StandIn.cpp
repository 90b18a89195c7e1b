// A stand-in plug-in with deliberate faults, built only so the loader tests can
// prove that lumorax_loadercheck reports each of them: the wrong interface
// version, a panel slot 0 overwritten in the first frame, two
// "Event::Do called." lines, no Initialize lamps, a host slot written from
// Dispose between frames, and no brake command. With
// LUMORAX_STANDIN_WITHOUT_BEACON it also lacks the SetBeaconData export.
#include <cstdio>

#include "plugin/Exports.h"

namespace {
int32_t* gLastPanel = nullptr; // the host's panel array of the latest Elapse
constexpr int32_t kOldInterfaceVersion = 0x00010000;
constexpr int32_t kSlotWrittenByDispose = 5;
} // namespace

extern "C" {
void LUMORAX_CALL Load() {}
void LUMORAX_CALL Dispose() {
    if (gLastPanel != nullptr) {
        gLastPanel[kSlotWrittenByDispose] = 1;
    }
}
int32_t LUMORAX_CALL GetPluginVersion() {
    return kOldInterfaceVersion;
}
void LUMORAX_CALL SetVehicleSpec(lumorax::VehicleSpec) {}
void LUMORAX_CALL Initialize(int32_t) {}
lumorax::Handles LUMORAX_CALL Elapse(lumorax::VehicleState, int32_t* panel, int32_t*) {
    gLastPanel = panel;
    panel[0] = 0;
    std::fputs("Event::Do called.\nEvent::Do called.\n", stderr);
    std::fflush(stderr);
    return lumorax::Handles{0, 0, 0, 0};
}
void LUMORAX_CALL SetPower(int32_t) {}
void LUMORAX_CALL SetBrake(int32_t) {}
void LUMORAX_CALL SetReverser(int32_t) {}
void LUMORAX_CALL KeyDown(int32_t) {}
void LUMORAX_CALL KeyUp(int32_t) {}
void LUMORAX_CALL HornBlow(int32_t) {}
void LUMORAX_CALL DoorOpen() {}
void LUMORAX_CALL DoorClose() {}
void LUMORAX_CALL SetSignal(int32_t) {}
#ifndef LUMORAX_STANDIN_WITHOUT_BEACON
void LUMORAX_CALL SetBeaconData(lumorax::BeaconData) {}
#endif
}
