/*
 * Drives a handle table through adds, deletes, bad handles and a clear, while a counter kept
 * outside the objects shows when the table destroys what it holds.
 */
#include "graphics/handle_table.h"

#include <gtest/gtest.h>

namespace {

struct Counted {
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() { --*alive_; }
    int* alive_;
};

TEST(HandleTable, ReusesTheMostRecentlyFreedHandleFirst) {
    int alive = 0;
    HandleTable<Counted> table;
    EXPECT_EQ(table.Add(new Counted(&alive)), 0);
    EXPECT_EQ(table.Add(new Counted(&alive)), 1);
    EXPECT_EQ(table.Add(new Counted(&alive)), 2);
    EXPECT_EQ(table.Delete(0), 1);
    EXPECT_EQ(table.Delete(2), 1);
    EXPECT_EQ(table.Delete(2), 0) << "a second delete frees nothing";
    EXPECT_EQ(alive, 1);
    // Handle 2 was freed after 0, so 2 comes back first, then 0, and only then the new number 3.
    EXPECT_EQ(table.Add(new Counted(&alive)), 2);
    EXPECT_EQ(table.Add(new Counted(&alive)), 0);
    EXPECT_EQ(table.Add(new Counted(&alive)), 3);
    EXPECT_EQ(table.Add(nullptr), -1);
    for (int bad : {-1, 4, 1000}) {
        EXPECT_EQ(table.Get(bad), nullptr);
        EXPECT_EQ(table.Delete(bad), 0);
    }
    int visited = 0;
    table.ForEach([&](Counted&) { ++visited; });
    // Handles 0 to 3 are filled; the refused null took none.
    EXPECT_EQ(visited, 4);
    table.Clear();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(table.Add(new Counted(&alive)), 0) << "numbering starts again after Clear";
    table.Clear();
}

}  // namespace
