// The names the host's outputs (trace header, cab log, warnings) give to the
// cab's panel and sound slots and beacon types: the cab interface registry's
// names, so that the whole project names a slot one way.
#pragma once

#include <cstdint>
#include <string>

namespace lumorax::scenario {

// The registry's short name; empty when the registry does not know it.
std::string panelSlotName(int slot);
std::string soundSlotName(int slot);
std::string beaconTypeName(int32_t type);

// "NAME (panel 122)", or "panel 122" without a name; the same for sounds.
std::string panelRef(int slot);
std::string soundRef(int slot);

} // namespace lumorax::scenario
