// PluginLibrary for the WebAssembly build, where there is no platform loader:
// the sixteen entry points are linked into the module itself, and "opening"
// the plug-in points the host's function pointers at them. The path is not
// used.
//
// A loaded library starts from fresh state; a linked-in plug-in cannot be
// loaded afresh inside one module instance. So the plug-in opens once per
// instance, and whoever runs several scenarios (the node replay command, the
// page's restart) makes a new instance for each one.
#include "host/PluginLibrary.h"

namespace lumorax {

namespace {
bool gOpenedOnce = false;
// Any non-null handle: the plug-in is part of this module.
void* const kLinkedHandle = reinterpret_cast<void*>(&gOpenedOnce);
} // namespace

bool PluginLibrary::open(const std::string& path, std::string* error) {
    (void)path;
    close();
    if (gOpenedOnce) {
        if (error != nullptr) {
            *error = "the linked-in plug-in has already run in this module instance; "
                     "start a fresh instance for each scenario";
        }
        return false;
    }
    gOpenedOnce = true;
    handle_ = kLinkedHandle;
    load = &::Load;
    dispose = &::Dispose;
    getPluginVersion = &::GetPluginVersion;
    setVehicleSpec = &::SetVehicleSpec;
    initialize = &::Initialize;
    elapse = &::Elapse;
    setPower = &::SetPower;
    setBrake = &::SetBrake;
    setReverser = &::SetReverser;
    keyDown = &::KeyDown;
    keyUp = &::KeyUp;
    hornBlow = &::HornBlow;
    doorOpen = &::DoorOpen;
    doorClose = &::DoorClose;
    setSignal = &::SetSignal;
    setBeaconData = &::SetBeaconData;
    return true;
}

void PluginLibrary::close() {
    handle_ = nullptr;
    clearPointers();
}

} // namespace lumorax
