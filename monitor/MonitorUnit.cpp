#include "monitor/MonitorUnit.h"

#include <ctime>

#include "monitor/InitializeLamps.h"
#include "monitor/SpeedAlarm.h"
#include "output/OutputQueue.h"

namespace lumorax {

namespace {
using namespace initLamps;
} // namespace

MonitorUnit::MonitorUnit()
    : master(nullptr), vehicleState(nullptr), events(nullptr), output(nullptr), panel(nullptr),
      sound(nullptr), powerCommand(0), brakeHandle(0), brakeNotches(0), reverserHandle(0), cars(0),
      speedAlarm(false), alarmReleaseSpeed(0.0), menuCursor(0), menuBlinkEventA(0),
      menuBlinkEventB(0), alarmAcknowledged(false), lastCurrent(0.0), displayStandby(false),
      screenMode(0), route{0, 0}, pendingRoute(), rng(kDefaultSeed), distanceOrigin(0.0),
      carStatusStamp(0), pendingDisplayA(0), pendingDisplayB(0), previousStation(0), nextStation(0),
      routeChangePending(false), openSideCode(-1), closeSideCode(-1), departureShown(false),
      switchLampOn(false), doorsClosedBits(packBits({true, true})), menuOption(0),
      announceLocation(0.0), stationPosition{}, doorCut(0), driverDoorControl(0), chimeCounter(0),
      doorSoundEvent(0), sidesSwapped(false) {}

// Called by Initialize, between frames; may come again later. Only re-sends
// three lamps and reseeds the random engine: everything else survives.
void MonitorUnit::initialize() {
    output->setPanel(kPanelInitLampA, 1);
    output->setPanel(kPanelInitLampB, 1);
    output->setPanel(alarm::kPanelAlarmLamp, speedAlarm ? 1 : 0);
    route.reserve(kRouteReserve);
    pendingRoute.reserve(kRouteReserve);
    // Calendar time in whole seconds, its low 32 bits.
    rng.seed(static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr))));
}

int32_t MonitorUnit::stationAt(int32_t number) const {
    if (number < 0 || number >= kStationCount) {
        return 0;
    }
    return stationPosition[number];
}

int32_t MonitorUnit::packBits(std::initializer_list<bool> bits) {
    int32_t value = 0;
    int32_t n = 0;
    for (bool b : bits) {
        if (b) {
            value |= 1 << n;
        }
        ++n;
    }
    return value;
}

namespace {
// Bits 0..31 of an int32 bit set; the same range for setting and testing.
constexpr int32_t kBitSetWidth = 32;

bool isBit(int32_t n) {
    return n >= 0 && n < kBitSetWidth;
}
} // namespace

// Worked on the unsigned pattern, so bit 31 (the sign bit) is a bit like any other.
int32_t MonitorUnit::setBit(int32_t value, int32_t n, int32_t bit) {
    if (!isBit(n)) {
        return value;
    }
    const uint32_t mask = 1u << n;
    const uint32_t bits = static_cast<uint32_t>(value);
    return static_cast<int32_t>(bit != 0 ? (bits | mask) : (bits & ~mask));
}

bool MonitorUnit::testBit(int32_t value, int32_t n) {
    return isBit(n) && ((static_cast<uint32_t>(value) >> n) & 1u) != 0;
}

} // namespace lumorax
