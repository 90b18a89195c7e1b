// The time-ordered pending Events, performed once per frame inside Elapse
// (after the monitor and protection updates, before the output flush).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "output/Event.h"
#include "output/EventRing.h"

namespace lumorax {

constexpr int32_t kNoEvent = 0; // id meaning "no event"
// Panel slot of the Event every queue starts with: it writes 0 there in the
// first run that performs Events.
constexpr int32_t kInitialEventSlot = 0;

// What EventQueue::modify changes.
constexpr int32_t kModifySlot = 2;     // the slot (and the target becomes null)
constexpr int32_t kModifyInterval = 3; // the interval

class EventQueue {
  public:
    EventQueue();

    // Schedule a write at absolute time `time` (ms); the new Event goes after
    // the Events already waiting for the same time. Returns its id (2, 3, ...).
    int32_t add(int32_t time, int32_t interval, int32_t slot, int32_t value, bool clearable);
    int32_t addToTarget(int32_t time, int32_t interval, int32_t* target, int32_t value,
                        bool clearable);
    // Called only by Elapse: performs every Event due strictly before `now`.
    // The first call after construction only arms the queue. Most frames
    // have nothing due, so that is checked here, inline.
    void run(int32_t now, int32_t* panel, int32_t* sound) {
        if (armed && added.firstTime() >= now && repeated.firstTime() >= now) {
            return;
        }
        performDue(now, panel, sound);
    }
    // Drops every clearable Event (door openings, type-137 beacons); returns the count.
    int32_t clear();
    bool remove(int32_t id);
    // what 2: slot becomes value, target null, returns the old slot;
    // what 3: interval becomes value, returns the old interval;
    // other what: no change, returns what. An id that is not pending returns -1.
    int32_t modify(int32_t id, int32_t what, int32_t value);
    // Id of whichever of the two Events comes first, 0 if neither is pending.
    int32_t firstOf(int32_t idA, int32_t idB) const;

    // The pending Event with this id, null if there is none; valid until the
    // queue next changes. For tests.
    const Event* pendingEvent(int32_t id) const;
    size_t pendingCount() const { return added.size() + repeated.size(); }
    // The pending Events in the order they will be performed. A copy, for
    // tests and measurements; the plug-in itself never calls it.
    std::vector<Event> events() const;

    int32_t lastId;
    bool armed;

  private:
    // The pending Events lie in two rings, each in time order: those placed
    // by add (at equal times in the order added) and those placed again
    // after a performance (at equal times the latest placed first). At equal
    // times every Event placed again comes before every added one, so the
    // order of performance is the two rings merged with ties going to
    // `repeated`. Performing takes the earliest of two fronts, and a
    // repeat's new place is searched among the repeating Events only.
    EventRing added;
    EventRing repeated;
    // The shortest interval (ms) of any Event placed among the repeating ones
    // since that ring was last found empty; an interval changed by modify
    // counts too. performDue tests it for Events far behind.
    static constexpr int32_t kNoRepeat = std::numeric_limits<int32_t>::max();
    int32_t shortestRepeat = kNoRepeat;

    struct Place {
        EventRing* ring;
        size_t index;
    };
    // The first pending Event, in the order of performance, that `match`
    // accepts; a null ring when there is none.
    template <typename Match> Place find(Match match) const;
    void performDue(int32_t now, int32_t* panel, int32_t* sound);
    // Performs a repeating Event taken from its ring (or, far behind, only
    // moves it on) and places it among the repeating ones; called by performDue.
    void performAndPlace(Event& copy, int32_t now, int32_t* panel, int32_t* sound);
    int32_t insertAdded(const Event& e);
    // Places a repeating Event among the others, before those due at its
    // time or later.
    void placeRepeat(const Event& e);
};

} // namespace lumorax
