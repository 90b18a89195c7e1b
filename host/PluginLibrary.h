// Loads a Lumorax plug-in (or any plug-in of the same host interface) by path
// through the platform loader and resolves its sixteen entry points into typed
// function pointers. Used by the test hosts: the loader check and the scenario
// driver. The pointer types come from the plug-in's own declarations, so a host
// built for a word size calls with that build's convention (stdcall on 32-bit
// Windows).
#pragma once

#include <string>

#include "plugin/Exports.h"

namespace lumorax {

class PluginLibrary {
  public:
    PluginLibrary() = default;
    ~PluginLibrary() { close(); }
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads the library at `path` (UTF-8) and resolves all sixteen names. On
    // failure it returns false, leaves nothing loaded and, if `error` is not
    // null, stores a line naming the path and the loader's reason or the first
    // name that did not resolve. An open library is closed first.
    bool open(const std::string& path, std::string* error);

    // Unloads the library and clears every pointer; harmless when nothing is
    // loaded.
    void close();

    bool isOpen() const { return handle_ != nullptr; }

    decltype(&::Load) load = nullptr;
    decltype(&::Dispose) dispose = nullptr;
    decltype(&::GetPluginVersion) getPluginVersion = nullptr;
    decltype(&::SetVehicleSpec) setVehicleSpec = nullptr;
    decltype(&::Initialize) initialize = nullptr;
    decltype(&::Elapse) elapse = nullptr;
    decltype(&::SetPower) setPower = nullptr;
    decltype(&::SetBrake) setBrake = nullptr;
    decltype(&::SetReverser) setReverser = nullptr;
    decltype(&::KeyDown) keyDown = nullptr;
    decltype(&::KeyUp) keyUp = nullptr;
    decltype(&::HornBlow) hornBlow = nullptr;
    decltype(&::DoorOpen) doorOpen = nullptr;
    decltype(&::DoorClose) doorClose = nullptr;
    decltype(&::SetSignal) setSignal = nullptr;
    decltype(&::SetBeaconData) setBeaconData = nullptr;

  private:
    // Shared by the platform loader (PluginLibrary.cpp) and the WebAssembly
    // build's linked-in plug-in (web/LinkedPlugin.cpp).
    void clearPointers() {
        load = nullptr;
        dispose = nullptr;
        getPluginVersion = nullptr;
        setVehicleSpec = nullptr;
        initialize = nullptr;
        elapse = nullptr;
        setPower = nullptr;
        setBrake = nullptr;
        setReverser = nullptr;
        keyDown = nullptr;
        keyUp = nullptr;
        hornBlow = nullptr;
        doorOpen = nullptr;
        doorClose = nullptr;
        setSignal = nullptr;
        setBeaconData = nullptr;
    }

    void* handle_ = nullptr; // dlopen handle or HMODULE
};

} // namespace lumorax
