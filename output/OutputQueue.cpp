#include "output/OutputQueue.h"

#include "plugin/Messages.h"

namespace lumorax {

void OutputQueue::toggle(int32_t slot, int32_t valueA, int32_t valueB) {
    toggles.push_back(toggleSwitchEvent(slot, valueA, valueB));
}

void OutputQueue::flush(int32_t* panel, int32_t* sound) {
    // Every code was checked when it was queued: it names a host slot, or it
    // is the refusal marker.
    for (const QueuedWrite& w : writes) {
        if (w.code >= kSoundCodeBase) {
            sound[w.code - kSoundCodeBase] = w.value;
        } else if (w.code >= 0) {
            panel[w.code] = w.value;
        } else {
            showMessage("error", "assertion error.");
        }
    }
    writes.clear();
    for (const toggleSwitchEvent& t : toggles) {
        t.apply(panel);
    }
    toggles.clear();
}

} // namespace lumorax
