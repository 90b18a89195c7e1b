// The floor of a frame: the least work any implementation of the frame must
// do. It copies the host's state, writes the slots that the frame writes
// straight into the host arrays (monitor lamps and due Events), and queues and
// then flushes the writes that the frame sends through the output queue. The
// slots and counts come from a census of a real frame, so the floor follows
// the plug-in when its displays change.
#pragma once

#include <cstdint>
#include <vector>

#include "output/EventQueue.h"
#include "plugin/HostRecords.h"
#include "support/FrameDriver.h"

namespace lumorax::bench {

constexpr int32_t kSoundCode = 500; // slot code of sound slot 0, as in the output queue

// The performances of Events that a frame at `now` makes, catch-ups included.
int32_t performancesDue(const EventQueue& q, int32_t now);

struct FrameCensus {
    std::vector<int32_t> directSlots; // distinct slot codes written during the frame's
                                      // stages before the flush (panel n, sound 500 + n)
    std::vector<int32_t> queuedSlots; // slot codes flushed at the end of the frame, in order
    int32_t togglesQueued = 0;
    int32_t eventsPerformed = 0; // each one writes a line to stderr
};

// Runs the frame that `d` would run next, `stepMs` later, stage by stage in
// the order of ATSmaster::Elapse, on arrays filled with a value the plug-in
// never writes, and records which slots it touched. Consumes that frame: call
// it on a driver prepared only for the census.
FrameCensus takeCensus(lumorax::testing::FrameDriver& d, int32_t stepMs);

class FloorFrame {
  public:
    explicit FloorFrame(const FrameCensus& census);

    // One floor frame. The written values follow `state.time`, so no frame can
    // be folded into the next. Returns the handles as the real frame does.
    Handles run(const VehicleState& state, int32_t* panel, int32_t* sound);

    VehicleState copy{};

  private:
    std::vector<int32_t> direct;
    std::vector<int32_t> queuedCodes;
    struct QueuedWrite {
        int32_t code;
        int32_t value;
    };
    std::vector<QueuedWrite> pending; // capacity for every queued write, reused
};

} // namespace lumorax::bench
