// The secondary stack: alignment, release to a mark, the exact fill of the block, overflow.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "diagnostics.h"
#include "stack2.h"

namespace {

TEST(SecondaryStack, AllocationsAreAlignedDisjointAndReleasedToAMark) {
    rt::SecondaryStack stack(256);
    EXPECT_TRUE(stack.empty());
    const std::size_t sizes[] = {1, 44, 16, 0, 17};
    std::uintptr_t previous_end = 0;
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        auto *p = static_cast<unsigned char *>(stack.allocate(size));
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        EXPECT_EQ(at % 16, 0u);
        EXPECT_GE(at, previous_end);  // no overlap with the previous block
        previous_end = at + size;
        for (std::size_t k = 0; k < size; ++k)
            p[k] = 0xa5;  // writable across its whole size (ASan checks the block)
    }
    const uint64_t mark = stack.mark();
    void *above = stack.allocate(32);
    stack.release(mark);
    EXPECT_EQ(stack.allocate(32), above);  // the space above the mark is reused
    stack.release(0);
    EXPECT_TRUE(stack.empty());
}

TEST(SecondaryStack, TheBlockCanBeFilledExactlyButNotBeyond) {
    rt::SecondaryStack stack(64);
    EXPECT_NE(stack.allocate(48), nullptr);
    EXPECT_NE(stack.allocate(16), nullptr);  // exactly full
    rt::set_program_name("fix");
    testing::internal::CaptureStdout();
    EXPECT_THROW(stack.allocate(1), rt::FatalError);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "fix:error: secondary stack overflow\n");
}

}  // namespace
