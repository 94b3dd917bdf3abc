#include "app/AlertRouter.h"

#include <giomm/simpleaction.h>

#include "alerts/Popup.h"
#include "app/MainWindow.h"
#include "app/rules/ShellRules.h"
#include "cabinet/CabinetView.h"
#include "platform/core/Guard.h"
#include "platform/core/Notifier.h"

std::shared_ptr<AlertRouter> AlertRouter::create(Glib::RefPtr<Gtk::Application> app, MainWindow& window, Links links) {
  std::shared_ptr<AlertRouter> router(new AlertRouter(window, std::move(links)));
  router->connectPopup();
  if (app) router->addOpenRoute(app);
  return router;
}

AlertRouter::AlertRouter(MainWindow& window, Links links)
    : window_(window), links_(std::move(links)), popup_(Popup::create()) {}

AlertRouter::~AlertRouter() { popup_->hide(); }

void AlertRouter::connectPopup() {
  popup_->anchor = &window_.window();
  std::weak_ptr<AlertRouter> weak = weak_from_this();
  auto& model = popup_->model();
  model.onClose = guarded(weak, &AlertRouter::hidePopup);
  model.onAnswer = guarded(weak, [](AlertRouter& self, const IncomingMessage& m) {
    self.hidePopup();
    self.window_.present();
    if (auto* cabinet = self.cabinet()) cabinet->run("answer", {m.id, m.tab, "answer"});
  });
  model.onReply = guarded(weak, [](AlertRouter& self, const IncomingMessage& m, const std::string& text) {
    if (auto* cabinet = self.cabinet()) cabinet->run("reply", {m.id, m.tab, text, "reply"});
  });
}

void AlertRouter::addOpenRoute(const Glib::RefPtr<Gtk::Application>& app) {
  auto openRoute = Gio::SimpleAction::create("open-route", Glib::VARIANT_TYPE_STRING);
  openRoute->signal_activate().connect(guarded(weak_from_this(), [](AlertRouter& self, const Glib::VariantBase& target) {
    std::optional<std::string> route;
    if (target.gobj() && g_variant_is_of_type(const_cast<GVariant*>(target.gobj()), G_VARIANT_TYPE_STRING))
      route = g_variant_get_string(const_cast<GVariant*>(target.gobj()), nullptr);
    self.open(route);
  }));
  app->add_action(openRoute);
}

alerts::Foreground AlertRouter::foreground() const {
  if (links_.foreground) return links_.foreground();
  const auto state = window_.state();
  alerts::Foreground f;
  bool panelActive = popup_->panel() && popup_->panel()->is_active();
  f.windowFocused = state.focused;
  f.appActive = f.windowFocused || panelActive;
  f.windowVisible = state.visible;
  f.windowMinimized = state.minimized;
  return f;
}

void AlertRouter::notify(const std::string& title, const std::string& body, const std::string& route,
                         const std::optional<IncomingMessage>& message) {
  if (alerts::suppressed(foreground())) return;
  const bool locked = links_.locked && links_.locked();
  if (message && !locked) popup_->show(*message);
  notified_.push_back(alerts::notifiedLine(title, body));
  window_.setUrgent(true);
  if (links_.notifier)
    links_.notifier->post(route, title, alerts::firstCharacters(body, alerts::kNotificationBodyLimit), route);
}

void AlertRouter::badge(long long count) {
  badge_ = shell::badgeLabel(count);
  if (links_.badge) links_.badge->set(badge_ ? std::optional<long long>(count) : std::nullopt);
}

void AlertRouter::clearBadge() {
  if (badge_ && links_.badge) links_.badge->set(std::nullopt);
  badge_.reset();
}

void AlertRouter::actionResult(const std::string& req, bool ok, const std::optional<std::string>& message) {
  if (req == "reply") popup_->replied(ok, message);
}

void AlertRouter::open(const std::optional<std::string>& route) {
  window_.presentForActivation();
  if (!route) return;
  if (auto* cabinet = this->cabinet()) cabinet->open(*route);
}

void AlertRouter::hidePopup() {
  popup_->hide();
  popup_->model().setMessage(std::nullopt);
}
