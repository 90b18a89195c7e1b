#include "output/ToggleSwitchEvent.h"

#include "plugin/HostRecords.h"
#include "plugin/Messages.h"

namespace lumorax {

void toggleSwitchEvent::apply(int32_t* panel) const {
    if (slot < 0 || slot >= kHostSlotCount) {
        showMessage("error", "assertion error.");
        return;
    }
    if (panel[slot] == valueA) {
        panel[slot] = valueB;
    } else if (panel[slot] == valueB) {
        panel[slot] = valueA;
    }
}

} // namespace lumorax
