/*
 * Decides which first-run step is still open and leads the operator through it. needed() answers
 * without a model; create() makes one whose timer polls refresh(). A granted permission or a
 * postponed step goes through notificationsDone(), which either moves on to the launch step or
 * calls finish(). Permission replies may arrive late, so the model's own callbacks hold it weakly.
 */
#include "setup/SetupModel.h"

#include "platform/core/Guard.h"
#include "store/Prefs.h"
#include "store/PrefKeys.h"

namespace {
using prefs::keys::kLaunchAsked;
}

void SetupModel::needed(const Platform& platform, std::function<void(std::optional<Step>)> done, bool postponed) {
  auto autostart = platform.autostart;
  platform.notifications->status([done = std::move(done), autostart, postponed](NotificationStatus status) {
    // A postponement counts only while there is no service: with postponed true and a status of
    // denied, the notifications step is needed again.
    const bool putOff = postponed && status == NotificationStatus::noService;
    if (!allowed(status) && !putOff) return done(Step::notifications);
    if (prefs::domain().boolean(kLaunchAsked)) return done(std::nullopt);
    if (autostart && autostart->enabled()) return done(std::nullopt);
    done(Step::launch);
  });
}

std::shared_ptr<SetupModel> SetupModel::create(Step step, std::function<void()> onDone, Platform platform) {
  std::shared_ptr<SetupModel> model(new SetupModel(step, std::move(onDone), std::move(platform)));
  // Polling starts here and not in the constructor, where weak_from_this() would still be empty.
  model->start();
  return model;
}

SetupModel::SetupModel(Step step, std::function<void()> onDone, Platform platform)
    : step_(step), onDone_(std::move(onDone)), platform_(std::move(platform)) {}

SetupModel::~SetupModel() {
  if (timer_) timer_->cancel();
}

void SetupModel::start() {
  auto poll = guarded(weak_from_this(), &SetupModel::refresh);
  if (step_ == Step::notifications) MainLoop::current().post(poll);
  timer_ = MainLoop::current().every(kPollSeconds, poll);
}

void SetupModel::refresh() {
  // The timer keeps ticking on the launch step, where this makes each tick do nothing.
  if (step_ != Step::notifications) return;
  platform_.notifications->status(guarded(weak_from_this(), [](SetupModel& self, NotificationStatus status) {
    if (allowed(status)) return self.notificationsDone();
    // Both flags are set on every poll, so a service that appears later clears noService_.
    self.assign(self.noService_, status == NotificationStatus::noService);
    self.assign(self.denied_, status == NotificationStatus::denied);
  }));
}

void SetupModel::notificationsDone() {
  bool launchOn = platform_.autostart && platform_.autostart->enabled();
  if (!prefs::domain().boolean(kLaunchAsked) && !launchOn) {
    assign(step_, Step::launch);
    return;
  }
  finish();
}

void SetupModel::finish() {
  if (timer_) timer_->cancel();
  // The shell may let go of the model from inside the callback.
  auto done = onDone_;
  if (done) done();
}

void SetupModel::allowNotifications() {
  if (denied_) {
    // The poll notices when the operator switches them on there.
    platform_.notifications->openSettings();
    return;
  }
  // A refusal sets denied_ without waiting for the next poll, so the next press opens the settings
  // instead.
  platform_.notifications->request(guarded(weak_from_this(), [](SetupModel& self, bool granted) {
    if (granted)
      self.notificationsDone();
    else
      self.assign(self.denied_, true);
  }));
}

void SetupModel::enableLaunch() {
  // A translocated copy is a macOS matter: nothing to check here.
  if (platform_.autostart && platform_.autostart->enable()) {
    // Recorded only on success; after a failure the card stays and the question remains open.
    prefs::domain().set(kLaunchAsked, true);
    finish();
    return;
  }
  assign(message_, std::string(_(setup::kEnableFailed)));
  if (platform_.autostart) platform_.autostart->openSettings();
}

void SetupModel::skip() {
  if (step_ == Step::notifications) {
    if (!noService_) return;  // allowing them is the only way on while a service is there
    // Set before moving on, because notificationsDone() may run onDone, from which postponed() can
    // be read.
    assign(postponed_, true);
    notificationsDone();
    return;
  }
  prefs::domain().set(kLaunchAsked, true);
  finish();
}
