// Shared set-up of the protection tests: a plug-in after SetVehicleSpec and
// Initialize, one frame run (so the Event queue is armed), the train standing
// still at a known location, and helpers to send beacons and inspect Events.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "support/FrameDriver.h"

namespace lumorax::testing {

constexpr int32_t kTestBrakeNotches = 8; // full service brake of the test train
constexpr double kStartLocationM = 1000.0;

class ProtectionRig {
  public:
    ProtectionRig() {
        d.setUp(kTestBrakeNotches, 6);
        d.moveFactor = 0.0;
        d.state.location = kStartLocationM;
        d.frameAt(1000); // arms the Event queue; the latest frame's time is 1000 ms
    }

    ATSmaster& m() { return *d.master; }
    AtsUnit& unit() { return d.master->atsUnit; }

    void beacon(int32_t type, int32_t signal, float distance, int32_t optional) {
        m().SetBeaconData(BeaconData{type, signal, distance, optional});
    }
    void beacon(int32_t type, int32_t optional) { beacon(type, 0, 0.0f, optional); }

    // One frame with the train moved to `location` m; the clock advances 16 ms.
    Handles frameAtLocation(double location) {
        d.state.location = location;
        return d.tick(16);
    }

    const Event* find(int32_t id) const { return d.master->eventQueue.pendingEvent(id); }

    int eventsOnPanel(int32_t slot) const {
        int n = 0;
        for (const Event& e : d.master->eventQueue.events()) {
            if (e.target == nullptr && e.slot == slot) {
                ++n;
            }
        }
        return n;
    }

    // Everything a beacon may change, as text, so that a test can show that a
    // call left the plug-in exactly as it was (gtest prints both on failure).
    std::string snapshot() const {
        const ATSmaster& a = *d.master;
        const AtsUnit& u = a.atsUnit;
        const MonitorUnit& mu = a.monitor;
        std::ostringstream s;
        s << "step " << a.speedStep << " mode " << a.atsMode << " armed " << a.patternCheckArmed
          << "\nunit " << u.expectedPattern << ' ' << u.patternWarningEventA << ' '
          << u.patternWarningEventB << ' ' << u.patternMismatch << ' ' << u.reevaluateLocation
          << ' ' << u.lastAspect << ' ' << u.forcedStop << ' ' << u.stopDelay << ' '
          << u.stopEventId << ' ' << u.beaconLampEventA << ' ' << u.beaconLampEventB << ' '
          << u.speedLimit << ' ' << u.limitMode << "\nmonitor " << mu.menuCursor << ' '
          << mu.brakeHandle << ' ' << mu.brakeNotches << ' ' << mu.routeChangePending << ' '
          << mu.pendingDisplayA << ' ' << mu.pendingDisplayB << ' ' << mu.openSideCode << ' '
          << mu.closeSideCode << ' ' << mu.screenMode << ' ' << int(mu.driverDoorControl)
          << " route";
        for (int32_t n : mu.pendingRoute) {
            s << ' ' << n;
        }
        s << "\nevents " << a.eventQueue.lastId;
        for (const Event& e : a.eventQueue.events()) {
            s << " [" << e.id << ' ' << e.time << ' ' << e.slot << ' ' << e.value << ' '
              << e.interval << ']';
        }
        s << "\nqueued";
        for (const QueuedWrite& w : a.outputQueue.writes) {
            s << ' ' << w.code << '=' << w.value;
        }
        return s.str();
    }

    FrameDriver d;
};

} // namespace lumorax::testing
