/*
 * Builds the menu bar in two halves that meet only by name: buildMenu registers actions on the
 * application, then assembles a model whose items refer to them, so a click and an accelerator run
 * the same handler. Shell commands come in as callbacks, wrapped or given a default so that an
 * empty one can be activated without harm. The editing and window items instead look up their
 * target window at the moment they run. The returned Menubar keeps hold of the actions whose
 * enabled state or checkmark changes later, and its methods work through those.
 */
#include "app/Menus.h"

#include <giomm/menuitem.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

#include "engine/CabinetEngine.h"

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

// The prefix sends GTK to the application's own actions: "quit" becomes "app.quit" here, while the
// action itself is registered as plain "quit".
Glib::RefPtr<Gio::MenuItem> item(const char* title, const char* action) {
  return Gio::MenuItem::create(title, std::string("app.") + action);
}

Glib::RefPtr<Gio::Menu> section(std::initializer_list<Glib::RefPtr<Gio::MenuItem>> items) {
  auto menu = Gio::Menu::create();
  for (const auto& entry : items) menu->append_item(entry);
  return menu;
}

// The groups go in as unlabelled sections, not submenus, so their items show in the one menu.
Glib::RefPtr<Gio::Menu> sections(std::initializer_list<Glib::RefPtr<Gio::Menu>> parts) {
  auto menu = Gio::Menu::create();
  for (const auto& part : parts) menu->append_section(part);
  return menu;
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
  using namespace menu;
  // The handlers capture a plain pointer because the application owns the actions: a RefPtr inside
  // them would make a cycle and keep the application alive.
  Gtk::Application* raw = app.get();

  // Registers the action under its bare name but its accelerators under the prefixed one. The
  // action is returned for callers that must enable or disable it later.
  auto add = [raw](const char* name, std::function<void()> run, std::vector<Glib::ustring> accels = {}) {
    auto action = Gio::SimpleAction::create(name);
    action->signal_activate().connect([run = std::move(run)](const Glib::VariantBase&) { run(); });
    raw->add_action(action);
    if (!accels.empty()) raw->set_accels_for_action(std::string("app.") + name, accels);
    return action;
  };
  Menubar menubar;
  auto hasCabinet = commands.hasCabinet;
  // Asks `hasCabinet` again at each activation, because the enabled state is only as fresh as the
  // last setCabinet call.
  auto withCabinet = [hasCabinet](std::function<void()> command) -> std::function<void()> {
    return [hasCabinet, command] {
      if (command && hasCabinet && hasCabinet()) command();
    };
  };
  // Only the command names are bound now; the window and its focused widget are found on
  // activation, when the keyboard may have moved.
  auto editing = [raw](Editing e) { return [raw, e] { runEditing(raw, e); }; };

  add(kAbout, orNothing(commands.about));
  add(kCheckUpdate, orNothing(commands.checkUpdate));
  // Made without `add` because it carries a boolean state. It starts unchecked whatever the
  // autostart status is, so the mark needs a setLoginItemChecked call to become true to it.
  auto login = Gio::SimpleAction::create_bool(kLoginItem, false);
  // Connected, the action no longer flips its own state: the mark shows the real status.
  login->signal_activate().connect(
      [run = orNothing(commands.toggleLoginItem)](const Glib::VariantBase&) { run(); });
  raw->add_action(login);
  menubar.pinItems.push_back(add(kLock, withCabinet(commands.lock), {"<Primary>l"}));
  menubar.pinItems.push_back(add(kChangePin, withCabinet(commands.changePin)));
  add(kLogout, orNothing(commands.logout));
  add(kHide,
      commands.hide ? commands.hide
                    : std::function<void()>([raw] {
                        // close() makes the same request as the window's close button, so a window
                        // that handles it may hide and live on.
                        for (Gtk::Window* window : raw->get_windows()) window->close();
                      }),
      {"<Primary>h"});
  // The default ends the main loop without sending the windows a close request.
  add(kQuit, commands.quit ? commands.quit : std::function<void()>([raw] { raw->quit(); }), {"<Primary>q"});

  add(kUndo, editing({"text.undo", WEBKIT_EDITING_COMMAND_UNDO}), {"<Primary>z"});
  add(kRedo, editing({"text.redo", WEBKIT_EDITING_COMMAND_REDO}), {"<Primary><Shift>z"});
  add(kCut, editing({"clipboard.cut", WEBKIT_EDITING_COMMAND_CUT}), {"<Primary>x"});
  add(kCopy, editing({"clipboard.copy", WEBKIT_EDITING_COMMAND_COPY}), {"<Primary>c"});
  add(kPaste, editing({"clipboard.paste", WEBKIT_EDITING_COMMAND_PASTE}), {"<Primary>v"});
  add(kSelectAll, editing({"selection.select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL}), {"<Primary>a"});

  auto& cabinetItems = menubar.cabinetItems;
  cabinetItems.push_back(add(kReload, withCabinet(commands.reload), {"<Primary>r"}));
  // "+" needs Shift on most layouts; Ctrl+= and the keypad do the same.
  cabinetItems.push_back(
      add(kZoomIn, withCabinet(commands.zoomIn), {"<Primary>plus", "<Primary>equal", "<Primary>KP_Add"}));
  cabinetItems.push_back(add(kZoomOut, withCabinet(commands.zoomOut), {"<Primary>minus", "<Primary>KP_Subtract"}));
  cabinetItems.push_back(add(kZoomReset, withCabinet(commands.zoomReset), {"<Primary>0", "<Primary>KP_0"}));

  add(kMinimize, [raw] {
    if (Gtk::Window* window = focusedWindow(raw)) window->minimize();
  }, {"<Primary>m"});
  add(kCloseWindow, [raw] {
    if (Gtk::Window* window = focusedWindow(raw)) window->close();
  }, {"<Primary>w"});
  // Shift+0 gives ")" on the usual layouts, and GTK matches the shifted key.
  add(kShowDialogs, orNothing(commands.showDialogs), {"<Primary><Shift>0", "<Primary>parenright"});
  // Not Ctrl+R with Shift ignored: GTK takes the exact match over the reload's.
  add(kQuickReply, orNothing(commands.quickReply), {"<Primary><Shift>r"});
  add(kOpenSite, orNothing(commands.openSite));

  // Items hold action names only. GTK shows an item greyed out when no action of that name is
  // registered, so both sides use the same constants.
  auto bar = Gio::Menu::create();
  bar->append_submenu("Quorix", sections({
                                    section({item("О программе Quorix", kAbout),
                                             item("Проверить обновления…", kCheckUpdate)}),
                                    section({item("Открывать при входе в систему", kLoginItem),
                                             item("Заблокировать (ПИН-код)", kLock),
                                             item("Сменить ПИН-код…", kChangePin),
                                             item("Выйти из аккаунта…", kLogout)}),
                                    section({item("Скрыть Quorix", kHide), item("Завершить Quorix", kQuit)}),
                                }));
  bar->append_submenu("Правка", sections({
                                    section({item("Отменить", kUndo), item("Повторить", kRedo)}),
                                    section({item("Вырезать", kCut), item("Скопировать", kCopy),
                                             item("Вставить", kPaste), item("Выбрать всё", kSelectAll)}),
                                }));
  bar->append_submenu("Вид", sections({
                                 section({item("Обновить", kReload)}),
                                 section({item("Крупнее", kZoomIn), item("Мельче", kZoomOut),
                                          item("Обычный размер", kZoomReset)}),
                             }));
  bar->append_submenu("Окно", sections({section({item("Свернуть", kMinimize), item("Закрыть окно", kCloseWindow),
                                                 item("Диалоги", kShowDialogs),
                                                 item("Быстрый ответ", kQuickReply)})}));
  bar->append_submenu("Справка", sections({section({item("Открыть кабинет в браузере", kOpenSite)})}));
  // GTK takes a menu bar only from a registered application (the shell's is, from startup on).
  if (app->is_registered()) app->set_menubar(bar);
  // Kept even when the application was not registered and did not take the bar.
  menubar.model = bar;
  menubar.loginItem = login;
  // Comes last because it walks both item lists, which must be filled by now; no PIN is taken to
  // be up at the start.
  menubar.setCabinet(hasCabinet && hasCabinet(), false);
  return menubar;
}

Alert logoutAlert() {
  return {"Выйти из аккаунта на этом компьютере?", "Диалоги перестанут приходить в программу. Войти снова — по коду из письма.",
          {"Выйти", "Отмена"}};
}

Alert loginItemFailedAlert() {
  return {"Не получилось", "Включите Quorix вручную: добавьте его в «Автозапуск» в настройках системы.", {}};
}

// The status is read twice: once to choose the direction, once after the attempt for the mark. If
// enabled() is false, enable() fails and enabled() is still false, the mark stays off and the
// alert appears.
void toggleLoginItem(Autostart& autostart, AlertPresenter& alerts, const Menubar& menubar) {
  bool changed = autostart.enabled() ? autostart.disable() : autostart.enable();
  menubar.setLoginItemChecked(autostart.enabled());
  if (!changed) alerts.present(loginItemFailedAlert(), [](int) {});
}
