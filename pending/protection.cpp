// PENDING (protection owner deletes this file): AtsUnit operations, BeaconHandling.
#include "plugin/ATSmaster.h"
namespace lumorax {
void AtsUnit::setUp(ATSmaster* m, int32_t, VehicleState* s, OutputQueue* o, EventQueue* e, int32_t* a) {
    master = m; vehicleState = s; output = o; events = e; atsModeRef = a; stopDelay = -1; patternMismatch = false;
}
void AtsUnit::applyOwnAspect(int32_t) {}
void AtsUnit::applyDefaultAspect(int32_t) {}
void AtsUnit::elapse() {}
void AtsUnit::doorOpenedOwnMode() {}
void AtsUnit::resetLimit() {}
void AtsUnit::signalApproach(int32_t, float, int32_t) {}
void AtsUnit::limitBeacon(int32_t, double, int32_t) {}
void AtsUnit::setBeaconLamp(int32_t) {}
void AtsUnit::setPatternWarning(bool) {}
void ATSmaster::SetSignal(int32_t) {}
void ATSmaster::SetBeaconData(BeaconData) {}
void ATSmaster::ownBeacon(BeaconData) {}
void ATSmaster::protectionBeacon(BeaconData) {}
} // namespace lumorax
