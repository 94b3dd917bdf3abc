#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The status icon's pictures as panels take them: pixels for the item's IconPixmap and
// AttentionIconPixmap, and a folder laid out as an icon theme for its IconThemePath, for the
// panels that draw only named icons when the client's icon is not in the desktop's theme.
namespace statusicon {

// The sizes panels ask for, in pixels.
inline constexpr int kSizes[] = {16, 22, 24, 32, 48};

// One image: ARGB32, 4 bytes a pixel in network byte order (A, R, G, B), rows top first.
struct Pixmap {
  int width = 0, height = 0;
  std::string argb;
  bool operator==(const Pixmap&) const = default;
};

// `width` × `height` pixels of RGBA or RGB (`channels` 4 or 3, not premultiplied), `stride`
// bytes a row, in the panels' order.
Pixmap fromRgba(const unsigned char* pixels, int width, int height, int stride, int channels);
// A PNG file's pixels; nothing for bytes that are no image.
std::optional<Pixmap> fromPng(const std::string& png);

// The icon and the attention icon at one size, as PNG files.
struct SizedPng {
  int size = 0;
  std::string icon, attention;
};
// Writes the PNGs under `dir` as the hicolor theme lays them out
// (`dir`/hicolor/22x22/apps/`name`.png and `name`-attention.png), leaving files that already
// hold the same bytes. False when a file cannot be written.
bool writeIconTheme(const std::string& dir, const std::string& name, const std::vector<SizedPng>& images);

}  // namespace statusicon
