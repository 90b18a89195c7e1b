// The queue's order of performance against a model: one list sorted by time,
// where add puts an Event after those already waiting for its time and a
// repeat goes back in before them. Random operations on a coarse grid of
// times (so that equal times are common), with enough performances for the
// rings to wrap round many times; after every operation both must hold the
// same Events in the same order and have written the same arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "output/EventQueue.h"
#include "output/SimTime.h"
#include "unit/output/GuardedArrays.h"

namespace lumorax {
namespace {

class ModelQueue {
  public:
    int32_t add(int32_t time, int32_t interval, int32_t slot, int32_t value, bool clearable) {
        ++lastId;
        if (events.size() < 1024) {
            auto at = std::upper_bound(events.begin(), events.end(), time,
                                       [](int32_t t, const Event& x) { return t < x.time; });
            events.insert(at, Event(time, interval, slot, value, lastId, clearable));
        }
        return lastId;
    }
    // Returns the Events performed.
    int run(int32_t now, int32_t* panel, int32_t* sound) {
        if (!armed) {
            armed = true;
            return 0;
        }
        int performed = 0;
        while (!events.empty() && events.front().time < now) {
            Event e = events.front();
            events.erase(events.begin());
            if (e.interval > 0) {
                const int64_t due = (static_cast<int64_t>(now) - 1 - e.time) / e.interval + 1;
                if (due > 16) {
                    e.time = static_cast<int32_t>(e.time + (due - 16) * e.interval);
                    placeBefore(e);
                    continue;
                }
            }
            int32_t* array = e.slot >= 0 ? panel : sound;
            array[e.slot >= 0 ? e.slot : -e.slot] = e.value;
            ++performed;
            if (e.interval > 0) {
                e.time = addSaturatedMs(e.time, e.interval);
                placeBefore(e);
            }
        }
        return performed;
    }
    int32_t clear() {
        const size_t before = events.size();
        events.erase(std::remove_if(events.begin(), events.end(),
                                    [](const Event& e) { return e.clearable; }),
                     events.end());
        return static_cast<int32_t>(before - events.size());
    }
    bool remove(int32_t id) {
        for (auto it = events.begin(); it != events.end(); ++it) {
            if (it->id == id) {
                events.erase(it);
                return true;
            }
        }
        return false;
    }
    int32_t setInterval(int32_t id, int32_t interval) {
        for (Event& e : events) {
            if (e.id == id) {
                const int32_t old = e.interval;
                e.interval = interval;
                return old;
            }
        }
        return -1;
    }
    int32_t firstOf(int32_t a, int32_t b) const {
        for (const Event& e : events) {
            if (e.id == a || e.id == b) {
                return e.id;
            }
        }
        return 0;
    }

    std::vector<Event> events{Event(0, kOnce, 0, 0, -1, true)};

  private:
    void placeBefore(const Event& e) {
        auto at = std::lower_bound(events.begin(), events.end(), e.time,
                                   [](const Event& x, int32_t t) { return x.time < t; });
        events.insert(at, e);
    }
    int32_t lastId = 1;
    bool armed = false;
};

std::string describe(const std::vector<Event>& events) {
    std::string s;
    for (const Event& e : events) {
        s += "[" + std::to_string(e.id) + " t" + std::to_string(e.time) + " i" +
             std::to_string(e.interval) + "]";
    }
    return s;
}

int countLines(const std::string& err) {
    int n = 0;
    for (size_t at = err.find("Event::Do called.\n"); at != std::string::npos;
         at = err.find("Event::Do called.\n", at + 1)) {
        ++n;
    }
    return n;
}

TEST(EventQueueOrder, MatchesOneSortedListUnderRandomOperations) {
    std::mt19937 rng(20261220);
    auto pick = [&rng](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    EventQueue q;
    ModelQueue m;
    testing::GuardedArrays arrays;
    testing::GuardedArrays modelArrays;
    std::vector<int32_t> ids;
    // About one added Event in seven repeats.
    const int32_t intervals[] = {kOnce, kOnce, kOnce, kOnce, kOnce, kOnce, kOnce, kOnce,
                                 kOnce, kOnce, kOnce, kOnce, 300,   500,   1000,  700};
    int32_t now = 0;
    int performed = 0;
    ::testing::internal::CaptureStderr();
    for (int step = 0; step < 6000; ++step) {
        const int op = pick(0, 99);
        std::string what;
        if (op < 50) {
            // New Events, from a few ms behind the clock to 3 s ahead, 100 ms grid.
            const int32_t time = now + 100 * pick(-2, 30);
            const int32_t interval = intervals[pick(0, 15)];
            const int32_t slot = pick(-255, 255);
            const int32_t value = pick(1, 1000);
            const bool clearable = pick(0, 3) != 0;
            const int32_t id = q.add(time, interval, slot, value, clearable);
            ASSERT_EQ(id, m.add(time, interval, slot, value, clearable));
            ids.push_back(id);
            what = "add";
        } else if (op < 80) {
            now += 100 * pick(0, 12) + pick(0, 1); // often exactly on an Event's time
            q.run(now, arrays.panel, arrays.sound);
            performed += m.run(now, modelArrays.panel, modelArrays.sound);
            what = "run";
        } else if (op < 92 && !ids.empty()) {
            const int32_t id = ids[pick(0, static_cast<int32_t>(ids.size()) - 1)];
            ASSERT_EQ(q.remove(id), m.remove(id));
            what = "remove";
        } else if (op < 97 && !ids.empty()) {
            const int32_t id = ids[pick(0, static_cast<int32_t>(ids.size()) - 1)];
            const int32_t other = ids[pick(0, static_cast<int32_t>(ids.size()) - 1)];
            const int32_t interval = intervals[pick(0, 15)];
            ASSERT_EQ(q.firstOf(id, other), m.firstOf(id, other));
            ASSERT_EQ(q.modify(id, kModifyInterval, interval), m.setInterval(id, interval));
            what = "modify";
        } else {
            ASSERT_EQ(q.clear(), m.clear());
            what = "clear";
        }
        ASSERT_EQ(describe(q.events()), describe(m.events)) << "after " << what << " " << step;
        ASSERT_TRUE(std::equal(arrays.panel, arrays.panel + 256, modelArrays.panel)) << step;
        ASSERT_TRUE(std::equal(arrays.sound, arrays.sound + 256, modelArrays.sound)) << step;
    }
    // One line for every performance, none for a skipped catch-up.
    EXPECT_EQ(countLines(::testing::internal::GetCapturedStderr()), performed);
    EXPECT_TRUE(arrays.guardsIntact());
}

} // namespace
} // namespace lumorax
