#include <gtest/gtest.h>

#include <vector>

#include "output/WriteList.h"

namespace lumorax {
namespace {

std::vector<int32_t> codes(const WriteList& list) {
    std::vector<int32_t> out;
    for (const QueuedWrite& w : list) {
        out.push_back(w.code * 1000 + w.value);
    }
    return out;
}

// A copy holds the writes in storage of its own: what happens to the
// original afterwards (more writes past its room, a clear) leaves the copy
// as it was, and the copy takes writes of its own.
TEST(WriteList, ACopyKeepsItsWritesInStorageOfItsOwn) {
    WriteList original;
    for (int32_t i = 0; i < 20; ++i) { // past the first room of 16
        original.push_back({i, i + 1});
    }
    const std::vector<int32_t> before = codes(original);

    WriteList assigned;
    assigned.push_back({99, 9});
    assigned = original;
    const WriteList constructed(original);
    EXPECT_EQ(codes(assigned), before);
    EXPECT_EQ(codes(constructed), before);

    original.clear();
    for (int32_t i = 0; i < 40; ++i) {
        original.push_back({7, i});
    }
    EXPECT_EQ(codes(assigned), before);
    EXPECT_EQ(codes(constructed), before);

    assigned.push_back({50, 5});
    ASSERT_EQ(assigned.size(), before.size() + 1);
    EXPECT_EQ(assigned[before.size()].code, 50);
    EXPECT_EQ(codes(constructed), before);
}

TEST(WriteList, SelfAssignmentAndEmptyCopies) {
    WriteList list;
    list.push_back({1, 2});
    list.push_back({3, 4});
    WriteList& same = list;
    list = same;
    EXPECT_EQ(codes(list), (std::vector<int32_t>{1002, 3004}));

    const WriteList empty;
    list = empty;
    EXPECT_TRUE(list.empty());
    list.push_back({5, 6});
    EXPECT_EQ(codes(list), (std::vector<int32_t>{5006}));
}

} // namespace
} // namespace lumorax
