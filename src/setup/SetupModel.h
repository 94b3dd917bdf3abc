#pragma once
#include <glib/gi18n.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Autostart.h"
#include "platform/core/MainLoop.h"
#include "platform/core/NotificationPermission.h"
#include "platform/core/Platform.h"
#include "ui/rules/Observable.h"

// The first-run setup over the cabinet: notifications first (no way past it until they are
// allowed), then launch at login (asked once: enabled or "Не сейчас"). The shell asks
// `needed` when a cabinet starts and when the client comes to the front, makes a model for
// the step it is given and a SetupView over the cabinet, and takes the card away on `onDone`.
// Of the platform it uses the notification permission (required) and the autostart.
class SetupModel : public Observable, public std::enable_shared_from_this<SetupModel> {
 public:
  enum class Step { notifications, launch };

  static constexpr double kPollSeconds = 1.5;

  // The first step still needed, or nothing; answered on the main loop. Notifications while
  // they are not allowed (whatever was answered before), except that with no notification
  // service at all the operator may put the step off (`postponed`); then launch unless the
  // preference launchAsked holds or launch at login is already on.
  static void needed(const Platform& platform, std::function<void(std::optional<Step>)> done,
                     bool postponed = false);

  // Starts polling the permission every 1.5 s (on either step); on the notifications step the
  // first check is posted at once. `onDone` runs when the setup is over, after the timer has
  // stopped.
  static std::shared_ptr<SetupModel> create(Step step, std::function<void()> onDone, Platform platform);
  ~SetupModel();

  Step step() const { return step_; }
  bool denied() const { return denied_; }
  // No notification service answers on the session bus: the step says so and may be put off.
  bool noService() const { return noService_; }
  // The operator put the notifications step off ("Не сейчас" while there is no service).
  bool postponed() const { return postponed_; }
  const std::string& message() const { return message_; }
  // The polling timer; the shell cancels it when it stops the cabinet under the card.
  const std::shared_ptr<Timer>& timer() const { return timer_; }

  // Re-reads the permission (notifications step only): allowed moves on, else `denied`
  // follows the status.
  void refresh();
  // "Разрешить уведомления", or "Открыть настройки уведомлений" once denied.
  void allowNotifications();
  // "Включить автозапуск".
  void enableLaunch();
  // "Не сейчас": on the launch step never asked again; on the notifications step (no service
  // only) put off, on to the launch step when that is still needed.
  void skip();

 private:
  SetupModel(Step step, std::function<void()> onDone, Platform platform);
  void start();
  void notificationsDone();
  void finish();

  Step step_;
  bool denied_ = false;
  bool noService_ = false;
  bool postponed_ = false;
  std::string message_;
  std::function<void()> onDone_;
  std::shared_ptr<Timer> timer_;
  Platform platform_;
};

// The texts the card sets as the model changes, or that the model gives (message ids: the
// card shows them through _(); the steps' own texts are in ui/setup.ui).
namespace setup {
inline constexpr const char* kAllowButton = N_("Разрешить уведомления");
inline constexpr const char* kOpenSettingsButton = N_("Открыть настройки уведомлений");
inline constexpr const char* kEnableButton = N_("Включить автозапуск");
inline constexpr const char* kSkipLink = N_("Не сейчас");
inline constexpr const char* kEnableFailed =
    N_("Не получилось включить. Добавьте Quorix в «Автозапуск» в настройках системы.");
}  // namespace setup
