/*
 * Checks that registering one pointer twice gives one id with two references, and that an id is
 * not handed out again once released. The buffer test works on the process-wide registry, so it
 * compares with the count found at its start instead of with zero.
 */
#include "save/pointer_registry.h"

#include <gtest/gtest.h>

namespace {

TEST(PointerRegistry, CountsReferencesAndNeverReusesIds) {
    PointerRegistry registry;
    int a = 0, b = 0;
    const std::uint32_t idA = registry.RegisterPointer(&a);
    EXPECT_EQ(idA, 1u);
    EXPECT_EQ(registry.RegisterPointer(&a), idA);
    const std::uint32_t idB = registry.RegisterPointer(&b);
    EXPECT_EQ(idB, 2u);
    EXPECT_EQ(registry.ReleasePointer(idA), 0);  // one reference left
    EXPECT_EQ(registry.ReleasePointer(idA), 1);  // last one: the caller frees
    EXPECT_EQ(registry.ReleasePointer(idA), 0);  // unknown now
    EXPECT_EQ(registry.ReleasePointer(99), 0);
    // The entry for a is gone, so it counts as new and gets 3, not its old 1.
    EXPECT_EQ(registry.RegisterPointer(&a), 3u);
    EXPECT_EQ(registry.Count(), 2u);
}

TEST(TrackedBuffer, FreesThroughTheRegistry) {
    const std::size_t before = GlobalPointerRegistry().Count();
    {
        TrackedBuffer buffer;
        ASSERT_TRUE(buffer.Allocate(64));
        buffer.Data()[63] = 1;
        EXPECT_EQ(GlobalPointerRegistry().Count(), before + 1);
        ASSERT_TRUE(buffer.Allocate(8));  // the first buffer is released
        EXPECT_EQ(GlobalPointerRegistry().Count(), before + 1);
    }
    EXPECT_EQ(GlobalPointerRegistry().Count(), before);
}

}  // namespace
