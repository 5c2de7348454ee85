// Growing an array by doubling: the capacity it reaches, the items kept, and a refusal that
// leaves the caller's array as it was.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include "memory/growth.h"

namespace {

struct Triple {
    int a, b, c;
};

TEST(Growth, DoublesUntilTheItemsFit) {
    const struct {
        const char* label;
        size_t capacity, needed, first;
        size_t grown;
    } cases[] = {
        {"the first block", 0, 1, 4096, 4096},
        {"the first block doubled", 0, 5000, 4096, 8192},
        {"one more than the capacity", 4096, 4097, 4096, 8192},
        {"far more: doubled several times", 8, 100, 8, 128},
        {"no first size: from one", 0, 3, 0, 4},
        {"room enough: left as it is", 16, 10, 4, 16},
        {"nothing needed", 0, 0, 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Triple* items = NULL;
        size_t capacity = 0;
        if (c.capacity > 0) {
            ASSERT_TRUE(GrowArray(&items, &capacity, c.capacity, c.capacity));
            ASSERT_EQ(capacity, c.capacity);
        }
        for (size_t i = 0; i < c.capacity; ++i) {
            items[i] = {static_cast<int>(i), -static_cast<int>(i), 7};
        }
        Triple* before = items;
        ASSERT_TRUE(GrowArray(&items, &capacity, c.needed, c.first));
        EXPECT_EQ(capacity, c.grown);
        if (c.needed <= c.capacity) {
            EXPECT_EQ(items, before);
        }
        // The items moved with the block, and all of the new room can be written.
        for (size_t i = 0; i < c.capacity; ++i) {
            ASSERT_EQ(items[i].a, static_cast<int>(i));
            ASSERT_EQ(items[i].b, -static_cast<int>(i));
            ASSERT_EQ(items[i].c, 7);
        }
        for (size_t i = c.capacity; i < capacity; ++i) {
            items[i] = {0, 0, 0};
        }
        free(items);
    }
}

TEST(Growth, RefusesWhatNoAllocationCanHoldAndLeavesTheArrayAsItWas) {
    const size_t refused[] = {PTRDIFF_MAX / sizeof(Triple) + 1, SIZE_MAX / sizeof(Triple) + 1,
                              SIZE_MAX};
    for (size_t needed : refused) {
        SCOPED_TRACE(needed);
        Triple* items = NULL;
        size_t capacity = 0;
        ASSERT_TRUE(GrowArray(&items, &capacity, 3, 3));
        items[2] = {1, 2, 3};
        Triple* before = items;
        EXPECT_FALSE(GrowArray(&items, &capacity, needed, 3));
        EXPECT_EQ(items, before);
        EXPECT_EQ(capacity, 3u);
        EXPECT_EQ(items[2].c, 3);
        free(items);  // the caller's to free; LeakSanitizer finds any block lost on the way
    }
}

TEST(Growth, AFirstSizeTooLargeForTheItemsGivesWhatIsNeeded) {
    unsigned char* bytes = NULL;
    size_t capacity = 0;
    ASSERT_TRUE(GrowArray(&bytes, &capacity, 10, SIZE_MAX));
    EXPECT_EQ(capacity, 10u);
    free(bytes);
}

}  // namespace
