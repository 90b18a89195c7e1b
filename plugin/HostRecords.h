// The four records that cross the host's ATS plug-in interface (version 2.0).
// Their layout is fixed by the host: fields in this order, packed without gaps,
// identical for the 64-bit and the 32-bit build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumorax {

// Passed by value to SetVehicleSpec.
struct VehicleSpec {
    int32_t brakeNotches; // highest service brake notch
    int32_t powerNotches; // not used
    int32_t atsNotch;     // not used
    int32_t b67Notch;     // not used
    int32_t cars;         // number of cars in the train
};

// Passed by value to Elapse every frame.
struct VehicleState {
    double location; // m along the route
    float speed;     // km/h
    int32_t time;    // ms of simulation time
    float bcPressure;
    float mrPressure;
    float erPressure;
    float bpPressure;
    float sapPressure;
    float current; // motor current, A
};

// Passed by value to SetBeaconData.
struct BeaconData {
    int32_t type;
    int32_t signal; // aspect of the signal the beacon belongs to
    float distance; // m to that signal
    int32_t optional;
};

// Returned by value from Elapse.
struct Handles {
    int32_t brake;
    int32_t power;
    int32_t reverser;
    int32_t constantSpeed;
};

static_assert(sizeof(VehicleSpec) == 20, "VehicleSpec is 20 bytes");
static_assert(offsetof(VehicleSpec, brakeNotches) == 0, "VehicleSpec layout");
static_assert(offsetof(VehicleSpec, powerNotches) == 4, "VehicleSpec layout");
static_assert(offsetof(VehicleSpec, atsNotch) == 8, "VehicleSpec layout");
static_assert(offsetof(VehicleSpec, b67Notch) == 12, "VehicleSpec layout");
static_assert(offsetof(VehicleSpec, cars) == 16, "VehicleSpec layout");

static_assert(sizeof(VehicleState) == 40, "VehicleState is 40 bytes");
static_assert(offsetof(VehicleState, location) == 0, "VehicleState layout");
static_assert(offsetof(VehicleState, speed) == 8, "VehicleState layout");
static_assert(offsetof(VehicleState, time) == 12, "VehicleState layout");
static_assert(offsetof(VehicleState, bcPressure) == 16, "VehicleState layout");
static_assert(offsetof(VehicleState, mrPressure) == 20, "VehicleState layout");
static_assert(offsetof(VehicleState, erPressure) == 24, "VehicleState layout");
static_assert(offsetof(VehicleState, bpPressure) == 28, "VehicleState layout");
static_assert(offsetof(VehicleState, sapPressure) == 32, "VehicleState layout");
static_assert(offsetof(VehicleState, current) == 36, "VehicleState layout");

static_assert(sizeof(BeaconData) == 16, "BeaconData is 16 bytes");
static_assert(offsetof(BeaconData, type) == 0, "BeaconData layout");
static_assert(offsetof(BeaconData, signal) == 4, "BeaconData layout");
static_assert(offsetof(BeaconData, distance) == 8, "BeaconData layout");
static_assert(offsetof(BeaconData, optional) == 12, "BeaconData layout");

static_assert(sizeof(Handles) == 16, "Handles is 16 bytes");
static_assert(offsetof(Handles, brake) == 0, "Handles layout");
static_assert(offsetof(Handles, power) == 4, "Handles layout");
static_assert(offsetof(Handles, reverser) == 8, "Handles layout");
static_assert(offsetof(Handles, constantSpeed) == 12, "Handles layout");

// Both host arrays handed to Elapse hold this many int32 slots.
constexpr int32_t kHostSlotCount = 256;

} // namespace lumorax
