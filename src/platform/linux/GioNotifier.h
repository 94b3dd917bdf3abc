#pragma once
#include <giomm/application.h>

#include "platform/core/Notifier.h"

// GNotification through the application: the daemon gets the application id, the id replaces,
// and the default action "app.open-route" carries the route back.
class GioNotifier : public Notifier {
 public:
  static constexpr const char* kAction = "app.open-route";
  explicit GioNotifier(Glib::RefPtr<Gio::Application> app) : app_(std::move(app)) {}
  void post(const std::string& id, const std::string& title, const std::string& body,
            const std::string& route) override;

 private:
  Glib::RefPtr<Gio::Application> app_;
};
