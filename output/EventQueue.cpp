#include "output/EventQueue.h"

#include "output/SimTime.h"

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
// a new Event is dropped. The cost of a performance does not depend on it;
// it bounds the memory and the frame: the two rings' stores, set aside once
// when the queue is built, hold twice this many places each (32 bytes a
// place on a 64-bit build, 28 on a 32-bit one: 128 KB and 112 KB for the
// queue), and a frame performs at most this many Events besides the bounded
// catch-up of the repeating ones.
constexpr size_t kMaxPending = EventRing::kCapacity;

// The id after `id`. After 2^31 - 2 ids (years of continuous driving) the
// count starts again at 2 instead of overflowing; 0 and 1 are never handed out.
int32_t nextId(int32_t id) {
    return id < std::numeric_limits<int32_t>::max() ? id + 1 : 2;
}
// True for a repeating Event due kMaxCatchUp or more intervals before `now`
// ms; performDue then moves it on instead of performing each missed interval.
inline bool isFarBehind(const Event& e, int32_t now) {
    const int64_t late = static_cast<int64_t>(now) - 1 - e.time; // 0 or more when due
    return e.interval > 0 && late >= kMaxCatchUp * e.interval;
}
} // namespace

EventQueue::EventQueue() : lastId(1), armed(false) {
    // The initial Event: panel 0 = 0 in the first run that performs Events.
    added.insertAt(0, Event(0, kOnce, kInitialEventSlot, 0, -1, true));
}

template <typename Match> EventQueue::Place EventQueue::find(Match match) const {
    size_t a = 0;
    size_t r = 0;
    while (a < added.size() || r < repeated.size()) {
        const bool fromRepeated =
            r < repeated.size() && (a == added.size() || repeated.at(r).time <= added.at(a).time);
        const EventRing& ring = fromRepeated ? repeated : added;
        size_t& i = fromRepeated ? r : a;
        if (match(ring.at(i))) {
            return Place{const_cast<EventRing*>(&ring), i};
        }
        ++i;
    }
    return Place{nullptr, 0};
}

int32_t EventQueue::insertAdded(const Event& e) {
    if (pendingCount() >= kMaxPending) {
        return e.id; // dropped: the id names no pending Event, as after its run
    }
    added.insertAt(added.upperBound(e.time), e);
    return e.id;
}

int32_t EventQueue::add(int32_t time, int32_t interval, int32_t slot, int32_t value,
                        bool clearable) {
    lastId = nextId(lastId);
    return insertAdded(Event(time, interval, slot, value, lastId, clearable));
}

int32_t EventQueue::addToTarget(int32_t time, int32_t interval, int32_t* target, int32_t value,
                                bool clearable) {
    lastId = nextId(lastId);
    return insertAdded(Event(time, interval, target, value, lastId, clearable));
}

void EventQueue::performDue(int32_t now, int32_t* panel, int32_t* sound) {
    if (!armed) {
        armed = true;
        return;
    }
    if (repeated.empty()) {
        shortestRepeat = kNoRepeat;
    }
    // A repeating Event is far behind only when due kMaxCatchUp intervals or
    // more before now. No waiting one is later than the first nor repeats
    // faster than the shortest interval seen, so when the first is less late
    // than kMaxCatchUp shortest intervals none is, nor does any become so in
    // this run: each performance moves it on. Only then is the test of every
    // performance left out. (An empty ring's end mark is never late.)
    const bool checkCatchUp =
        static_cast<int64_t>(now) - 1 - repeated.firstTime() >= kMaxCatchUp * shortestRepeat;
    // The times of the two rings' first Events, kept across the loop: taking
    // from one ring leaves the other as it is. An empty ring counts as an
    // Event at the int32 limit, which is never due. At equal times the
    // repeating Event comes first.
    int32_t addedFirst = added.firstTime();
    int32_t repeatFirst = repeated.firstTime();
    for (;;) {
        if (addedFirst < repeatFirst) {
            if (addedFirst >= now) {
                return;
            }
            Event& e = added.front();
            if (e.interval <= 0) {
                // A one-shot only writes and goes.
                e.Do(now, panel, sound);
                added.popFront();
                addedFirst = added.firstTime();
                continue;
            }
            // An added repeating Event joins the repeating ones.
            Event copy = e;
            added.popFront();
            addedFirst = added.firstTime();
            performAndPlace(copy, now, panel, sound);
            repeatFirst = repeated.firstTime();
            continue;
        }
        if (repeatFirst >= now) {
            return;
        }
        Event& e = repeated.front();
        if (checkCatchUp && isFarBehind(e, now)) {
            Event copy = e;
            repeated.popFront();
            performAndPlace(copy, now, panel, sound);
        } else {
            const int32_t interval = e.Do(now, panel, sound);
            if (interval > 0) {
                // A positive interval can only pass the upper int32 limit, so
                // one checked addition holds it there (never due again).
                int32_t next = 0;
                if (__builtin_add_overflow(e.time, interval, &next)) {
                    next = std::numeric_limits<int32_t>::max();
                }
                repeated.requeueFront(next);
            } else {
                repeated.popFront(); // its interval was changed to no repeat
            }
        }
        repeatFirst = repeated.firstTime();
    }
}

void EventQueue::performAndPlace(Event& copy, int32_t now, int32_t* panel, int32_t* sound) {
    if (isFarBehind(copy, now)) {
        // A repeating Event that the clock left more than kMaxCatchUp
        // intervals behind (a jump of the host's time, up to the int32 limit,
        // would otherwise cost millions of performances in one frame) skips
        // to its last kMaxCatchUp due times, staying on its grid of
        // intervals. Every performance writes the same value, so the skipped
        // ones would only be overwritten by the kept later ones within the
        // same run: the arrays end the frame the same.
        const int64_t late = static_cast<int64_t>(now) - 1 - copy.time;
        const int64_t due = late / copy.interval + 1;
        copy.time = static_cast<int32_t>(copy.time + (due - kMaxCatchUp) * copy.interval);
        placeRepeat(copy);
        return;
    }
    // Only a positive interval repeats; the Do below returns it. An interval
    // of 0 or below -1 would place the copy in front of itself and never end,
    // so such an Event runs once.
    if (copy.Do(now, panel, sound) > 0) {
        copy.time = addSaturatedMs(copy.time, copy.interval);
        placeRepeat(copy);
    }
}

void EventQueue::placeRepeat(const Event& e) {
    if (e.interval < shortestRepeat) {
        shortestRepeat = e.interval;
    }
    repeated.insertBeforeEqual(e);
}

int32_t EventQueue::clear() {
    return static_cast<int32_t>(added.eraseClearable() + repeated.eraseClearable());
}

bool EventQueue::remove(int32_t id) {
    const Place p = find([id](const Event& e) { return e.id == id; });
    if (p.ring == nullptr) {
        return false;
    }
    p.ring->eraseAt(p.index);
    return true;
}

int32_t EventQueue::modify(int32_t id, int32_t what, int32_t value) {
    const Place p = find([id](const Event& e) { return e.id == id; });
    if (p.ring == nullptr) {
        return kNotPending;
    }
    Event& e = p.ring->at(p.index);
    if (what == kModifySlot) {
        const int32_t old = e.slot;
        e.setSlot(value);
        return old;
    }
    if (what == kModifyInterval) {
        const int32_t old = e.interval;
        e.interval = value;
        if (value > 0 && value < shortestRepeat) {
            shortestRepeat = value; // it may repeat faster now
        }
        return old;
    }
    return what;
}

int32_t EventQueue::firstOf(int32_t idA, int32_t idB) const {
    const Place p = find([idA, idB](const Event& e) { return e.id == idA || e.id == idB; });
    return p.ring == nullptr ? kNoEvent : p.ring->at(p.index).id;
}

const Event* EventQueue::pendingEvent(int32_t id) const {
    const Place p = find([id](const Event& e) { return e.id == id; });
    return p.ring == nullptr ? nullptr : &p.ring->at(p.index);
}

std::vector<Event> EventQueue::events() const {
    std::vector<Event> order;
    order.reserve(pendingCount());
    find([&order](const Event& e) {
        order.push_back(e);
        return false;
    });
    return order;
}

} // namespace lumorax
