// The visual kit on real widgets: the face and its fallback, the card, the logo, the buttons.
#include <gtest/gtest.h>
#include <gtkmm/entry.h>

#include <fstream>

#include "support/Process.h"
#include "support/Widgets.h"
#include "ui/DarkButton.h"
#include "ui/Fonts.h"
#include "ui/LinkButton.h"
#include "ui/Logo.h"
#include "ui/Resources.h"
#include "ui/Sheet.h"
#include "ui/WrapRow.h"

namespace {

using ui::Color;
using ui::Weight;
using widgets::paletteRgb;

struct Sized {
  int size;
  Weight weight;
};
// Both font tests build one label per entry in this order, so the label at index i is checked
// against entry i.
const Sized kSizes[] = {{24, Weight::bold}, {15, Weight::semibold}, {14, Weight::regular}, {26, Weight::regular}};

// Registration takes effect once per process. This test needs it to find the files and the next
// one needs it to find none, so the two have to run in separate processes.
TEST(KitFonts, OnestIsTheProcessFaceOfEveryKitText) {
  // Checks first that the font data is there, so that a missing file is not mistaken for a failed
  // registration.
  ASSERT_TRUE(ui::resources::bytes(std::string(ui::kFontFolder) + "onest-latin.woff2"));
  ui::registerFonts();
  EXPECT_TRUE(ui::hasFace("Onest"));
  Gtk::Box box(Gtk::Orientation::VERTICAL);
  std::vector<std::unique_ptr<Gtk::Label>> labels;
  for (const Sized& s : kSizes) {
    labels.push_back(std::make_unique<Gtk::Label>("Вход Quorix"));
    ui::setFont(*labels.back(), s.size, s.weight);
    box.append(*labels.back());
  }
  widgets::Shown shown(box);
  for (size_t i = 0; i < labels.size(); ++i) {
    auto font = widgets::fontOf(*labels[i]);
    EXPECT_EQ(font.requested, "Onest");
    // The requested and the drawn family are checked separately, because a fallback can draw
    // another face while the request still says Onest.
    EXPECT_EQ(font.drawn, "Onest") << kSizes[i].size;
    EXPECT_NEAR(font.pixels, kSizes[i].size, 0.01);
    EXPECT_EQ(font.weight, static_cast<int>(kSizes[i].weight));
  }
  // Registered for this process only: the system does not know the face.
  auto listed = runProcess({"/usr/bin/fc-list", "Onest", "family"});
  ASSERT_GE(listed.exitCode, 0);  // it ran
  EXPECT_EQ(listed.out, "");
}

TEST(KitFonts, WithoutTheFilesTextFallsBackToTheSystemFontAtTheSameSizeAndWeight) {
  // A folder without fonts uses up the single registration, so the normal call after it has no
  // effect.
  ui::registerFonts("no-fonts/");
  ui::registerFonts();  // once per process: this finds nothing more
  EXPECT_FALSE(ui::hasFace("Onest"));
  Gtk::Box box(Gtk::Orientation::VERTICAL);
  Gtk::Label plain("Вход Quorix");
  box.append(plain);
  std::vector<std::unique_ptr<Gtk::Label>> labels;
  for (const Sized& s : kSizes) {
    labels.push_back(std::make_unique<Gtk::Label>("Вход Quorix"));
    ui::setFont(*labels.back(), s.size, s.weight);
    box.append(*labels.back());
  }
  widgets::Shown shown(box);
  // The unstyled label serves as the reference, so the test names no particular system font and
  // holds on any machine.
  auto system = widgets::fontOf(plain);
  // Two empty names would compare equal below and prove nothing.
  ASSERT_FALSE(system.requested.empty());
  for (size_t i = 0; i < labels.size(); ++i) {
    auto font = widgets::fontOf(*labels[i]);
    EXPECT_EQ(font.requested, system.requested);
    EXPECT_EQ(font.drawn, system.drawn);
    EXPECT_NEAR(font.pixels, kSizes[i].size, 0.01);
    EXPECT_EQ(font.weight, static_cast<int>(kSizes[i].weight));
  }
}

TEST(KitSheet, CardIs420WideCentredOnThePageWhateverTheWindow) {
  struct Case {
    int width, height;
  };
  // Two window sizes show that the card keeps its width while its position follows the window. In
  // a 900-wide sheet a 420-wide card starts at (900 - 420) / 2 = 240.
  for (const Case& c : {Case{900, 640}, Case{1500, 900}}) {
    ui::Sheet sheet;
    Gtk::Label content(
        "Длинный текст, который не расширяет карточку, а переносится на столько строк, сколько ему нужно, "
        "потому что ширина карточки постоянна.");
    content.set_wrap(true);
    sheet.setContent(content);
    widgets::Shown shown(sheet, c.width, c.height);
    shown.settle();
    auto& card = sheet.card();
    EXPECT_EQ(card.get_width(), ui::Sheet::kCardWidth) << c.width;
    auto [x, y] = widgets::origin(card, sheet);
    // One pixel is allowed because an odd remainder cannot be halved exactly in whole pixels.
    EXPECT_NEAR(x, (sheet.get_width() - card.get_width()) / 2, 1) << c.width;
    EXPECT_NEAR(y, (sheet.get_height() - card.get_height()) / 2, 1) << c.width;
    // Content inside 40-point margins, logo first with 22 points to the content.
    auto [cx, cy] = widgets::origin(content, card);
    EXPECT_EQ(cx, 40);
    // The 40-point margin on each side leaves 420 - 80 = 340 for the content, so the long text has
    // to wrap.
    EXPECT_EQ(content.get_width(), ui::Sheet::kCardWidth - 80);
    auto [lx, ly] = widgets::origin(sheet.logo(), card);
    EXPECT_EQ(ly, 40);
    EXPECT_EQ(cy, ly + sheet.logo().get_height() + 22);

    widgets::Picture picture(sheet);
    ASSERT_TRUE(picture.valid());
    EXPECT_EQ(picture.at(5, 5), paletteRgb(Color::page));
    // 210 is half the card's width, so this point lies under the middle of the top edge, far from
    // the rounding. The next one is inside the card's rectangle but cut off by the corner, so the
    // page shows there. The last two sit two pixels either side of the left edge at half height.
    EXPECT_EQ(picture.at(x + 210, y + 6), (widgets::Rgb{255, 255, 255}));  // inside the top edge
    EXPECT_EQ(picture.at(x + 2, y + 2), paletteRgb(Color::page));           // outside the rounded corner
    EXPECT_EQ(picture.at(x - 2, y + card.get_height() / 2), paletteRgb(Color::page));
    EXPECT_EQ(picture.at(x + 2, y + card.get_height() / 2), (widgets::Rgb{255, 255, 255}));
  }
}

// The screens' logo comes from its bitmap: the SVG renderer's libraries are not loaded for it
// (once loaded they would stay for the whole run).
TEST(KitLogo, TheScreensLogoLoadsNoSvgRenderer) {
  // /proc/self/maps lists the files mapped into this process, so a loaded shared library is found
  // by part of its name.
  const auto mapped = [](const char* library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
      if (line.find(library) != std::string::npos) return true;
    return false;
  };
  // A precondition: if something earlier in this process had loaded the renderer, the check after
  // showing the logo would say nothing about the logo.
  ASSERT_FALSE(mapped("librsvg"));
  ui::Logo logo;
  widgets::Shown shown(logo);
  ASSERT_TRUE(logo.hasPicture());
  EXPECT_FALSE(mapped("librsvg"));
  // A larger picture (the about panel's) is still drawn sharp from the SVG.
  auto large = ui::logoTexture(256);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->get_width(), 256);
}

TEST(KitLogo, PictureAndWordMarkSplitAfterTheSecondLetter) {
  ui::Logo logo;
  widgets::Shown shown(logo);
  ASSERT_TRUE(logo.hasPicture());
  auto* picture = logo.get_first_child();
  EXPECT_EQ(picture->get_width(), 44);
  EXPECT_EQ(picture->get_height(), 44);
  // wordMark() returns a const label and the helpers take a mutable one; the cast is for reading
  // and nothing is changed through it.
  auto& mark = const_cast<Gtk::Label&>(logo.wordMark());
  EXPECT_EQ(std::string(mark.get_text()), "Quorix");
  EXPECT_EQ(widgets::textColor(mark), paletteRgb(Color::ink));
  auto font = widgets::fontOf(mark);
  EXPECT_NEAR(font.pixels, 26, 0.01);
  EXPECT_EQ(font.weight, 400);
  // "Qu" bold, "orix" as the label.
  auto attributes = mark.get_attributes();
  // Pango splits the text into ranges with constant attributes, and the iterator starts on the
  // first, hence do-while. Offsets are in bytes with the end excluded, so {0, 2} covers "Qu", one
  // byte per letter. The iterator belongs to the caller and is destroyed after the loop.
  PangoAttrIterator* it = pango_attr_list_get_iterator(attributes.gobj());
  std::vector<std::pair<int, int>> bold;
  do {
    int start = 0, end = 0;
    pango_attr_iterator_range(it, &start, &end);
    auto* weight = reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT));
    // Null means that no weight attribute applies to this range; the letters there keep the
    // label's own 400.
    if (weight && weight->value == PANGO_WEIGHT_BOLD) bold.emplace_back(start, end);
  } while (pango_attr_iterator_next(it));
  pango_attr_iterator_destroy(it);
  EXPECT_EQ(bold, (std::vector<std::pair<int, int>>{{0, 2}}));
}

TEST(KitDarkButton, BusyOrDisabledIsHalfOpaqueAndIgnoresClicksAndReturn) {
  // ink at half opacity over the white card
  const widgets::Rgb half{(35 + 255 + 1) / 2, (38 + 255 + 1) / 2, (43 + 255 + 1) / 2};
  struct Case {
    const char* name;
    bool busy, disabled;
    bool spinner, reacts;
    widgets::Rgb fill;
  };
  // Busy and disabled block clicks independently, but only busy shows the spinner, even when the
  // button is also disabled.
  const Case cases[] = {
      {"enabled", false, false, false, true, paletteRgb(Color::ink)},
      {"busy", true, false, true, false, half},
      {"disabled", false, true, false, false, half},
      {"busy and disabled", true, true, true, false, half},
  };
  for (const Case& c : cases) {
    int pressed = 0;
    Gtk::Box card(Gtk::Orientation::VERTICAL);
    card.add_css_class("quorix-card");
    card.set_size_request(340, -1);
    // Takes the focus later on, so that an activation reaching the button comes from its being the
    // window's default and not from its being focused.
    Gtk::Entry other;
    card.append(other);
    ui::DarkButton button("Получить код", c.busy, c.disabled, [&] { ++pressed; });
    card.append(button);
    widgets::Shown shown(card);
    shown.settle();
    EXPECT_EQ(shown.window().get_default_widget(), &button) << c.name;
    EXPECT_EQ(widgets::showing(button.spinner()), c.spinner) << c.name;
    auto box = widgets::bounds(button, card);
    EXPECT_GE(box.height, 46);
    EXPECT_EQ(box.width, card.get_width()) << c.name;

    EXPECT_EQ(widgets::press(button), c.reacts) << c.name;  // a click
    other.grab_focus();
    g_signal_emit_by_name(shown.window().gobj(), "activate-default");  // Return in the window
    // A reacting button is pressed twice, once by the click and once by Return, and the wait ends
    // as soon as both have arrived. For the others the condition should never hold, so the shorter
    // limit is simply the time allowed for a stray press to show up.
    pumpUntil([&] { return pressed == 2; }, c.reacts ? 3 : 0.5);
    EXPECT_EQ(pressed, c.reacts ? 2 : 0) << c.name;

    widgets::Picture picture(card);
    // Six pixels in from the left at half height is plain fill, clear of the border and of the
    // centred caption.
    auto fill = picture.at(box.x + 6, box.y + box.height / 2);
    EXPECT_TRUE(widgets::near(fill, c.fill, 3)) << c.name << ": " << fill;
  }
}

TEST(KitDarkButton, StopsBeingTheDefaultWhenHidden) {
  Gtk::Box box(Gtk::Orientation::VERTICAL);
  ui::DarkButton button("Получить код", false, false, [] {});
  box.append(button);
  widgets::Shown shown(box);
  EXPECT_EQ(shown.window().get_default_widget(), &button);
  button.set_visible(false);
  // A default left behind would keep Return tied to a button that is no longer on screen.
  EXPECT_EQ(shown.window().get_default_widget(), nullptr);
}

TEST(KitLinkButton, RunsItsActionAndDrawsInItsColour) {
  for (Color color : {Color::ink, Color::muted}) {
    int pressed = 0;
    Gtk::Box box(Gtk::Orientation::VERTICAL);
    ui::LinkButton link("Другая почта", color, [&] { ++pressed; });
    box.append(link);
    widgets::Shown shown(box);
    EXPECT_TRUE(widgets::press(link));
    EXPECT_EQ(pressed, 1);
    auto* label = widgets::findAll<Gtk::Label>(link).at(0);
    EXPECT_EQ(widgets::textColor(*label), paletteRgb(color));
    auto font = widgets::fontOf(*label);
    EXPECT_NEAR(font.pixels, 14, 0.01);
    EXPECT_EQ(font.weight, 400);
    // Underlined: a row under the text drawn in the colour nearly all the way across.
    box.add_css_class("quorix-card");
    // The card class added just before gives a white background, so that the text colour stands
    // out in the picture.
    widgets::Picture picture(box);
    auto at = widgets::bounds(*label, box);
    int underlined = 0;
    for (int y = at.y + at.height / 2; y < at.y + at.height; ++y) {
      int hits = 0;
      // The tolerance of 40 accepts pixels softened by antialiasing. A row counts when more than
      // nine tenths of it match, so a 100-pixel label needs at least 91; letter strokes leave far
      // wider gaps than that.
      for (int x = at.x; x < at.x + at.width; ++x) hits += widgets::near(picture.at(x, y), paletteRgb(color), 40);
      if (hits > at.width * 9 / 10) ++underlined;
    }
    EXPECT_GE(underlined, 1) << ui::name(color);
    // No chrome: as tall as its text.
    EXPECT_LE(link.get_height(), label->get_height() + 1);
  }
}

TEST(KitWrapRow, ItemsThatGoBeforeTheRowLeaveItWhole) {
  // A view declares the row before its items, so the items are destroyed first.
  const GLogLevelFlags was = g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
  {
    // Members are destroyed in reverse order: the link, the text, then the row. The enclosing
    // block ends before the mask is restored, so that all three go while warnings are still fatal.
    struct View {
      ui::WrapRow row{4};
      Gtk::Label text{"Новый пользователь?"};
      Gtk::Button link{"Зарегистрироваться"};
    } view;
    view.row.append(view.text);
    view.row.append(view.link);
    EXPECT_TRUE(view.row.fitsOneLine(1000));
    EXPECT_FALSE(view.row.fitsOneLine(10));
  }
  g_log_set_always_fatal(was);
}

}  // namespace
