#include "ui/Fonts.h"

#include <cstdio>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtkmm/widget.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/core/GObjectPtr.h"
#include "base/Files.h"
#include "ui/Resources.h"

namespace ui {

namespace {
constexpr const char* kFace = "Onest";
constexpr const char* kFontFiles[] = {"onest-cyrillic.woff2", "onest-latin.woff2"};
constexpr int kMinSize = 9, kMaxSize = 40;

std::string sizeClass(int size) { return "kit-size-" + std::to_string(size); }
std::string weightClass(int weight) { return "kit-weight-" + std::to_string(weight); }

// Pango leaves WOFF2 files out of the faces it offers, so each file is unpacked once into the
// plain font it wraps, kept in the cache folder under a name that follows the packed file's
// contents: later starts find it without unpacking again.
std::filesystem::path unpacked(FT_Library library, const std::string& file, const Glib::Bytes& woff2) {
  gsize size = 0;
  const void* data = woff2.get_data(size);
  if (!data) return {};
  GCharPtr sum(g_compute_checksum_for_data(G_CHECKSUM_SHA256, static_cast<const guchar*>(data), size));
  std::string name = std::filesystem::path(file).stem().string() + "-" + std::string(sum.get()).substr(0, 16) + ".ttf";
  auto dir = std::filesystem::path(g_get_user_cache_dir()) / "quorix" / "fonts";
  auto path = dir / name;
  std::error_code ec;
  // Written whole or not at all, so any file under the name is the unpacked font.
  if (auto have = std::filesystem::file_size(path, ec); !ec && have > 0) return path;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), static_cast<FT_Long>(size), 0, &face) != 0)
    return {};
  std::string sfnt;
  FT_ULong length = 0;
  // Tag 0 asks for the whole font as FreeType holds it: the unpacked tables.
  if (FT_Load_Sfnt_Table(face, 0, 0, nullptr, &length) == 0 && length > 0) {
    sfnt.resize(length);
    if (FT_Load_Sfnt_Table(face, 0, 0, reinterpret_cast<FT_Byte*>(sfnt.data()), &length) != 0) sfnt.clear();
  }
  FT_Done_Face(face);
  if (sfnt.empty()) return {};
  if (!files::makeDirs(dir, 0700) || !files::writeAtomic(path, sfnt, 0600)) return {};
  return path;
}
}  // namespace

void registerFonts(const std::string& folder) {
  static bool done = false;
  if (done) return;
  done = true;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  FcConfig* config = FcConfigGetCurrent();
  bool added = false;
  for (const char* file : kFontFiles) {
    auto source = resources::bytes(folder + file);
    if (!source) continue;
    auto font = unpacked(library, file, *source);
    if (!font.empty() && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(font.c_str()))) added = true;
  }
  FT_Done_FreeType(library);
  // Pango lists the configuration's faces once and keeps the list: make it look again.
  if (added) {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  }
}

void registerFonts() { registerFonts(kFontFolder); }

bool hasFace(const std::string& family) {
  PangoFontFamily** list = nullptr;
  int count = 0;
  pango_font_map_list_families(pango_cairo_font_map_get_default(), &list, &count);
  GOwned<PangoFontFamily*, g_free> families(list);  // the array only: the map owns the families
  bool found = false;
  for (int i = 0; i < count && !found; ++i)
    found = g_ascii_strcasecmp(pango_font_family_get_name(families.get()[i]), family.c_str()) == 0;
  return found;
}

bool hasKitFace() { return hasFace(kFace); }

void setFont(Gtk::Widget& widget, int size, Weight weight) {
  for (const auto& css : widget.get_css_classes())
    if (css.raw().rfind("kit-", 0) == 0) widget.remove_css_class(css);
  size = std::clamp(size, kMinSize, kMaxSize);
  widget.add_css_class(sizeClass(size));
  widget.add_css_class(weightClass(static_cast<int>(weight)));
  // Without the face the family is left to the system font the widget inherits.
  if (hasFace(kFace)) widget.add_css_class("kit-face");
}

namespace {
std::string points(int pixels) {
  char text[16];
  std::snprintf(text, sizeof text, "%g", pixels * 0.75);
  return text;
}
}  // namespace

std::string fontCss() {
  std::string css = ".kit-face { font-family: \"";
  css += kFace;
  css += "\"; }\n";
  for (int size = kMinSize; size <= kMaxSize; ++size)
    // In points, so that the desktop's text scaling (Xft.dpi) reaches them: at the usual 96
    // dots per inch 3/4 of a point is one pixel, as before.
    css += "." + sizeClass(size) + " { font-size: " + points(size) + "pt; }\n";
  for (int weight = 100; weight <= 900; weight += 100)
    css += "." + weightClass(weight) + " { font-weight: " + std::to_string(weight) + "; }\n";
  return css;
}

}  // namespace ui
