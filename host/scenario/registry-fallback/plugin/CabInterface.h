// Stand-in for the cab interface registry while it is not in this tree: the
// same functions the scenario host's page reads, with names for the slots,
// keys and beacon types the timeline draws. The build uses it only when
// plugin/CabInterface.cpp is missing.
#pragma once

#include <cstdint>

namespace lumorax::cab {

constexpr int32_t kScreenNormal = 0;
constexpr int32_t kScreenSettingMenu = 1;
constexpr int32_t kScreenDoorControl = 2;

const char* panelSlotName(int32_t slot);
const char* soundSlotName(int32_t slot);
const char* keyName(int32_t screen, int32_t key);
const char* hostKeyName(int32_t key);
const char* beaconTypeName(int32_t type);

} // namespace lumorax::cab
