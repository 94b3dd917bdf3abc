#pragma once
#include <giomm/application.h>

#include "platform/core/Notifier.h"

// GNotification through the application: the daemon gets the application id, the id replaces,
// and the default action "app.open-route" carries the route back. Used where no notification
// service answers on the session bus itself (a portal may still take these).
class GioNotifier : public Notifier {
 public:
  static constexpr const char* kAction = "app.open-route";
  explicit GioNotifier(Glib::RefPtr<Gio::Application> app) : app_(std::move(app)) {}
  void post(const Notification& notification) override;

 private:
  Glib::RefPtr<Gio::Application> app_;
};
