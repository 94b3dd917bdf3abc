/*
 * Checks the WAV bytes that chime::wav() builds: the exact header and size, then chosen samples,
 * the silent end and the peak, and finally how Python's wave module reads the same bytes from a
 * file.
 */
#include "alerts/rules/ChimeWav.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "support/Process.h"
#include "support/TempHome.h"

namespace {

// Samples are 16-bit, low byte first, after a 44-byte header: sample 1 is bytes 46 and 47. The
// casts to unsigned char keep a negative char from spreading its sign over the other byte.
int16_t sampleAt(const std::string& wav, size_t i) {
  auto lo = static_cast<unsigned char>(wav[44 + 2 * i]);
  auto hi = static_cast<unsigned char>(wav[44 + 2 * i + 1]);
  return static_cast<int16_t>(lo | (hi << 8));
}

TEST(ChimeWav, HeaderAndSize) {
  const std::string wav = chime::wav();
  // 44 bytes of header and 66150 samples of 2 bytes: 44 + 132300.
  ASSERT_EQ(wav.size(), 132344u);
  const unsigned char header[44] = {0x52, 0x49, 0x46, 0x46, 0xF0, 0x04, 0x02, 0x00, 0x57, 0x41, 0x56,
                                    0x45, 0x66, 0x6D, 0x74, 0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00,
                                    0x01, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x88, 0x58, 0x01, 0x00, 0x02,
                                    0x00, 0x10, 0x00, 0x64, 0x61, 0x74, 0x61, 0xCC, 0x04, 0x02, 0x00};
  EXPECT_EQ(wav.substr(0, 44), std::string(reinterpret_cast<const char*>(header), 44));
}

TEST(ChimeWav, Samples) {
  const std::string wav = chime::wav();
  const int16_t first[8] = {0, 8, 33, 70, 114, 159, 200, 230};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(sampleAt(wav, i), first[i]) << i;
  EXPECT_NE(sampleAt(wav, 9702), 0);  // note 2 starts over note 1
  // 9702 + 55125 - 1 = 64826 is the last sample that sounds; the 1323 after it must be zero.
  const size_t last = 9702 + 55125 - 1;
  EXPECT_NE(sampleAt(wav, last), 0);
  for (size_t i = last + 1; i < 66150; ++i) ASSERT_EQ(sampleAt(wav, i), 0) << i;
  int peak = 0;
  for (size_t i = 0; i < 66150; ++i) peak = std::max(peak, std::abs(static_cast<int>(sampleAt(wav, i))));
  EXPECT_LT(peak, 32767);  // never clipped
  EXPECT_GT(peak, 16000);
}

TEST(ChimeWav, AnIndependentReaderAgrees) {
  auto path = TempHome::makeDir("chime") / "chime.wav";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // Python opens it.
  std::ofstream(path, std::ios::binary) << chime::wav();
  auto result = runProcess({"/usr/bin/python3", "-c",
                            "import sys, wave\n"
                            "w = wave.open(sys.argv[1])\n"
                            "print(w.getnchannels(), w.getsampwidth() * 8, w.getframerate(), w.getnframes())\n",
                            path.string()});
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "1 16 44100 66150\n");
}

}  // namespace
