// Cab switches thrown by keys and handles between frames; every write is
// queued for the end of the next Elapse unless it is a timed Event.
#include "controls/CabSwitches.h"
#include "monitor/SpeedAlarm.h"

#include <limits>

#include "controls/KeyDispatch.h"
#include "monitor/Formation.h"
#include "output/EventQueue.h"
#include "output/OutputQueue.h"

#include "monitor/MonitorUnit.h"

namespace lumorax {

namespace {
constexpr int32_t kDoorSide0 = 0; // doorsClosedBits bit of each door side
constexpr int32_t kDoorSide1 = 1;
} // namespace

// Key 2 in the emergency brake position, SetBrake and every stop advance. The
// direction mark goes on the end car the train runs towards; equal positions
// (as at start, both station numbers 0) mark the last car.
void MonitorUnit::setDisplayStandby(bool on) {
    using namespace endCar;
    displayStandby = on;
    const int32_t last = formation::lastCarSlot(cars);
    if (on) {
        output->setPanel(kPanelFirst, kFirstPlain);
        output->setPanel(last, kLastPlain);
    } else if (stationAt(previousStation) > stationAt(nextStation)) {
        output->setPanel(kPanelFirst, kFirstMarked);
        output->setPanel(last, kLastPlain);
    } else {
        output->setPanel(kPanelFirst, kFirstPlain);
        output->setPanel(last, kLastMarked);
    }
}

// Key 3 at standstill; acts whether or not an alarm is running.
void MonitorUnit::acknowledgeAlarm() {
    output->setPanel(alarm::kPanelAcknowledgeLamp, 1);
    alarmAcknowledged = true;
    speedAlarm = false;
    output->setPanel(alarm::kPanelAlarmLamp, 0);
}

void MonitorUnit::toggleSwitchLamp() {
    switchLampOn = !switchLampOn;
    output->setPanel(kPanelSwitchLamp, switchLampOn ? 1 : 0);
}

// time 0: one chime now (key 7). Any other time is an absolute simulation
// time in ms (the door routine after the doors close): a clearable one-shot
// Event, dropped by a door opening before it is due.
void MonitorUnit::chime(int32_t time) {
    const int32_t turn = ((chimeCounter % kChimeSlots) + kChimeSlots) % kChimeSlots;
    const int32_t slot = kSoundChimeFirst + turn;
    if (time == 0) {
        output->setSound(slot, kSoundPlayOnce);
    } else {
        events->add(time, kOnce, -slot, kSoundPlayOnce, true);
    }
    // The largest count is 7 mod 8, so wrapping to 0 keeps the cycle.
    chimeCounter = chimeCounter == std::numeric_limits<int32_t>::max() ? 0 : chimeCounter + 1;
}

// SetPower: the notch is taken only with both door sides closed; the four-car
// train runs two notches higher above notch 2. Any notch above 0 leaves the
// monitor's screens, doors open or not.
void MonitorUnit::setPower(int32_t notch) {
    if (testBit(doorsClosedBits, kDoorSide0) && testBit(doorsClosedBits, kDoorSide1)) {
        if (notch > kFourCarShiftAbove && cars == kFourCarShiftCars) {
            const int32_t top = std::numeric_limits<int32_t>::max();
            powerCommand = notch > top - kFourCarShiftBy ? top : notch + kFourCarShiftBy;
        } else {
            powerCommand = notch;
        }
    }
    if (notch > 0) {
        screenMode = kScreenNormal;
        closeSettingMenu();
    }
}

// SetBrake: any notch ends a display standby and redraws the end cars.
void MonitorUnit::setBrake(int32_t notch) {
    brakeHandle = notch;
    if (displayStandby) {
        setDisplayStandby(false);
    }
}

} // namespace lumorax
