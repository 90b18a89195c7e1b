// What the benchmark reads from the two queues, between measured frames: the
// pending Events in order and the queued slot codes. Written against either
// form of the queues' members, so that bench/compare.sh can build these
// workloads against an earlier revision of the plug-in and measure it beside
// the current one.
#pragma once

#include <cstdint>
#include <vector>

#include "output/EventQueue.h"
#include "output/OutputQueue.h"

namespace lumorax::bench {

namespace view {
template <typename Q> auto events(const Q& q, int) -> decltype(q.events()) {
    return q.events();
}
template <typename Q> std::vector<Event> events(const Q& q, long) {
    return q.events; // a plain member in earlier revisions
}
template <typename Q> auto codes(const Q& q, int) -> decltype(q.writes, std::vector<int32_t>()) {
    std::vector<int32_t> out;
    for (const auto& w : q.writes) {
        out.push_back(w.code);
    }
    return out;
}
template <typename Q> std::vector<int32_t> codes(const Q& q, long) {
    return q.slots; // parallel code and value arrays in earlier revisions
}
} // namespace view

// The pending Events in the order they will be performed.
inline std::vector<Event> pendingEventList(const EventQueue& q) {
    return view::events(q, 0);
}
// The slot codes queued for the next flush, oldest first.
inline std::vector<int32_t> queuedCodes(const OutputQueue& q) {
    return view::codes(q, 0);
}

} // namespace lumorax::bench
