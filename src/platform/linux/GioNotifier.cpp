#include "platform/linux/GioNotifier.h"

#include <giomm/notification.h>

void GioNotifier::post(const std::string& id, const std::string& title, const std::string& body,
                       const std::string& route) {
  if (!app_) return;
  auto notification = Gio::Notification::create(title);
  notification->set_body(body);
  notification->set_default_action_variant(kAction, Glib::Variant<Glib::ustring>::create(route));
  app_->send_notification(id, notification);
}
