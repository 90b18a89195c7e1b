// PENDING (doors owner deletes this file): StopSequence, Doors.
#include "plugin/ATSmaster.h"
namespace lumorax {
void MonitorUnit::advanceStop() {}
void MonitorUnit::applyRouteChange() {}
int32_t MonitorUnit::scheduleDoorLamps(int32_t, int32_t, int32_t time) { return time; }
double MonitorUnit::stopDistance() const { return 0.0; }
void MonitorUnit::doorRoutine(int32_t, int32_t, bool) {}
void ATSmaster::doorEvent(int32_t, int32_t, bool) {}
void ATSmaster::doorKey(int32_t, bool) {}
} // namespace lumorax
