// Pending Events in time order, held in one run of places inside a fixed
// store twice the largest number held: taking the earliest one costs the
// same however many wait, and an insertion or a removal moves only the
// Events on its shorter side. The run slides along the store as Events are
// taken from its front and placed at its back; when it reaches an end of the
// store it is moved back to the middle once, after which about kCapacity / 2
// insertions pass before it is moved again: spread over them, at most two
// Event copies each with the ring full. The place after the last Event holds
// an end mark, an Event time no frame reaches, so the first time can be read
// without asking whether the ring is empty. The storage is set aside once,
// when the ring is built; nothing is allocated afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "output/Event.h"

namespace lumorax {

class EventRing {
  public:
    static constexpr size_t kCapacity = 1024; // Events held at most
    // Time of the end mark: the int32 limit, which no frame's time is later than.
    static constexpr int32_t kEndTime = std::numeric_limits<int32_t>::max();

    EventRing();
    // A copy holds the same Events in its own store.
    EventRing(const EventRing& other);
    EventRing& operator=(const EventRing& other);

    size_t size() const { return static_cast<size_t>(last - first); }
    bool empty() const { return first == last; }
    // The i-th Event in order, 0 being the earliest; i < size().
    Event& at(size_t i) { return first[i]; }
    const Event& at(size_t i) const { return first[i]; }
    Event& front() { return *first; }
    const Event& front() const { return *first; }
    // Time of the first Event; kEndTime when the ring is empty.
    int32_t firstTime() const { return first->time; }
    void popFront() { ++first; }

    // Place of the first Event due at `time` ms or later (lowerBound) or
    // strictly later (upperBound), size() if there is none.
    size_t lowerBound(int32_t time) const;
    size_t upperBound(int32_t time) const;
    // Puts `e` before the Event at place i (i <= size() < kCapacity).
    void insertAt(size_t i, const Event& e);
    // Puts `e` before the Events due at its time or later (size() <
    // kCapacity). A repeat placed one interval on belongs at or near the end,
    // so its place is first looked for among the last few Events, each moved
    // up one as it is passed; further in, the search halves.
    void insertBeforeEqual(const Event& e) {
        if (backFull()) {
            recentre();
        }
        Event* const p = openPlace(first, e.time);
        if (p == nullptr) {
            insertAt(lowerBound(e.time), e);
            return;
        }
        *p = e;
        growBack();
    }
    // The first Event, due again at `time` ms, moves to its place before the
    // Events due at that time or later (size() > 0). Called for a repeat just
    // performed: its place is usually at or near the end, so it is looked for
    // in the same way.
    void requeueFront(int32_t time) {
        if (backFull()) {
            recentre();
        }
        // The walk moves only the others, so the first stays where it is
        // until it is copied to its new place.
        Event* const p = openPlace(first + 1, time);
        if (p == nullptr) {
            Event moved = *first;
            moved.time = time;
            ++first;
            insertAt(lowerBound(time), moved);
            return;
        }
        *p = *first;
        p->time = time;
        ++first;
        growBack();
    }
    // Removes the Event at place i (i < size()).
    void eraseAt(size_t i);
    // Removes every clearable Event, keeping the order of the others; returns
    // how many went.
    size_t eraseClearable();

  private:
    static constexpr size_t kStoreSize = 2 * kCapacity; // places in the store
    // Events passed from the end before the place is searched for instead.
    static constexpr ptrdiff_t kNearEnd = 4;

    // The lowest place the first Event may take: kNearEnd places stay free
    // in front of it.
    Event* lowestFirst() { return store.data() + kNearEnd; }
    // No place is left behind the end mark.
    bool backFull() const { return last + 1 == storeLimit; }
    // Opens the place for an Event due at `time` ms, before the Events due
    // then or later, by walking from the end towards `lowest`: each Event
    // passed moves up one, into the free place behind the last. Returns the
    // opened place, or null with every move undone when the walk would pass
    // more than kNearEnd Events (the place is then searched for). With fewer
    // Events held, the place where the walk gives up lies before the first,
    // where no walk gets; the store keeps kNearEnd places in front of the
    // first free for it.
    Event* openPlace(const Event* lowest, int32_t time) {
        Event* p = last;
        const Event* const nearest = last - kNearEnd;
        while (p != lowest && (p - 1)->time >= time) {
            if (p == nearest) {
                for (Event* q = p; q != last; ++q) {
                    *q = *(q + 1);
                }
                last->time = kEndTime; // the walk's first move covered it
                return nullptr;
            }
            *p = *(p - 1);
            --p;
        }
        return p;
    }
    // One more Event at the back: the end mark moves behind it.
    void growBack() {
        ++last;
        last->time = kEndTime;
    }
    // Moves the Events to the middle of the store, leaving room at both ends.
    void recentre();

    std::vector<Event> store; // kStoreSize places
    Event* storeLimit;        // one past the store's last place
    Event* first;             // the earliest Event
    Event* last;              // one past the latest: the end mark
};

} // namespace lumorax
