#pragma once
#include <gtkmm/box.h>
#include <gtkmm/builder.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <functional>

#include "alerts/PopupModel.h"
#include "platform/core/Connections.h"

// The incoming-message card: header, visitor, the message or the quick reply row, and the bar
// of three buttons, as ui/popup.ui lays them out. Drawn from the model on every change.
class PopupView : public Gtk::Overlay {
 public:
  // Made by the template's builder (ui/popup.ui, "view"). `openQuick` opens the quick row
  // (the controller places and focuses the panel).
  PopupView(BaseObjectType* made, const Glib::RefPtr<Gtk::Builder>& builder, PopupModel& model,
            std::function<void()> openQuick);

  // Gives the reply field the keyboard.
  void setTyping(bool typing);
  // What a screen reader says of the card on its own: the title, who wrote, from where, what.
  std::string spoken() const;

  // For tests and the self-test harness.
  Gtk::Entry& replyField() { return reply_; }
  Gtk::Button& sendButton() { return send_; }
  Gtk::Button& answerButton() { return answer_; }
  Gtk::Button& quickButton() { return quick_; }
  Gtk::Button& laterButton() { return later_; }
  Gtk::Button& closeButton() { return close_; }
  const Gtk::Label& titleLabel() const { return title_; }
  // "+2" while two more messages wait behind the card.
  const Gtk::Label& waitingLabel() const { return more_; }
  const Gtk::Label& badgeLabel() const { return badge_; }
  const Gtk::Label& visitorLabel() const { return visitor_; }
  const Gtk::Label& bodyLabel() const { return body_; }
  const Gtk::Label& errorLabel() const { return error_; }
  bool replyRowShown() const { return replyRow_.get_visible(); }

 private:
  void update();
  void send();

  PopupModel& model_;
  std::function<void()> openQuick_;
  Gtk::Box &content_, &replyRow_, &bar_;
  Gtk::Label &title_, &more_, &badge_, &visitor_, &body_, &error_;
  Gtk::Entry& reply_;
  Gtk::Button &close_, &send_, &answer_, &quick_, &later_;
  bool updating_ = false;
  Connections connections_;
};
