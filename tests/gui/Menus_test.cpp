// The menu bar: every menu, item, separator, action and accelerator; the commands behind the
// items; the editing items reaching the focused field or web view; the launch-at-login mark.
#include <gtest/gtest.h>
#include <gtkmm/aboutdialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>
#include <webkit/webkit.h>

#include <map>

#include "app/Menus.h"
#include "service/API.h"
#include "support/Language.h"
#include "support/Pump.h"

namespace {

// One expected item. The action is written without its "app." prefix, which the comparison adds,
// and the order of the accelerators counts.
struct Item {
  std::string title, action;
  std::vector<std::string> accels;
};
using Section = std::vector<Item>;
// A menu with its groups of items; the menu bar has one section model for each group.
struct Menu {
  std::string title;
  std::vector<Section> sections;
};

// The expected bar, compared by position, so moving an item or a section fails as surely as
// removing one. Some actions have several accelerators because the key differs between layouts and
// the keypad: zoom-in answers to plus, equal and KP_Add.
const std::vector<Menu> kMenubar = {
    {"Quorix",
     {{{"О программе Quorix", "about", {}}, {"Проверить обновления…", "check-update", {}}},
      {{"Настройки…", "preferences", {"<Control>comma"}}},
      {{"Открывать при входе в систему", "login-item", {}},
       {"Заблокировать (ПИН-код)", "lock", {"<Control>l"}},
       {"Сменить ПИН-код…", "change-pin", {}},
       {"Выйти из аккаунта…", "logout", {}}},
      {{"Скрыть Quorix", "hide", {"<Control>h"}}, {"Завершить Quorix", "quit", {"<Control>q"}}}}},
    {"Правка",
     {{{"Отменить", "undo", {"<Control>z"}}, {"Повторить", "redo", {"<Shift><Control>z"}}},
      {{"Вырезать", "cut", {"<Control>x"}},
       {"Скопировать", "copy", {"<Control>c"}},
       {"Вставить", "paste", {"<Control>v"}},
       {"Выбрать всё", "select-all", {"<Control>a"}}}}},
    {"Вид",
     {{{"Обновить", "reload", {"<Control>r"}}},
      {{"Крупнее", "zoom-in", {"<Control>plus", "<Control>equal", "<Control>KP_Add"}},
       {"Мельче", "zoom-out", {"<Control>minus", "<Control>KP_Subtract"}},
       {"Обычный размер", "zoom-reset", {"<Control>0", "<Control>KP_0"}}}}},
    {"Окно",
     {{{"Свернуть", "minimize", {"<Control>m"}},
       {"Закрыть окно", "close-window", {"<Control>w"}},
       {"Диалоги", "show-dialogs", {"<Shift><Control>0", "<Control>parenright"}},
       {"Быстрый ответ", "quick-reply", {"<Shift><Control>r"}}}}},
    {"Справка",
     {{{"Открыть кабинет в браузере", "open-site", {}}, {"Сочетания клавиш", "shortcuts", {"<Control>question"}}}}},
};

// Gives an empty string when the item has no such attribute or it is not a string. GLib hands over
// an allocated copy, which is freed once its text is in `out`.
std::string attribute(GMenuModel* model, int index, const char* name) {
  char* value = nullptr;
  if (!g_menu_model_get_item_attribute(model, index, name, "s", &value)) return "";
  std::string out = value;
  g_free(value);
  return out;
}

// The link of an item; the model stays alive with the menu bar that holds it.
GMenuModel* link(GMenuModel* model, int index, const char* name) {
  // GLib returns a new reference here. Dropping it at once leaves the caller with a borrowed
  // pointer that needs no unref, or null when the item has no such link.
  GMenuModel* linked = g_menu_model_get_item_link(model, index, name);
  if (linked) g_object_unref(linked);
  return linked;
}

// The accelerators as GTK spells them back.
std::vector<std::string> accels(const Glib::RefPtr<Gtk::Application>& app, const std::string& action) {
  std::vector<std::string> out;
  // GTK keeps accelerators under the full action name, so the group prefix is added to the bare
  // one.
  for (const auto& accel : app->get_accels_for_action("app." + action)) out.push_back(accel);
  return out;
}

// Through the action map itself: an application that was never registered cannot be asked.
void activate(const Glib::RefPtr<Gtk::Application>& app, const std::string& name) {
  auto action = app->lookup_action(name);
  // Stops the helper before a missing action is dereferenced, and names it in the failure.
  ASSERT_TRUE(action) << name;
  action->activate();
}

// What the shell plugs in: each command counts its calls.
struct Recorder {
  // Reading a name that was never counted gives 0, so a test can ask about a command that did not
  // run.
  std::map<std::string, int> calls;
  // The answer to hasCabinet, read at the moment of the question, so a test can change it after
  // the menu is built.
  bool cabinet = true;
  // The callbacks hold `this`, so the recorder has to live as long as the menu's actions may be
  // activated.
  MenuCommands commands() {
    // Makes one callback per name. Only the pointer to the name is kept, which is enough because
    // the names are string literals.
    auto count = [this](const char* name) { return [this, name] { ++calls[name]; }; };
    MenuCommands c;
    c.about = count("about");
    c.checkUpdate = count("check-update");
    c.toggleLoginItem = count("login-item");
    c.logout = count("logout");
    c.showDialogs = count("show-dialogs");
    c.quickReply = count("quick-reply");
    c.openSite = count("open-site");
    c.preferences = count("preferences");
    c.shortcuts = count("shortcuts");
    c.hide = count("hide");
    c.quit = count("quit");
    c.hasCabinet = [this] { return cabinet; };
    c.lock = count("lock");
    c.changePin = count("change-pin");
    c.reload = count("reload");
    c.zoomIn = count("zoom-in");
    c.zoomOut = count("zoom-out");
    c.zoomReset = count("zoom-reset");
    return c;
  }
};

// These run whether or not there is a cabinet. The editing and window items are in neither list,
// since MenuCommands has no callback for them.
const std::vector<std::string> kShellCommands = {"about", "check-update", "login-item", "logout", "show-dialogs",
                                                 "quick-reply", "open-site", "hide", "quit", "preferences",
                                                 "shortcuts"};
// These run only while hasCabinet answers true.
const std::vector<std::string> kCabinetCommands = {"lock", "change-pin", "reload", "zoom-in", "zoom-out",
                                                   "zoom-reset"};

class MenusTest : public testing::Test {
 protected:
  void TearDown() override { pumpPending(); }
  // Google Test builds a new fixture for each test, so each gets its own application. NON_UNIQUE
  // keeps it from handing its work to another process with the same id.
  Glib::RefPtr<Gtk::Application> app =
      Gtk::Application::create("ru.quorix.Quorix.MenusTest", Gio::Application::Flags::NON_UNIQUE);
};

TEST_F(MenusTest, EveryMenuItemSeparatorAndAccelerator) {
  // GTK accepts a menu bar only from a registered application, and this test asks the application
  // to give it back.
  ASSERT_TRUE(app->register_application());
  Recorder recorder;
  Menubar menubar = buildMenu(app, recorder.commands());
  ASSERT_TRUE(menubar.model);
  EXPECT_EQ(app->get_menubar(), menubar.model);
  GMenuModel* bar = G_MENU_MODEL(menubar.model->gobj());
  // The counts are asserted at each level because the loops index the expected vectors by the
  // model's own number of items; a longer menu would read past their end.
  ASSERT_EQ(g_menu_model_get_n_items(bar), static_cast<int>(kMenubar.size()));
  for (int m = 0; m < g_menu_model_get_n_items(bar); ++m) {
    const Menu& menu = kMenubar[m];
    EXPECT_EQ(attribute(bar, m, "label"), menu.title);
    GMenuModel* submenu = link(bar, m, "submenu");
    ASSERT_TRUE(submenu) << menu.title;
    // One section per group: the separators fall between them.
    ASSERT_EQ(g_menu_model_get_n_items(submenu), static_cast<int>(menu.sections.size())) << menu.title;
    for (int s = 0; s < g_menu_model_get_n_items(submenu); ++s) {
      GMenuModel* section = link(submenu, s, "section");
      ASSERT_TRUE(section) << menu.title << " " << s;
      const Section& expected = menu.sections[s];
      ASSERT_EQ(g_menu_model_get_n_items(section), static_cast<int>(expected.size())) << menu.title << " " << s;
      for (int i = 0; i < g_menu_model_get_n_items(section); ++i) {
        const Item& item = expected[i];
        EXPECT_EQ(attribute(section, i, "label"), item.title);
        EXPECT_EQ(attribute(section, i, "action"), "app." + item.action) << item.title;
        auto action = app->lookup_action(item.action);
        ASSERT_TRUE(action) << item.action;
        // The recorder says by default that a cabinet is running, so nothing is greyed here.
        EXPECT_TRUE(action->get_enabled()) << item.action;
        EXPECT_EQ(accels(app, item.action), item.accels) << item.title;
      }
    }
  }
}

// The menus in the operator's language; the Edit menu's «Отменить» is Undo in English, where a
// card's button of the same Russian word is Cancel.
TEST(MenusLanguage, TheMenuBarSpeaksTheOperatorsLanguage) {
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    // Has to come before buildMenu, which takes the titles in the language set at that moment.
    InLanguage say(language);
    // One application per language: the menu bar's texts are read when it registers.
    auto app = Gtk::Application::create(std::string("ru.quorix.Quorix.MenusLanguageTest.") + language,
                                        Gio::Application::Flags::NON_UNIQUE);
    ASSERT_TRUE(app->register_application());
    Recorder recorder;
    Menubar menubar = buildMenu(app, recorder.commands());
    ASSERT_TRUE(menubar.model);
    GMenuModel* bar = G_MENU_MODEL(menubar.model->gobj());
    EXPECT_EQ(attribute(bar, 1, "label"), say("Правка", "Edit"));
    // Item 1 of the bar is the Edit menu, and its section 0 holds Undo and Redo.
    GMenuModel* undoRedo = link(link(bar, 1, "submenu"), 0, "section");
    ASSERT_TRUE(undoRedo);
    EXPECT_EQ(attribute(undoRedo, 0, "label"), say("Отменить", "Undo"));
    EXPECT_EQ(attribute(undoRedo, 1, "label"), say("Повторить", "Redo"));
    // The plain lookup of the same Russian word gives Cancel in English, so the menu cannot take
    // its Undo from there.
    EXPECT_EQ(std::string(_("Отменить")), say("Отменить", "Cancel"));
    pumpPending();
  }
}

TEST_F(MenusTest, CommandsThatNeedACabinetDoNothingWithoutOne) {
  struct Case {
    const char* name;
    bool cabinet;
    bool withQuestion;
  };
  // The third case has a cabinet but no callback to ask about it. That has to count as having
  // none, so its cabinet commands stay at 0 calls just as in the second.
  for (const Case& c : {Case{"a running cabinet", true, true}, Case{"no cabinet", false, true},
                        Case{"nobody to ask", true, false}}) {
    // A new application for each case, so no action is left pointing at the recorder of the case
    // before, which is gone by then.
    auto fresh = Gtk::Application::create("ru.quorix.Quorix.MenusTest", Gio::Application::Flags::NON_UNIQUE);
    Recorder recorder;
    recorder.cabinet = c.cabinet;
    MenuCommands commands = recorder.commands();
    if (!c.withQuestion) commands.hasCabinet = nullptr;
    // The returned menu bar is not needed: the actions are registered on the application and are
    // activated through it.
    buildMenu(fresh, commands);
    bool cabinetRuns = c.cabinet && c.withQuestion;
    for (const auto& name : kShellCommands) {
      activate(fresh, name);
      EXPECT_EQ(recorder.calls[name], 1) << c.name << ": " << name;
    }
    for (const auto& name : kCabinetCommands) {
      activate(fresh, name);
      EXPECT_EQ(recorder.calls[name], cabinetRuns ? 1 : 0) << c.name << ": " << name;
    }
  }
}

TEST_F(MenusTest, ItemsThatNeedACabinetAreGreyedWithoutOne) {
  Recorder recorder;
  recorder.cabinet = false;
  // Built while the recorder says there is no cabinet, so the first row below checks the initial
  // state with no call to setCabinet.
  Menubar menubar = buildMenu(app, recorder.commands());
  auto enabled = [&](const std::string& name) { return app->lookup_action(name)->get_enabled(); };
  struct Case {
    const char* name;
    bool running, pinShown;
    bool cabinetItems, pinItems;
  };
  // Built without a cabinet, then as the screens change.
  for (const Case& c : {Case{"no cabinet", false, false, false, false}, Case{"cabinet", true, false, true, true},
                        Case{"locked", true, true, true, false}, Case{"signed out", false, false, false, false}}) {
    if (std::string(c.name) != "no cabinet") menubar.setCabinet(c.running, c.pinShown);
    // The recorder's answer follows the row as well. In the "locked" row it is true, so a lock
    // count of 0 there comes from the greyed item and not from a missing cabinet.
    recorder.cabinet = c.running;
    for (const char* name : {"reload", "zoom-in", "zoom-out", "zoom-reset"})
      EXPECT_EQ(enabled(name), c.cabinetItems) << c.name << ": " << name;
    for (const char* name : {"lock", "change-pin"}) EXPECT_EQ(enabled(name), c.pinItems) << c.name << ": " << name;
    for (const auto& name : kShellCommands) EXPECT_TRUE(enabled(name)) << c.name << ": " << name;
    // One recorder serves all four rows, so the counts start again for each.
    recorder.calls.clear();
    // A greyed item has to do nothing even when it is activated directly, past the menu.
    for (const auto& name : kCabinetCommands) activate(app, name);
    EXPECT_EQ(recorder.calls["reload"], c.cabinetItems ? 1 : 0) << c.name;
    EXPECT_EQ(recorder.calls["lock"], c.pinItems ? 1 : 0) << c.name;
  }
}

TEST_F(MenusTest, EmptyCommandsAreHarmless) {
  // Every callback is empty here, so each action has to check before it calls.
  buildMenu(app, {});
  // hide and quit are kept out of this round. Without a callback hide closes the windows, which
  // has a test of its own at the end.
  for (const auto& name : kShellCommands)
    if (name != "hide" && name != "quit") activate(app, name);
  for (const auto& name : kCabinetCommands) activate(app, name);
  for (const char* name : {"undo", "redo", "cut", "copy", "paste", "select-all", "minimize", "close-window"})
    activate(app, name);  // no window at all
  // There is no value to compare; reaching this line without a crash is the result.
  SUCCEED();
}

TEST_F(MenusTest, TheLoginItemMarkShowsWhatTheShellSays) {
  Recorder recorder;
  Menubar menubar = buildMenu(app, recorder.commands());
  ASSERT_TRUE(menubar.loginItem);
  // A boolean state with no parameter: the menu draws it as a check item.
  EXPECT_FALSE(menubar.loginItem->get_parameter_type().gobj());
  EXPECT_TRUE(menubar.loginItem->get_state_variant().is_of_type(Glib::VARIANT_TYPE_BOOL));
  EXPECT_FALSE(menubar.loginItemChecked());
  activate(app, "login-item");
  EXPECT_EQ(recorder.calls["login-item"], 1);
  EXPECT_FALSE(menubar.loginItemChecked());  // the click alone changes nothing
  // The mark moves only when the shell reports the new state, so it shows what was really set and
  // not what was clicked.
  menubar.setLoginItemChecked(true);
  EXPECT_TRUE(menubar.loginItemChecked());
  bool state = false;
  // Read again through the application's action, the one the menu item is bound to, so the mark
  // and the action cannot disagree unnoticed.
  app->lookup_action("login-item")->get_state(state);
  EXPECT_TRUE(state);
  menubar.setLoginItemChecked(false);
  EXPECT_FALSE(menubar.loginItemChecked());
}

// The script's value as text, waiting for the page's answer.
std::string evaluate(WebKitWebView* web, const char* script) {
  struct Answer {
    std::string text;
    bool done = false;
  };
  // Shared between this function and the callback. If the wait below gives up first, a late answer
  // still writes into living memory.
  auto answer = std::make_shared<Answer>();
  // A C callback carries one raw pointer, so the shared pointer travels inside a heap object that
  // the callback takes back and deletes.
  auto* held = new std::shared_ptr<Answer>(answer);
  webkit_web_view_evaluate_javascript(
      web, script, -1, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes over the holder, so it is freed on every way out of the callback.
        std::unique_ptr<std::shared_ptr<Answer>> a(static_cast<std::shared_ptr<Answer>*>(data));
        // A failed script gives null. The text then stays empty, but `done` is still set, so the
        // wait ends at once and not at its limit.
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
          char* text = jsc_value_to_string(value);
          (*a)->text = text ? text : "";
          g_free(text);
          g_object_unref(value);
        }
        (*a)->done = true;
      },
      held);
  // Turns the loop until the page answers, for at most 30 seconds; after that the text is returned
  // as it stands, still empty.
  pumpUntil([&] { return answer->done; }, 30);
  return answer->text;
}

TEST_F(MenusTest, TheAboutPanelNamesTheServiceHost) {
  EXPECT_EQ(aboutCredits(), "Онлайн-чат для сайта · " + api::builtInHost());
  // GTK also lists toplevels that are hidden, so only visible panels are counted.
  auto panels = [] {
    std::vector<Gtk::AboutDialog*> out;
    for (Gtk::Window* window : Gtk::Window::list_toplevels())
      if (auto* about = dynamic_cast<Gtk::AboutDialog*>(window); about && about->get_visible()) out.push_back(about);
    return out;
  };
  showAbout(nullptr);
  // A second request while the panel is open must not add another, which the count of one below
  // confirms.
  showAbout(nullptr);  // the same panel comes forward
  auto shown = panels();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(std::string(shown[0]->get_program_name()), "Quorix");
  EXPECT_EQ(std::string(shown[0]->get_version()), api::version());
  EXPECT_EQ(std::string(shown[0]->get_comments()), aboutCredits());
  // Once closed the panel may no longer be visible; the loop runs first so that the closing can
  // finish.
  shown[0]->close();
  pumpPending();
  EXPECT_TRUE(panels().empty());
}

TEST_F(MenusTest, TheAboutPanelShowsTheLogoWhereverTheProgramRunsFrom) {
  showAbout(nullptr);
  Gtk::AboutDialog* shown = nullptr;
  for (Gtk::Window* window : Gtk::Window::list_toplevels())
    if (auto* about = dynamic_cast<Gtk::AboutDialog*>(window); about && about->get_visible()) shown = about;
  ASSERT_NE(shown, nullptr);
  auto logo = shown->get_logo();
  ASSERT_TRUE(logo);
  // A width above zero shows that an image was really loaded, not just that some paintable was
  // set.
  EXPECT_GT(logo->get_intrinsic_width(), 0);
  // Closed again so that a test counting visible panels does not find this one.
  shown->close();
  pumpPending();
}

// Adds a real window, on screen and active, to the registered application. The menu gets no shell
// commands, so the editing and window items have to do their work on their own.
class WindowedMenusTest : public MenusTest {
 protected:
  void SetUp() override {
    // GTK refuses to add a window to an application that is not registered yet, so this comes
    // before add_window.
    ASSERT_TRUE(app->register_application());
    buildMenu(app, {});
    // The window is a member of the fixture. Hiding on close keeps it usable after a test closes
    // it and lets the test see the result as not visible.
    window.set_hide_on_close(true);
    app->add_window(window);
    window.present();
    // Mapping happens as the loop turns, and focus and the clipboard need a window that is really
    // on screen.
    pumpUntil([&] { return window.get_mapped(); });
    ASSERT_EQ(app->get_active_window(), &window);
  }
  void TearDown() override {
    // The web view test leaves its widget in the window, so the child is taken out before the
    // window leaves the application.
    window.unset_child();
    app->remove_window(window);
    MenusTest::TearDown();
  }
  Gtk::Window window;
};

TEST_F(WindowedMenusTest, EditingItemsReachTheFocusedField) {
  Gtk::Entry entry;
  entry.set_text("hello");
  window.set_child(entry);
  // The editing items go to whatever holds the focus, so the entry must have it before any is
  // activated.
  entry.grab_focus();
  pumpPending();
  activate(app, "select-all");
  int start = 0, end = 0;
  // The bounds are character positions with the end excluded: all of "hello" is 0 to 5.
  ASSERT_TRUE(entry.get_selection_bounds(start, end));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 5);
  activate(app, "copy");
  // Puts the cursor at the end with nothing selected, so paste appends to "hello" and does not
  // replace it.
  entry.select_region(5, 5);
  activate(app, "paste");
  // The clipboard is read asynchronously, so the pasted text is waited for, up to 5 seconds.
  EXPECT_TRUE(pumpUntil([&] { return entry.get_text() == "hellohello"; }, 5)) << entry.get_text();
  activate(app, "select-all");
  activate(app, "cut");
  EXPECT_EQ(std::string(entry.get_text()), "");
  // Undo brings back the text that cut removed, and redo removes it again.
  activate(app, "undo");
  EXPECT_TRUE(pumpUntil([&] { return entry.get_text() == "hellohello"; }, 5)) << entry.get_text();
  activate(app, "redo");
  EXPECT_TRUE(pumpUntil([&] { return entry.get_text() == ""; }, 5)) << entry.get_text();
}

TEST_F(WindowedMenusTest, EditingItemsReachTheFocusedWebView) {
  // A new web view has a floating reference, which the window takes over when the view becomes its
  // child.
  auto* web = WEBKIT_WEB_VIEW(webkit_web_view_new());
  Gtk::Widget* holder = Glib::wrap(GTK_WIDGET(web));
  window.set_child(*holder);
  bool loaded = false;
  g_signal_connect(web, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                     if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                   }),
                   &loaded);
  // contenteditable makes the body a text the user can change; without it cut and undo would have
  // nothing to act on.
  webkit_web_view_load_html(web, "<body contenteditable>hello world</body>", "http://127.0.0.1/");
  // The page has to be loaded before it can take the focus and the commands, so the load signal
  // sets the flag this waits for.
  ASSERT_TRUE(pumpUntil([&] { return loaded; }, 30));
  gtk_widget_grab_focus(GTK_WIDGET(web));
  pumpPending();
  activate(app, "select-all");
  // The command and the question travel to the page in order: the answer sees the selection.
  EXPECT_EQ(evaluate(web, "window.getSelection().toString()"), "hello world");
  // The selection made by select-all is still there, so cut empties the whole body and undo has
  // all of it to restore.
  activate(app, "cut");
  EXPECT_EQ(evaluate(web, "document.body.textContent"), "");
  activate(app, "undo");
  EXPECT_EQ(evaluate(web, "document.body.textContent"), "hello world");
}

TEST_F(WindowedMenusTest, WindowItemsActOnTheActiveWindow) {
  EXPECT_TRUE(window.get_visible());
  activate(app, "close-window");
  EXPECT_FALSE(window.get_visible());
}

TEST_F(WindowedMenusTest, WindowItemsActOnTheWindowWithTheKeyboard) {
  // The window must hold the keyboard before the panel joins; the difference between the two is
  // what this test is about.
  ASSERT_TRUE(pumpUntil([&] { return window.is_active(); }, 5));
  // A panel that joined later, without the keyboard, is what GTK calls the active window.
  Gtk::Window panel;
  app->add_window(panel);
  panel.set_visible(true);
  // Confirms the setup: GTK now names the panel as active although the window has the keyboard. An
  // item that trusted this answer would close the panel.
  ASSERT_EQ(app->get_active_window(), &panel);
  activate(app, "close-window");
  // The window with the keyboard is the one that closes, and the panel stays.
  EXPECT_FALSE(window.get_visible());
  EXPECT_TRUE(panel.get_visible());
  panel.set_visible(false);
}

TEST_F(WindowedMenusTest, HideWithoutAShellCommandClosesTheWindows) {
  // SetUp gave the menu no hide callback, so the item falls back to closing the application's
  // windows, and this one hides on close.
  activate(app, "hide");
  EXPECT_FALSE(window.get_visible());
}

}  // namespace
