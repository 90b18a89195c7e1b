// Doors: ATSmaster::doorEvent and doorKey, MonitorUnit::doorRoutine
// (protection/Doors.cpp). All run between frames, from DoorOpen, DoorClose
// and the driver's door keys 9 to 11.
#pragma once

#include <cstdint>

namespace lumorax {

// Slots of the door routine and the driver's door keys.
namespace doorSlots {
// Pilot lamp: out at every opening, lit when the last lamp of a closing that
// leaves both sides closed goes out.
constexpr int32_t kPanelPilotLamp = 106;
constexpr int32_t kSoundDoorOpen = 232;    // loops from 5000 ms after an opening
constexpr int32_t kSoundDoorKeyHold = 233; // loops while key 9 is held
constexpr int32_t kSoundCloseKey = 234;    // key 10
constexpr int32_t kSoundOpenKey = 235;     // key 11
} // namespace doorSlots

constexpr int32_t kNoSide = -1;

// A door opening further than this (m) from the last door movement, or the
// first one, moves the stop list on.
constexpr double kStopAdvanceDistanceM = 100.0;

// The sides a door movement works on, in order: `first` moves at the
// routine's start time, `second` 5000 ms later; kNoSide where none moves.
struct DoorSides {
    int32_t first;
    int32_t second;
};

// Reads openSideCode: codes +-1 one side, +-2 and +-3 both (positive: side 1
// first); 0 and unknown codes open nothing.
DoorSides openingSides(int32_t code);
// Reads closeSideCode: +-2 close in the order they opened, +-3 in the reverse
// order; 0 and unknown codes close side 0.
DoorSides closingSides(int32_t code);

} // namespace lumorax
