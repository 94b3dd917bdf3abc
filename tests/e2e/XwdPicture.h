/*
 * Turns the raw bytes of an xwd dump into 8-bit RGB pixels that can be looked up by coordinate.
 * parse() reads the header as 32-bit words, returns nothing for a layout it does not handle, then
 * decodes the rows into one row-major vector. at() indexes that vector, and Rgb::near compares a
 * pixel with an expected colour within a tolerance on each channel.
 */
#pragma once
// A window's picture as `xwd` dumps it (the ZPixmap of a true-colour visual), read into RGB
// pixels.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool near(const Rgb& o, int tolerance = 6) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance && std::abs(b - o.b) <= tolerance;
  }
};

class XwdPicture {
 public:
  static std::optional<XwdPicture> parse(const std::string& bytes) {
    // Builds each word high byte first, whatever the host's own order. The highest word used,
    // card(19), ends at byte 80, within the 100 bytes required below.
    auto card = [&](size_t index) -> uint32_t {
      size_t at = index * 4;
      if (at + 4 > bytes.size()) return 0;
      auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
      return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
    };
    if (bytes.size() < 100) return std::nullopt;
    const uint32_t headerSize = card(0), format = card(2), width = card(4), height = card(5), byteOrder = card(7),
                   bitsPerPixel = card(11), bytesPerLine = card(12), redMask = card(14), greenMask = card(15),
                   blueMask = card(16), colours = card(19);
    if (card(1) != 7 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) return std::nullopt;
    // Pixels follow the header and the colour map of 12-byte entries: a 100-byte header with 256
    // colours puts the first pixel at 100 + 3072 = 3172.
    const size_t data = headerSize + static_cast<size_t>(colours) * 12;
    if (data + static_cast<size_t>(bytesPerLine) * height > bytes.size()) return std::nullopt;
    XwdPicture picture;
    picture.width_ = static_cast<int>(width);
    picture.height_ = static_cast<int>(height);
    picture.pixels_.reserve(static_cast<size_t>(width) * height);
    auto channel = [](uint32_t pixel, uint32_t mask) {
      // Without a set bit in the mask the loop below would find no shift to stop at.
      if (!mask) return 0;
      int shift = 0;
      while (!((mask >> shift) & 1)) ++shift;
      // Scales to 0–255: mask 0xF800 gives shift 11 and max 31, so a raw 16 becomes 16 * 255 / 31
      // = 131.
      uint32_t value = (pixel & mask) >> shift, max = mask >> shift;
      return static_cast<int>(value * 255 / max);
    };
    const size_t step = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) {
        const size_t at = data + static_cast<size_t>(y) * bytesPerLine + x * step;
        uint32_t pixel = 0;
        for (size_t i = 0; i < step; ++i) {
          uint32_t byte = static_cast<unsigned char>(bytes[at + i]);
          // Byte order 0 puts the lowest byte first: 11 22 33 makes 0x332211, and 0x112233
          // otherwise.
          pixel |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (step - 1 - i));
        }
        picture.pixels_.push_back({channel(pixel, redMask), channel(pixel, greenMask), channel(pixel, blueMask)});
      }
    return picture;
  }

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<Rgb> pixels_;
};

}  // namespace e2e
