#include "protection/BeaconHandling.h"

#include "controls/MonitorMenus.h"
#include "plugin/ATSmaster.h"
#include "plugin/Messages.h"

namespace lumorax {

namespace {
// Stop list, display values, door sides and the driver's door control
// (types 131..137): stored for the next door movement or route change.
void monitorBeacon(ATSmaster& owner, const BeaconData& beacon) {
    MonitorUnit& monitor = owner.monitor;
    const int32_t o = beacon.optional;
    switch (beacon.type) {
    case beaconType::kRouteChange:
        monitor.routeChangePending = true;
        break;
    case beaconType::kDisplayA:
        monitor.pendingDisplayA = o;
        break;
    case beaconType::kDisplayB:
        monitor.pendingDisplayB = o;
        break;
    case beaconType::kRouteStation:
        // Stored as it comes; the station table is read only through
        // MonitorUnit::stationAt, which maps numbers outside 0..255 to none.
        monitor.pendingRoute.push_back(o);
        break;
    case beaconType::kOpenSides:
        monitor.openSideCode = o;
        break;
    case beaconType::kCloseSides:
        monitor.closeSideCode = o;
        break;
    case beaconType::kDoorControl:
        owner.eventQueue.clear();
        monitor.pendingRoute.clear();
        // Works the door-control screen's own keys: the choice, then closing it.
        monitor.doorControlKey(o == 0 ? doorScreen::kKeyDriverOff : doorScreen::kKeyDriverOn);
        monitor.doorControlKey(doorScreen::kKeyCloseB);
        break;
    default:
        break;
    }
}
} // namespace

// Between frames: the aspect of the signal ahead goes to the table of the
// current mode, then the pattern check looks at the new step.
void ATSmaster::SetSignal(int32_t aspect) {
    if (atsMode == kOwnProtectionMode) {
        atsUnit.applyOwnAspect(aspect);
    } else {
        atsUnit.applyDefaultAspect(aspect);
    }
    checkPattern();
}

// Between frames: routes a beacon by its type. Every field of the record may
// hold any value; the handlers only compare them or store them.
void ATSmaster::SetBeaconData(BeaconData beacon) {
    if (beacon.type >= beaconType::kOwnFirst && beacon.type <= beaconType::kOwnLast) {
        atsMode = kOwnProtectionMode;
    }
    if (beacon.type <= beaconType::kOwnLast) {
        ownBeacon(beacon);
    } else if (beacon.type <= beaconType::kProtectionLast) {
        protectionBeacon(beacon);
    } else if (beacon.type <= beaconType::kMonitorLast) {
        monitorBeacon(*this, beacon);
    }
}

// Types up to 111; those below 100, 101, 102 and 109..111 do nothing here.
void ATSmaster::ownBeacon(BeaconData beacon) {
    const int32_t o = beacon.optional;
    switch (beacon.type) {
    case beaconType::kSignalApproach:
        atsUnit.signalApproach(beacon.signal, beacon.distance, o);
        break;
    case beaconType::kStopDelay:
        atsUnit.stopDelay = o;
        break;
    case beaconType::kForcedStop:
        // Whatever its optional value, this beacon forces the stop, and no
        // beacon lifts it again: the routes use it where the own table must
        // hold the train for good.
        atsUnit.forcedStop = true;
        break;
    case beaconType::kBeaconLamp:
        atsUnit.setBeaconLamp(o);
        if (o == 1) {
            atsUnit.limitMode = true;
        }
        break;
    case beaconType::kSpeedLimit:
        atsUnit.speedLimit = static_cast<double>(o); // km/h
        atsUnit.applyOwnAspect(atsUnit.lastAspect);
        break;
    case beaconType::kMenuCursor:
        monitor.menuCursor = o;
        break;
    case beaconType::kPatternCheck:
        if (o > 0) {
            patternCheckArmed = true;
            atsUnit.expectedPattern = o;
            atsUnit.patternMismatch = false;
        } else {
            atsUnit.patternMismatch = monitor.menuCursor != atsUnit.expectedPattern;
            patternCheckArmed = false;
        }
        break;
    default:
        break;
    }
}

// Types 112..130.
void ATSmaster::protectionBeacon(BeaconData beacon) {
    const int32_t o = beacon.optional;
    switch (beacon.type) {
    case beaconType::kLimitAtSignal:
        if (speedStep != 0 || o != 0) {
            atsUnit.limitBeacon(o, static_cast<double>(beacon.distance), beacon.signal);
        } else {
            // Already stopped by the protection: the recorded brake notch
            // becomes full service brake until the driver's next SetBrake. A
            // driver in the emergency position (above full service) stays
            // there: a beacon must never release the emergency brake.
            if (monitor.brakeHandle < monitor.brakeNotches) {
                monitor.brakeHandle = monitor.brakeNotches;
            }
        }
        break;
    case beaconType::kNoEffect:
        break;
    case beaconType::kProtectionMode:
        atsMode = o;
        break;
    default:
        showMessage(kUnimplementedCaption, kUnimplementedText);
        break;
    }
}

} // namespace lumorax
