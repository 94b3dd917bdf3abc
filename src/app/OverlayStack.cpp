/*
 * Lays at most a setup card and a PIN over the current screen, in an area asked for afresh through
 * area_() as it can come and go. Showing or removing a card changes the overlay first and then
 * ends in settle, which shuts off or gives back the screen, moves the focus and calls onChange.
 * Removed cards go to ui::deleteLater, since a PIN's own callback can be what removes it. Those
 * callbacks are bound to a weak reference, which is why the stack has to be owned by a shared_ptr.
 */
#include "app/OverlayStack.h"

#include <gtkmm/eventcontrollerkey.h>

#include "ui/DeleteLater.h"
#include "platform/core/Guard.h"
#include "platform/core/MainLoop.h"
#include "setup/SetupModel.h"
#include "setup/SetupView.h"
#include "signin/PinView.h"

namespace {

// Counts the widget itself as well as its descendants; a widget outside any window has no root and
// gives false.
bool focusInside(Gtk::Widget& widget) {
  GtkRoot* root = gtk_widget_get_root(widget.gobj());
  GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
  return focus && (focus == widget.gobj() || gtk_widget_is_ancestor(focus, widget.gobj()));
}

bool focusNowhere(Gtk::Widget& widget) {
  GtkRoot* root = gtk_widget_get_root(widget.gobj());
  return root && !gtk_root_get_focus(root);
}

// Into `card`, from its first widget that takes the focus; else off everything.
void focusCard(Gtk::Widget& card) {
  // Focus already in the card stays on its widget instead of jumping to the first one.
  if (focusInside(card)) return;
  if (card.child_focus(Gtk::DirectionType::TAB_FORWARD)) return;
  if (GtkRoot* root = gtk_widget_get_root(card.gobj())) gtk_root_set_focus(root, nullptr);
}

// Tab and Shift+Tab go round the card's own widgets and never leave it.
void keepTabInside(Gtk::Widget& card) {
  auto keys = Gtk::EventControllerKey::create();
  // Capturing lets the card see Tab before the focused child, which might use the key itself.
  keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  keys->signal_key_pressed().connect(
      [&card](guint keyval, guint, Gdk::ModifierType state) {
        if (keyval != GDK_KEY_Tab && keyval != GDK_KEY_ISO_Left_Tab && keyval != GDK_KEY_KP_Tab) return false;
        const bool back = keyval == GDK_KEY_ISO_Left_Tab || (state & Gdk::ModifierType::SHIFT_MASK) ==
                                                                Gdk::ModifierType::SHIFT_MASK;
        const auto direction = back ? Gtk::DirectionType::TAB_BACKWARD : Gtk::DirectionType::TAB_FORWARD;
        if (!card.child_focus(direction)) {
          // Past the last (or first) widget: round again from the other end.
          if (GtkRoot* root = gtk_widget_get_root(card.gobj())) gtk_root_set_focus(root, nullptr);
          // With the focus cleared, the search starts at the card's first widget, or at its last
          // when going back.
          card.child_focus(direction);
        }
        // Handled even if nothing took the focus, or GTK's default Tab handling could carry it out
        // of the card.
        return true;
      },
      false);
  card.add_controller(keys);
}

}  // namespace

std::shared_ptr<OverlayStack> OverlayStack::create(Platform platform, std::function<Gtk::Overlay*()> area) {
  return std::shared_ptr<OverlayStack>(new OverlayStack(std::move(platform), std::move(area)));
}

OverlayStack::~OverlayStack() {
  if (pin_ && pin_->get_parent()) pin_->unparent();
  if (setup_ && setup_->get_parent()) setup_->unparent();
  // Also unregisters the weak pointer to `covered_`, through which GObject would otherwise write
  // into this object after its death.
  uncover();
}

void OverlayStack::add(Gtk::Overlay& area, Gtk::Widget& card) {
  card.add_css_class("quorix-overlay");
  keepTabInside(card);
  area.add_overlay(card);
}

bool OverlayStack::take(Gtk::Widget& card) {
  // Read before unparenting: a detached card has no root and would report no focus.
  const bool hadFocus = focusInside(card);
  if (card.get_parent()) card.unparent();
  return hadFocus;
}

// Dereferences area_(), so callers must have checked that it is not null.
void OverlayStack::showPin(std::unique_ptr<Gtk::Widget> pin) {
  // One PIN takes the other's place without uncovering the screen in between.
  if (pin_) {
    take(*pin_);
    ui::deleteLater(std::move(pin_));
  }
  pin_ = std::move(pin);
  add(*area_(), *pin_);
  settle(false);
}

void OverlayStack::lock(std::function<void()> onForgot) {
  if (pin_ || !area_()) return;
  auto onDone = guarded(weak_from_this(), &OverlayStack::removePin);
  showPin(std::make_unique<PinView>(PinModel::create(true, onDone, std::move(onForgot), platform_)));
}

void OverlayStack::changePin(std::function<void()> onForgot) {
  if (pin_ || !area_()) return;
  // The first stage's completion puts the second in its place. The area is checked again because
  // it may have gone meanwhile.
  auto onCurrent = guarded(weak_from_this(), [](OverlayStack& self) {
    if (!self.area_()) return;
    auto onDone = guarded(self.weak_from_this(), &OverlayStack::removePin);
    // No way out while choosing the new PIN.
    self.showPin(std::make_unique<PinView>(PinModel::create(false, onDone, [] {}, self.platform_)));
  });
  showPin(std::make_unique<PinView>(PinModel::create(true, onCurrent, std::move(onForgot), platform_)));
}

void OverlayStack::removePin() {
  if (!pin_) return;
  const bool hadFocus = take(*pin_);
  ui::deleteLater(std::move(pin_));
  settle(hadFocus);
}

void OverlayStack::showSetup(std::shared_ptr<SetupModel> model) {
  Gtk::Overlay* area = area_();
  if (setup_ || !area) return;
  setupModel_ = std::move(model);
  setup_ = std::make_unique<SetupView>(setupModel_);
  // The PIN overlay stays on top whichever came first.
  if (pin_ && pin_->get_parent()) {
    area->remove_overlay(*pin_);
    add(*area, *setup_);
    // Later overlays are drawn above earlier ones, so the PIN goes back last. Not through `add`,
    // which would attach a second Tab controller; settle then returns the focus it lost.
    area->add_overlay(*pin_);
  } else {
    add(*area, *setup_);
  }
  settle(false);
}

void OverlayStack::removeSetup() {
  if (!setup_) return;
  const bool hadFocus = take(*setup_);
  ui::deleteLater(std::move(setup_));
  settle(hadFocus);
}

void OverlayStack::endSetup() {
  // Cancelled before the reference is dropped, as another holder could keep the model alive.
  if (setupModel_ && setupModel_->timer()) setupModel_->timer()->cancel();
  setupModel_.reset();
  removeSetup();
}

void OverlayStack::settle(bool hadFocus) {
  Gtk::Overlay* area = area_();
  Gtk::Widget* screen = area ? area->get_child() : nullptr;
  if (Gtk::Widget* top = pin_ ? pin_.get() : setup_.get()) {
    if (screen) cover(*screen);
    // The PIN over the card takes the focus from it; a card laid under the PIN leaves it there.
    if (top->get_parent()) focusCard(*top);
  } else {
    // Remembered before uncover() clears it. The focus returns only to the very screen that was
    // covered, and only if the card had it or nothing has it, so it is not pulled from another
    // widget.
    GtkWidget* was = covered_;
    uncover();
    if (screen && was == screen->gobj() && (hadFocus || focusNowhere(*screen))) {
      if (focusScreen)
        focusScreen(*screen);
      else
        screen->child_focus(Gtk::DirectionType::TAB_FORWARD);
    }
  }
  // Called last, so the handler sees the new cards and cover state.
  if (onChange) onChange();
}

void OverlayStack::cover(Gtk::Widget& screen) {
  if (covered_ == screen.gobj()) return;
  uncover();
  covered_ = screen.gobj();
  // GObject nulls `covered_` when the screen is destroyed, so uncover() then has nothing to touch.
  g_object_add_weak_pointer(G_OBJECT(covered_), reinterpret_cast<gpointer*>(&covered_));
  // Neither keys nor pointer reach what lies under the cards.
  screen.set_can_focus(false);
  screen.set_can_target(false);
}

void OverlayStack::uncover() {
  if (!covered_) return;
  GtkWidget* screen = covered_;
  g_object_remove_weak_pointer(G_OBJECT(screen), reinterpret_cast<gpointer*>(&covered_));
  covered_ = nullptr;
  gtk_widget_set_can_focus(screen, true);
  gtk_widget_set_can_target(screen, true);
}
