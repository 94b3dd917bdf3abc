// The process's heap policy: frame-sized buffers never stay on the heap once freed.
#include "platform/linux/ProcessHeap.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempHome.h"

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

// The resident kilobytes of the mapping that starts at `at`, from /proc/self/smaps.
long residentKib(const void* at) {
  std::ifstream smaps("/proc/self/smaps");
  std::ostringstream start;
  start << std::hex << reinterpret_cast<uintptr_t>(at) << "-";
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    if (line.find('-') != std::string::npos && line.find(' ') > line.find('-') && std::isxdigit(line[0]))
      inside = line.rfind(start.str(), 0) == 0;
    else if (inside && line.rfind("Rss:", 0) == 0)
      return std::stol(line.substr(4));
  }
  return -1;
}

// A file named as the engine module stands in for it: its read pages leave the process, and
// reading them again gives the same bytes.
TEST(ProcessHeap, TheStartupFilesPagesLeaveAndComeBackWhenRead) {
  const auto dir = TempHome::makeDir("pages");
  const auto path = dir / "libquorix-engine.so";
  constexpr size_t kBytes = 4 << 20;
  {
    std::string bytes(kBytes, '\0');
    for (size_t i = 0; i < kBytes; ++i) bytes[i] = static_cast<char>(i * 7);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ::fsync(fd);  // clean pages, as a library's are
  void* mapped = ::mmap(nullptr, kBytes, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  ASSERT_NE(mapped, MAP_FAILED);
  const auto* bytes = static_cast<const volatile unsigned char*>(mapped);
  unsigned sum = 0;
  for (size_t i = 0; i < kBytes; i += 4096) sum += bytes[i];
  ASSERT_GE(residentKib(mapped), 4000);

  desktop::giveBackStartupCode();
  EXPECT_LT(residentKib(mapped), 400);
  unsigned again = 0;
  for (size_t i = 0; i < kBytes; i += 4096) again += bytes[i];
  EXPECT_EQ(again, sum);
  EXPECT_GE(residentKib(mapped), 4000);
  ::munmap(mapped, kBytes);
  std::filesystem::remove_all(dir);
}

}  // namespace
