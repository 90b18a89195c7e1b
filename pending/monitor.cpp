// PENDING (monitor owner deletes this file): Formation, StationTable,
// MonitorRefresh, CarStatus, SpeedAlarm, HandleCommands.
#include "plugin/ATSmaster.h"
namespace lumorax {
void MonitorUnit::setUp(VehicleState* s, EventQueue* e, ATSmaster* m, OutputQueue* o) {
    vehicleState = s; events = e; master = m; output = o;
}
void MonitorUnit::loadStationPositions() {}
void MonitorUnit::setVehicleSpec(VehicleSpec spec) { brakeNotches = spec.brakeNotches; cars = spec.cars; }
void MonitorUnit::elapse(int32_t* p, int32_t* s) { panel = p; sound = s; }
void MonitorUnit::updateCurrentLamps() {}
void MonitorUnit::updateSpeedStepLamps() {}
void MonitorUnit::updateDisplays() {}
void MonitorUnit::updateClock() {}
void MonitorUnit::updateDistance() {}
void MonitorUnit::updateEmergencyLamp() {}
void MonitorUnit::updateCarStatus() {}
void MonitorUnit::updateApproachAnnouncement() {}
void MonitorUnit::updateNextStopMessage() {}
void MonitorUnit::checkSpeedAlarm() {}
void MonitorUnit::checkAcknowledgedAlarm() {}
int32_t MonitorUnit::commandedBrake() const { return brakeHandle; }
int32_t MonitorUnit::commandedPower() const { return powerCommand; }
void MonitorUnit::setReverser(int32_t position) { reverserHandle = position; }
} // namespace lumorax
