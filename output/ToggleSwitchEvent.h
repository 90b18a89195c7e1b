// A deferred toggle of one panel slot between two values, evaluated at the end
// of the output flush so that it sees the slot's final value of the frame.
#pragma once

#include <cstdint>

namespace lumorax {

class toggleSwitchEvent {
  public:
    toggleSwitchEvent(int32_t slot, int32_t valueA, int32_t valueB)
        : slot(slot), valueA(valueA), valueB(valueB) {}

    // Called by OutputQueue::flush after every plain write of the frame.
    void apply(int32_t* panel) const;

    int32_t slot; // panel slot 0..255
    int32_t valueA;
    int32_t valueB;
};

} // namespace lumorax
