#pragma once
#include <giomm/menu.h>
#include <giomm/simpleaction.h>
#include <gtkmm/application.h>

#include <functional>
#include <vector>

#include "app/Dialogs.h"
#include "platform/core/Autostart.h"

// The application's menu bar: five menus ("Quorix", "Правка", "Вид", "Окно", "Справка") with
// one section per group between separators, as gtk/menus.ui in the resource bundle lays them
// out; each item an "app." action with its accelerator (<Primary> is Ctrl), made here.
//
// The shell's commands come in through MenuCommands; every action exists whatever is filled
// in, and an empty command does nothing. The items under "need a cabinet" are greyed out while
// there is none (Menubar::setCabinet; at first as `hasCabinet()` answers, an empty
// `hasCabinet` counting as no cabinet), and their commands are called only while
// `hasCabinet()` answers true. The editing items and
// "Свернуть", "Закрыть окно" are carried out here on the window with the keyboard: the
// editing ones reach its focused widget (a web view through its own editing commands, a text
// field through its "text." / "clipboard." / "selection." actions).
struct MenuCommands {
  // Always called.
  std::function<void()> about;            // "О программе Quorix"
  std::function<void()> checkUpdate;      // "Проверить обновления…"
  std::function<void()> toggleLoginItem;  // "Открывать при входе в систему"; sets the mark after
  std::function<void()> logout;           // "Выйти из аккаунта…" (asks first)
  std::function<void()> showDialogs;      // "Диалоги", Shift+Ctrl+0
  // "Быстрый ответ", Shift+Ctrl+R: the popup's reply field for the message it shows, from
  // whichever window of the client has the keyboard (the popup never takes it by itself).
  std::function<void()> quickReply;
  std::function<void()> openSite;         // "Открыть кабинет в браузере"
  std::function<void()> preferences;      // "Настройки…", Ctrl+,
  std::function<void()> shortcuts;        // "Сочетания клавиш", Ctrl+?
  // The platform's own; when empty, hide closes every window of the application and quit
  // ends it.
  std::function<void()> hide;  // "Скрыть Quorix", Ctrl+H
  std::function<void()> quit;  // "Завершить Quorix", Ctrl+Q

  // Need a cabinet.
  std::function<bool()> hasCabinet;
  std::function<void()> lock;       // "Заблокировать (ПИН-код)", Ctrl+L
  std::function<void()> changePin;  // "Сменить ПИН-код…"
  std::function<void()> reload;     // "Обновить", Ctrl+R
  std::function<void()> zoomIn;     // "Крупнее", Ctrl++
  std::function<void()> zoomOut;    // "Мельче", Ctrl+-
  std::function<void()> zoomReset;  // "Обычный размер", Ctrl+0
};

// The action names, without the "app." prefix.
namespace menu {
inline constexpr const char* kAbout = "about";
inline constexpr const char* kCheckUpdate = "check-update";
inline constexpr const char* kLoginItem = "login-item";
inline constexpr const char* kLock = "lock";
inline constexpr const char* kChangePin = "change-pin";
inline constexpr const char* kLogout = "logout";
inline constexpr const char* kHide = "hide";
inline constexpr const char* kQuit = "quit";
inline constexpr const char* kUndo = "undo";
inline constexpr const char* kRedo = "redo";
inline constexpr const char* kCut = "cut";
inline constexpr const char* kCopy = "copy";
inline constexpr const char* kPaste = "paste";
inline constexpr const char* kSelectAll = "select-all";
inline constexpr const char* kReload = "reload";
inline constexpr const char* kZoomIn = "zoom-in";
inline constexpr const char* kZoomOut = "zoom-out";
inline constexpr const char* kZoomReset = "zoom-reset";
inline constexpr const char* kMinimize = "minimize";
inline constexpr const char* kCloseWindow = "close-window";
inline constexpr const char* kShowDialogs = "show-dialogs";
inline constexpr const char* kQuickReply = "quick-reply";
inline constexpr const char* kOpenSite = "open-site";
inline constexpr const char* kPreferences = "preferences";
inline constexpr const char* kShortcuts = "shortcuts";
}  // namespace menu

struct Menubar {
  Glib::RefPtr<Gio::Menu> model;
  // "Открывать при входе в систему": a boolean action whose state is the item's checkmark.
  // Activating it runs toggleLoginItem and leaves the mark alone: the shell sets it from the
  // real status.
  Glib::RefPtr<Gio::SimpleAction> loginItem;

  void setLoginItemChecked(bool on) const;
  bool loginItemChecked() const;

  // The items that need a cabinet: usable only while one runs; locking and changing the PIN
  // not while a PIN is already over it either.
  std::vector<Glib::RefPtr<Gio::SimpleAction>> cabinetItems;  // reload and zoom
  std::vector<Glib::RefPtr<Gio::SimpleAction>> pinItems;      // lock, change PIN
  void setCabinet(bool running, bool pinShown) const;
};

// Adds the actions and accelerators to `app`. The menubar is the one GTK loaded from the
// application's resource path; an application without one gets it from the bundle (GTK wants
// a registered application for that: call it from startup). Call once; the action "app.quit"
// takes the place of any earlier one of that name. `app` owns
// the actions, which refer to it without holding it.
Menubar buildMenu(const Glib::RefPtr<Gtk::Application>& app, MenuCommands commands);

// The question of "Выйти из аккаунта…": "Выйти" (0) signs out, "Отмена" (1) changes nothing.
Alert logoutAlert();

// The command behind "Открывать при входе в систему": turns launch at login off when it is on,
// else on; when that fails, the alert "Не получилось" with the manual way. Either way the
// mark then shows the real status, not the click.
Alert loginItemFailedAlert();
void toggleLoginItem(Autostart& autostart, AlertPresenter& alerts, const Menubar& menubar);
