// The digit field on real widgets: what typing, pasting and deleting leave in it, what it
// draws, and when it takes the keyboard.
#include <gtest/gtest.h>
#include <gdkmm/clipboard.h>
#include <gtkmm/entry.h>

#include "support/ManualLoop.h"
#include "support/Widgets.h"
#include "ui/DigitsField.h"

namespace {

using ui::Color;

// A model as small as the field needs: the value and what completion was called with.
struct Fixture {
  // The field reaches the model only through these two callbacks and the completion one, and all
  // three capture this, so a fixture has to stay at the address where it was built.
  explicit Fixture(int count = 6, bool secure = false)
      : field(count, {[this] { return value; }, [this](const std::string& v) { value = v; }}, secure,
              FieldState::normal, [this](const std::string& v) { completions.push_back(v); }) {
    box.append(field);
    box.append(elsewhere);
    box.add_css_class("quorix-card");
  }
  // One character at a time at the caret, as the keyboard delivers them.
  void type(const std::string& text) {
    // Steps by UTF-8 character, not by byte: an Arabic-Indic digit takes two bytes and must reach
    // the field whole.
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
      const char* next = g_utf8_next_char(p);
      Glib::ustring one(std::string(p, next));
      // The caret is read afresh on each pass, since the field may have changed its text after the
      // last character. insert_text moves position past what it inserted, and the caret is then
      // put there by hand.
      int position = field.input().get_position();
      field.input().insert_text(one, -1, position);
      field.input().set_position(position);
      // Cells are collected after every character, so a letter that showed briefly and was then
      // removed is still caught. Secure fields are left out because cell() accepts labels only.
      if (!field.secure())
        for (int i = 0; i < field.count(); ++i) seenInCells += cell(i);
    }
  }
  // Through the clipboard, as Ctrl+V does it.
  void paste(const std::string& text) {
    field.input().get_clipboard()->set_text(text);
    // Pasting reads the clipboard asynchronously, so the state before it is kept to tell when it
    // has arrived. Completion counts too, for a paste that fills the field with the same value. A
    // paste that changes neither would never meet the condition.
    std::string before = value;
    auto calls = completions.size();
    g_signal_emit_by_name(field.input().gobj(), "paste-clipboard");
    pumpUntil([&] { return value != before || completions.size() != calls; });
  }
  // Emits the signal the key is bound to, so the field needs no key event and no focus.
  void backspace() { g_signal_emit_by_name(field.input().gobj(), "backspace"); }
  // The cast is to a reference, so a cell that is not a label throws std::bad_cast and does not
  // pass as empty text.
  std::string cell(int i) { return dynamic_cast<Gtk::Label&>(field.cell(i)).get_text(); }
  std::vector<std::string> cells() {
    std::vector<std::string> out;
    for (int i = 0; i < field.count(); ++i) out.push_back(cell(i));
    return out;
  }

  // Members are destroyed in reverse order: value and completions stand before the field so that
  // they outlive the callbacks that use them.
  std::string value;
  std::vector<std::string> completions;
  std::string seenInCells;
  Gtk::Box box{Gtk::Orientation::VERTICAL, 20};
  ui::DigitsField field;
  Gtk::Entry elsewhere;
};

using Cells = std::vector<std::string>;

TEST(DigitsField, TypingLetsOnlyDigitsInAndCompletesWhenFull) {
  struct Case {
    const char* name;
    std::string typed;
    Cells cells;
    std::vector<std::string> completions;
  };
  // Completion follows each accepted attempt, not each change of value: with "1234567" the 7 is
  // dropped and the value stays "123456", yet completion is called a second time.
  const Case cases[] = {
      {"letter between digits", "12a3", {"1", "2", "3", "", "", ""}, {}},
      {"six digits", "123456", {"1", "2", "3", "4", "5", "6"}, {"123456"}},
      {"Arabic-Indic digits unchanged",
       "\u0661\u0662\u0663\u0664\u0665\u0666",
       {"\u0661", "\u0662", "\u0663", "\u0664", "\u0665", "\u0666"},
       {"\u0661\u0662\u0663\u0664\u0665\u0666"}},
      {"a further digit completes again", "1234567", {"1", "2", "3", "4", "5", "6"}, {"123456", "123456"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    widgets::Shown shown(f.box);
    f.type(c.typed);
    EXPECT_EQ(f.cells(), c.cells) << c.name;
    EXPECT_EQ(f.completions, c.completions) << c.name;
    EXPECT_EQ(std::string(f.field.input().get_text()), f.value) << c.name;
    // The search compares bytes. The set holds the ASCII digits and the bytes of the six
    // Arabic-Indic ones, so the "a" of "12a3" would be found.
    EXPECT_EQ(f.seenInCells.find_first_not_of("0123456789\u0661\u0662\u0663\u0664\u0665\u0666"),
              std::string::npos)
        << c.name << ": a letter was shown";
  }
}

TEST(DigitsField, PastingFiltersAndCompletesOnce) {
  struct Case {
    const char* name;
    std::string pasted;
    std::string value;
    std::vector<std::string> completions;
  };
  // Filtering comes before cutting to length: "4821-09." loses its dash and full stop and still
  // yields six digits. Unlike typing, the surplus of "12345678" brings no second completion, as
  // the paste arrives as one change.
  const Case cases[] = {
      {"digits separated by spaces", "1 2 3 4 5 6", "123456", {"123456"}},
      {"eight digits keep the first six", "12345678", "123456", {"123456"}},
      {"a code inside a sentence", "Ваш код: 4821-09.", "482109", {"482109"}},
      {"too few", "12 34", "1234", {}},
  };
  for (const Case& c : cases) {
    Fixture f;
    widgets::Shown shown(f.box);
    f.paste(c.pasted);
    EXPECT_EQ(f.value, c.value) << c.name;
    EXPECT_EQ(f.completions, c.completions) << c.name;
  }
}

TEST(DigitsField, DeletingCallsNothingAndTheModelCanEmptyIt) {
  {
    Fixture secure(4, true);
    widgets::Shown shown(secure.box);
    secure.type("1234");
    ASSERT_EQ(secure.completions, std::vector<std::string>{"1234"});
    secure.backspace();
    EXPECT_EQ(secure.value, "123");
    secure.paste("9 8");  // what does not fit is dropped, and the field is full again
    EXPECT_EQ(secure.value, "1239");
    // Two completions in all: one for the typed "1234", one for the paste that made "123" into
    // "1239". The backspace between them added none.
    EXPECT_EQ(secure.completions, (std::vector<std::string>{"1234", "1239"}));
    // Deletes back to the start of the word, as Ctrl+Backspace does; the -1 gives the direction.
    // The whole value has to go, although the secure input itself holds no text.
    g_signal_emit_by_name(secure.field.input().gobj(), "delete-from-cursor", GTK_DELETE_WORD_ENDS, -1);
    EXPECT_EQ(secure.value, "");
  }
  Fixture f;
  widgets::Shown shown(f.box);
  f.type("123456");
  ASSERT_EQ(f.completions.size(), 1u);
  f.backspace();
  EXPECT_EQ(f.value, "12345");
  EXPECT_EQ(f.cells(), (Cells{"1", "2", "3", "4", "5", ""}));
  EXPECT_EQ(f.completions.size(), 1u);
  f.type("6");
  EXPECT_EQ(f.completions, (std::vector<std::string>{"123456", "123456"}));

  // A rejection: the model empties the value.
  f.value.clear();
  // The value was changed behind the field's back, so update() is what makes it read the model
  // again. Emptying it this way must not count as a completion.
  f.field.update(FieldState::error);
  EXPECT_EQ(f.cells(), Cells(6, ""));
  EXPECT_EQ(std::string(f.field.input().get_text()), "");
  EXPECT_EQ(f.completions.size(), 2u);
}

// The border of each box, sampled in the middle of its left edge.
std::vector<widgets::Rgb> borders(Fixture& f) {
  widgets::Picture picture(f.field);
  std::vector<widgets::Rgb> out;
  for (int i = 0; i < f.field.count(); ++i) {
    // Bounds and picture both use the field's coordinates. One pixel in from the left lies on the
    // border, and half the height keeps clear of the corners; for a box 56 high that is 28 down.
    auto box = widgets::bounds(f.field.cell(i), f.field);
    out.push_back(picture.at(box.x + 1, box.y + box.height / 2));
  }
  return out;
}

TEST(DigitsField, BoxBordersFollowStateAndFocus) {
  // On the manual clock: the field's own focus a moment after it is shown would otherwise
  // take the keyboard back from `elsewhere` on a slow machine.
  auto loop = ManualLoop::install();
  const auto line = widgets::paletteRgb(Color::line), ink = widgets::paletteRgb(Color::ink), green = widgets::paletteRgb(Color::green), danger = widgets::paletteRgb(Color::danger);
  struct Case {
    const char* name;
    std::string typed;
    FieldState state;
    bool focused;
    std::vector<widgets::Rgb> borders;
  };
  // The highlighted box is the one at the index equal to the number of digits: after "12" that is
  // index 2, the third. With six digits there is no such box, and the ok and error colours
  // override the highlight.
  const Case cases[] = {
      {"unfocused, empty", "", FieldState::normal, false, {line, line, line, line, line, line}},
      {"focused: the next box", "12", FieldState::normal, true, {line, line, ink, line, line, line}},
      {"focused, full: no next box", "123456", FieldState::normal, true, {line, line, line, line, line, line}},
      {"accepted", "123456", FieldState::ok, true, {green, green, green, green, green, green}},
      {"rejected, even while typing", "1", FieldState::error, true, {danger, danger, danger, danger, danger, danger}},
  };
  for (const Case& c : cases) {
    Fixture f;
    widgets::Shown shown(f.box);
    f.type(c.typed);
    f.field.update(c.state);
    if (c.focused)
      f.field.input().grab_focus();
    else
      f.elsewhere.grab_focus();
    shown.settle();
    // Stops here if focus did not settle as the case wants, since the colours below would then be
    // compared for the wrong situation.
    ASSERT_EQ(f.field.focused(), c.focused) << c.name;
    auto seen = borders(f);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(widgets::near(seen[i], c.borders[i])) << c.name << " box " << i << ": " << seen[i];
  }
}

TEST(DigitsField, SecureFieldShowsDotsWithTheirRings) {
  const auto white = widgets::Rgb{255, 255, 255};
  // ink at 35 % over the white card
  const widgets::Rgb faintInk{int(35 * 0.35 + 255 * 0.65 + 0.5), int(38 * 0.35 + 255 * 0.65 + 0.5),
                              int(43 * 0.35 + 255 * 0.65 + 0.5)};
  struct Case {
    FieldState state;
    widgets::Rgb ring;
  };
  // The faint ring works out to 178, 179, 181: for red, 35 * 0.35 + 255 * 0.65 + 0.5 is 178.5, cut
  // to 178.
  for (const Case& c : {Case{FieldState::normal, faintInk}, Case{FieldState::ok, widgets::paletteRgb(Color::green)},
                        Case{FieldState::error, widgets::paletteRgb(Color::danger)}}) {
    Fixture f(4, true);
    widgets::Shown shown(f.box);
    f.type("12");
    f.field.update(c.state);
    shown.settle();
    EXPECT_FALSE(f.field.input().get_visibility());
    // The digits are in the model only: the input a screen reader reads stays empty.
    EXPECT_EQ(f.value, "12");
    EXPECT_EQ(std::string(f.field.input().get_text()), "");
    for (auto& text : widgets::shownTexts(f.box)) EXPECT_EQ(text.find_first_of("12"), std::string::npos) << text;
    // Taken of the whole box, not of the field alone, because the translucent ring has its
    // expected colour only over the card's white.
    widgets::Picture picture(f.box);  // on the white card
    for (int i = 0; i < 4; ++i) {
      auto dot = widgets::bounds(f.field.cell(i), f.box);
      EXPECT_EQ(dot.width, 18);
      EXPECT_EQ(dot.height, 18);
      int x = dot.x, y = dot.y;
      // The middle of an 18-pixel dot. Two digits were typed, so dots 0 and 1 are filled with ink
      // and dots 2 and 3 show the card.
      auto centre = picture.at(x + 9, y + 9);
      EXPECT_TRUE(widgets::near(centre, i < 2 ? widgets::paletteRgb(Color::ink) : white, 3)) << "dot " << i << ": " << centre;
      EXPECT_TRUE(widgets::near(picture.at(x + 1, y + 9), c.ring, 4)) << "ring " << i << ": " << picture.at(x + 1, y + 9);
    }
    if (c.state == FieldState::normal) {
      // Dots 18 apart, centred in the field.
      auto first = widgets::bounds(f.field.cell(0), f.field), second = widgets::bounds(f.field.cell(1), f.field);
      EXPECT_EQ(second.x - first.x, 18 + 18);
      // Four dots and three gaps of 18 make 126, and half of the remaining width lies to the left:
      // a field 326 wide would start its first dot at 100.
      EXPECT_EQ(first.x, (f.field.get_width() - (4 * 18 + 3 * 18)) / 2);
    }
  }
}

TEST(DigitsField, BoxesAreSizedAndSpacedAndTheInputIsInvisible) {
  Fixture f;
  widgets::Shown shown(f.box);
  for (int i = 0; i < 6; ++i) {
    auto box = widgets::bounds(f.field.cell(i), f.field);
    EXPECT_EQ(box.width, 46);
    EXPECT_EQ(box.height, 56);
  }
  EXPECT_EQ(widgets::bounds(f.field.cell(1), f.field).x - widgets::bounds(f.field.cell(0), f.field).x, 46 + 10);
  // GTK stores opacity in 255 steps, so 0.02 reads back as 5/255, about 0.0196; hence the
  // tolerance.
  EXPECT_NEAR(f.field.input().get_opacity(), 0.02, 0.005);
  // Whatever the input holds, only the boxes are seen.
  f.type("12");
  auto input = widgets::bounds(f.field.input(), f.field);
  EXPECT_EQ(input.x, 0);
  EXPECT_EQ(input.width, f.field.get_width());
}

TEST(DigitsField, TakesTheKeyboardAMomentAfterItIsShown) {
  // Installed before the field exists, so that its focus timer runs on this clock.
  auto loop = ManualLoop::install();
  Fixture f;
  widgets::Shown shown(f.box);
  f.elsewhere.grab_focus();
  // The two steps bracket the moment: no focus at 0.14 s, focus by 0.16 s.
  loop->advance(0.14);
  EXPECT_FALSE(f.field.input().is_focus());
  loop->advance(0.02);
  EXPECT_TRUE(f.field.input().is_focus());

  // Shown again after being hidden: once more, a moment later.
  f.field.set_visible(false);
  f.elsewhere.grab_focus();
  f.field.set_visible(true);
  // Lets the field be shown again while the clock stands still, which proves that showing alone
  // does not take focus.
  pumpPending();
  EXPECT_FALSE(f.field.input().is_focus());
  loop->advance(0.15);
  EXPECT_TRUE(f.field.input().is_focus());

  // A field gone before its moment does nothing.
  auto gone = std::make_unique<ui::DigitsField>(4, ui::DigitsField::Value{}, true, FieldState::normal, nullptr);
  f.box.append(*gone);
  // Gets the second field shown, so that its wait can begin before it is removed and destroyed.
  // The clock then runs well past that moment, and the keyboard must still be with the first
  // field.
  pumpPending();
  f.box.remove(*gone);
  gone.reset();
  loop->advance(1);
  EXPECT_TRUE(f.field.input().is_focus());
}

}  // namespace
