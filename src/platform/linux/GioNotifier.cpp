/*
 * Builds a GNotification from each post and sends it through the application; without an
 * application the post is dropped.
 */
#include "platform/linux/GioNotifier.h"

#include <giomm/notification.h>

void GioNotifier::post(const Notification& n) {
  if (!app_) return;
  auto notification = Gio::Notification::create(n.title);
  notification->set_body(n.body);
  notification->set_default_action_variant(kAction, Glib::Variant<Glib::ustring>::create(n.route));
  if (n.conversation) g_notification_set_category(notification->gobj(), "im.received");
  app_->send_notification(n.id, notification);
}
