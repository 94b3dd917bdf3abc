// The «Настройки» window over a model whose values live in a map: each control shows what is
// stored, a change is stored at once, and every control is named for a screen reader.
#include <gtest/gtest.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/switch.h>

#include <map>
#include <set>

#include "app/rules/LockWatch.h"
#include "platform/core/DesktopLock.h"
#include "settings/ShortcutsWindow.h"
#include "store/Prefs.h"
#include "support/ManualLoop.h"
#include "settings/SettingsWindow.h"
#include "store/PrefKeys.h"
#include "support/FakeBiometrics.h"
#include "support/Pump.h"
#include "ui/Style.h"

namespace {

using nlohmann::json;
namespace keys = prefs::keys;

// The callbacks that storage() hands out capture `this`, so this object must stay where it is,
// neither moved nor destroyed, for as long as a model built on them is in use.
struct MapStorage {
  std::map<std::string, json> values;
  SettingsModel::Storage storage() {
    return {[this](const std::string& key) -> std::optional<json> {
              auto it = values.find(key);
              return it == values.end() ? std::nullopt : std::optional<json>(it->second);
            },
            [this](const std::string& key, const json& value) {
              // A null value removes the key instead of storing null, so the next read gives
              // nullopt and the setting counts as absent again.
              if (value.is_null())
                values.erase(key);
              else
                values[key] = value;
              return true;
            }};
  }
};

// Every widget under `root` of the GTK type `type`.
std::vector<GtkWidget*> allOf(GtkWidget* root, GType type) {
  // Walks depth first and puts a widget before its descendants, so the result is in tree order and
  // may include `root` itself. Going through GTK's own child list also reaches the inner widgets
  // of composite controls.
  std::vector<GtkWidget*> found;
  if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) found.push_back(root);
  for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child)) {
    auto below = allOf(child, type);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

// A widget's id in the template; each control is labelled by the label "<id>-label".
std::string idOf(GtkWidget* widget) {
  // GTK returns null for a widget that got no id from a template; that becomes an empty string,
  // which no lookup by id matches.
  const char* id = gtk_buildable_get_buildable_id(GTK_BUILDABLE(widget));
  return id ? id : "";
}

class SettingsWindowTest : public testing::Test {
 protected:
  // Can be called more than once in a test: the model is built anew each time over the same
  // `stored`, so earlier changes carry over. The ASSERT below leaves just this function when it
  // fails, not the test that called it.
  void open(SettingsWindow::Links links = {}) {
    ui::installStyle();
    if (!links.email) links.email = [] { return std::string("operator@example.com"); };
    // Replaces whatever callback the caller passed in, while `email` is filled in only when the
    // caller left it empty.
    links.changed = [this] { ++changes; };
    model = std::make_shared<SettingsModel>(stored.storage());
    window = std::make_unique<SettingsWindow>(model, std::move(links));
    window->present();
    ASSERT_TRUE(pumpUntil([&] { return window->get_mapped(); }));
    // Lets work queued by showing the window finish, so that it is not mistaken later for the
    // result of a test's own action.
    pumpPending();
  }
  Gtk::Switch& toggle(const char* id) {
    for (GtkWidget* w : allOf(GTK_WIDGET(window->gobj()), GTK_TYPE_SWITCH))
      if (idOf(w) == id) return *Glib::wrap(GTK_SWITCH(w));
    ADD_FAILURE() << "no switch " << id;
    // A reference has to refer to something, so a missing switch ends the test by exception once
    // the failure is recorded.
    throw std::runtime_error(id);
  }

  // Declared before the model and the window, so it is destroyed after them; the model's callbacks
  // point into it.
  MapStorage stored;
  std::shared_ptr<SettingsModel> model;
  std::unique_ptr<SettingsWindow> window;
  int changes = 0;
};

TEST_F(SettingsWindowTest, ShowsWhatIsStoredAndStoresEachChangeAtOnce) {
  // Just two keys are present. The chime has no entry and is still expected on, which checks its
  // default, while the popup's stored false has to win.
  stored.values = {{keys::kPopup, false}, {keys::kLockAfterIdle, 30}};
  open();
  EXPECT_TRUE(toggle("chime").get_active());
  EXPECT_FALSE(toggle("popup").get_active());
  EXPECT_TRUE(toggle("with-desktop").get_active()) << "absent: locks with the desktop, as without settings";
  // Filling the controls must not pass for the operator's edit, or opening the window would report
  // changes nobody made.
  EXPECT_EQ(changes, 0) << "showing the values stored something";

  // Setting the property from code raises the same notification as a click, so the window's
  // handling of a change is what runs here.
  toggle("chime").set_active(false);
  toggle("message-text").set_active(false);
  toggle("quiet").set_active(true);
  pumpPending();
  EXPECT_EQ(stored.values[keys::kChime], json(false));
  EXPECT_EQ(stored.values[keys::kMessageText], json(false));
  // One switch writes two keys: quiet hours from 22 to 8, a range that runs past midnight.
  EXPECT_EQ(stored.values[keys::kQuietFrom], json(22)) << "the schedule starts from its shown hours";
  EXPECT_EQ(stored.values[keys::kQuietTo], json(8));
  // A lower bound, because three switches were moved but the quiet one writes two keys and may
  // report more than once.
  EXPECT_GE(changes, 3);

  // Written from outside (quorix-defaults): shown when the window comes back.
  stored.values[keys::kChime] = true;
  // Nobody tells the model about the edit to the map. The switch was last set to false, so finding
  // it on proves that showing the window again reads the storage anew.
  window->hide();
  window->present();
  pumpPending();
  EXPECT_TRUE(toggle("chime").get_active());
}

TEST_F(SettingsWindowTest, TheFingerprintRowOnlyWhereAReaderIsSetUp) {
  for (bool available : {false, true}) {
    SCOPED_TRACE(available ? "a reader" : "none");
    auto reader = std::make_shared<FakeBiometrics>(available);
    open({.fingerprint = reader});
    // The row can be hidden at either of two levels above the switch, so both flags are combined:
    // with a reader both must be visible, without one at least one must be off.
    EXPECT_EQ(toggle("fingerprint").get_parent()->get_parent()->get_visible() &&
                  toggle("fingerprint").get_parent()->get_visible(),
              available);
    window.reset();
  }
}

TEST_F(SettingsWindowTest, EveryControlHasANameAndEscapeCloses) {
  open();
  // A new control of one of these types fails this test until it has a template id and a label
  // with the matching "-label" id.
  for (GType type : {GTK_TYPE_SWITCH, GTK_TYPE_DROP_DOWN, GTK_TYPE_SPIN_BUTTON, GTK_TYPE_SCALE}) {
    for (GtkWidget* control : allOf(GTK_WIDGET(window->gobj()), type)) {
      const std::string id = idOf(control);
      SCOPED_TRACE(id);
      EXPECT_FALSE(id.empty());
      // The label it is named by is there and says something.
      GtkWidget* label = nullptr;
      for (GtkWidget* l : allOf(GTK_WIDGET(window->gobj()), GTK_TYPE_LABEL))
        if (idOf(l) == id + "-label") label = l;
      ASSERT_NE(label, nullptr);
      EXPECT_STRNE(gtk_label_get_text(GTK_LABEL(label)), "");
    }
  }
  // The close request must leave the window object alive, since the same object is asked for its
  // visibility next and can be presented again.
  window->close();
  pumpPending();
  EXPECT_FALSE(window->get_visible()) << "closing hides the window, to be shown again";
}

}  // namespace

namespace {

// Every shortcut the shortcuts window lists, as "title=accelerator".
std::set<std::string> listed(GtkWidget* root) {
  // Being a set, it folds identical title and accelerator pairs into one, so its size counts
  // distinct entries.
  std::set<std::string> found;
  for (GtkWidget* w : allOf(root, GTK_TYPE_SHORTCUTS_SHORTCUT)) {
    gchar *title = nullptr, *accel = nullptr;
    // String properties come back as fresh copies owned by the caller, hence both g_free calls. An
    // unset one is null and is listed as empty text.
    g_object_get(w, "title", &title, "accelerator", &accel, nullptr);
    found.insert(std::string(title ? title : "") + "=" + (accel ? accel : ""));
    g_free(title);
    g_free(accel);
  }
  return found;
}

TEST(ShortcutsWindowTest, ListsTheMenusAndThePopupsShortcuts) {
  ui::installStyle();
  auto window = makeShortcutsWindow(nullptr);
  window->present();
  pumpUntil([&] { return window->get_mapped(); });
  const auto shown = listed(GTK_WIDGET(window->gobj()));
  for (const char* expected : {"Заблокировать (ПИН-код)=<Primary>l", "Обновить=<Primary>r", "Настройки=<Primary>comma",
                               "Быстрый ответ=<Primary><Shift>r", "Сочетания клавиш=<Primary>question",
                               "Завершить Quorix=<Primary>q"})
    EXPECT_TRUE(shown.count(expected)) << expected;
  // A floor besides the six entries named above, so the list can grow without touching this test
  // but cannot shrink unnoticed.
  EXPECT_GE(shown.size(), 20u);
}

}  // namespace

namespace {

// A desktop that never locks by itself and says how long it has been left alone.
class IdleDesktop : public DesktopLock {
 public:
  std::optional<double> idle;
  // Drops the callback, so a lock in this test can come from idle time alone.
  void watch(std::function<void(Cause)>) override {}
  void idleSeconds(std::function<void(std::optional<double>)> done) override {
    // Answers from a later turn of the loop, not inside the call, and with the idle time as it was
    // when asked: changing `idle` afterwards does not alter an answer already queued.
    MainLoop::current().post([done = std::move(done), idle = idle] { done(idle); });
  }
};

// The idle lock chosen in the window holds from the watch's next look, without a restart.
TEST(SettingsIdleLockTest, TheChosenTimeLocksOnTheManualClock) {
  // Installed before the watch and the window exist, so that the timers they start run on the
  // clock this test moves.
  auto loop = ManualLoop::install();
  ui::installStyle();
  // This test uses the real preferences, so a value left there by an earlier run would spoil the
  // first check.
  prefs::domain().remove(keys::kLockAfterIdle);
  auto desktop = std::make_shared<IdleDesktop>();
  int locks = 0;
  // The limit is passed as a function that reads the preferences when called, which is how a
  // choice made later reaches a watch already running.
  auto watch = shell::LockWatch::create(
      desktop, [] { return prefs::domain().integer(keys::kLockAfterIdle); }, [&] { ++locks; });
  auto model = std::make_shared<SettingsModel>(SettingsModel::storageOf(prefs::domain()));
  SettingsWindow window(model, {});
  window.present();
  pumpUntil([&] { return window.get_mapped(); });

  // Six minutes would already exceed the five chosen below, so what holds the lock back here is
  // the absent setting and not too short a wait.
  desktop->idle = 6 * 60;
  loop->advance(shell::LockWatch::kCheckSeconds * 2);
  EXPECT_EQ(locks, 0) << "«Никогда» locked";

  Gtk::DropDown* idle = nullptr;
  for (GtkWidget* w : allOf(GTK_WIDGET(window.gobj()), GTK_TYPE_DROP_DOWN))
    if (idOf(w) == "idle") idle = Glib::wrap(GTK_DROP_DOWN(w));
  ASSERT_TRUE(idle);
  // The choice goes by position in the list: index 1 must store the number 5, in minutes.
  idle->set_selected(1);  // «Через 5 минут»
  EXPECT_EQ(prefs::domain().integer(keys::kLockAfterIdle), 5);
  desktop->idle = 4 * 60;
  loop->advance(shell::LockWatch::kCheckSeconds);
  EXPECT_EQ(locks, 0) << "locked before the time";
  // Just past the limit: 5 * 60 + 1 is 301 seconds against 300, where the look before saw 240. One
  // more look gives exactly one lock.
  desktop->idle = 5 * 60 + 1;
  loop->advance(shell::LockWatch::kCheckSeconds);
  EXPECT_EQ(locks, 1);
  window.hide();
  prefs::domain().remove(keys::kLockAfterIdle);
}

}  // namespace
