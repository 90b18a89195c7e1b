#include "monitor/UniformDraw.h"

namespace lumorax {

namespace {
constexpr uint32_t kWordBits = 32; // mt19937 yields 32-bit words, 0 .. 2^32 - 1
} // namespace

// With n values in the range, the 64-bit product word * n spreads the 2^32
// words over n bands of 2^32 / n words each; its high half is the band. The
// low half tells where in its band a word falls: the words whose low half is
// below (2^32 - n) mod n are the surplus that would make some bands larger,
// so they are drawn again. The test on low < n first skips the modulo in
// nearly every draw; for n = 100 a word is drawn again with a chance of 96 in
// 2^32, for n = 2 never.
int32_t UniformDraw::operator()(std::mt19937& engine) const {
    const uint32_t span = static_cast<uint32_t>(max_) - static_cast<uint32_t>(min_);
    if (span == UINT32_MAX) { // the whole int32 range: one word is one value
        return static_cast<int32_t>(static_cast<uint32_t>(min_) + static_cast<uint32_t>(engine()));
    }
    const uint32_t n = span + 1;
    uint64_t product = static_cast<uint64_t>(static_cast<uint32_t>(engine())) * n;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < n) {
        const uint32_t surplus = (0u - n) % n;
        while (low < surplus) {
            product = static_cast<uint64_t>(static_cast<uint32_t>(engine())) * n;
            low = static_cast<uint32_t>(product);
        }
    }
    const uint32_t band = static_cast<uint32_t>(product >> kWordBits);
    return static_cast<int32_t>(static_cast<uint32_t>(min_) + band);
}

} // namespace lumorax
