#include "host/scenario/SlotNames.h"

#if __has_include("plugin/CabInterface.h")
#include "plugin/CabInterface.h"
#define LUMORAX_HOST_HAS_REGISTRY 1
#else
#define LUMORAX_HOST_HAS_REGISTRY 0
#endif

namespace lumorax::scenario {

namespace {

std::string text(const char* name) {
    return name != nullptr ? std::string(name) : std::string();
}

#if !LUMORAX_HOST_HAS_REGISTRY
// Stand-in names while the cab interface registry is not in this tree.
struct Named {
    int first;
    int last;
    const char* name;
};
constexpr Named kPanelNames[] = {
    {106, 106, "pilot lamp"},
    {111, 111, "door-cut lamp"},
    {122, 122, "alarm lamp"},
    {125, 125, "acknowledgement lamp"},
    {127, 127, "speed-limit lamp"},
    {128, 128, "pattern warning"},
    {140, 140, "setting menu"},
    {151, 151, "driver's door control"},
    {152, 152, "menu picture"},
    {153, 153, "route display B"},
    {164, 164, "emergency-brake lamp"},
    {165, 165, "speed-step indicator"},
    {180, 180, "car count"},
    {181, 187, "car status"},
    {188, 201, "door lamp"},
    {202, 202, "previous-stop display"},
    {203, 203, "next-stop display"},
    {205, 205, "next-stop message"},
    {207, 207, "approach message"},
    {210, 210, "switch lamp"},
    {212, 212, "door-control screen"},
    {213, 213, "car count"},
};
constexpr Named kSoundNames[] = {
    {31, 31, "alarm sound"},           {220, 227, "chime"},
    {231, 231, "approach chime"},      {232, 232, "door-open sound"},
    {233, 233, "door-key sound"},      {234, 234, "door-close key sound"},
    {235, 235, "door-open key sound"}, {236, 237, "held-key sound"},
};
template <size_t N> const char* lookup(const Named (&table)[N], int slot) {
    for (const Named& n : table) {
        if (slot >= n.first && slot <= n.last) {
            return n.name;
        }
    }
    return nullptr;
}
#endif

} // namespace

std::string panelSlotName(int slot) {
#if LUMORAX_HOST_HAS_REGISTRY
    return text(cab::panelSlotName(slot));
#else
    return text(lookup(kPanelNames, slot));
#endif
}

std::string soundSlotName(int slot) {
#if LUMORAX_HOST_HAS_REGISTRY
    return text(cab::soundSlotName(slot));
#else
    return text(lookup(kSoundNames, slot));
#endif
}

std::string beaconTypeName(int32_t type) {
#if LUMORAX_HOST_HAS_REGISTRY
    return text(cab::beaconTypeName(type));
#else
    return type == 132 ? "route display A" : type == 133 ? "route display B" : std::string();
#endif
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
