// The desktop's high contrast, switched on while the screens are up, through either setting
// the client reads: every text drawn on the kit's card and on the popup reads at WCAG AA
// (4.5:1) against what is drawn behind it; switched off, the usual colours are back. The
// GNOME setting lives in a memory backend (GSETTINGS_BACKEND=memory), never the operator's.
#include <gtest/gtest.h>
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#include <giomm/settings.h>
#include <giomm/settingsschemasource.h>
#include <gtkmm/settings.h>

#include <functional>
#include <string>
#include <vector>

#include "alerts/Popup.h"
#include "alerts/PopupView.h"
#include "signin/PinView.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "support/ManualLoop.h"
#include "support/Widgets.h"
#include "ui/rules/Palette.h"

namespace {

// Looked up in the schema source before it is used, because creating a Gio::Settings for a schema
// that is not installed aborts the process.
constexpr const char* kSchema = "org.gnome.desktop.a11y.interface";

// Narrows each channel to the unsigned char that ui::contrastRatio takes, so the channels must
// already lie in 0–255: 256 would wrap to 0.
ui::Rgb rgbOf(const widgets::Rgb& c) {
  return {static_cast<unsigned char>(c.red), static_cast<unsigned char>(c.green), static_cast<unsigned char>(c.blue)};
}

// A text and the point, in the picture's widget, where its background is drawn.
struct Sample {
  std::string what;
  Gtk::Widget* text;
  int x, y;
};

// Pending work runs first so that a style change just made is in the picture. One picture serves
// all the samples, whose points must be in the coordinates of `drawn`. The text colour is asked of
// the widget, the background is read from the picture. A failed ASSERT leaves only this function;
// the calling test goes on.
void expectReadable(Gtk::Widget& drawn, const std::vector<Sample>& samples, const std::string& where) {
  pumpPending();
  widgets::Picture picture(drawn);
  ASSERT_TRUE(picture.valid()) << where;
  for (const auto& s : samples) {
    auto text = widgets::textColor(*s.text), behind = picture.at(s.x, s.y);
    EXPECT_GE(ui::contrastRatio(rgbOf(text), rgbOf(behind)), 4.5)
        << where << ": " << s.what << " " << text << " on " << behind;
  }
}

// Left of each label of the card, at its height: the card's own white.
std::vector<Sample> cardLabels(Gtk::Widget& card) {
  std::vector<Sample> out;
  for (auto* label : widgets::findAll<Gtk::Label>(card)) {
    // A hidden label has no place in the picture, and an empty one or a lone space has no glyph to
    // read.
    if (!widgets::showing(*label) || label->get_text().empty() || std::string(label->get_text()) == " ") continue;
    auto b = widgets::bounds(*label, card);
    // The x is fixed near the card's left edge and the y is the label's middle: a label at y 40
    // with height 20 is sampled at (12, 50).
    out.push_back({"«" + std::string(label->get_text()) + "»", label, 12, b.y + b.height / 2});
  }
  return out;
}

// Each point has to miss the glyphs. The title, the visitor and the error lie on the bare card, so
// x = 6 of the view will do; the badge, the buttons and the reply field draw their own background,
// so their points are taken just inside their own bounds. The bounds depend on the layout, so call
// this once the popup has settled.
std::vector<Sample> popupTexts(PopupView& view) {
  auto at = [&](const Gtk::Widget& w) { return widgets::bounds(const_cast<Gtk::Widget&>(w), view); };
  auto& bar = view.answerButton();
  auto& badge = const_cast<Gtk::Label&>(view.badgeLabel());
  auto& more = const_cast<Gtk::Label&>(view.waitingLabel());
  std::vector<Sample> out = {
      {"the title", const_cast<Gtk::Label*>(&view.titleLabel()), 6, at(view.titleLabel()).y + 4},
      {"the visitor", const_cast<Gtk::Label*>(&view.visitorLabel()), 6, at(view.visitorLabel()).y + 4},
      {"the error", const_cast<Gtk::Label*>(&view.errorLabel()), 6, at(view.errorLabel()).y + 4},
      {"the badge", &badge, at(badge).x + at(badge).width / 2, at(badge).y + 2},
      {"the count of waiting messages", &more, at(more).x + 3, at(more).y + at(more).height / 2},
      {"the send button", &view.sendButton(), at(view.sendButton()).x + 4,
       at(view.sendButton()).y + at(view.sendButton()).height / 2},
      {"the reply field", &view.replyField(), at(view.replyField()).x + 3,
       at(view.replyField()).y + at(view.replyField()).height / 2},
  };
  // The three buttons share one row, so the middle of the answer button gives the height for all
  // of them; x is 3 pixels inside each button, before its caption.
  for (Gtk::Button* button : {&view.answerButton(), &view.quickButton(), &view.laterButton()})
    out.push_back({std::string("«") + button->get_label() + "»", button, at(*button).x + 3, at(bar).y + at(bar).height / 2});
  return out;
}

TEST(HighContrast, TheKitAndThePopupFollowTheDesktop) {
  // Never the operator's own settings.
  GSettingsBackend* backend = g_settings_backend_get_default();
  const std::string kind = G_OBJECT_TYPE_NAME(backend);
  g_object_unref(backend);
  // Stops the test before a setting is written: with any other backend the switch below would
  // change the real desktop.
  ASSERT_EQ(kind, "GMemorySettingsBackend");
  ui::installStyle();
  auto loop = ManualLoop::install();
  auto gtkSettings = Gtk::Settings::get_default();
  // Kept as a copy, because the property itself is about to change and this is the name to put
  // back.
  const Glib::ustring theme = gtkSettings->property_gtk_theme_name().get_value();
  struct Source {
    const char* name;
    std::function<void(bool)> set;
  };
  std::vector<Source> sources = {{"a high-contrast theme", [&](bool on) {
                                    gtkSettings->property_gtk_theme_name() = on ? "HighContrast" : theme;
                                  }}};
  auto schemas = Gio::SettingsSchemaSource::get_default();
  // The schema source can be null when no schemas are installed, and the schema itself may be
  // absent; then the theme alone is tested. When present, the GNOME setting goes first in the
  // list.
  if (schemas && schemas->lookup(kSchema, true))
    sources.insert(sources.begin(), {"GNOME's high-contrast setting", [](bool on) {
                                       Gio::Settings::create(kSchema)->set_boolean("high-contrast", on);
                                     }});

  store::remove("pin");
  PinView pin(PinModel::create(false, [] {}, [] {}, Platform{.beep = [] {}}));
  widgets::Shown shown(pin);
  loop->advance(0.15);
  // Four digits finish the first entry; the next four are the repeat, and 1243 against 1234 is a
  // mismatch.
  pin.pinField().input().set_text("1234");
  pin.pinField().input().set_text("1243");  // the red line under the dots
  pumpPending();

  const IncomingMessage first{"m1", "t1", "Посетитель 4821", "shop.example", "Есть доставка в Казань?", false};
  // A different id is enough to make it another conversation; with the same id the card would be
  // updated in place and nothing would wait.
  auto second = first;
  second.id = "m2";
  auto popup = Popup::create();
  // Takes the reply and answers nothing, so the test decides when and how the send ends, with
  // replied() below.
  popup->model().onReply = [](const IncomingMessage&, const std::string&) {};
  popup->show(first);
  popup->quickReply();
  auto& view = *popup->view();
  view.replyField().set_text("Минуту");
  popup->show(second);  // waits behind the typed reply: "+1"
  // Sent only once the second message is waiting: a text that is being sent no longer holds the
  // card, and a message shown after it would replace the card.
  g_signal_emit_by_name(view.replyField().gobj(), "activate");
  popup->replied(false, std::string("Не доставлено"));
  // The points are measured from the layout, so the taller card and the error line must both be in
  // place first.
  pumpUntil([&] { return popup->panel()->get_height() == Popup::kQuickHeight && view.errorLabel().get_mapped(); }, 3);
  ASSERT_TRUE(view.waitingLabel().get_mapped());

  // Each source is switched off again before the next is switched on, so a high contrast seen in
  // one pass cannot come from the other source.
  for (const auto& source : sources) {
    source.set(true);
    pumpPending();
    EXPECT_EQ(ui::desktopContrast(), ui::Contrast::high) << source.name;
    expectReadable(pin.card(), cardLabels(pin.card()), std::string(source.name) + ", PIN card");
    expectReadable(view, popupTexts(view), std::string(source.name) + ", popup");

    source.set(false);
    pumpPending();
    EXPECT_EQ(ui::desktopContrast(), ui::Contrast::normal) << source.name;
    auto muted = ui::rgb(ui::Color::muted);
    Gtk::Label* subtitle = widgets::label(pin, "4 цифры — чтобы открыть Quorix на этом компьютере без почты");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(widgets::textColor(*subtitle),
              (widgets::Rgb{muted.red, muted.green, muted.blue}))
        << source.name;
    // The label's colour above is compared exactly; the card's is read from drawn pixels, at the
    // point used for the title, and so gets a tolerance.
    widgets::Picture picture(view);
    auto card = ui::rgb(ui::PopupColor::card, ui::Contrast::normal);
    EXPECT_TRUE(widgets::near(picture.at(6, widgets::bounds(const_cast<Gtk::Label&>(view.titleLabel()), view).y + 4),
                              {card.red, card.green, card.blue}))
        << source.name;
  }
  popup.reset();
  pumpPending();
  loop->drain();
}

}  // namespace
