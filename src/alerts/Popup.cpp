#include "alerts/Popup.h"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <gtkmm/gesturedrag.h>

#include "alerts/PopupView.h"
#include "platform/core/Guard.h"
#include "platform/core/MainLoop.h"
#include "platform/core/WindowSystem.h"
#include "ui/Accessible.h"
#include "ui/Template.h"

// The object must be owned by a shared_ptr, because the callbacks below are built from
// weak_from_this().
std::shared_ptr<Popup> Popup::create() { return std::shared_ptr<Popup>(new Popup()); }

Popup::~Popup() {
  if (typingTimer_) typingTimer_->cancel();
  if (hideTimer_) hideTimer_->cancel();
}

void Popup::make() {
  ui::Template parts("ui/popup.ui");
  panel_.reset(&parts.get<Gtk::Window>("panel"));
  panel_->set_default_size(kWidth, kHeight);
  view_ = &parts.derived<PopupView>("view", model_, guarded(weak_from_this(), &Popup::openQuick));

  // Dragging the card moves the panel, until the next message puts it back in the corner.
  auto drag = Gtk::GestureDrag::create();
  drag->signal_drag_begin().connect([this, gesture = drag.get()](double x, double y) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(panel_->gobj()));
    if (!surface || !GDK_IS_TOPLEVEL(surface)) return;
    gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), gesture->get_device()->gobj(),
                            static_cast<int>(gesture->get_current_button()), x, y, gesture->get_current_event_time());
  });
  view_->add_controller(drag);

  gtk_widget_realize(GTK_WIDGET(panel_->gobj()));
  WindowSystem::current().makeFloatingPanel(*panel_);
}

std::optional<std::pair<int, int>> Popup::place() {
  if (!panel_) return std::nullopt;
  auto area = WindowSystem::current().workArea(anchor);
  if (!area) return std::nullopt;
  const int height = model_.quick() ? kQuickHeight : kHeight;
  panel_->set_default_size(kWidth, height);
  panel_->set_size_request(kWidth, height);
  const int x = area->x + area->width - kWidth - kMargin, y = area->y + area->height - height - kMargin;
  WindowSystem::current().moveTo(*panel_, x, y);
  return std::pair{x, y};
}

void Popup::prepare() {
  if (!panel_) make();
}

void Popup::present() {
  if (!panel_) make();
  if (hideTimer_) hideTimer_->cancel();
  panel_->set_opacity(1);
  // Shown without the keyboard: whatever the operator types elsewhere keeps it. No control of
  // the card claims the focus either, or a screen reader would say the operator is on it.
  if (auto at = place())
    WindowSystem::current().showFloatingPanel(*panel_, at->first, at->second);
  else
    panel_->set_visible(true);
  if (!panel_->is_active()) panel_->unset_focus();
  if (view_) ui::a11y::announce(*view_, view_->spoken());
}

void Popup::show(const IncomingMessage& message) {
  if (model_.show(message) == PopupModel::Shown::replaced) present();
}

void Popup::hold(const IncomingMessage& message) { model_.hold(message); }

void Popup::release() {
  // The message check comes first because next() would discard the card on show.
  if (!model_.message() && model_.next()) present();
}

void Popup::dismiss() {
  if (model_.next())
    present();
  else
    hide();
}

void Popup::showFailedReply(const IncomingMessage& message, const std::string& text, const std::string& error) {
  if (model_.showFailedReply(message, text, error) == PopupModel::Shown::replaced) present();
}

void Popup::hide() {
  if (typingTimer_) typingTimer_->cancel();
  if (hideTimer_) hideTimer_->cancel();
  if (panel_) panel_->set_visible(false);
}

void Popup::replied(bool ok, const std::optional<std::string>& message) {
  if (!model_.replied(ok, message)) return;
  if (ok && view_) ui::a11y::announce(*view_, _("Отправлено"));
  if (model_.message()) {
    present();  // the next waiting one, in the corner at its compact height
  } else if (ok && panel_) {
    // Gone for the eye at once; still there a moment for a screen reader, which drops what a
    // window that has gone announces.
    panel_->set_opacity(0);
    hideTimer_ = MainLoop::current().after(kConfirmed, guarded(weak_from_this(), &Popup::hide));
  } else {
    hide();
  }
}

void Popup::focus() {
  if (!panel_) return;
  place();
  panel_->present();
}

void Popup::quickReply() {
  // Visibility is checked too, since hide() leaves the message in the model.
  if (panel_ && panel_->get_visible() && model_.message()) openQuick();
}

void Popup::openQuick() {
  model_.setQuick(true);
  // The field has the keyboard before the window is brought forward, so that keys typed the
  // moment it is in front are not lost; once more a moment later, after the window manager.
  if (view_) view_->setTyping(true);
  focus();
  if (typingTimer_) typingTimer_->cancel();
  typingTimer_ = MainLoop::current().after(0.1, guarded(weak_from_this(), [](Popup& self) {
    if (self.view_) self.view_->setTyping(true);
  }));
}
