#include "output/EventRing.h"

namespace lumorax {

EventRing::EventRing() : slots(kCapacity, Event(0, kOnce, 0, 0, 0, false)) {}

size_t EventRing::lowerBound(int32_t time) const {
    size_t lo = 0;
    size_t hi = count;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (at(mid).time < time) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

size_t EventRing::upperBound(int32_t time) const {
    size_t lo = 0;
    size_t hi = count;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (at(mid).time <= time) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

void EventRing::insertAt(size_t i, const Event& e) {
    if (i < count - i) {
        // The Events before place i step one back, into the free slot in
        // front of the head.
        head = (head + kMask) & kMask;
        for (size_t k = 0; k < i; ++k) {
            at(k) = at(k + 1);
        }
    } else {
        for (size_t k = count; k > i; --k) {
            at(k) = at(k - 1);
        }
    }
    at(i) = e;
    ++count;
}

void EventRing::eraseAt(size_t i) {
    if (i < count - 1 - i) {
        for (size_t k = i; k > 0; --k) {
            at(k) = at(k - 1);
        }
        head = (head + 1) & kMask;
    } else {
        for (size_t k = i; k + 1 < count; ++k) {
            at(k) = at(k + 1);
        }
    }
    --count;
}

size_t EventRing::eraseClearable() {
    size_t kept = 0;
    for (size_t k = 0; k < count; ++k) {
        if (!at(k).clearable) {
            at(kept) = at(k);
            ++kept;
        }
    }
    const size_t removed = count - kept;
    count = kept;
    return removed;
}

} // namespace lumorax
