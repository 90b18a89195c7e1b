// The one owner of all plug-in state. The exported entry points forward here;
// Elapse fixes the order of the per-frame work.
#pragma once

#include <cstdint>

#include "monitor/MonitorUnit.h"
#include "output/EventQueue.h"
#include "output/OutputQueue.h"
#include "plugin/HostRecords.h"
#include "protection/AtsUnit.h"

namespace lumorax {

constexpr int32_t kPluginVersion = 0x00020000; // host interface version 2.0
constexpr int32_t kDefaultProtectionMode = 3;  // atsMode at start

class ATSmaster {
  public:
    ATSmaster();

    // Entry points, called by the host on its simulation thread.
    void SetVehicleSpec(VehicleSpec spec);
    void Initialize(int32_t mode);
    Handles Elapse(VehicleState state, int32_t* panel, int32_t* sound);
    void SetPower(int32_t notch);
    void SetBrake(int32_t notch);
    void SetReverser(int32_t position);
    void KeyDown(int32_t key);
    void KeyUp(int32_t key);
    void HornBlow(int32_t type);
    void DoorOpen();
    void DoorClose();
    void SetSignal(int32_t aspect);
    void SetBeaconData(BeaconData beacon);

    // Beacon handlers (protection/BeaconHandling.cpp).
    void ownBeacon(BeaconData beacon);
    void protectionBeacon(BeaconData beacon);
    // Key-0 held sound (controls/KeyDispatch.cpp).
    void holdSound(bool pressed);
    // Pattern check after SetSignal and setting-menu keys (controls/MonitorMenus.cpp).
    void checkPattern();
    // Doors (protection/Doors.cpp).
    void doorEvent(int32_t closing, int32_t delay, bool chime);
    void doorKey(int32_t key, bool pressed);

    // Members, in order.
    int32_t speedStep;
    VehicleState vehicleState;
    EventQueue eventQueue;
    AtsUnit atsUnit;
    MonitorUnit monitor;
    int32_t* panelArray;
    int32_t* soundArray;
    int32_t* screenModeRef;
    int32_t atsMode;
    OutputQueue outputQueue;
    bool patternCheckArmed;
    int32_t keyPressStart; // ms, -1 while key 0 is up

  private:
    void linkMembers();
};

// The plug-in's global owner, built at library load.
ATSmaster& thePlugin();

// Test seam of the static core (not exported by the plug-in): rebuilds the
// global owner in place, as freshly loaded. Used by the fuzz target.
void resetPluginForTesting();

} // namespace lumorax
