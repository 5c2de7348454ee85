// The typed arena: one function measures and then carves, each array on its type's
// alignment, inside the one block, apart from the others; what cannot be allocated is refused.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <vector>

#include "memory/arena.h"

namespace {

// The element types a layout can ask for; TakeAll turns each into the ArenaTake of its C++ type,
// so one case table covers every alignment from 1 to 8.
enum Kind { kChar, kShort, kInt, kFloat, kDouble, kLongLong };

struct Array {
    Kind kind;
    size_t count;
};

// One array as ArenaTake returned it, with the byte count and alignment its type needs, so the
// checks can run without knowing the type.
struct Carved {
    void* at;
    size_t bytes;
    size_t alignment;
};

template <typename T>
Carved Take(Arena* arena, size_t count) {
    return {ArenaTake<T>(arena, count), count * sizeof(T), alignof(T)};
}

// The arrays of a layout in order, as a caller takes its own.
std::vector<Carved> TakeAll(Arena* arena, const std::vector<Array>& layout) {
    std::vector<Carved> carved;
    for (const Array& a : layout) {
        switch (a.kind) {
            case kChar: carved.push_back(Take<char>(arena, a.count)); break;
            case kShort: carved.push_back(Take<short>(arena, a.count)); break;
            case kInt: carved.push_back(Take<int>(arena, a.count)); break;
            case kFloat: carved.push_back(Take<float>(arena, a.count)); break;
            case kDouble: carved.push_back(Take<double>(arena, a.count)); break;
            case kLongLong: carved.push_back(Take<long long>(arena, a.count)); break;
        }
    }
    return carved;
}

// Each case runs twice through the same layout: first to measure, then, after AllocateArena, to
// carve. For "an empty array keeps its alignment" the char sits at 0, the empty double array still
// moves the offset to 8, and the int takes bytes 8 to 12: 12, where skipping the alignment would
// give 8.
TEST(Arena, CarvesWhatItMeasuredEachArrayAlignedAndApart) {
    const struct {
        const char* label;
        std::vector<Array> layout;
        size_t size;  // bytes, padding included
    } cases[] = {
        {"a byte, then doubles: padded to 8", {{kChar, 1}, {kDouble, 2}}, 24},
        {"ints, then a double", {{kInt, 3}, {kDouble, 1}}, 24},
        {"the widest first: no padding", {{kDouble, 2}, {kInt, 3}, {kChar, 1}}, 29},
        {"shorts, floats, long longs", {{kShort, 1}, {kFloat, 1}, {kLongLong, 1}}, 16},
        {"an empty array keeps its alignment", {{kChar, 1}, {kDouble, 0}, {kInt, 1}}, 12},
        {"nothing at all", {}, 0},
        {"many arrays of odd lengths",
         {{kChar, 7}, {kLongLong, 5}, {kShort, 3}, {kDouble, 1}, {kChar, 1}, {kFloat, 9}},
         7 + 1 + 40 + 6 + 2 + 8 + 1 + 3 + 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Arena arena;
        BeginArena(&arena);
        // Before allocation nothing is handed out; the takes only grow arena.size.
        for (const Carved& measured : TakeAll(&arena, c.layout)) {
            EXPECT_EQ(measured.at, nullptr);
        }
        EXPECT_EQ(arena.size, c.size);
        ASSERT_TRUE(AllocateArena(&arena));
        std::vector<Carved> carved = TakeAll(&arena, c.layout);
        const unsigned char* end = arena.block + arena.size;
        // Starting at the block's first byte, so the first array must lie inside it too.
        const unsigned char* previousEnd = arena.block;
        for (size_t i = 0; i < carved.size(); ++i) {
            const unsigned char* at = static_cast<const unsigned char*>(carved[i].at);
            ASSERT_NE(at, nullptr) << "array " << i;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % carved[i].alignment, 0u) << "array " << i;
            EXPECT_GE(at, previousEnd) << "array " << i << " overlaps the one before";
            EXPECT_LE(at + carved[i].bytes, end) << "array " << i;
            previousEnd = at + carved[i].bytes;
            // Each array gets its own byte, index plus one, so an overlap the bounds checks missed
            // shows up as a foreign byte below.
            memset(carved[i].at, static_cast<int>(i + 1), carved[i].bytes);
        }
        // Every array still holds what was written to it: none was written over.
        for (size_t i = 0; i < carved.size(); ++i) {
            const unsigned char* at = static_cast<const unsigned char*>(carved[i].at);
            for (size_t k = 0; k < carved[i].bytes; ++k) {
                ASSERT_EQ(at[k], i + 1) << "array " << i << " byte " << k;
            }
        }
        FreeArena(&arena);
        // FreeArena leaves block null.
        EXPECT_EQ(arena.block, nullptr);
    }
}

// The refusal must come while measuring, as tooLarge, and hold after it. The wrapping case asks
// for (SIZE_MAX / 8 + 2) * 8 bytes, which in size_t arithmetic comes to only 8. The two char
// arrays are 2^62 bytes each on a 64-bit target, together one byte more than PTRDIFF_MAX.
TEST(Arena, RefusesWhatNoAllocationCanHoldAndHoldsNothingThen) {
    const struct {
        const char* label;
        std::vector<Array> layout;
    } cases[] = {
        {"one array beyond any allocation", {{kDouble, SIZE_MAX / 4}}},
        {"a count whose bytes wrap around", {{kLongLong, SIZE_MAX / 8 + 2}}},
        {"two arrays that fit alone but not together",
         {{kChar, PTRDIFF_MAX / 2 + 1}, {kChar, PTRDIFF_MAX / 2 + 1}}},
        {"a huge array after a small one", {{kChar, 3}, {kInt, PTRDIFF_MAX / 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Arena arena;
        BeginArena(&arena);
        TakeAll(&arena, c.layout);
        EXPECT_TRUE(arena.tooLarge);
        EXPECT_FALSE(AllocateArena(&arena));
        EXPECT_EQ(arena.block, nullptr);
        // Even one byte is refused once the arena has failed, and no pointer comes from a null
        // block.
        EXPECT_EQ(ArenaTake<char>(&arena, 1), nullptr);
        FreeArena(&arena);
    }
}

// Sixteen bytes were measured; the same take gets them, and a single byte more gets null rather
// than memory past the block.
TEST(Arena, HandsOutNothingPastWhatWasMeasured) {
    Arena arena;
    BeginArena(&arena);
    ArenaTake<int>(&arena, 4);
    ASSERT_TRUE(AllocateArena(&arena));
    EXPECT_NE(ArenaTake<int>(&arena, 4), nullptr);
    EXPECT_EQ(ArenaTake<char>(&arena, 1), nullptr);
    FreeArena(&arena);
}

}  // namespace
