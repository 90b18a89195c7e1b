// Panel slots and codes of the formation display, drawn once per
// SetVehicleSpec and animated afterwards by the per-car status.
#pragma once

#include <cstdint>

namespace lumorax::formation {

// Car pictures: slot kPanelCarCodeFirst + i shows car position i; the last
// car's code goes to kPanelCarCodeBase + cars.
constexpr int32_t kPanelCarCodeBase = 170;
constexpr int32_t kPanelCarCodeFirst = 171;
constexpr int32_t kPanelCarCodeSecond = 172;
// Car statuses: slot kPanelCarStatusFirst + i is the status of car i.
constexpr int32_t kPanelCarStatusFirst = 181;
constexpr int32_t kPanelCarStatusSecond = 182;
// The car count, shown twice.
constexpr int32_t kPanelCarCount = 180;
constexpr int32_t kPanelCarCountCopy = 213;

// Car picture codes written at set-up.
constexpr int32_t kCodeFirstCar = 1;
constexpr int32_t kCodeSecondCar = 2;
constexpr int32_t kCodeLastCar = 9;

// The largest car count with a formation picture of its own; larger trains
// share slots with the door lamps and other displays.
constexpr int32_t kLargestFormation = 8;

// The panel slot of the last car's picture for a car count from the host:
// kPanelCarCodeBase + cars. A count that puts it outside the panel, or before
// the formation (negative counts), gives a slot code the output queue refuses
// with its "assertion error." report. Used by the vehicle set-up and by the
// display-standby redraw of the end cars.
int32_t lastCarSlot(int32_t cars);

// Car status codes.
constexpr int32_t kStatusFixed = 1; // 1 or less: never animated
constexpr int32_t kStatusIdle = 2;  // follows the current, none flows
constexpr int32_t kStatusTransitionA = 3;
constexpr int32_t kStatusTransitionB = 4;
constexpr int32_t kStatusActive = 5; // 5 or more: current flows

} // namespace lumorax::formation
