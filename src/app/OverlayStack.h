#pragma once
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>

#include "platform/core/Platform.h"

class SetupModel;

// The cards laid over the running cabinet: the setup card and the PIN (locking, or the two
// stages of changing it). The PIN stays on top whichever came first, and at most one of each
// is shown. While a card is up it holds the keyboard: the top card takes the focus, Tab cycles
// inside it, and the covered screen takes neither focus nor pointer (the page keeps running
// under it). When the last card goes, the focus goes back to the screen.
class OverlayStack : public std::enable_shared_from_this<OverlayStack> {
 public:
  // `area` is where the cards lie: the screen area of the frame while a cabinet is on it,
  // else null (then nothing is laid).
  static std::shared_ptr<OverlayStack> create(Platform platform, std::function<Gtk::Overlay*()> area);
  ~OverlayStack();
  OverlayStack(const OverlayStack&) = delete;
  OverlayStack& operator=(const OverlayStack&) = delete;

  Gtk::Widget* pin() const { return pin_.get(); }
  Gtk::Widget* setup() const { return setup_.get(); }
  const std::shared_ptr<SetupModel>& setupModel() const { return setupModel_; }

  // The unlock PIN; it goes away when the right PIN is entered. Nothing while a PIN is up.
  void lock(std::function<void()> onForgot);
  // The current PIN, then a new one (with no way out while choosing it). Nothing while a PIN
  // is up.
  void changePin(std::function<void()> onForgot);
  void removePin();

  // The card of `model` under the PIN; nothing while a card is up.
  void showSetup(std::shared_ptr<SetupModel> model);
  // Takes the card away; its model keeps running.
  void removeSetup();
  // Stops the model's polling, then takes the card away.
  void endSetup();

  // Called after a card came or went.
  std::function<void()> onChange;
  // Gives the uncovered screen the focus; empty: its first widget that takes it.
  std::function<void(Gtk::Widget& screen)> focusScreen;
  // A card is over the screen and holds the keyboard.
  bool covered() const { return pin_ || setup_; }

 private:
  OverlayStack(Platform platform, std::function<Gtk::Overlay*()> area)
      : platform_(std::move(platform)), area_(std::move(area)) {}
  void showPin(std::unique_ptr<Gtk::Widget> pin);
  void add(Gtk::Overlay& area, Gtk::Widget& card);
  // Takes `card` off the area; true when the keyboard focus was in it.
  bool take(Gtk::Widget& card);
  // After a card came or went: the screen under the cards shut off or given back, the focus
  // with the top card or, once none is left, with the screen.
  void settle(bool hadFocus);
  void cover(Gtk::Widget& screen);
  void uncover();

  Platform platform_;  // the fingerprint reader and beep of the PIN screens
  std::function<Gtk::Overlay*()> area_;
  std::unique_ptr<Gtk::Widget> pin_;
  std::shared_ptr<SetupModel> setupModel_;
  std::unique_ptr<Gtk::Widget> setup_;
  GtkWidget* covered_ = nullptr;  // the screen under the cards; cleared when it goes
};
