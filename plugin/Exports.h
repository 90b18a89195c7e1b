// The sixteen entry points of the host's ATS plug-in interface. The 32-bit
// Windows build uses stdcall and exports the names undecorated through
// plugin/lumorax.def; the Linux builds export them through plugin/exports.map.
#pragma once

#include <cstdint>

#include "plugin/HostRecords.h"

#if defined(_WIN32) && !defined(_WIN64)
#define LUMORAX_CALL __stdcall
#else
#define LUMORAX_CALL
#endif

extern "C" {
void LUMORAX_CALL Load();
void LUMORAX_CALL Dispose();
int32_t LUMORAX_CALL GetPluginVersion();
void LUMORAX_CALL SetVehicleSpec(lumorax::VehicleSpec spec);
void LUMORAX_CALL Initialize(int32_t mode);
lumorax::Handles LUMORAX_CALL Elapse(lumorax::VehicleState state, int32_t* panel, int32_t* sound);
void LUMORAX_CALL SetPower(int32_t notch);
void LUMORAX_CALL SetBrake(int32_t notch);
void LUMORAX_CALL SetReverser(int32_t position);
void LUMORAX_CALL KeyDown(int32_t key);
void LUMORAX_CALL KeyUp(int32_t key);
void LUMORAX_CALL HornBlow(int32_t type);
void LUMORAX_CALL DoorOpen();
void LUMORAX_CALL DoorClose();
void LUMORAX_CALL SetSignal(int32_t aspect);
void LUMORAX_CALL SetBeaconData(lumorax::BeaconData beacon);
}
