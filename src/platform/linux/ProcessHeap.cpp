#include "platform/linux/ProcessHeap.h"

#include <malloc.h>

namespace desktop {

namespace {
// Below a frame of the cabinet's web view (1280 × 776 × 4 bytes is 3.8 MiB) and above the
// popup's (400 × 206 × 4 bytes), which is reused at the same size and stays on the heap.
constexpr int kOwnMappingFrom = 1 << 20;
}  // namespace

void keepLargeBuffersOffTheHeap() {
  // Setting the threshold also turns glibc's raising of it off.
  mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
}

}  // namespace desktop
