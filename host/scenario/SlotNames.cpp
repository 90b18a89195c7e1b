#include "host/scenario/SlotNames.h"

#include "plugin/CabInterface.h"

namespace lumorax::scenario {

namespace {

constexpr int32_t kMostUses = 8; // uses of one slot the host names

std::string text(const char* name) {
    return name != nullptr ? std::string(name) : std::string();
}

} // namespace

std::string panelSlotName(int slot) {
    return text(cab::panelSlotName(slot));
}

std::string soundSlotName(int slot) {
    return text(cab::soundSlotName(slot));
}

std::string panelSlotNameFor(int slot, uint32_t causes) {
    return text(cab::panelSlotNameFor(slot, causes));
}

std::string panelSlotUseNames(int slot) {
    const cab::SlotUse* uses[kMostUses] = {};
    const int32_t n = cab::panelSlotUses(slot, uses, kMostUses);
    std::string out;
    for (int32_t i = 0; i < n && i < kMostUses; ++i) {
        const std::string name = text(uses[i]->name);
        bool repeated = false;
        for (int32_t j = 0; j < i; ++j) {
            repeated = repeated || name == text(uses[j]->name);
        }
        if (!repeated && !name.empty()) {
            out += (out.empty() ? "" : " / ") + name;
        }
    }
    return out;
}

std::string beaconTypeName(int32_t type) {
    return text(cab::beaconTypeName(type));
}

std::string panelRef(int slot) {
    const std::string name = panelSlotName(slot);
    return name.empty() ? "panel " + std::to_string(slot)
                        : name + " (panel " + std::to_string(slot) + ")";
}

std::string soundRef(int slot) {
    const std::string name = soundSlotName(slot);
    return name.empty() ? "sound " + std::to_string(slot)
                        : name + " (sound " + std::to_string(slot) + ")";
}

} // namespace lumorax::scenario
