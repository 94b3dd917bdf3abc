/*
 * Decides, for each alert the cabinet page reports, which outputs get it, and leads the operator's
 * responses back to the page. An alert first passes the foreground check; then the operator's
 * settings and the current plan choose between card, held card and notification. Messages are kept
 * by route, so a later button press or typed reply finds its conversation again. Replies wait in a
 * queue that pairs them with the page's results by order alone. Callbacks hold the router weakly,
 * and a locked cabinet limits them to raising the window.
 */
#include "app/AlertRouter.h"

#include <giomm/simpleaction.h>

#include "alerts/Popup.h"
#include "app/MainWindow.h"
#include "app/rules/ShellRules.h"
#include "cabinet/Cabinet.h"
#include "platform/core/DoNotDisturb.h"
#include "platform/core/Guard.h"
#include "platform/core/MainLoop.h"
#include "platform/core/Notifier.h"
#include "platform/core/StatusIcon.h"

std::shared_ptr<AlertRouter> AlertRouter::create(Glib::RefPtr<Gtk::Application> app, MainWindow& window, Links links) {
  // The handlers are connected after construction because weak_from_this() yields an empty pointer
  // until a shared_ptr owns the object.
  std::shared_ptr<AlertRouter> router(new AlertRouter(window, std::move(links)));
  router->connectPopup();
  router->connectNotifier();
  router->connectQuiet();
  if (app) router->addOpenRoute(app);
  return router;
}

AlertRouter::AlertRouter(MainWindow& window, Links links)
    : window_(window), links_(std::move(links)), popup_(Popup::create()) {}

AlertRouter::~AlertRouter() {
  // The watcher and the notifier are shared and may outlive the router, so each is given an empty
  // handler in place of the router's.
  if (links_.quiet) links_.quiet->watch({});
  if (links_.notifier) links_.notifier->respond({});
  popup_->hide();
}

void AlertRouter::listen(Cabinet& cabinet) {
  cabinet.alerts = weak_from_this();
  cabinet.onSound = guarded(weak_from_this(), &AlertRouter::sound);
}

void AlertRouter::connectPopup() {
  popup_->anchor = &window_.window();
  std::weak_ptr<AlertRouter> weak = weak_from_this();
  auto& model = popup_->model();
  model.onClose = guarded(weak, [](AlertRouter& self) { self.popup_->dismiss(); });
  model.onAnswer = guarded(weak, &AlertRouter::answer);
  model.onReply = guarded(weak, [](AlertRouter& self, const IncomingMessage& m, const std::string& text) {
    self.reply(m, text, true);
  });
}

void AlertRouter::connectNotifier() {
  if (!links_.notifier) return;
  std::weak_ptr<AlertRouter> weak = weak_from_this();
  Notifier::Responses responses;
  responses.open = guarded(weak, [](AlertRouter& self, const std::string& route) {
    // An empty route, as sessionEnded() posts, becomes no route: the click raises the window and
    // the cabinet stays where it is.
    self.open(route.empty() ? std::nullopt : std::optional<std::string>(route));
  });
  // Under the PIN the conversation is not taken and nothing is sent: the window comes forward.
  responses.answer = guarded(weak, [](AlertRouter& self, const std::string& id) {
    auto it = self.posted_.find(id);
    if (it == self.posted_.end() || self.locked()) return self.open(std::nullopt);
    self.window_.presentForActivation();
    self.answer(it->second);
  });
  responses.reply = guarded(weak, [](AlertRouter& self, const std::string& id, const std::string& text) {
    auto it = self.posted_.find(id);
    const std::string trimmed = alerts::trimmed(text);
    if (self.locked()) return self.open(std::nullopt);
    // Blank text or an id without a kept message sends nothing. The false marks the reply as typed
    // in a notification, so actionResult() can bring a failure back with its text.
    if (it != self.posted_.end() && !trimmed.empty()) self.reply(it->second, trimmed, false);
  });
  links_.notifier->respond(std::move(responses));
}

void AlertRouter::connectQuiet() {
  if (!links_.quiet) return;
  links_.quiet->watch(guarded(weak_from_this(), [](AlertRouter& self) {
    // The whole plan is asked, not just the desktop's signals: do-not-disturb may end while the
    // quiet hours still hold the popup.
    if (self.plan().popup) self.popup_->release();
  }));
}

void AlertRouter::addOpenRoute(const Glib::RefPtr<Gtk::Application>& app) {
  auto openRoute = Gio::SimpleAction::create("open-route", Glib::VARIANT_TYPE_STRING);
  openRoute->signal_activate().connect(guarded(weak_from_this(), [](AlertRouter& self, const Glib::VariantBase& target) {
    std::optional<std::string> route;
    // The type is checked first because g_variant_get_string() accepts only string-like variants.
    if (target.gobj() && g_variant_is_of_type(const_cast<GVariant*>(target.gobj()), G_VARIANT_TYPE_STRING))
      route = g_variant_get_string(const_cast<GVariant*>(target.gobj()), nullptr);
    if (route && route->empty()) route.reset();
    self.open(route);
  }));
  app->add_action(openRoute);
}

alerts::Foreground AlertRouter::foreground() const {
  if (links_.foreground) return links_.foreground();
  const auto state = window_.state();
  alerts::Foreground f;
  // The popup's panel is a window of its own: with the keyboard there the application counts as
  // active although the main window is not focused.
  bool panelActive = popup_->panel() && popup_->panel()->is_active();
  f.windowFocused = state.focused;
  f.appActive = f.windowFocused || panelActive;
  f.windowVisible = state.visible;
  f.windowMinimized = state.minimized;
  return f;
}

bool AlertRouter::quiet() const { return links_.quiet && alerts::held(links_.quiet->signals()); }

alerts::AlertSettings AlertRouter::settings() const { return links_.settings ? links_.settings() : alerts::AlertSettings{}; }

alerts::AlertPlan AlertRouter::plan() const {
  std::tm local{};
  if (links_.localTime) {
    local = links_.localTime();
  } else {
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &local);
  }
  return alerts::planAlert(settings(), links_.quiet ? links_.quiet->signals() : QuietSignals{}, local);
}

void AlertRouter::releaseAfterQuietHours() {
  // Cancelling the earlier timer keeps one wait pending however many messages are held.
  if (quietHoursEnd_) quietHoursEnd_->cancel();
  // Looked at again on the hour: the hours end on one.
  const std::time_t now = std::time(nullptr);
  // At 3000 seconds into the hour the wait is 601 seconds; the extra second lands just past the
  // hour, not on its edge.
  const double toNextHour = 3600.0 - static_cast<double>(now % 3600) + 1;
  quietHoursEnd_ = MainLoop::current().after(toNextHour, guarded(weak_from_this(), [](AlertRouter& self) {
    // Settings and time are read afresh. If the popup is neither allowed nor held by now, the
    // waiting simply ends.
    const auto plan = self.plan();
    if (plan.popup) return self.popup_->release();
    if (plan.held) self.releaseAfterQuietHours();
  }));
}

void AlertRouter::notify(const std::string& title, const std::string& rawBody, const std::string& route,
                         const std::optional<IncomingMessage>& rawMessage) {
  // A suppressed alert leaves no trace: no log line, no attention hint, no kept message.
  if (alerts::suppressed(foreground())) return;
  const auto chosen = settings();
  const auto plan = this->plan();
  // Texts kept off the screen: neither the popup nor the notification shows what was written.
  const std::string body = alerts::shownText(chosen, rawMessage ? rawMessage->visitor : title, rawBody);
  std::optional<IncomingMessage> message = rawMessage;
  // The copy's body is replaced before it is shown, held or kept, so a card raised later from
  // posted_ does not bring back the hidden text.
  if (message) message->body = alerts::shownText(chosen, message->visitor, message->body);
  // Under the PIN the message is not even held for later, but the log line and the notification
  // below still go ahead.
  if (message && !locked()) {
    if (plan.popup) {
      popup_->show(*message);
    } else if (plan.held) {
      popup_->hold(*message);
      // Without do-not-disturb it is the quiet hours that hold the popup, and no desktop signal
      // tells of their end, hence the timer.
      if (!quiet()) releaseAfterQuietHours();
    }
  }
  notified_.push_back(alerts::notifiedLine(title, body));
  // Only the latest lines: a page that notifies without end must not grow the process.
  if (notified_.size() > kNotifiedKept) notified_.erase(notified_.begin(), notified_.end() - kNotifiedKept);
  window_.setUrgent(true);
  // The route doubles as the notification's id. A newer alert on the same route replaces the
  // message, and one without a message erases it, so a reply cannot reach the earlier one.
  if (message)
    posted_.insert_or_assign(route, *message);
  else
    posted_.erase(route);
  if (links_.notifier && plan.notification)
    links_.notifier->post(
        {route, title, alerts::firstCharacters(body, alerts::kNotificationBodyLimit), route, message.has_value()});
}

void AlertRouter::sound() {
  if (plan().chime && links_.chime) links_.chime(settings().chimeVolume);
}

void AlertRouter::sessionEnded(const std::string& note) {
  if (alerts::suppressed(foreground()) || !links_.notifier) return;
  links_.notifier->post({kSessionEndedId, _(kSessionEndedTitle), note, "", false});
}

void AlertRouter::badge(long long count) {
  badge_ = shell::badgeLabel(count);
  // A count for which badgeLabel() gives no label takes the number off the launcher.
  if (links_.badge) links_.badge->set(badge_ ? std::optional<long long>(count) : std::nullopt);
}

void AlertRouter::counts(long long unread, long long inbox) {
  if (links_.statusIcon) links_.statusIcon->setCounts(unread, inbox);
}

void AlertRouter::clearBadge() {
  if (badge_ && links_.badge) links_.badge->set(std::nullopt);
  badge_.reset();
  counts(0, 0);
}

void AlertRouter::actionResult(const std::string& req, bool ok, const std::optional<std::string>& message) {
  if (req != "reply") return;
  std::optional<PendingReply> pending;
  // Results carry no reply id, so the oldest entry is taken. Replies from the popup queue an empty
  // entry to keep this order; an empty entry or an empty queue leads to the popup.
  if (!replies_.empty()) {
    pending = std::move(replies_.front());
    replies_.pop_front();
  }
  if (pending && pending->message) {
    // Typed in a notification: a failure comes up on the card, where it can be sent again.
    if (!ok)
      popup_->showFailedReply(*pending->message, pending->text, message.value_or(PopupModel::kSendFailed));
    return;
  }
  popup_->replied(ok, message);
}

void AlertRouter::answer(const IncomingMessage& m) {
  // A card about another message stays up when this one is answered from its notification.
  if (popup_->model().message() && popup_->model().message()->id == m.id)
    popup_->dismiss();
  window_.present();
  if (auto* cabinet = this->cabinet()) cabinet->run("answer", {m.id, m.tab, "answer"});
}

void AlertRouter::reply(const IncomingMessage& m, const std::string& text, bool fromPopup) {
  auto* cabinet = this->cabinet();
  // Without a cabinet nothing is queued, since no result would come to take the entry out and
  // later results would be paired wrongly.
  if (!cabinet) return;
  // Queued before the page is told, so the entry is there however soon the result arrives.
  replies_.push_back(fromPopup ? PendingReply{} : PendingReply{m, text});
  cabinet->run("reply", {m.id, m.tab, text, "reply"});
}

void AlertRouter::open(const std::optional<std::string>& route) {
  window_.presentForActivation();
  if (!route) return;
  if (auto* cabinet = this->cabinet()) cabinet->open(*route);
}

void AlertRouter::hidePopup() {
  popup_->hide();
  popup_->model().clear();
  // With the queue emptied, a late result for a reply typed in a notification no longer raises its
  // card, for instance after the cabinet is locked.
  replies_.clear();
}
