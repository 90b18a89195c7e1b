#include "output/WriteList.h"

#include <algorithm>

namespace lumorax {

namespace {
constexpr size_t kFirstRoom = 16; // writes: more than a busy frame queues
} // namespace

// A copy holds the same writes in storage of its own.
WriteList& WriteList::operator=(const WriteList& other) {
    if (this != &other) {
        storage_.assign(other.begin(), other.end());
        first_ = storage_.data();
        last_ = first_ + storage_.size();
        limit_ = last_;
    }
    return *this;
}

// Doubles the room, as a std::vector does, so a list that keeps growing is
// copied only a logarithmic number of times.
void WriteList::grow(size_t more) {
    const size_t used = size();
    const size_t room = std::max({kFirstRoom, 2 * storage_.size(), used + more});
    storage_.resize(room);
    first_ = storage_.data();
    last_ = first_ + used;
    limit_ = first_ + room;
}

} // namespace lumorax
