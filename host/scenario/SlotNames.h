// The names the host's outputs (trace header, cab log, warnings) give to the
// cab's panel and sound slots and beacon types: the cab interface registry's
// names (plugin/CabInterface.h), so that the whole project names a slot one
// way.
#pragma once

#include <cstdint>
#include <string>

namespace lumorax::scenario {

// The registry's name of the slot's main use; empty when the plug-in never
// writes the slot.
std::string panelSlotName(int slot);
std::string soundSlotName(int slot);
// The name of the use that the given causes (cab::Cause bits) write, for a
// slot with several uses; the main use when none matches.
std::string panelSlotNameFor(int slot, uint32_t causes);
// Every use of the slot, "a / b / c"; empty when the plug-in never writes it.
std::string panelSlotUseNames(int slot);
std::string beaconTypeName(int32_t type);

// "NAME (panel 122)", or "panel 122" without a name; the same for sounds.
std::string panelRef(int slot);
std::string soundRef(int slot);

} // namespace lumorax::scenario
