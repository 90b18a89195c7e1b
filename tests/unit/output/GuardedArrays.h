// The host's panel and sound arrays inside one block, with a guard word
// before, between and after them: a write one element past either array
// lands on a guard, where the check sees it, in every build.
#pragma once

#include <array>
#include <cstdint>

namespace lumorax::testing {

class GuardedArrays {
  public:
    static constexpr int32_t kGuard = 0x6A5A5A6A; // a value the plug-in never writes

    GuardedArrays() {
        words.fill(0);
        words[kBefore] = kGuard;
        words[kBetween] = kGuard;
        words[kAfter] = kGuard;
    }
    GuardedArrays(const GuardedArrays&) = delete;
    GuardedArrays& operator=(const GuardedArrays&) = delete;

    bool guardsIntact() const {
        return words[kBefore] == kGuard && words[kBetween] == kGuard && words[kAfter] == kGuard;
    }

  private:
    static constexpr int kSlots = 256;
    static constexpr int kBefore = 0;
    static constexpr int kBetween = 1 + kSlots;
    static constexpr int kAfter = kBetween + 1 + kSlots;
    std::array<int32_t, kAfter + 1> words;

  public:
    int32_t* const panel = &words[kBefore + 1];
    int32_t* const sound = &words[kBetween + 1];
};

} // namespace lumorax::testing
