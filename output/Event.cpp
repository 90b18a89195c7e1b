#include "output/Event.h"

#include <cstdio>

#include "plugin/HostRecords.h"

namespace lumorax {

int32_t Event::Do(int32_t /*now*/, int32_t* array) {
    std::fputs("Event::Do called.\n", stderr);
    std::fflush(stderr);
    if (target != nullptr) {
        *target = value;
    } else if (slot >= 0) {
        if (slot < kHostSlotCount) {
            array[slot] = value;
        }
    } else if (slot > -kHostSlotCount) {
        array[-slot] = value;
    }
    // A slot outside -255..255 names no host slot: the Event writes nothing.
    return interval;
}

} // namespace lumorax
