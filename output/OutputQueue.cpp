#include "output/OutputQueue.h"

#include "plugin/HostRecords.h"
#include "plugin/Messages.h"

namespace lumorax {

namespace {
bool inHostArray(int32_t slot) {
    return slot >= 0 && slot < kHostSlotCount;
}
} // namespace

void OutputQueue::setPanel(int32_t slot, int32_t value) {
    // A panel slot of 500 or more would otherwise name a sound slot.
    slots.push_back(inHostArray(slot) ? slot : kInvalidSlotCode);
    values.push_back(value);
}

void OutputQueue::setSound(int32_t slot, int32_t value) {
    slots.push_back(inHostArray(slot) ? slot + kSoundCodeBase : kInvalidSlotCode);
    values.push_back(value);
}

void OutputQueue::toggle(int32_t slot, int32_t valueA, int32_t valueB) {
    toggles.push_back(toggleSwitchEvent(slot, valueA, valueB));
}

void OutputQueue::flush(int32_t* panel, int32_t* sound) {
    for (size_t i = 0; i < slots.size(); ++i) {
        const int32_t code = slots[i];
        if (code >= kSoundCodeBase && code < kSoundCodeBase + kHostSlotCount) {
            sound[code - kSoundCodeBase] = values[i];
        } else if (inHostArray(code)) {
            panel[code] = values[i];
        } else {
            showMessage("error", "assertion error.");
        }
    }
    slots.clear();
    values.clear();
    for (const toggleSwitchEvent& t : toggles) {
        t.apply(panel);
    }
    toggles.clear();
}

} // namespace lumorax
