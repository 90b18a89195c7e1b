#include "output/OutputQueue.h"

#include "plugin/Messages.h"

namespace lumorax {

void OutputQueue::toggle(int32_t slot, int32_t valueA, int32_t valueB) {
    toggles.push_back(toggleSwitchEvent(slot, valueA, valueB));
}

void OutputQueue::refuse() {
    showMessage("error", "assertion error.");
}

void OutputQueue::applyToggles(int32_t* panel) {
    for (const toggleSwitchEvent& t : toggles) {
        t.apply(panel);
    }
    toggles.clear();
}

} // namespace lumorax
