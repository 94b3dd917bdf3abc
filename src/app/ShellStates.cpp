/*
 * Cuts a cabinet off from its listeners and stops its loading when its holder lets go; only the
 * slot, an owner, also has it deleted.
 */
#include "app/ShellStates.h"

#include <utility>

#include "ui/DeleteLater.h"

namespace {

// Nothing the page says reaches anyone from now on.
void stop(Cabinet& view) {
  view.delegate = nullptr;
  view.alerts.reset();
  view.onSound = nullptr;
  view.stopLoading();
}

}  // namespace

CabinetSlot& CabinetSlot::operator=(CabinetSlot&& other) noexcept {
  if (this != &other) {
    reset();
    view_ = std::move(other.view_);
  }
  return *this;
}

void CabinetSlot::reset() {
  if (!view_) return;
  stop(*view_);
  ui::deleteLater(std::move(view_));
}

// The source is left null, so its destructor does not stop the view this one now holds.
ShownCabinet::ShownCabinet(ShownCabinet&& other) noexcept
    : view_(std::exchange(other.view_, nullptr)), run_(std::move(other.run_)) {}

ShownCabinet::~ShownCabinet() {
  if (view_) stop(*view_);
}
