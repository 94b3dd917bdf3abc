// The process's heap policy: frame-sized buffers never stay on the heap once freed.
#include "platform/linux/ProcessHeap.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>

namespace {

constexpr size_t kFrameBytes = 1280 * 776 * 4;  // one web view frame's texture

size_t mappedBlocks() { return mallinfo2().hblks; }

// glibc alone maps only the first one: its free raises the threshold, and the next frames
// come out of the heap.
TEST(ProcessHeap, EveryFrameSizedBufferIsMappedAndGivenBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer allocates itself: the C library's mapping threshold and its "
                  "counts (mallinfo2) do not apply; the normal build checks this";
#endif
  desktop::keepLargeBuffersOffTheHeap();
  for (int frame = 0; frame < 3; ++frame) {
    const size_t before = mappedBlocks();
    void* pixels = nullptr;
    ASSERT_EQ(posix_memalign(&pixels, 64, kFrameBytes), 0);
    static_cast<volatile char*>(pixels)[kFrameBytes - 1] = 1;
    EXPECT_EQ(mappedBlocks(), before + 1) << "frame " << frame;
    free(pixels);
    EXPECT_EQ(mappedBlocks(), before) << "frame " << frame;
  }
}

}  // namespace
