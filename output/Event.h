// One delayed integer write: into a panel slot (slot >= 0), a sound slot
// (slot -n is sound slot n) or a plug-in variable (target), due at an absolute
// simulation time in ms, performed once (interval -1) or every interval ms.
#pragma once

#include <cstdint>
#include <cstdio>

#include "plugin/HostRecords.h"

namespace lumorax {

constexpr int32_t kOnce = -1; // interval of a one-shot Event

class Event {
  public:
    Event(int32_t time, int32_t interval, int32_t slot, int32_t value, int32_t id, bool clearable)
        : time(time), slot(slot), target(nullptr), value(value), id(id), interval(interval),
          clearable(clearable) {}
    Event(int32_t time, int32_t interval, int32_t* target, int32_t value, int32_t id,
          bool clearable)
        : time(time), slot(0), target(target), value(value), id(id), interval(interval),
          clearable(clearable) {}

    // Performs the write into `array` (the panel for slot >= 0, else the sound
    // array) or into `target`; called by EventQueue::run inside Elapse. Writes
    // "Event::Do called." to stderr for every Event performed. Returns interval.
    // Inline: it runs for every performed Event.
    int32_t Do(int32_t /*now*/, int32_t* array) {
        std::fputs("Event::Do called.\n", stderr);
        std::fflush(stderr);
        if (target != nullptr) {
            *target = value;
        } else {
            // Slot n or -n is element n; a slot outside -255..255 names no
            // host slot and writes nothing (unsigned, so -INT32_MIN is no
            // overflow).
            const uint32_t element =
                slot >= 0 ? static_cast<uint32_t>(slot) : 0u - static_cast<uint32_t>(slot);
            if (element < static_cast<uint32_t>(kHostSlotCount)) {
                array[element] = value;
            }
        }
        return interval;
    }

    int32_t time; // ms
    int32_t slot;
    int32_t* target; // not owned
    int32_t value;
    int32_t id;
    int32_t interval; // ms, or kOnce
    bool clearable;
};

} // namespace lumorax
