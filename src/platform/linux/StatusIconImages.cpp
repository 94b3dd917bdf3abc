/*
 * Turns PNG bytes or raw RGB(A) rows into the byte order panels expect, and writes PNGs into an
 * icon theme folder. Decoding goes through GdkPixbuf and ends in the same pixel conversion that
 * raw images use, where an empty result stands for rejected input. Theme files are compared with
 * what is on disk before they are written.
 */
#include "platform/linux/StatusIconImages.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include "platform/core/GObjectPtr.h"

namespace statusicon {

Pixmap fromRgba(const unsigned char* pixels, int width, int height, int stride, int channels) {
  Pixmap out;
  // A row may be padded but not short: 22 RGB pixels need 66 bytes, so a stride of 68 passes and
  // 64 gives an empty Pixmap.
  if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4) || stride < width * channels)
    return out;
  out.width = width;
  out.height = height;
  out.argb.reserve(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = pixels + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = row + static_cast<size_t>(x) * channels;
      // Alpha goes first; RGB input has none and counts as opaque.
      out.argb.push_back(static_cast<char>(channels == 4 ? p[3] : 0xFF));
      out.argb.push_back(static_cast<char>(p[0]));
      out.argb.push_back(static_cast<char>(p[1]));
      out.argb.push_back(static_cast<char>(p[2]));
    }
  }
  return out;
}

std::optional<Pixmap> fromPng(const std::string& png) {
  if (png.empty()) return std::nullopt;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return std::nullopt;
  const bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()),
                                               png.size(), nullptr);
  // Closed whatever the write said: an open loader complains when it goes.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  // The loader owns the pixbuf, so it must outlive the conversion below, which copies the pixels.
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) return std::nullopt;
  Pixmap out = fromRgba(gdk_pixbuf_read_pixels(pixbuf), gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
                        gdk_pixbuf_get_rowstride(pixbuf), gdk_pixbuf_get_n_channels(pixbuf));
  if (out.argb.empty()) return std::nullopt;
  return out;
}

namespace {

bool writeIfChanged(const std::string& path, const std::string& bytes) {
  gchar* old = nullptr;
  gsize length = 0;
  // Compared by length as well, since PNG data contains zero bytes. A file that cannot be read
  // counts as changed.
  const bool same = g_file_get_contents(path.c_str(), &old, &length, nullptr) && std::string(old, length) == bytes;
  g_free(old);
  if (same) return true;
  GCharPtr dir(g_path_get_dirname(path.c_str()));
  return g_mkdir_with_parents(dir.get(), 0700) == 0 &&
         g_file_set_contents(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
}

}  // namespace

bool writeIconTheme(const std::string& dir, const std::string& name, const std::vector<SizedPng>& images) {
  bool ok = true;
  for (const auto& image : images) {
    const std::string size = std::to_string(image.size);
    GCharPtr apps(g_build_filename(dir.c_str(), "hicolor", (size + "x" + size).c_str(), "apps", nullptr));
    const std::string base = std::string(apps.get()) + "/" + name;
    // The write stands left of && so that an earlier failure does not skip the remaining files.
    if (!image.icon.empty()) ok = writeIfChanged(base + ".png", image.icon) && ok;
    if (!image.attention.empty()) ok = writeIfChanged(base + "-attention.png", image.attention) && ok;
  }
  return ok;
}

}  // namespace statusicon
