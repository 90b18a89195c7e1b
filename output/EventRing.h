// Pending Events in time order, held in a ring of fixed capacity: taking the
// earliest one costs the same however many wait, and an insertion or a
// removal moves only the Events on its shorter side. The storage is set aside
// once, when the ring is built; nothing is allocated afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/Event.h"

namespace lumorax {

class EventRing {
  public:
    static constexpr size_t kCapacity = 1024; // Events; a power of two

    EventRing();

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // The i-th Event in order, 0 being the earliest; i < size().
    Event& at(size_t i) { return slots[(head + i) & kMask]; }
    const Event& at(size_t i) const { return slots[(head + i) & kMask]; }
    Event& front() { return slots[head]; }
    const Event& front() const { return slots[head]; }
    void popFront() {
        head = (head + 1) & kMask;
        --count;
    }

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
        constexpr size_t kNearEnd = 4; // Events passed from the end before searching
        size_t i = count;
        while (i > 0 && at(i - 1).time >= e.time) {
            if (count - i == kNearEnd) {
                // Too far from the end: undo the moves and search instead.
                for (size_t k = i; k < count; ++k) {
                    at(k) = at(k + 1);
                }
                insertAt(lowerBound(e.time), e);
                return;
            }
            at(i) = at(i - 1);
            --i;
        }
        at(i) = e;
        ++count;
    }
    // The first Event, due again at `time` ms, moves to its place before the
    // Events due at that time or later (size() > 0). Called for a repeat just
    // performed: its place is usually at or near the end, so it is looked for
    // from the end, each Event passed moving up one; further in than the
    // last few, the search halves.
    void requeueFront(int32_t time) {
        constexpr size_t kNearEnd = 4; // Events passed from the end before searching
        Event e = front();
        e.time = time;
        // Places 1 .. count - 1 hold the others; the free place is count.
        size_t i = count;
        while (i > 1 && at(i - 1).time >= time) {
            if (count - i == kNearEnd) {
                // Too far from the end: undo the moves and search instead.
                for (size_t k = i; k < count; ++k) {
                    at(k) = at(k + 1);
                }
                popFront();
                insertAt(lowerBound(time), e);
                return;
            }
            at(i) = at(i - 1);
            --i;
        }
        at(i) = e;
        head = (head + 1) & kMask;
    }
    // Removes the Event at place i (i < size()).
    void eraseAt(size_t i);
    // Removes every clearable Event, keeping the order of the others; returns
    // how many went.
    size_t eraseClearable();

  private:
    static constexpr size_t kMask = kCapacity - 1;

    std::vector<Event> slots; // kCapacity Events
    size_t head = 0;          // slot of the earliest Event
    size_t count = 0;
};

} // namespace lumorax
