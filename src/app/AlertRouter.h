#pragma once
#include <gtkmm/application.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alerts/rules/AlertRules.h"
#include "chat/IncomingMessage.h"

class CabinetView;
class LauncherBadge;
class MainWindow;
class Notifier;
class Popup;

// Where the cabinet's alerts go while the operator is not looking at it: the popup, the log
// the self-test reports, the window's attention hint and a system notification; the count on
// the launcher icon; and back from a notification's click to the cabinet.
class AlertRouter : public std::enable_shared_from_this<AlertRouter> {
 public:
  struct Links {
    std::shared_ptr<Notifier> notifier;  // null: no notifications
    std::shared_ptr<LauncherBadge> badge;  // null: no launcher count
    // Null: the window and the popup as the window system shows them.
    std::function<alerts::Foreground()> foreground;
    std::function<CabinetView*()> cabinet;  // the running cabinet, or null
    std::function<bool()> locked;           // a PIN is over the cabinet: no popup
  };

  // `window` must outlive the router. With `app`, a notification's click comes back through
  // its action "open-route".
  static std::shared_ptr<AlertRouter> create(Glib::RefPtr<Gtk::Application> app, MainWindow& window, Links links);
  ~AlertRouter();
  AlertRouter(const AlertRouter&) = delete;
  AlertRouter& operator=(const AlertRouter&) = delete;

  void notify(const std::string& title, const std::string& body, const std::string& route,
              const std::optional<IncomingMessage>& message);
  void badge(long long count);
  // Takes the count off the launcher icon.
  void clearBadge();
  void actionResult(const std::string& req, bool ok, const std::optional<std::string>& message);
  // A notification was clicked: the window to the front, the route in the cabinet.
  void open(const std::optional<std::string>& route);
  // Takes the popup off the screen and forgets its message.
  void hidePopup();
  alerts::Foreground foreground() const;

  const std::optional<std::string>& badgeLabel() const { return badge_; }
  const std::vector<std::string>& notified() const { return notified_; }
  Popup& popup() { return *popup_; }

 private:
  AlertRouter(MainWindow& window, Links links);
  void connectPopup();
  void addOpenRoute(const Glib::RefPtr<Gtk::Application>& app);
  CabinetView* cabinet() const { return links_.cabinet ? links_.cabinet() : nullptr; }

  MainWindow& window_;
  Links links_;
  std::shared_ptr<Popup> popup_;
  std::optional<std::string> badge_;
  std::vector<std::string> notified_;
};
