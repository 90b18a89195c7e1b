/*
 * Keeps a sorted run of Events, closed by an end mark, inside a fixed store. The searches return
 * offsets from first, the form insertAt and eraseAt take. Neither checks the time order, so the
 * caller must pass a place that keeps it.
 */
#include "output/EventRing.h"

#include <algorithm>

namespace lumorax {

// Starts empty in mid-store with room both ways; the fill value has time 0, so the end mark is set
// separately.
EventRing::EventRing()
    : store(kStoreSize, Event(0, kOnce, 0, 0, 0, false)), storeLimit(store.data() + kStoreSize),
      first(store.data() + kStoreSize / 2), last(first) {
    last->time = kEndTime;
}

// The pointers are rebuilt from offsets, as the other ring's point into its own store.
EventRing::EventRing(const EventRing& other)
    : store(other.store), storeLimit(store.data() + kStoreSize),
      first(store.data() + (other.first - other.store.data())),
      last(store.data() + (other.last - other.store.data())) {}

EventRing& EventRing::operator=(const EventRing& other) {
    if (this != &other) {
        store = other.store;
        storeLimit = store.data() + kStoreSize;
        first = store.data() + (other.first - other.store.data());
        last = store.data() + (other.last - other.store.data());
    }
    return *this;
}

size_t EventRing::lowerBound(int32_t time) const {
    return static_cast<size_t>(
        std::lower_bound(first, last, time, [](const Event& e, int32_t t) { return e.time < t; }) -
        first);
}

size_t EventRing::upperBound(int32_t time) const {
    return static_cast<size_t>(
        std::upper_bound(first, last, time, [](int32_t t, const Event& e) { return t < e.time; }) -
        first);
}

void EventRing::insertAt(size_t i, const Event& e) {
    // Of 10 Events, place 3 moves three back; place 5 moves five and the end mark up.
    if (i < size() - i) {
        // The Events before place i step one back.
        if (first == lowestFirst()) {
            recentre();
        }
        std::copy(first, first + i, first - 1);
        --first;
    } else {
        if (backFull()) {
            recentre();
        }
        // The Events from place i on and the end mark step one up.
        std::copy_backward(first + i, last + 1, last + 2);
        ++last;
    }
    first[i] = e;
}

void EventRing::eraseAt(size_t i) {
    if (i < size() - 1 - i) {
        std::copy_backward(first, first + i, first + i + 1);
        ++first;
    } else {
        std::copy(first + i + 1, last + 1, first + i); // the end mark too
        --last;
    }
}

size_t EventRing::eraseClearable() {
    Event* kept = std::remove_if(first, last, [](const Event& e) { return e.clearable; });
    const size_t removed = static_cast<size_t>(last - kept);
    last = kept;
    // remove_if leaves an unspecified Event here, so the mark is written again.
    last->time = kEndTime;
    return removed;
}

void EventRing::recentre() {
    const size_t n = size();
    // With 1024 Events the run starts at place 514, leaving 509 free behind the end mark.
    Event* const to = lowestFirst() + (kStoreSize - kNearEnd - n) / 2;
    // The Events and the end mark behind them.
    if (to < first) {
        // Old and new places can overlap: moving down copies the lowest first, moving up the
        // highest.
        std::copy(first, last + 1, to);
    } else if (to > first) {
        std::copy_backward(first, last + 1, to + n + 1);
    }
    first = to;
    last = to + n;
}

} // namespace lumorax
