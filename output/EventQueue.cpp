#include "output/EventQueue.h"

#include "output/SimTime.h"

#include <algorithm>
#include <limits>

namespace lumorax {

namespace {
constexpr int32_t kNotPending = -1;
// Performances of one repeating Event in one run at most: 8 s of a 500 ms
// blink, 16 s of a 1000 ms one. Ordinary frame gaps stay below this and get
// the full catch-up, one performance per missed interval.
constexpr int64_t kMaxCatchUp = 16;
// Pending Events at most. A session keeps a few dozen pending (one door
// movement schedules up to 136 lamps); only a host that calls the door
// entry points thousands of times between two frames gets near it. Past it
// a new Event is dropped: without the bound every add and every performance
// moves the whole queue, and such a host would stall for minutes.
constexpr size_t kMaxPending = 1024;

// Places a repeated Event before the Events already waiting for its time
// (a new Event from add goes after them instead).
void insertBeforeEqual(std::vector<Event>& events, const Event& e) {
    auto at = std::lower_bound(events.begin(), events.end(), e.time,
                               [](const Event& x, int32_t t) { return x.time < t; });
    events.insert(at, e);
}

// A repeating Event that the clock left more than kMaxCatchUp intervals
// behind (a jump of the host's time, up to the int32 limit, would otherwise
// cost millions of performances in one frame) skips to its last kMaxCatchUp
// due times, staying on its grid of intervals. Every performance of an Event
// writes the same value, so the skipped ones would only be overwritten by the
// kept later ones within the same run: the arrays end the frame the same.
// Returns whether the Event at the front moved.
bool skipMissedIntervals(std::vector<Event>& events, int32_t now) {
    const Event& first = events.front();
    if (first.interval <= 0) {
        return false;
    }
    const int64_t due = (static_cast<int64_t>(now) - 1 - first.time) / first.interval + 1;
    if (due <= kMaxCatchUp) {
        return false;
    }
    Event moved = first;
    moved.time = static_cast<int32_t>(first.time + (due - kMaxCatchUp) * first.interval);
    events.erase(events.begin());
    insertBeforeEqual(events, moved);
    return true;
}
// The id after `id`. After 2^31 - 2 ids (years of continuous driving) the
// count starts again at 2 instead of overflowing; 0 and 1 are never handed out.
int32_t nextId(int32_t id) {
    return id < std::numeric_limits<int32_t>::max() ? id + 1 : 2;
}
} // namespace

EventQueue::EventQueue() : lastId(1), armed(false) {
    // The initial Event: panel 0 = 0 in the first run that performs Events.
    events.push_back(Event(0, kOnce, kInitialEventSlot, 0, -1, true));
}

int32_t EventQueue::insertAfterEqual(const Event& e) {
    if (events.size() >= kMaxPending) {
        return e.id; // dropped: the id names no pending Event, as after its run
    }
    auto at = std::upper_bound(events.begin(), events.end(), e.time,
                               [](int32_t t, const Event& x) { return t < x.time; });
    events.insert(at, e);
    return e.id;
}

int32_t EventQueue::add(int32_t time, int32_t interval, int32_t slot, int32_t value,
                        bool clearable) {
    lastId = nextId(lastId);
    return insertAfterEqual(Event(time, interval, slot, value, lastId, clearable));
}

int32_t EventQueue::addToTarget(int32_t time, int32_t interval, int32_t* target, int32_t value,
                                bool clearable) {
    lastId = nextId(lastId);
    return insertAfterEqual(Event(time, interval, target, value, lastId, clearable));
}

int32_t EventQueue::reschedule(Event e) {
    // Saturated at the int32 limit: such an Event is never due again.
    e.time = addSaturatedMs(e.time, e.interval);
    insertBeforeEqual(events, e);
    return e.id;
}

void EventQueue::run(int32_t now, int32_t* panel, int32_t* sound) {
    if (!armed) {
        armed = true;
        return;
    }
    while (!events.empty()) {
        Event& first = events.front();
        if (first.time >= now) {
            return;
        }
        if (skipMissedIntervals(events, now)) {
            continue;
        }
        const int32_t r = first.Do(now, first.slot >= 0 ? panel : sound);
        // Only a positive interval repeats; 0 or below -1 would place the copy
        // in front of itself and never end, so such an Event runs once.
        if (r <= 0) {
            events.erase(events.begin());
        } else {
            const Event copy = first;
            events.erase(events.begin());
            reschedule(copy);
        }
    }
}

int32_t EventQueue::clear() {
    const size_t before = events.size();
    events.erase(
        std::remove_if(events.begin(), events.end(), [](const Event& e) { return e.clearable; }),
        events.end());
    return static_cast<int32_t>(before - events.size());
}

bool EventQueue::remove(int32_t id) {
    for (auto it = events.begin(); it != events.end(); ++it) {
        if (it->id == id) {
            events.erase(it);
            return true;
        }
    }
    return false;
}

int32_t EventQueue::modify(int32_t id, int32_t what, int32_t value) {
    for (Event& e : events) {
        if (e.id != id) {
            continue;
        }
        if (what == kModifySlot) {
            const int32_t old = e.slot;
            e.slot = value;
            e.target = nullptr;
            return old;
        }
        if (what == kModifyInterval) {
            const int32_t old = e.interval;
            e.interval = value;
            return old;
        }
        return what;
    }
    return kNotPending;
}

int32_t EventQueue::firstOf(int32_t idA, int32_t idB) const {
    for (const Event& e : events) {
        if (e.id == idA || e.id == idB) {
            return e.id;
        }
    }
    return kNoEvent;
}

} // namespace lumorax
