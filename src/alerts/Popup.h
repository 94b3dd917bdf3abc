#pragma once
#include <gtkmm/window.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "alerts/PopupModel.h"

class PopupView;
class Timer;

// The floating incoming-message panel in the bottom-right corner of the screen. Made on the
// first message and reused for the life of the process.
class Popup : public std::enable_shared_from_this<Popup> {
 public:
  static constexpr int kWidth = 400, kHeight = 206, kQuickHeight = 236, kMargin = 16;
  static constexpr double kConfirmed = 0.5;  // a sent reply's card stays, unseen, for a screen reader

  static std::shared_ptr<Popup> create();
  ~Popup();

  PopupModel& model() { return model_; }
  Gtk::Window* panel() { return panel_.get(); }
  PopupView* view() { return view_; }
  // The window whose monitor the panel appears on.
  Gtk::Window* anchor = nullptr;

  // Builds the panel, hidden, so the first message only fills it in and maps it.
  void prepare();
  // A new message: on the card, or waiting behind a card that holds typed text.
  void show(const IncomingMessage& message);
  // A message kept back while the desktop asks for quiet: it waits, nothing is shown.
  void hold(const IncomingMessage& message);
  // The quiet is over: the first message kept back comes up when no card is on show.
  void release();
  // The card goes (closed, «Позже», taken): the next waiting message, else nothing.
  void dismiss();
  // A reply typed in a notification failed: its card, with the text and the error.
  void showFailedReply(const IncomingMessage& message, const std::string& text, const std::string& error);
  void replied(bool ok, const std::optional<std::string>& message);
  // Takes the panel off the screen (the model is left alone).
  void hide();
  // The quick row: opens it, brings the panel forward with the keyboard, then the reply field.
  void openQuick();
  // The operator's shortcut to the card on show: its quick row with the keyboard. Nothing
  // while no card is up.
  void quickReply();
  void focus();

 private:
  Popup() = default;
  // Sizes the panel and puts it in the corner; where it went, in logical pixels.
  std::optional<std::pair<int, int>> place();
  void make();
  // The panel on screen in its corner, for the model's message.
  void present();

  PopupModel model_;
  std::unique_ptr<Gtk::Window> panel_;
  PopupView* view_ = nullptr;
  std::shared_ptr<Timer> typingTimer_, hideTimer_;
};
