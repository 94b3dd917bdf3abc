#include "app/Menus.h"

#include <glib/gi18n.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

#include "engine/CabinetEngine.h"
#include "ui/Template.h"

namespace {

// What an editing item asks of the focused widget: a text field's own action, or the web
// view's editing command.
struct Editing {
  // The fallback, activated on the focused widget when the web engine did not take the command.
  const char* widgetAction;
  const char* webCommand;
};

// The window with the keyboard, else the one that had it last. GTK's "active window" alone is
// the window that joined the application last when none has the keyboard (the popup, say).
Gtk::Window* focusedWindow(Gtk::Application* app) {
  // With no active window the last line may still return null, when the application has no
  // windows, so callers test for it.
  for (Gtk::Window* window : app->get_windows())
    if (window->is_active()) return window;
  return app->get_active_window();
}

// The engine is offered the focused widget first. Only when it is not loaded, or edit() returns
// false, does the widget's own action run; with no window or no focus nothing happens.
void runEditing(Gtk::Application* app, Editing editing) {
  Gtk::Window* window = focusedWindow(app);
  if (!window) return;
  GtkWidget* focus = gtk_window_get_focus(window->gobj());
  if (!focus) return;
  // No web view before the engine is there.
  if (CabinetEngine* engine = CabinetEngine::loaded(); engine && engine->edit(focus, editing.webCommand)) return;
  // GTK looks for the action on the widget and then on its ancestors. When none of them has it,
  // the call just returns false and the keystroke has no effect.
  gtk_widget_activate_action(focus, editing.widgetAction, nullptr);
}

// Calling an empty std::function throws std::bad_function_call, so a missing command becomes a
// callable that does nothing.
std::function<void()> orNothing(std::function<void()> command) {
  return command ? std::move(command) : [] {};
}

Glib::RefPtr<Gio::SimpleAction> addAction(Gtk::Application* app, const char* name, std::function<void()> run,
                                          std::vector<Glib::ustring> accels = {}) {
  auto action = Gio::SimpleAction::create(name);
  action->signal_activate().connect([run = std::move(run)](const Glib::VariantBase&) { run(); });
  app->add_action(action);
  if (!accels.empty()) app->set_accels_for_action(std::string("app.") + name, accels);
  return action;
}

// The editing items, carried out on the focused widget.
void addEditingActions(Gtk::Application* app) {
  using namespace menu;
  auto add = [app](const char* name, Editing editing, Glib::ustring accel) {
    addAction(app, name, [app, editing] { runEditing(app, editing); }, {accel});
  };
  add(kUndo, {"text.undo", WEBKIT_EDITING_COMMAND_UNDO}, "<Primary>z");
  add(kRedo, {"text.redo", WEBKIT_EDITING_COMMAND_REDO}, "<Primary><Shift>z");
  add(kCut, {"clipboard.cut", WEBKIT_EDITING_COMMAND_CUT}, "<Primary>x");
  add(kCopy, {"clipboard.copy", WEBKIT_EDITING_COMMAND_COPY}, "<Primary>c");
  add(kPaste, {"clipboard.paste", WEBKIT_EDITING_COMMAND_PASTE}, "<Primary>v");
  add(kSelectAll, {"selection.select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL}, "<Primary>a");
}

// A command that needs a cabinet runs only while there is one.
std::function<void()> withCabinet(const MenuCommands& commands, std::function<void()> command) {
  return [hasCabinet = commands.hasCabinet, command] {
    if (command && hasCabinet && hasCabinet()) command();
  };
}

// The "Quorix" menu's; the login item's action is returned, locking and changing the PIN go
// into `pinItems`.
Glib::RefPtr<Gio::SimpleAction> addShellActions(Gtk::Application* app, const MenuCommands& commands,
                                                std::vector<Glib::RefPtr<Gio::SimpleAction>>& pinItems) {
  using namespace menu;
  addAction(app, kAbout, orNothing(commands.about));
  addAction(app, kCheckUpdate, orNothing(commands.checkUpdate));
  addAction(app, kPreferences, orNothing(commands.preferences), {"<Primary>comma"});
  auto login = Gio::SimpleAction::create_bool(kLoginItem, false);
  // Connected, the action no longer flips its own state: the mark shows the real status.
  login->signal_activate().connect(
      [run = orNothing(commands.toggleLoginItem)](const Glib::VariantBase&) { run(); });
  app->add_action(login);
  pinItems.push_back(addAction(app, kLock, withCabinet(commands, commands.lock), {"<Primary>l"}));
  pinItems.push_back(addAction(app, kChangePin, withCabinet(commands, commands.changePin)));
  addAction(app, kLogout, orNothing(commands.logout));
  addAction(app, kHide,
            commands.hide ? commands.hide
                          : std::function<void()>([app] {
                              for (Gtk::Window* window : app->get_windows()) window->close();
                            }),
            {"<Primary>h"});
  addAction(app, kQuit, commands.quit ? commands.quit : std::function<void()>([app] { app->quit(); }), {"<Primary>q"});
  return login;
}

// The "Вид" menu's, which need a cabinet.
std::vector<Glib::RefPtr<Gio::SimpleAction>> addViewActions(Gtk::Application* app, const MenuCommands& commands) {
  using namespace menu;
  return {
      addAction(app, kReload, withCabinet(commands, commands.reload), {"<Primary>r"}),
      // "+" needs Shift on most layouts; Ctrl+= and the keypad do the same.
      addAction(app, kZoomIn, withCabinet(commands, commands.zoomIn),
                {"<Primary>plus", "<Primary>equal", "<Primary>KP_Add"}),
      addAction(app, kZoomOut, withCabinet(commands, commands.zoomOut), {"<Primary>minus", "<Primary>KP_Subtract"}),
      addAction(app, kZoomReset, withCabinet(commands, commands.zoomReset), {"<Primary>0", "<Primary>KP_0"}),
  };
}

// The "Окно" and "Справка" menus': minimizing and closing act on the window with the keyboard.
void addWindowActions(Gtk::Application* app, const MenuCommands& commands) {
  using namespace menu;
  addAction(app, kMinimize, [app] {
    if (Gtk::Window* window = focusedWindow(app)) window->minimize();
  }, {"<Primary>m"});
  addAction(app, kCloseWindow, [app] {
    if (Gtk::Window* window = focusedWindow(app)) window->close();
  }, {"<Primary>w"});
  // Shift+0 gives ")" on the usual layouts, and GTK matches the shifted key.
  addAction(app, kShowDialogs, orNothing(commands.showDialogs), {"<Primary><Shift>0", "<Primary>parenright"});
  // Not Ctrl+R with Shift ignored: GTK takes the exact match over the reload's.
  addAction(app, kQuickReply, orNothing(commands.quickReply), {"<Primary><Shift>r"});
  addAction(app, kOpenSite, orNothing(commands.openSite));
  addAction(app, kShortcuts, orNothing(commands.shortcuts), {"<Primary>question"});
}

}  // namespace

// Changing the state does not emit the activate signal, so setting the mark cannot run the toggle
// command again.
void Menubar::setLoginItemChecked(bool on) const {
  if (loginItem) loginItem->change_state(Glib::Variant<bool>::create(on));
}

bool Menubar::loginItemChecked() const {
  if (!loginItem) return false;
  bool on = false;
  loginItem->get_state(on);
  return on;
}

// With `running` and `pinShown` both true, reload and zoom stay usable while lock and change PIN
// are disabled; with `running` false both groups are disabled. A disabled action ignores its
// accelerator too.
void Menubar::setCabinet(bool running, bool pinShown) const {
  for (const auto& action : cabinetItems) action->set_enabled(running);
  for (const auto& action : pinItems) action->set_enabled(running && !pinShown);
}

Menubar buildMenu(const Glib::RefPtr<Gtk::Application>& app, MenuCommands commands) {
  Gtk::Application* raw = app.get();
  Menubar menubar;
  menubar.loginItem = addShellActions(raw, commands, menubar.pinItems);
  addEditingActions(raw);
  menubar.cabinetItems = addViewActions(raw, commands);
  addWindowActions(raw, commands);

  // The bar GTK loaded with the application from its resource path; an application of
  // another id (the tests') gets the same file here.
  auto bar = std::dynamic_pointer_cast<Gio::Menu>(app->get_menubar());
  if (!bar) {
    bar = ui::Template("gtk/menus.ui").object<Gio::Menu>("menubar");
    // GTK takes a menu bar only from a registered application (the shell's is, from startup on).
    if (app->is_registered()) app->set_menubar(bar);
  }
  menubar.model = bar;
  menubar.setCabinet(commands.hasCabinet && commands.hasCabinet(), false);
  return menubar;
}

Alert logoutAlert() {
  return {_("Выйти из аккаунта на этом компьютере?"), _("Диалоги перестанут приходить в программу. Войти снова — по коду из письма."),
          {_("Выйти"), _("Отмена")}};
}

Alert loginItemFailedAlert() {
  return {_("Не получилось"), _("Включите Quorix вручную: добавьте его в «Автозапуск» в настройках системы."), {}};
}

// The status is read twice: once to choose the direction, once after the attempt for the mark. If
// enabled() is false, enable() fails and enabled() is still false, the mark stays off and the
// alert appears.
void toggleLoginItem(Autostart& autostart, AlertPresenter& alerts, const Menubar& menubar) {
  bool changed = autostart.enabled() ? autostart.disable() : autostart.enable();
  menubar.setLoginItemChecked(autostart.enabled());
  if (!changed) alerts.present(loginItemFailedAlert(), [](int) {});
}
