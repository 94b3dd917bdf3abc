// The status icon's pictures as panels take them: pixels in the panels' byte order, PNG files
// read, and the icon theme folder written.
#include "platform/linux/StatusIconImages.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempHome.h"

namespace {

// Checks how the status icon's pictures are made ready: raw pixels turned into ARGB bytes, a PNG
// decoded into the same form, and pairs of PNG contents written out as an icon theme folder. Pixel
// data is built from lists of numbers because it holds zero bytes, at which a string made from a
// plain literal would end. The folder test runs on a temporary directory and reads the written
// files back.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(StatusIconImages, PixelsGoOutAsArgbInNetworkOrder) {
  struct Case {
    const char* what;
    std::string pixels;
    int width, height, stride, channels;
    std::string argb;
  };
  // In the first row 10 20 30 80 becomes 80 10 20 30: alpha moves to the front. In the padding row
  // a stride of 6 holds one pixel of 4 bytes, so the two nines are dropped. In the short row two
  // pixels need 8 bytes but the stride is 4, so the result is empty.
  for (const Case& c : std::vector<Case>{
           {"RGBA", bytes({0x10, 0x20, 0x30, 0x80, 0xFF, 0x00, 0x7F, 0x00}), 2, 1, 8, 4,
            bytes({0x80, 0x10, 0x20, 0x30, 0x00, 0xFF, 0x00, 0x7F})},
           {"RGB is opaque", bytes({0x01, 0x02, 0x03}), 1, 1, 3, 3, bytes({0xFF, 0x01, 0x02, 0x03})},
           {"padding past each row is skipped", bytes({1, 2, 3, 4, 9, 9, 5, 6, 7, 8, 9, 9}), 1, 2, 6, 4,
            bytes({4, 1, 2, 3, 8, 5, 6, 7})},
           {"a row shorter than its pixels is nothing", bytes({1, 2, 3, 4}), 2, 1, 4, 4, ""},
           {"no size is nothing", "", 0, 0, 0, 4, ""},
       }) {
    auto out = statusicon::fromRgba(reinterpret_cast<const unsigned char*>(c.pixels.data()), c.width, c.height,
                                    c.stride, c.channels);
    EXPECT_EQ(out.argb, c.argb) << c.what;
    // The size is compared only where a picture is expected.
    if (!c.argb.empty()) {
      EXPECT_EQ(std::make_pair(out.width, out.height), std::make_pair(c.width, c.height)) << c.what;
    }
  }
}

TEST(StatusIconImages, APngIsReadAndGarbageIsNothing) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 3, 2);
  // The fill is given as RGBA, so each of the 3 × 2 = 6 pixels must read back as FF 2B DB 7C.
  gdk_pixbuf_fill(pixbuf, 0x2BDB7CFF);
  gchar* buffer = nullptr;
  gsize size = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr));
  const std::string png(buffer, size);
  g_free(buffer);
  g_object_unref(pixbuf);

  auto read = statusicon::fromPng(png);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, 3);
  EXPECT_EQ(read->height, 2);
  std::string pixel = bytes({0xFF, 0x2B, 0xDB, 0x7C}), all;
  for (int i = 0; i < 6; ++i) all += pixel;
  EXPECT_EQ(read->argb, all);

  EXPECT_FALSE(statusicon::fromPng(""));
  EXPECT_FALSE(statusicon::fromPng("not a picture at all"));
  // Half a file still begins with the PNG signature, so this tests cut-off data and not just a
  // wrong format.
  EXPECT_FALSE(statusicon::fromPng(png.substr(0, png.size() / 2)));
}

TEST(StatusIconImages, TheFolderIsLaidOutAsTheHicolorTheme) {
  const auto dir = TempHome::makeDir("icons");
  auto read = [&](const std::string& relative) {
    // A missing file reads as an empty string and so fails the comparisons below.
    std::ifstream in(dir / relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  ASSERT_TRUE(statusicon::writeIconTheme(dir.string(), "ru.quorix.Quorix",
                                         {{16, "small", "small!"}, {48, "large", "large!"}}));
  EXPECT_EQ(read("hicolor/16x16/apps/ru.quorix.Quorix.png"), "small");
  EXPECT_EQ(read("hicolor/16x16/apps/ru.quorix.Quorix-attention.png"), "small!");
  EXPECT_EQ(read("hicolor/48x48/apps/ru.quorix.Quorix.png"), "large");
  EXPECT_EQ(read("hicolor/48x48/apps/ru.quorix.Quorix-attention.png"), "large!");

  // The same bytes again leave the file alone; new ones replace it.
  const auto kept = std::filesystem::last_write_time(dir / "hicolor/16x16/apps/ru.quorix.Quorix.png");
  // Moved back by an hour, the time would visibly jump if the unchanged icon were written again.
  std::filesystem::last_write_time(dir / "hicolor/16x16/apps/ru.quorix.Quorix.png",
                                   kept - std::chrono::hours(1));
  ASSERT_TRUE(statusicon::writeIconTheme(dir.string(), "ru.quorix.Quorix", {{16, "small", "other"}}));
  EXPECT_EQ(std::filesystem::last_write_time(dir / "hicolor/16x16/apps/ru.quorix.Quorix.png"),
            kept - std::chrono::hours(1));
  EXPECT_EQ(read("hicolor/16x16/apps/ru.quorix.Quorix-attention.png"), "other");

  // A folder that cannot be made is a failure, not a crash.
  std::ofstream(dir / "file") << "x";
  // The root is a regular file here, so no folder can be made under it.
  EXPECT_FALSE(statusicon::writeIconTheme((dir / "file").string(), "ru.quorix.Quorix", {{16, "a", "b"}}));
  std::filesystem::remove_all(dir);
}

}  // namespace
