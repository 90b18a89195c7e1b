// PENDING (controls owner deletes this file): KeyDispatch, MonitorMenus, CabSwitches.
#include "plugin/ATSmaster.h"
namespace lumorax {
void ATSmaster::KeyDown(int32_t) {}
void ATSmaster::KeyUp(int32_t) {}
void ATSmaster::holdSound(bool) {}
void ATSmaster::checkPattern() {}
void MonitorUnit::toggleDoorCut() {}
void MonitorUnit::doorControlKey(int32_t) {}
void MonitorUnit::openSettingMenu() {}
void MonitorUnit::settingMenuKey(int32_t) {}
void MonitorUnit::closeSettingMenu() {}
void MonitorUnit::setDisplayStandby(bool) {}
void MonitorUnit::acknowledgeAlarm() {}
void MonitorUnit::toggleSwitchLamp() {}
void MonitorUnit::chime(int32_t) {}
void MonitorUnit::setPower(int32_t notch) { powerCommand = notch; }
void MonitorUnit::setBrake(int32_t notch) { brakeHandle = notch; }
} // namespace lumorax
