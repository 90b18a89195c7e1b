// The plain writes of the output queue, oldest first: one array of (code,
// value) pairs. It keeps its storage when cleared, so once it has grown to
// the writes of a frame, queuing and flushing them allocate nothing. It takes
// a run of writes made earlier in one step: one test of the room left, one
// copy of a fixed size, one move of the end, where a std::vector checks and
// moves its end for each write or calls memmove for a range (the monitor's
// digit displays queue their digits this way every frame).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lumorax {

// One queued write: a slot code (checked when queued: a host slot, or the
// refusal marker kInvalidSlotCode of output/OutputQueue.h) and its value.
struct QueuedWrite {
    int32_t code;
    int32_t value;
};

class WriteList {
  public:
    WriteList() = default;
    WriteList(const WriteList& other) { *this = other; }
    WriteList& operator=(const WriteList& other);

    const QueuedWrite* begin() const { return first_; }
    const QueuedWrite* end() const { return last_; }
    size_t size() const { return static_cast<size_t>(last_ - first_); }
    bool empty() const { return last_ == first_; }
    const QueuedWrite& operator[](size_t i) const { return first_[i]; }

    void push_back(QueuedWrite w) {
        if (last_ == limit_) {
            grow(1);
        }
        *last_++ = w;
    }
    template <size_t N> void append(const QueuedWrite (&run)[N]) {
        if (static_cast<size_t>(limit_ - last_) < N) {
            grow(N);
        }
        std::memcpy(last_, run, sizeof run);
        last_ += N;
    }
    // Keeps the storage for the next frame's writes.
    void clear() { last_ = first_; }

  private:
    // Room for `more` writes beyond those held; out of line, as it runs only
    // while the list grows to its working size.
    void grow(size_t more);

    std::vector<QueuedWrite> storage_; // every element in use or spare room
    QueuedWrite* first_ = nullptr;
    QueuedWrite* last_ = nullptr;  // one past the newest write
    QueuedWrite* limit_ = nullptr; // one past the storage
};

} // namespace lumorax
