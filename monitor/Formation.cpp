// Vehicle set-up: links, station table, sound stops and the formation display.
// Runs in SetVehicleSpec, between frames; every write is queued and reaches
// the host at the end of the next Elapse.
#include "monitor/Formation.h"

#include "monitor/MonitorUnit.h"
#include "monitor/SpeedAlarm.h"
#include "output/OutputQueue.h"
#include "plugin/HostRecords.h"
#include "protection/Doors.h"

namespace lumorax {

namespace {
using namespace formation;

// A slot code the output queue refuses (with its "assertion error." report).
constexpr int32_t kOutsidePanel = kHostSlotCount;

struct SlotWrite {
    int32_t slot;
    int32_t value;
};

// The formation writes per number of cars, in queued order; a later write to
// the same slot wins at the flush.
constexpr SlotWrite kThreeCars[] = {{183, 2}};
constexpr SlotWrite kFourCars[] = {{173, 5}, {183, 1}, {184, 2}};
constexpr SlotWrite kSixCars[] = {{173, 3}, {183, 2}, {174, 4}, {175, 2},
                                  {184, 2}, {185, 1}, {186, 2}};
constexpr SlotWrite kEightCars[] = {{173, 5}, {174, 3}, {183, 1}, {184, 2}, {175, 4}, {176, 2},
                                    {177, 5}, {185, 2}, {186, 1}, {187, 1}, {188, 2}};

template <size_t N> void queueAll(OutputQueue& output, const SlotWrite (&writes)[N]) {
    for (const SlotWrite& w : writes) {
        output.setPanel(w.slot, w.value);
    }
}
} // namespace

// Computed in 64 bits, so no car count overflows.
int32_t formation::lastCarSlot(int32_t cars) {
    const int64_t slot = static_cast<int64_t>(kPanelCarCodeBase) + cars;
    if (cars < 0 || slot >= kHostSlotCount) {
        return kOutsidePanel;
    }
    return static_cast<int32_t>(slot);
}

// First step of SetVehicleSpec.
void MonitorUnit::setUp(VehicleState* state, EventQueue* eventQueue, ATSmaster* owner,
                        OutputQueue* outputQueue) {
    vehicleState = state;
    events = eventQueue;
    master = owner;
    output = outputQueue;
    loadStationPositions();
    // Sounds stopped at every set-up: the overspeed alarm and the two door
    // sounds (232 loops while a door stands open).
    output->setSound(alarm::kSoundAlarm, kSoundStop);
    output->setSound(doorSlots::kSoundDoorOpen, kSoundStop);
    output->setSound(doorSlots::kSoundDoorKeyHold, kSoundStop);
}

// Last monitor step of SetVehicleSpec, after the AtsUnit's set-up.
void MonitorUnit::setVehicleSpec(VehicleSpec spec) {
    brakeNotches = spec.brakeNotches;
    cars = spec.cars;

    output->setPanel(kPanelCarCodeFirst, kCodeFirstCar);
    output->setPanel(kPanelCarCodeSecond, kCodeSecondCar);
    output->setPanel(kPanelCarStatusFirst, kStatusIdle);
    output->setPanel(kPanelCarStatusSecond, kStatusFixed);
    output->setPanel(kPanelCarCount, cars);

    switch (cars) {
    case 3:
        queueAll(*output, kThreeCars);
        break;
    case 4:
        queueAll(*output, kFourCars);
        break;
    case 6:
        queueAll(*output, kSixCars);
        break;
    case 8:
        queueAll(*output, kEightCars);
        break;
    default: // 2 cars, and counts without a formation of their own
        break;
    }

    output->setPanel(lastCarSlot(cars), kCodeLastCar);
    openSideCode = -1;
    closeSideCode = -1;
    output->setPanel(kPanelCarCountCopy, cars);
}

} // namespace lumorax
