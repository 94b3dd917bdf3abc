#include "app/OverlayStack.h"

#include "ui/DeleteLater.h"
#include "platform/core/Guard.h"
#include "platform/core/MainLoop.h"
#include "setup/SetupModel.h"
#include "setup/SetupView.h"
#include "signin/PinView.h"

std::shared_ptr<OverlayStack> OverlayStack::create(Platform platform, std::function<Gtk::Overlay*()> area) {
  return std::shared_ptr<OverlayStack>(new OverlayStack(std::move(platform), std::move(area)));
}

OverlayStack::~OverlayStack() {
  if (pin_ && pin_->get_parent()) pin_->unparent();
  if (setup_ && setup_->get_parent()) setup_->unparent();
}

void OverlayStack::showPin(std::unique_ptr<Gtk::Widget> pin) {
  pin_ = std::move(pin);
  pin_->add_css_class("quorix-overlay");
  area_()->add_overlay(*pin_);
}

void OverlayStack::lock(std::function<void()> onForgot) {
  if (pin_ || !area_()) return;
  auto onDone = guarded(weak_from_this(), &OverlayStack::removePin);
  showPin(std::make_unique<PinView>(PinModel::create(true, onDone, std::move(onForgot), platform_)));
}

void OverlayStack::changePin(std::function<void()> onForgot) {
  if (pin_ || !area_()) return;
  auto onCurrent = guarded(weak_from_this(), [](OverlayStack& self) {
    if (!self.area_()) return;
    self.removePin();
    auto onDone = guarded(self.weak_from_this(), &OverlayStack::removePin);
    // No way out while choosing the new PIN.
    self.showPin(std::make_unique<PinView>(PinModel::create(false, onDone, [] {}, self.platform_)));
  });
  showPin(std::make_unique<PinView>(PinModel::create(true, onCurrent, std::move(onForgot), platform_)));
}

void OverlayStack::removePin() {
  if (!pin_) return;
  if (pin_->get_parent()) pin_->unparent();
  ui::deleteLater(std::move(pin_));
}

void OverlayStack::showSetup(std::shared_ptr<SetupModel> model) {
  Gtk::Overlay* area = area_();
  if (setup_ || !area) return;
  setupModel_ = std::move(model);
  setup_ = std::make_unique<SetupView>(setupModel_);
  // The PIN overlay stays on top whichever came first.
  if (pin_ && pin_->get_parent()) {
    area->remove_overlay(*pin_);
    area->add_overlay(*setup_);
    area->add_overlay(*pin_);
  } else {
    area->add_overlay(*setup_);
  }
}

void OverlayStack::removeSetup() {
  if (!setup_) return;
  if (setup_->get_parent()) setup_->unparent();
  ui::deleteLater(std::move(setup_));
}

void OverlayStack::endSetup() {
  if (setupModel_ && setupModel_->timer()) setupModel_->timer()->cancel();
  setupModel_.reset();
  removeSetup();
}
