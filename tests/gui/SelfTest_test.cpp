// The self-test directory on real widgets and a real web view.
#include "selftest/SelfTest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <webkit/webkit.h>

#include <fstream>

#include "base/Files.h"
#include "store/Prefs.h"
#include "support/Pump.h"
#include "support/TempHome.h"

namespace {

// Tells whether a file holds a PNG, by its eight-byte signature. A missing file gives false, and
// so does one with nothing after the signature. The signature contains no zero byte, so comparing
// with a plain literal covers all of it.
bool isPng(const std::filesystem::path& p) {
  auto bytes = files::read(p);
  return bytes && bytes->size() > 8 && bytes->substr(0, 8) == "\x89PNG\r\n\x1a\n";
}

// Fixture with a real window, a focused entry and a private command folder. Tests drop lines in
// through commands() and read the answer back with result().
class SelfTestTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = TempHome::makeDir("debug");
    prefs::domain().set("debugDir", dir.string());
    box.append(entry);
    window.set_child(box);
    window.set_default_size(400, 300);
    window.present();
    // The window has to be mapped and laid out first: typed commands need a focused field, and
    // pictures need a size.
    ASSERT_TRUE(pumpUntil([&] { return window.get_mapped() && box.get_width() > 0; }));
    entry.grab_focus();
    pumpPending();
  }
  void TearDown() override {
    harness.reset();
    prefs::domain().remove("debugDir");
  }
  void commands(const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // tick() reads the file. Binary mode keeps CR LF as written.
    std::ofstream(dir / "cmd.txt", std::ios::binary) << text;
    harness->tick();
  }
  std::string result() { return files::read(dir / "js.txt").value_or("<none>"); }

  std::filesystem::path dir;
  Gtk::Window window;
  Gtk::Box box;
  Gtk::Entry entry;
  WebKitWebView* web = nullptr;
  std::shared_ptr<SelfTest> harness;
};

TEST_F(SelfTestTest, OffWithoutADirectory) {
  // An empty preference and a missing one both leave the self-test off.
  prefs::domain().set("debugDir", "");
  EXPECT_EQ(SelfTest::create(window, nullptr), nullptr);
  prefs::domain().remove("debugDir");
  EXPECT_EQ(SelfTest::create(window, nullptr), nullptr);
}

// The folder takes commands and receives what the page shows: nobody else may write it.
TEST_F(SelfTestTest, OnlyAPrivateFolderIsUsedAndItsFilesAreTheOwners) {
  // Writable by everyone, by the group, and by everyone with the sticky bit. The last is refused
  // too, since the sticky bit limits deleting but not creating files.
  for (mode_t open : {0777, 0775, 01777}) {
    ::chmod(dir.c_str(), open);
    EXPECT_EQ(SelfTest::create(window, nullptr), nullptr) << std::oct << open;
  }
  ::chmod(dir.c_str(), 0700);
  harness = SelfTest::create(window, nullptr);
  ASSERT_NE(harness, nullptr);
  harness->state = [] { return std::string("badge=- notified=[] hidden=false"); };
  commands("state");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "js.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The picture may arrive later than the text answer, so it is waited for.
  ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(dir / "window.png"); }));
  ASSERT_EQ(::stat((dir / "window.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SelfTestTest, CommandsReachTheFocusedFieldAndTheShell) {
  harness = SelfTest::create(window, [] { return static_cast<WebKitWebView*>(nullptr); });
  ASSERT_NE(harness, nullptr);
  int locks = 0, activations = 0;
  harness->actions["lock"] = [&] { ++locks; };
  harness->state = [] { return std::string("badge=3 notified=[] hidden=false"); };
  entry.signal_activate().connect([&] { ++activations; });
  entry.set_text("xyz");
  entry.select_region(0, -1);

  // Lines run in order within one tick: the text replaces the selection, Return activates the
  // entry, and the last line reports what has the focus.
  commands("type:abc\nkey:return\nresponder\n");
  EXPECT_EQ(std::string(entry.get_text()), "abc");  // the selection was replaced
  EXPECT_EQ(activations, 1);
  // A GtkEntry hands the focus to the GtkText inside it, so that is the class reported.
  EXPECT_EQ(result(), "GtkText");
  EXPECT_FALSE(std::filesystem::exists(dir / "cmd.txt"));

  // Names must match exactly. "lock " and "state " with a trailing space name nothing, so the
  // action runs once.
  commands("state\nlock\nlock \nstate \n");
  EXPECT_EQ(result(), "badge=3 notified=[] hidden=false");
  EXPECT_EQ(locks, 1);

  commands("lock\r\nlock\r\n");  // CR LF: one line that names nothing
  EXPECT_EQ(locks, 1);

  commands("window\nwindow\nwindow\n");
  EXPECT_TRUE(harness->onlyWindow());
  commands("hide\n");
  EXPECT_FALSE(window.get_visible());
}

TEST_F(SelfTestTest, ResponderIsTheWindowWhenNothingHasFocus) {
  harness = SelfTest::create(window, nullptr);
  // With no focused widget left, the window itself is reported.
  window.unset_focus();
  commands("responder\n");
  EXPECT_EQ(result(), "GtkWindow");
}

TEST_F(SelfTestTest, ScriptsRunInTheWebView) {
  web = WEBKIT_WEB_VIEW(webkit_web_view_new());
  // Without this the web view could be given no height below the entry, and there would be no page
  // to picture.
  gtk_widget_set_vexpand(GTK_WIDGET(web), TRUE);
  box.set_orientation(Gtk::Orientation::VERTICAL);
  gtk_box_append(box.gobj(), GTK_WIDGET(web));
  webkit_web_view_load_html(web, "<html><body style='background:#c00'>page</body></html>", "http://127.0.0.1/");
  ASSERT_TRUE(pumpUntil([&] { return !webkit_web_view_is_loading(web); }, 20));
  harness = SelfTest::create(window, [this] { return web; });
  struct Case {
    std::string script, expected;
  };
  // The expected text shows the conversion: whole numbers come without a fraction, 0.5 * 3 gives
  // 1.5, and undefined becomes nil.
  for (const Case& c : std::vector<Case>{{"1+1", "2"},
                                         {"'a' + 'b'", "ab"},
                                         {"undefined", "nil"},
                                         {"0.5 * 3", "1.5"},
                                         {"document.body.textContent", "page"}}) {
    // Scripts answer asynchronously. A file left from the previous row would end the wait at once
    // and be taken for this row's result.
    std::filesystem::remove(dir / "js.txt");
    commands("js:" + c.script + "\n");
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(dir / "js.txt"); }, 10)) << c.script;
    EXPECT_EQ(result(), c.expected) << c.script;
  }
  std::filesystem::remove(dir / "js.txt");
  commands("js:throw new Error('boom')\n");
  ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(dir / "js.txt"); }, 10));
  // rfind with position 0 tests for a prefix; the rest of the message is left open.
  EXPECT_EQ(result().rfind("ERROR ", 0), 0u) << result();

  // The page's own picture while nothing covers it.
  std::filesystem::remove(dir / "window.png");
  // The old picture was removed first because earlier ticks may have left one, and the wait below
  // would accept it.
  harness->snapshot();
  ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(dir / "window.png"); }, 10));
  EXPECT_TRUE(isPng(dir / "window.png"));
}

TEST_F(SelfTestTest, PicturesOfTheWindowAndTheVisiblePopup) {
  Gtk::Window popup;
  Gtk::Entry inPopup;
  popup.set_child(inPopup);
  harness = SelfTest::create(window, nullptr);
  harness->extra = [&]() -> Gtk::Widget* { return &inPopup; };
  harness->snapshot();
  // With no web view to ask, the picture is expected as soon as snapshot() returns, so there is no
  // wait here.
  EXPECT_TRUE(isPng(dir / "window.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "popup.png"));  // not shown
  popup.present();
  ASSERT_TRUE(pumpUntil([&] { return inPopup.get_mapped() && inPopup.get_width() > 0; }));
  // The same widget now gives a second picture, because its window is on screen.
  harness->snapshot();
  EXPECT_TRUE(isPng(dir / "popup.png"));
}

}  // namespace
