// One delayed integer write: into a panel slot (slot >= 0), a sound slot
// (slot -n is sound slot n) or a plug-in variable (target), due at an absolute
// simulation time in ms, performed once (interval -1) or every interval ms.
#pragma once

#include <cstdint>

#include "plugin/HostRecords.h"

namespace lumorax {

constexpr int32_t kOnce = -1; // interval of a one-shot Event

// Writes "Event::Do called." to stderr and flushes it; called by Event::Do for
// every Event performed. Out of line, so the frame's code around it stays
// small and the cost of the line is all in one place.
void writeDoCalledLine();

class Event {
  public:
    Event(int32_t time, int32_t interval, int32_t slot, int32_t value, int32_t id, bool clearable)
        : time(time), slot(slot), target(nullptr), value(value), id(id), interval(interval),
          clearable(clearable), to(destinationOfSlot(slot)) {}
    Event(int32_t time, int32_t interval, int32_t* target, int32_t value, int32_t id,
          bool clearable)
        : time(time), slot(0), target(target), value(value), id(id), interval(interval),
          clearable(clearable), to(Destination::Target) {}

    // Performs the write into `panel` (slot >= 0), `sound` (slot < 0) or
    // `target`; called by EventQueue::run inside Elapse. Writes "Event::Do
    // called." to stderr for every Event performed. Returns interval.
    // Inline: it runs for every performed Event.
    int32_t Do(int32_t /*now*/, int32_t* panel, int32_t* sound) {
        writeDoCalledLine();
        // The destination was worked out from slot and target when they were
        // set, so the frame only follows it.
        if (to == Destination::Panel) {
            panel[slot] = value;
        } else if (to == Destination::Sound) {
            sound[-slot] = value; // slot -n is sound slot n
        } else if (to == Destination::Target) {
            *target = value;
        }
        // A slot beyond 255 (or below -255) names no host slot and writes nothing.
        return interval;
    }

    // The Event now writes into `newSlot` instead of its slot or target.
    void setSlot(int32_t newSlot) {
        slot = newSlot;
        target = nullptr;
        to = destinationOfSlot(newSlot);
    }

    int32_t time; // ms
    int32_t slot;
    int32_t* target; // not owned
    int32_t value;
    int32_t id;
    int32_t interval; // ms, or kOnce
    bool clearable;

  private:
    // Where Do writes; follows slot and target as the constructors and
    // setSlot set them.
    enum class Destination : uint8_t { Panel, Sound, Target, Nowhere };
    static Destination destinationOfSlot(int32_t s) {
        if (static_cast<uint32_t>(s) < static_cast<uint32_t>(kHostSlotCount)) {
            return Destination::Panel;
        }
        return s < 0 && s > -kHostSlotCount ? Destination::Sound : Destination::Nowhere;
    }
    Destination to;
};

} // namespace lumorax
