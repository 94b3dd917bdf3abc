#pragma once
#include <glib/gi18n.h>
#include <gtkmm/application.h>

#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alerts/rules/AlertRules.h"
#include "alerts/rules/AlertSettings.h"
#include "cabinet/CabinetDelegate.h"
#include "chat/IncomingMessage.h"

class Cabinet;
class DoNotDisturb;
class LauncherBadge;
class MainWindow;
class Timer;
class Notifier;
class Popup;
class StatusIcon;

// Where the cabinet's alerts go while the operator is not looking at it: the popup, the log
// the self-test reports, the window's attention hint and a system notification; the counts on
// the launcher and the status icon; the chime; and back from a notification (a click,
// «Ответить», a reply typed in it) to the cabinet. While the desktop asks for quiet, the chime
// and the popup are held; the notification and the count go on. It hears the cabinets itself.
class AlertRouter : public CabinetAlerts, public std::enable_shared_from_this<AlertRouter> {
 public:
  struct Links {
    std::shared_ptr<Notifier> notifier;  // null: no notifications
    std::shared_ptr<LauncherBadge> badge;  // null: no launcher count
    std::shared_ptr<DoNotDisturb> quiet;   // null: never quiet
    std::shared_ptr<StatusIcon> statusIcon;  // null: no counts beside the icon
    // Null: the window and the popup as the window system shows them.
    std::function<alerts::Foreground()> foreground;
    std::function<Cabinet*()> cabinet;  // the running cabinet, or null
    std::function<bool()> locked;           // a PIN is over the cabinet: no popup
    std::function<void(double volume)> chime;  // null: silent
    // What the operator chose in «Настройки», read at each alert; null: nothing chosen.
    std::function<alerts::AlertSettings()> settings;
    // The local time, for the quiet hours; null: the clock's.
    std::function<std::tm()> localTime;
  };

  // `window` must outlive the router. With `app`, a notification's click comes back through
  // its action "open-route" too (notifications sent through the application).
  static std::shared_ptr<AlertRouter> create(Glib::RefPtr<Gtk::Application> app, MainWindow& window, Links links);
  ~AlertRouter() override;
  AlertRouter(const AlertRouter&) = delete;
  AlertRouter& operator=(const AlertRouter&) = delete;

  // From now on what `cabinet`'s page reports for the alerts comes here, its sound too.
  void listen(Cabinet& cabinet);

  void notify(const std::string& title, const std::string& body, const std::string& route,
              const std::optional<IncomingMessage>& message) override;
  // The page's "sound": the chime, unless the desktop asks for quiet.
  void sound();
  // The service ended the session: while the operator is not looking, one notification that
  // says so with the sign-in screen's note; its click brings the window.
  void sessionEnded(const std::string& note);
  void badge(long long count) override;
  void counts(long long unread, long long inbox) override;
  // Takes the counts off the launcher and the status icon.
  void clearBadge();
  void actionResult(const std::string& req, bool ok, const std::optional<std::string>& message) override;
  // A notification was clicked: the window to the front, the route in the cabinet.
  void open(const std::optional<std::string>& route);
  // Takes the popup off the screen and forgets its message and those waiting.
  void hidePopup();
  alerts::Foreground foreground() const;
  // The desktop asks for quiet now.
  bool quiet() const;
  alerts::AlertSettings settings() const;
  alerts::AlertPlan plan() const;
  // A popup held for the quiet hours comes out once they are over.
  void releaseAfterQuietHours();

  const std::optional<std::string>& badgeLabel() const { return badge_; }
  // The latest kNotifiedKept alert lines, oldest first.
  static constexpr size_t kNotifiedKept = 100;
  const std::vector<std::string>& notified() const { return notified_; }
  Popup& popup() { return *popup_; }

  static constexpr const char* kSessionEndedId = "session";
  static constexpr const char* kSessionEndedTitle = N_("Сеанс завершён");

 private:
  AlertRouter(MainWindow& window, Links links);
  void connectPopup();
  void connectNotifier();
  void connectQuiet();
  void addOpenRoute(const Glib::RefPtr<Gtk::Application>& app);
  Cabinet* cabinet() const { return links_.cabinet ? links_.cabinet() : nullptr; }
  bool locked() const { return links_.locked && links_.locked(); }
  // Takes the conversation: the window forward, the page told "answer".
  void answer(const IncomingMessage& message);
  void reply(const IncomingMessage& message, const std::string& text, bool fromPopup);

  MainWindow& window_;
  Links links_;
  std::shared_ptr<Popup> popup_;
  std::optional<std::string> badge_;
  std::vector<std::string> notified_;
  // The message of each notification still on the desktop, by notification id.
  std::map<std::string, IncomingMessage> posted_;
  // Replies handed to the page, oldest first: from the popup, or typed in a notification
  // (with what was typed). The page answers each with one result.
  struct PendingReply {
    std::optional<IncomingMessage> message;  // absent: the popup's
    std::string text;
  };
  std::deque<PendingReply> replies_;
  std::shared_ptr<Timer> quietHoursEnd_;
};
