/*
 * Runs the PIN steps as a small state machine: create leads to confirm and back again on a
 * mismatch or a failed save, while unlock stays in its mode. Digits arrive through entered, a
 * worker stores or checks them, and the outcome returns through stored or checked. Success from
 * either the PIN or a fingerprint ends in finish, and rejections with a message go through fail.
 * The busy flag spans the worker's run.
 */
#include "signin/PinModel.h"

#include <glib/gi18n.h>

#include <utility>

#include "platform/core/MainLoop.h"
#include "platform/core/Translation.h"
#include "platform/core/Worker.h"
#include "store/Pin.h"
#include "store/Prefs.h"
#include "store/Store.h"
#include "store/PrefKeys.h"

namespace {
constexpr double kAcceptedPause = 0.25;
constexpr double kRejectedPause = 0.5;
}  // namespace

std::shared_ptr<PinModel> PinModel::create(bool unlock, std::function<void()> onDone, std::function<void()> onForgot,
                                           const Platform& platform) {
  // The reader's answer needs a weak pointer, which exists only once a shared pointer owns the
  // model, so the question is asked here and not in the constructor. A late answer does not keep
  // an abandoned model alive.
  auto model = std::shared_ptr<PinModel>(new PinModel(unlock, std::move(onDone), std::move(onForgot), platform));
  if (platform.fingerprint) {
    std::weak_ptr<PinModel> weak = model;
    platform.fingerprint->available([weak](bool available) {
      if (auto self = weak.lock()) self->fingerprintAnswered(available);
    });
  } else {
    // With no reader there is no answer to wait for, so a prompt request is dropped instead of
    // being put off.
    model->fingerprintKnown_ = true;
  }
  return model;
}

PinModel::PinModel(bool unlock, std::function<void()> onDone, std::function<void()> onForgot,
                   const Platform& platform)
    : mode_(unlock ? Mode::unlock : Mode::create),
      useFingerprint_(store::useFingerprint()),
      onDone_(std::move(onDone)),
      onForgot_(std::move(onForgot)),
      fingerprint_(platform.fingerprint),
      beep_(platform.beep) {}

void PinModel::setPin(const std::string& pin) { assign(pin_, pin); }
void PinModel::setUseFingerprint(bool on) { assign(useFingerprint_, on); }

void PinModel::entered(const std::string& pin) {
  switch (mode_) {
    case Mode::create:
      // Kept for comparison with the repeat: 1234 then 1234 is stored, 1234 then 1235 fails and
      // goes back to create, where the next entry overwrites this value.
      first_ = pin;
      assign(pin_, std::string());
      assign(mode_, Mode::confirm);
      assign(message_, std::string());
      break;
    case Mode::confirm: {
      if (pin != first_) {
        fail(_("ПИН-коды не совпали. Придумайте ещё раз"));
        assign(mode_, Mode::create);
        break;
      }
      if (busy_) break;
      assign(busy_, true);
      // A model whose screen is gone takes no outcome; the PIN is stored all the same.
      worker::run(weak_from_this(), [pin] { return store::setPin(pin); }, &PinModel::stored);
      break;
    }
    case Mode::unlock: {
      // verifyPin counts a try before comparing it, so a second check started now could use up
      // another one.
      if (busy_) break;
      assign(busy_, true);
      worker::run(weak_from_this(), [pin] { return store::verifyPin(pin); }, &PinModel::checked);
      break;
    }
  }
}

void PinModel::stored(bool ok) {
  assign(busy_, false);
  if (!ok) {
    // No PIN without its counter: the sign-in is not complete and the next launch starts over.
    fail(i18n::fill(_("Не удалось сохранить ПИН-код в {} и {}. Освободите место на диске или проверьте права на папки"),
                    {store::dir().string(), prefs::domain().file().parent_path().string()}));
    assign(mode_, Mode::create);
    return;
  }
  // Written only after the PIN is stored. A switch left on without an available reader is saved as
  // off, and a reader that has not answered yet counts as unavailable.
  prefs::domain().set(prefs::keys::kFingerprint, useFingerprint_ && fingerprintAvailable_);
  assign(state_, FieldState::ok);
  finish();
}

void PinModel::checked(store::PinCheck result) {
  assign(busy_, false);
  using store::PinCheck;
  switch (result) {
    case PinCheck::match:
      assign(state_, FieldState::ok);
      finish();
      break;
    case PinCheck::mismatch:
      // verifyPin has already saved the new count. With a limit of five, the second wrong PIN in a
      // row leaves 5 - 2 = 3. The try that reaches the limit comes back as wiped, so zero is not
      // shown here.
      fail(i18n::fill(_("Неверный ПИН-код. Осталось попыток: {}"),
                      {std::to_string(store::kWipeAfter - prefs::domain().integer(prefs::keys::kPinFailures))}));
      break;
    case PinCheck::notCounted:
      fail(i18n::fill(_("ПИН-код не проверен: не удаётся записать попытку в {}. Освободите место на диске или проверьте "
                        "права на папку"),
                      {prefs::domain().file().parent_path().string()}));
      break;
    case PinCheck::noRecord:
      // noRecord covers both a missing record and one of the wrong length. If the file can still
      // be read it is the latter and gets a message; otherwise the case ends like a wipe.
      if (store::read("pin")) {
        fail(_("Сохранённый ПИН-код повреждён. Войдите по почте"));
        break;
      }
      [[fallthrough]];
    case PinCheck::wiped:
      if (onForgot_) onForgot_();  // the last attempt wiped the sign-in
      break;
  }
}

void PinModel::fingerprintAnswered(bool available) {
  fingerprintKnown_ = true;
  assign(fingerprintAvailable_, available);
  // The exchange uses up the waiting request. A PIN accepted in the meantime leaves the state at
  // ok, and then no prompt opens over it.
  if (std::exchange(promptWanted_, false) && mode_ == Mode::unlock && state_ != FieldState::ok) unlockWithFingerprint();
}

void PinModel::unlockWithFingerprint() {
  if (!fingerprintKnown_) {
    promptWanted_ = true;
    return;
  }
  // The stored preference decides here, not useFingerprint_, which holds the switch's value while
  // a PIN is being created.
  if (!fingerprintAvailable_ || !store::useFingerprint() || !fingerprint_) return;
  auto self = shared_from_this();
  fingerprint_->evaluate(_("разблокировать Quorix"), _("Ввести ПИН-код"), [self](bool matched) {
    if (!matched) return;
    prefs::domain().set(prefs::keys::kPinFailures, 0);
    self->assign(self->state_, FieldState::ok);
    self->finish();
  });
}

void PinModel::forgot() {
  if (onForgot_) onForgot_();
}

void PinModel::finish() {
  // Taken before onAccepted runs, so the model outlives a callback that releases it and lasts
  // until onDone has been called.
  auto self = shared_from_this();
  if (onAccepted) onAccepted();
  MainLoop::current().after(kAcceptedPause, [self] {
    if (self->onDone_) self->onDone_();
  });
}

void PinModel::fail(const std::string& message) {
  assign(state_, FieldState::error);
  assign(message_, message);
  if (beep_) beep_();
  auto self = shared_from_this();
  // The digits and the error look go after the pause, but the message stays: it is cleared when a
  // new PIN's first entry is taken, or replaced by the next failure.
  MainLoop::current().after(kRejectedPause, [self] {
    self->assign(self->pin_, std::string());
    self->assign(self->state_, FieldState::normal);
  });
}
